// Each goal kind's icon (of "targets_sprites", shown by the goals panel and
// the level's start dialog) is the field's own look of what that goal
// counts: the chip a chip goal counts with what the field draws over it,
// the tile a tiles goal counts. The content names the field's looks; the
// icon's shipped pixels are those looks laid one over the other.
#include "tools/art_maker/shipped_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using ZKTest::kShippedMedia;
using ZKTest::ShippedPicture;

// One look the field draws, bottom first: a sprite of a sheet.
struct FieldLayer
{
    const char* table;
    const char* sprite;
};

// Straight-alpha 8-bit "over" of a layer's pixel on what lies below it.
std::vector<float> laidOver(const std::vector<float>& below, const unsigned char* px)
{
    const float a = px[3] / 255.0f;
    const float out = a + below[3] * (1.0f - a);
    std::vector<float> result(4, 0.0f);
    result[3] = out;
    if (out <= 0.0f)
        return result;
    for (int i = 0; i < 3; ++i)
        result[i] = (px[i] / 255.0f * a + below[i] * below[3] * (1.0f - a)) / out;
    return result;
}

TEST(GoalIconArtTest, EachGoalIconIsTheFieldsLookOfWhatItCounts)
{
    struct Case
    {
        const char* what;
        const char* icon;
        // The content file that names the field's looks and the pattern
        // whose groups are those looks' sprites, bottom first.
        const char* file;
        const char* looks;
        std::vector<FieldLayer> layers;
    } cases[] = {
        {"rising chips: the chip with the arrow on it", "s_chip_up_ui_p_psd", "chips/chip_prototypes.lua",
         "Name = \"ChipUp\"[^}]*\\}[^\"]*withScene\\(\"(\\w+)\"", {{"chips", "s_chip_up"}}},
        {"walls: the wall", "s_walls_ui_p_psd", "chips/chip_prototypes.lua",
         "Name = \"Wall\"[^}]*\\}[^\"]*plain\\(\"(\\w+)\"\\)", {{"chips", "s_wall"}}},
        {"strong walls: the strong wall with its crack over it", "s_strong_wall_ui_p_psd",
         "chips/chip_prototypes.lua", "Name = \"StrongWall\"[^}]*\\}[^\"]*plain\\(\"(\\w+)\", \"(\\w+)\"\\)",
         {{"chips", "s_strong_wall"}, {"chips", "s_wall_crack"}}},
        {"tiles: a cell with one tile layer left", "s_tiles_ui_p_psd", "art/cells.lua",
         "CellSprites = \\{[^{]*\\{[^}]*\\}[^{]*\\{ file = \"game_field_sprites\", table = \"(\\w+)\" \\}",
         {{"game_field", "s_tile_1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = ZKTest::readWholeFile(kShippedMedia / c.file);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(content, found, std::regex(c.looks)));
        ASSERT_EQ(found.size(), c.layers.size() + 1);
        for (size_t i = 0; i < c.layers.size(); ++i)
            EXPECT_EQ(found[i + 1].str(), c.layers[i].sprite) << "the field's look " << i;

        const ZKArt::Picture* icon = ZKTest::findPicture("targets", c.icon);
        ASSERT_NE(icon, nullptr);
        ShippedPicture goal;
        ASSERT_TRUE(ZKTest::readShippedPicture(kShippedMedia / "art" / (std::string(icon->image) + ".png"), goal));

        struct Cell
        {
            ShippedPicture sheet;
            int left = 0;
            int top = 0;
        };
        std::vector<Cell> cells(c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) {
            const ZKArt::Sheet* sheet = ZKTest::findSheet(c.layers[i].table);
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(icon->width, sheet->cell);
            ASSERT_EQ(icon->height, sheet->cell);
            ASSERT_TRUE(ZKTest::cellCorner(*sheet, c.layers[i].sprite, cells[i].left, cells[i].top));
            ASSERT_TRUE(ZKTest::readShippedPicture(kShippedMedia / "art" / (std::string(sheet->image) + ".png"),
                                                   cells[i].sheet));
        }
        ASSERT_EQ(goal.width, icon->width);
        ASSERT_EQ(goal.height, icon->height);

        // One look is the icon pixel for pixel; looks laid over each other
        // on the field are blended in 8 bits there, so a level of rounding
        // apart.
        const int tolerance = c.layers.size() == 1 ? 0 : 1;
        int differing = 0;
        int drawn = 0;
        for (int y = 0; y < goal.height; ++y)
            for (int x = 0; x < goal.width; ++x) {
                std::vector<float> want(4, 0.0f);
                for (const Cell& cell : cells) {
                    const unsigned char* px =
                        &cell.sheet.rgba[static_cast<size_t>(((cell.top + y) * cell.sheet.width + cell.left + x) * 4)];
                    want = laidOver(want, px);
                }
                const std::vector<unsigned char> got = ZKTest::pixelAt(goal, x, y);
                int worst = std::abs(static_cast<int>(std::lround(want[3] * 255.0f)) - got[3]);
                if (got[3] != 0)
                    for (int i = 0; i < 3; ++i)
                        worst = std::max(worst, std::abs(static_cast<int>(std::lround(want[i] * 255.0f)) - got[i]));
                differing += worst > tolerance ? 1 : 0;
                drawn += got[3] != 0 ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << "pixels of the goal icon unlike the field's look";
        EXPECT_GT(drawn, 100) << "the icon shows something";
    }
}

} // namespace
