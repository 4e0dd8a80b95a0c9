// The falling goal is one picture wherever it shows: the icon the goals
// panel and the level's start dialog show for it ("s_falling_ui_p_psd" of
// "targets_sprites") has the very pixels of the chip the field shows.
#include "tools/art_maker/shipped_art.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using ZKTest::kShippedMedia;
using ZKTest::pixelAt;
using ZKTest::readShippedPicture;
using ZKTest::ShippedPicture;

TEST(FallingGoalArtTest, TheGoalIconIsTheFieldsChipPixelForPixel)
{
    // The field shows the chip its prototype names.
    const std::string prototypes = ZKTest::readWholeFile(kShippedMedia / "chips/chip_prototypes.lua");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(prototypes, found,
                                  std::regex("Name = \"FallingLevelGoal\"[^}]*\\}[^\"]*plain\\(\"(\\w+)\"\\)")));
    const std::string fieldSprite = found[1];
    EXPECT_EQ(fieldSprite, "s_falling_goal");

    // Its cell in the chip sheet.
    const ZKArt::Sheet* chips = ZKTest::findSheet("chips");
    ASSERT_NE(chips, nullptr);
    int left = 0;
    int top = 0;
    ASSERT_TRUE(ZKTest::cellCorner(*chips, fieldSprite, left, top));

    // The goal icon's picture.
    const ZKArt::Picture* icon = ZKTest::findPicture("targets", "s_falling_ui_p_psd");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width, chips->cell);
    ASSERT_EQ(icon->height, chips->cell);

    ShippedPicture sheet;
    ShippedPicture goal;
    ASSERT_TRUE(readShippedPicture(kShippedMedia / "art" / (std::string(chips->image) + ".png"), sheet));
    ASSERT_TRUE(readShippedPicture(kShippedMedia / "art" / (std::string(icon->image) + ".png"), goal));
    ASSERT_EQ(goal.width, icon->width);
    ASSERT_EQ(goal.height, icon->height);
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < goal.height; ++y)
        for (int x = 0; x < goal.width; ++x) {
            const std::vector<unsigned char> g = pixelAt(goal, x, y);
            differing += g != pixelAt(sheet, left + x, top + y) ? 1 : 0;
            drawn += g[3] != 0 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0) << "pixels of the goal icon unlike the field's chip";
    EXPECT_GT(drawn, 100) << "the icon shows something";
}

} // namespace
