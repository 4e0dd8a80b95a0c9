// The falling goal is one picture wherever it shows: the icon the goals
// panel and the level's start dialog show for it ("s_falling_ui_p_psd" of
// "targets_sprites") has the very pixels of the chip the field shows.
#include "art_maker.h"
#include "png_image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kShippedMedia = ZK_MEDIA_DIR;

struct ShippedPicture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

bool readShippedPicture(const std::filesystem::path& file, ShippedPicture& out)
{
    const std::string bytes = ZKTest::readWholeFile(file);
    ZK::MemoryImageSource source(bytes.data(), bytes.size());
    ZK::PngImage image;
    std::string error;
    if (bytes.empty() || !image.decode(source, error))
        return false;
    out.width = image.getWidth();
    out.height = image.getHeight();
    out.rgba.assign(image.getData(), image.getData() + image.getDataSize());
    return true;
}

// The pixel at (x, y) of a picture; a fully transparent one as 0, 0, 0, 0
// (the colour stored there is each sheet's own).
std::vector<unsigned char> pixelAt(const ShippedPicture& p, int x, int y)
{
    const unsigned char* px = &p.rgba[static_cast<size_t>((y * p.width + x) * 4)];
    if (px[3] == 0)
        return {0, 0, 0, 0};
    return {px[0], px[1], px[2], px[3]};
}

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
    const ZKArt::Sheet* chips = nullptr;
    for (const ZKArt::Sheet& sheet : ZKArt::sheets())
        if (std::string(sheet.table) == "chips")
            chips = &sheet;
    ASSERT_NE(chips, nullptr);
    int cell = 0;
    bool seen = false;
    for (const ZKArt::SheetSprite& sprite : chips->sprites) {
        if (sprite.name == fieldSprite) {
            seen = true;
            break;
        }
        if (sprite.cellOf.empty())
            cell += sprite.frames;
    }
    ASSERT_TRUE(seen);
    const int left = (cell % chips->columns) * chips->cell;
    const int top = (cell / chips->columns) * chips->cell;

    // The goal icon's picture.
    const ZKArt::Picture* icon = nullptr;
    for (const ZKArt::Picture& picture : ZKArt::pictures())
        if (std::string(picture.table) == "targets" && std::string(picture.sprite) == "s_falling_ui_p_psd")
            icon = &picture;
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
