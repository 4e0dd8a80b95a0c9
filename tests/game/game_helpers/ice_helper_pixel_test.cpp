// A freeze's rings on the OpenGL layer: every freezer's ring lies on the
// playable cells that hold no freezer, and nowhere else.
#include "game_helpers/ice_helper.h"

#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"
#include "lua_script.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

namespace {

using ZKTest::FieldFixture;

FieldFixture::Options iceField()
{
    FieldFixture::Options options;
    // Cells of 8 pixels: the field's rows 0..5 fill the 48 pixels of the
    // workspace's height.
    options.config = "Parameters = { gridWidth = 6, gridHeight = 5, cellSize = 8 }\n";
    options.prototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Freezer", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1 }, { Name = "IceChip1" } } },
  { Name = "IceChip2", Behavior = { { Name = "Simple", MultipleColors = 1 }, { Name = "IceChip2" } } },
  { Name = "IceChip3", Behavior = { { Name = "Simple", MultipleColors = 1 }, { Name = "IceChip3" } } },
}
)";
    return options;
}

class IceHelperPixelTest : public ZKTest::GLRenderTest
{
protected:
    IceHelperPixelTest() : f(iceField()) {}

    FieldFixture f;
};

TEST_F(IceHelperPixelTest, ASpreadsRingsCoverOnlyPlayableCellsWithoutAFreezer)
{
    image("ring_red", 64, 64, [](int, int) { return std::array<unsigned char, 4>{255, 0, 0, 255}; });
    f.addFile("freezing_ring_sprites", "freezing_ring.lua", "s_freezing_ring = { Image0 = \"ring_red\" }\n");
    // A radius of 20 lets each ring cover the whole field half-way through;
    // one far beyond the field does no less.
    for (const char* radius : {"20", "1e30"}) {
        SCOPED_TRACE(radius);
        // Holes at (1, 1) and (4, 4); freezers at (0, 3) and (3, 2).
        ASSERT_TRUE(f.loadLevel(std::string("GameField = { radius = ") + radius +
                                ", Grid = { Cells = { {PosX = 1, PosY = 1, Solidity = 0},"
                                "  {PosX = 4, PosY = 4, Solidity = 0} } },"
                                "  Chips = { {Type = 'Freezer', PosX = 0, PosY = 3},"
                                "    {Type = 'Freezer', PosX = 3, PosY = 2} } }\n"));
        ASSERT_TRUE(f.finishAppearance());
        ASSERT_EQ(f.field().getCellSize(), 8);

        IceHelper helper;
        f.level().addHelper(&helper);
        ZK::LuaState state;
        ASSERT_TRUE(state.load("test_level_lua"));
        helper.readLevel(state);
        GameFieldEffectList& effects = *f.renderer().getEffectList();
        effects.clear();
        helper.spread();
        ASSERT_EQ(effects.getEffects().size(), 2u);
        for (int i = 0; i < 6; ++i)
            effects.update(0.1f);
        frame([&] { effects.render(); });

        // Two rings at alpha 0.5 over black give 0.75 red on every playable
        // cell without a freezer; the holes, the freezers and the spawn row
        // stay black.
        for (int row = 0; row <= 5; ++row) {
            for (int column = 0; column < 6; ++column) {
                const std::string cell = std::to_string(column) + "," + std::to_string(row);
                const bool dark = row == 0 || cell == "1,1" || cell == "4,4" || cell == "0,3" || cell == "3,2";
                for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{4, 4}, std::pair{6, 6}})
                    expectNear(ws(column * 8 + dx, row * 8 + dy), {dark ? 0 : 191, 0, 0}, 3,
                               "cell " + cell + " at " + std::to_string(dx) + "," + std::to_string(dy));
            }
        }
        effects.clear();
    }
}

} // namespace
