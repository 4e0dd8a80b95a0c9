// The fusion helper's developer keys: a digit released over a chip turns it
// into that digit's bonus chip at once. This program links the cheats build.
#include "game_helpers/bonuses/bonus_chip_helper.h"

#include "chip.h"
#include "game_field.h"
#include "input_manager_sdl.h"
#include "support/field_fixture.h"
#include "support/level_fixture.h"
#include "support/sdl_events.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::FieldFixture;

// The bonus kinds, added to the level fixture's simple chips.
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1 } } },
  { Name = "WaveDSide", Behavior = { { Name = "WaveDSide", MultipleColors = 1 } } },
  { Name = "Cross", Behavior = { { Name = "Cross", MultipleColors = 1 } } },
  { Name = "SuperCross", Behavior = { { Name = "SuperCross", MultipleColors = 1 } } },
  { Name = "SuperWaveDSide", Behavior = { { Name = "SuperWaveDSide", MultipleColors = 1 } } },
  { Name = "SuperBomb", Behavior = { { Name = "SuperBomb", MultipleColors = 1 } } },
  { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1 } } },
  { Name = "SuperStar", Behavior = { { Name = "SuperStar", MultipleColors = 1 } } },
  { Name = "Storm", Behavior = { { Name = "Storm", MultipleColors = 1 } } },
  { Name = "Storm", Behavior = { { Name = "Storm", score = 7 } } },
}
)";

// Blue chips everywhere but a green one at (2, 3).
const char* const kLevel = R"(GameField = { Grid = {}, AvailableChips = { 'Simple_Y' }, Chips = {
  {Type='Simple_B',PosX=0,PosY=5}, {Type='Simple_B',PosX=1,PosY=5}, {Type='Simple_B',PosX=2,PosY=5},
  {Type='Simple_B',PosX=3,PosY=5}, {Type='Simple_B',PosX=4,PosY=5}, {Type='Simple_B',PosX=5,PosY=5},
  {Type='Simple_B',PosX=0,PosY=4}, {Type='Simple_B',PosX=1,PosY=4}, {Type='Simple_B',PosX=2,PosY=4},
  {Type='Simple_B',PosX=3,PosY=4}, {Type='Simple_B',PosX=4,PosY=4}, {Type='Simple_B',PosX=5,PosY=4},
  {Type='Simple_B',PosX=0,PosY=3}, {Type='Simple_B',PosX=1,PosY=3}, {Type='Simple_G',PosX=2,PosY=3},
  {Type='Simple_B',PosX=3,PosY=3}, {Type='Simple_B',PosX=4,PosY=3}, {Type='Simple_B',PosX=5,PosY=3},
} }
)";

TEST(BonusChipHelperCheatsTest, DigitKeysTurnTheChipUnderTheMouseIntoTheirBonusChip)
{
    struct Case
    {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int type;  // 0: nothing is made
        int color;
        bool detonate;
    } cases[] = {
        {SDL_SCANCODE_1, SDLK_1, 10, 1, false}, {SDL_SCANCODE_2, SDLK_2, 11, 1, false},
        {SDL_SCANCODE_3, SDLK_3, 14, 1, false}, {SDL_SCANCODE_4, SDLK_4, 19, 1, true},
        {SDL_SCANCODE_5, SDLK_5, 16, 1, true},  {SDL_SCANCODE_6, SDLK_6, 15, 1, true},
        {SDL_SCANCODE_7, SDLK_7, 20, 1, true},  {SDL_SCANCODE_8, SDLK_8, 21, 1, true},
        {SDL_SCANCODE_9, SDLK_9, 22, 0, true},  {SDL_SCANCODE_0, SDLK_0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sym);
        // The level fixture's render system shows the design 1:1, so the
        // mouse's workspace point is the screen point.
        ZKTest::LevelFixture level;
        FieldFixture& f = level.services();
        f.addFile("bonus_prototypes_lua", "bonus_prototypes.lua", kPrototypes);
        f.chips().loadPrototypes("bonus_prototypes_lua");
        f.buildField();
        f.addFile("rules_lua", "rules.lua", "bonuses = {}");
        BonusChipHelper helper("rules_lua");
        f.level().addHelper(&helper);
        ASSERT_TRUE(f.loadLevel(kLevel));
        ASSERT_TRUE(f.settle());
        f.mode().calls.clear();
        const ZK::Vector2 centre = f.field().cellToScreen(ZK::Vector2(2.5f, 3.5f));
        const Point over(static_cast<int>(centre.x), static_cast<int>(centre.y));
        Chip* before = f.field().getCell(2, 3)->mChip;
        const uint64_t serial = before->getSerial();

        level.input({ZKTest::mouseMotion(over.x, over.y), ZKTest::key(true, c.scancode, c.sym)});
        helper.update(0.0f);
        EXPECT_EQ(f.field().getCell(2, 3)->mChip, before) << "held, not released";
        level.input({ZKTest::key(false, c.scancode, c.sym)});
        helper.update(0.0f);

        Chip* made = f.field().getCell(2, 3)->mChip;
        ASSERT_NE(made, nullptr);
        EXPECT_FALSE(helper.isFusing());
        EXPECT_FALSE(f.level().isLocked());
        if (c.type == 0) {
            EXPECT_EQ(made, before);
            EXPECT_EQ(made->getSerial(), serial);
            EXPECT_EQ(f.mode().count("onMoveMade"), 0);
            continue;
        }
        // The pool may give the old chip's record to the new chip.
        EXPECT_NE(made->getSerial(), serial);
        EXPECT_TRUE(made->hasBehavior(c.type));
        EXPECT_EQ(made->mColor, c.color);
        EXPECT_EQ(made->mDestroyScheduled, c.detonate ? 1 : 0);
        EXPECT_EQ(f.field().getTaskManager()->hasTasks(), c.detonate);
        // The replaced chip leaves the field for the goals; no group was
        // clicked: no move is made and nothing scores.
        EXPECT_EQ(f.mode().count("onChipDestroyed 2,3"), 1);
        EXPECT_EQ(f.mode().count("onMoveMade"), 0);
        EXPECT_EQ(f.mode().count("addChipScore"), 0);
    }
}

} // namespace
