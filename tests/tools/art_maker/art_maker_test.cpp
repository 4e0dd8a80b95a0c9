#include "art_maker.h"
#include "png_image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kMedia = ZK_MEDIA_DIR;

struct Decoded
{
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

Decoded decode(const std::filesystem::path& file)
{
    const std::string bytes = ZKTest::readWholeFile(file);
    ZK::MemoryImageSource source(bytes.data(), bytes.size());
    ZK::PngImage image;
    std::string error;
    Decoded out;
    out.ok = !bytes.empty() && image.decode(source, error);
    if (!out.ok)
        return out;
    out.width = image.getWidth();
    out.height = image.getHeight();
    out.rgba.assign(image.getData(), image.getData() + image.getDataSize());
    return out;
}

// The picture `file` of a rerun into `out` and of media/: both decode, the
// rerun's at the given size, the shipped one the same pixel for pixel.
void expectShippedPicture(const std::filesystem::path& out, const std::string& file, int width, int height)
{
    SCOPED_TRACE(file);
    const Decoded made = decode(out / file);
    const Decoded shipped = decode(kMedia / file);
    ASSERT_TRUE(made.ok);
    ASSERT_TRUE(shipped.ok) << "not in media/: rerun zk_make_art";
    EXPECT_EQ(made.width, width);
    EXPECT_EQ(made.height, height);
    EXPECT_EQ(shipped.width, made.width);
    EXPECT_EQ(shipped.height, made.height);
    EXPECT_TRUE(shipped.rgba == made.rgba) << "pixels differ";
}

// A rerun of the maker draws every shipped picture pixel for pixel and writes
// the same tables, twins and package file: the checked-in art has not drifted
// from its source and the drawing does not depend on the run.
TEST(ArtMakerTest, RerunGivesTheShippedPicturesAndTables)
{
    ZKTest::TempDir out;
    std::string error;
    ASSERT_TRUE(ZKArt::writeArt(out.path(), error)) << error;
    ASSERT_FALSE(ZKArt::pictures().empty());
    for (const ZKArt::Picture& picture : ZKArt::pictures()) {
        SCOPED_TRACE(picture.image);
        expectShippedPicture(out.path(), std::string("art/") + picture.image + ".png", picture.width, picture.height);
        for (const char* kind : {"_sprites.lua", "_sprites.xml"}) {
            const std::string table = std::string("art/") + picture.table + kind;
            EXPECT_EQ(ZKTest::readWholeFile(kMedia / table), ZKTest::readWholeFile(out.path() / table)) << table;
        }
    }
    ASSERT_FALSE(ZKArt::sheets().empty());
    for (const ZKArt::Sheet& sheet : ZKArt::sheets()) {
        SCOPED_TRACE(sheet.image);
        const std::string file = std::string("art/") + sheet.image + ".png";
        const Decoded made = decode(out.path() / file);
        const Decoded shipped = decode(kMedia / file);
        ASSERT_TRUE(made.ok);
        ASSERT_TRUE(shipped.ok) << "not in media/: rerun zk_make_art";
        EXPECT_EQ(made.width, sheet.columns * sheet.cell);
        EXPECT_EQ(shipped.width, made.width);
        EXPECT_EQ(shipped.height, made.height);
        EXPECT_TRUE(shipped.rgba == made.rgba) << "pixels differ";
        for (const char* kind : {"_sprites.lua", "_sprites.xml"}) {
            const std::string table = std::string("art/") + sheet.table + kind;
            EXPECT_EQ(ZKTest::readWholeFile(kMedia / table), ZKTest::readWholeFile(out.path() / table)) << table;
        }
    }
    // The loose logos lie outside every package, under logo_ch/.
    ASSERT_FALSE(ZKArt::looseLogos().empty());
    for (const ZKArt::LoosePicture& picture : ZKArt::looseLogos()) {
        expectShippedPicture(out.path(), std::string("logo_ch/") + picture.file, picture.width, picture.height);
        EXPECT_EQ(ZKTest::readWholeFile(out.path() / "packages/art.lua").find(picture.file), std::string::npos)
            << "listed by the package file";
    }
    EXPECT_EQ(ZKTest::readWholeFile(kMedia / "packages/art.lua"), ZKTest::readWholeFile(out.path() / "packages/art.lua"));
    EXPECT_EQ(ZKTest::readWholeFile(kMedia / "art/cells.lua"), ZKTest::readWholeFile(out.path() / "art/cells.lua"));

    // A second run into the same folder changes nothing.
    const std::string first = ZKTest::readWholeFile(out.path() / "art/cursor.png");
    ASSERT_TRUE(ZKArt::writeArt(out.path(), error)) << error;
    EXPECT_EQ(ZKTest::readWholeFile(out.path() / "art/cursor.png"), first);
}

// Where shapes meet the edge of their coverage the pixels blend; inside they
// take the shader's colour and outside nothing is drawn.
TEST(ArtMakerTest, ShapesCoverTheirAreaWithBlendedEdges)
{
    ZKArt::Canvas canvas(8, 8);
    canvas.fillRect(2.0f, 2.0f, 6.0f, 4.5f, ZKArt::solid(ZKArt::rgba(255, 0, 0)));
    canvas.fillCircle({6.0f, 6.0f}, 1.0f, ZKArt::solid(ZKArt::rgba(0, 0, 255, 128)));
    const std::vector<unsigned char> px = canvas.bytes();
    auto at = [&](int x, int y) { return &px[static_cast<size_t>((y * 8 + x) * 4)]; };
    EXPECT_EQ(at(3, 3)[0], 255);
    EXPECT_EQ(at(3, 3)[3], 255);
    EXPECT_EQ(at(3, 4)[3], 128) << "half a row of the rectangle";
    EXPECT_EQ(at(0, 0)[3], 0);
    EXPECT_EQ(at(7, 0)[0], 0);
    EXPECT_GT(at(5, 5)[2], 200) << "the circle's blue";
    EXPECT_LT(at(5, 5)[3], 128) << "a quarter of the circle, half transparent";
}

// A sheet lays its sprites' frames out cell by cell; a sprite of several
// frames loops over its cells, each held for its frame time (a key of no
// duration repeats the cell, so the rectangle never slides between cells).
// Transparent pixels keep the sheet's neutral colour.
TEST(ArtMakerTest, SheetsHoldTheirFramesCellByCell)
{
    ZKArt::Sheet sheet{"t", "t", 4, 2, {}, {127, 127, 255}};
    sheet.sprites.push_back({"one", 1, 0.0f, [](ZKArt::Canvas& c, int) {
                                 c.fillRect(0, 0, 4, 4, ZKArt::solid(ZKArt::rgba(255, 0, 0)));
                             }});
    sheet.sprites.push_back({"two", 2, 0.25f, [](ZKArt::Canvas& c, int frame) {
                                 if (frame == 1)
                                     c.fillRect(0, 0, 4, 4, ZKArt::solid(ZKArt::rgba(0, 0, 255)));
                             }});
    const ZKArt::Canvas canvas = ZKArt::drawSheet(sheet);
    EXPECT_EQ(canvas.width(), 8);
    EXPECT_EQ(canvas.height(), 8);
    const std::vector<unsigned char> px = canvas.bytes();
    auto at = [&](int x, int y) { return &px[static_cast<size_t>((y * 8 + x) * 4)]; };
    EXPECT_EQ(at(1, 1)[0], 255) << "cell 0: one";
    EXPECT_EQ(at(5, 1)[3], 0) << "cell 1: two's first frame, empty";
    EXPECT_EQ(at(5, 1)[0], 127) << "neutral where nothing is";
    EXPECT_EQ(at(5, 1)[2], 255);
    EXPECT_EQ(at(1, 5)[2], 255) << "cell 2: two's second frame";
    EXPECT_EQ(at(1, 5)[3], 255);
}

// The store's goods (a pile of one to six stars, silver or gold coins) lie
// whole on their picture and centred across it: nothing of them touches the
// picture's left or right edge, where it would be cut off.
TEST(ArtMakerTest, StoreGoodsLieWholeAndCentredOnTheirPictures)
{
    int goods = 0;
    for (const ZKArt::Picture& picture : ZKArt::storePictures()) {
        const std::string sprite = picture.sprite;
        if (sprite.find("_valuta_sale_") == std::string::npos)
            continue;
        ++goods;
        SCOPED_TRACE(sprite);
        ZKArt::Canvas canvas(picture.width, picture.height);
        picture.draw(canvas);
        const std::vector<unsigned char> px = canvas.bytes();
        int left = picture.width;
        int right = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (px[static_cast<size_t>((y * picture.width + x) * 4 + 3)] > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LE(left, right) << "something is drawn";
        EXPECT_GT(left, 0) << "cut off on the left";
        EXPECT_LT(right, picture.width - 1) << "cut off on the right";
        EXPECT_LE(std::abs((left + right + 1) - picture.width), 2) << "centred: " << left << " to " << right;
    }
    EXPECT_GT(goods, 0);
}

} // namespace
