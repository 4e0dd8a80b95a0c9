#include "game_level/game_field_effect.h"

#include "chip.h"
#include "game_field.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using ZKTest::FieldFixture;

FieldFixture::Options ringField()
{
    FieldFixture::Options options;
    // Cells of 8 pixels: the field's rows 0..5 fill the 48 pixels of the
    // workspace's height.
    options.config = "Parameters = { gridWidth = 6, gridHeight = 5, cellSize = 8 }\n";
    options.prototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Freezer", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0 } } },
}
)";
    return options;
}

// The ring on the OpenGL layer: an opaque red ring picture drawn over black.
class FreezingRingPixelTest : public ZKTest::GLRenderTest
{
protected:
    FreezingRingPixelTest() : f(ringField()) {}

    FieldFixture f;
};

TEST_F(FreezingRingPixelTest, TheRingLiesOnPlayableCellsWithoutAFreezerAtHalfAlphaHalfWay)
{
    image("ring_red", 64, 64, [](int, int) { return std::array<unsigned char, 4>{255, 0, 0, 255}; });
    f.addFile("freezing_ring_sprites", "freezing_ring.lua", "s_freezing_ring = { Image0 = \"ring_red\" }\n");
    // A hole at (1, 1) and a freezer at (0, 2), by the field's left edge.
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = { Cells = { {PosX = 1, PosY = 1, Solidity = 0} } },"
                            "  Chips = { {Type = 'Freezer', PosX = 0, PosY = 2} } }\n"));
    ASSERT_EQ(f.field().getCellSize(), 8);

    {
        GameFieldEffectList list;
        // Centred on the edge cell (0, 1); at 0.6 s it reaches 2 cells out.
        list.add(new FreezingRingEffect(&f.field(), ZK::Vector2(0.5f, 1.5f), 4.0f));
        for (int i = 0; i < 6; ++i)
            list.update(0.1f);
        frame([&] { list.render(); });
    }

    // Red at alpha 1 - t = 0.5 on every covered playable cell; black on the
    // hole, the freezer, the spawn row and outside the ring.
    const char* const covered[] = {"0,1", "2,1", "1,2", "2,2", "0,3", "1,3", "2,3"};
    for (int row = 0; row <= 5; ++row) {
        for (int column = 0; column < 6; ++column) {
            const std::string cell = std::to_string(column) + "," + std::to_string(row);
            bool lit = false;
            for (const char* c : covered)
                lit = lit || cell == c;
            // Two pixels into the cell: the ring's edges run through the
            // centres of column 2 and row 3.
            const ZKTest::Rgb got = ws(column * 8 + 2, row * 8 + 2);
            expectNear(got, {lit ? 128 : 0, 0, 0}, 3, "cell " + cell);
        }
    }
    // The ring's right edge (x = 4 + 16 = 20) cuts through column 2.
    expectNear(ws(18, 12), {128, 0, 0}, 3, "inside the ring's edge");
    expectNear(ws(22, 12), {0, 0, 0}, 3, "outside the ring's edge");
}

} // namespace
