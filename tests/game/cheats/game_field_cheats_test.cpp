// The field in the cheats build, whose right-button release destroys the
// clicked chip alone. This program links the cheats build of the game.
#include "chip.h"
#include "game_field.h"
#include "support/field_fixture.h"
#include "support/scripted_mouse.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::FieldFixture;
using ZKTest::ScriptedMouse;

// Green and blue in a checkerboard, with a red three at (1, 5), (2, 5), (2, 4).
std::string level()
{
    // No two chips side by side share a colour here, because a step along a row or column flips
    // the parity of x + y. For example, (0, 5) is green and (0, 4) is blue. The red three is
    // therefore the only group on the field.
    std::string text = "GameField = { Grid = {}, AvailableChips = { 'Simple_Y' }, Chips = {";
    for (int y = 1; y <= 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool red = (y == 5 && (x == 1 || x == 2)) || (y == 4 && x == 2);
            const char* type = red ? "Simple_R" : (x + y) % 2 != 0 ? "Simple_G" : "Simple_B";
            text += "{Type='" + std::string(type) + "',PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + "},";
        }
    }
    return text + "} }\n";
}

TEST(GameFieldCheatsTest, ARightReleaseDestroysTheChipAloneAndALeftOneClicks)
{
    FieldFixture f;
    ASSERT_TRUE(f.loadLevel(level()));
    ASSERT_TRUE(f.settle());
    // Calls recorded while the level loaded and settled are dropped, so the counts below belong to
    // the click alone.
    f.mode().calls.clear();
    GameField& field = f.field();
    // Both pointers are taken before the click, so the checks follow these two chips rather than
    // whatever their cells hold later.
    Chip* clicked = field.getCell(2, 5)->mChip;
    Chip* other = field.getCell(1, 5)->mChip;
    ScriptedMouse mouse(f);

    mouse.click(0, mouse.cellCentre(2, 5), false);
    mouse.run(2);
    EXPECT_TRUE(clicked->mDead);
    EXPECT_FALSE(other->mDead) << "the rest of its group stays";
    // A group click leaves tasks running, as the last check shows; the right release leaves none.
    EXPECT_FALSE(field.getTaskManager()->hasTasks());
    EXPECT_EQ(f.mode().count("addChipScore"), 1);
    EXPECT_EQ(f.mode().count("onChipDestroyed 2,5"), 1);
    EXPECT_EQ(f.mode().count("onGroupClicked"), 0);
    EXPECT_EQ(f.mode().count("onMoveMade"), 0);

    ASSERT_TRUE(f.settle());
    f.mode().calls.clear();
    // The second click is scheduled from the mouse's current frame, since two frames have already
    // run.
    mouse.click(mouse.frame(), mouse.cellCentre(1, 5), true);
    mouse.run(2);
    EXPECT_EQ(f.mode().count("onGroupClicked 1,5"), 1);
    EXPECT_EQ(f.mode().count("onMoveMade"), 1);
    EXPECT_TRUE(field.getTaskManager()->hasTasks());
}

} // namespace
