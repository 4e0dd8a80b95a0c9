/*
 * Checks decoders for PNG, DDS and a tiled format with the magic "ZKT." by feeding them files
 * built in memory and comparing size, format and pixel bytes. PNG and ZKT images come out as rows
 * of four-byte pixels, while DDS data stays as stored unless it has a palette. Damaged input makes
 * a DDS or ZKT load return 1 but a PNG load end the process, so PNG refusals are checked through
 * decode(). Later tests load by name through a FileSystem: from loose files, from four threads,
 * and from zip entries with false sizes, in child processes with limited memory.
 */
#include "dds_image.h"
#include "png_image.h"
#include "zkt_image.h"
#include "file_system.h"

#include "support/fatal_answer.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the pixels out so they can be compared as a value. An image without data gives an empty
// vector, so a failed decode shows up as a mismatch, not as a read through null.
Bytes dataOf(ZK::Image& image)
{
    const uint8_t* p = image.getData();
    return p ? Bytes(p, p + image.getDataSize()) : Bytes();
}

Bytes rgba(std::initializer_list<uint8_t> bytes)
{
    return Bytes(bytes);
}

struct PngCase
{
    const char* label;
    ZKTest::PngSpec spec;
    int format;
    Bytes pixels;
};

// rows holds the file's raw samples, packed below 8 bits per sample and big-endian at 16. palette
// is a run of RGB triples. transparency depends on the colour type: one alpha per palette index,
// or a 16-bit value per channel naming the transparent colour, so {0, 7} means grey 7.
ZKTest::PngSpec png(int width, int height, int colorType, int bitDepth, Bytes rows, Bytes palette = {},
                    Bytes transparency = {})
{
    ZKTest::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.rows = std::move(rows);
    spec.paletteRgb = std::move(palette);
    spec.transparency = std::move(transparency);
    return spec;
}

} // namespace

TEST(PngImageTest, EveryColourTypeAndBitDepthDecodesToRgba)
{
    const Bytes palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // Samples below 8 bits are taken from the high end of the byte and stretched to 0..255: 0xA0
    // is 1010, white and black in turn; 0x1B is 0, 1, 2, 3, giving 0, 85, 170, 255; 0x3F is 3 and
    // 15, giving 51 and 255. Of 16-bit samples the high byte stays, so 0x1234 becomes 0x12.
    // Palette indices are not stretched: 0xE0 picks entries 3 and 2. Indices past the end of the
    // transparency list are opaque. Format 1 is expected only for RGB without a transparent
    // colour.
    const std::vector<PngCase> cases = {
        {"grey 8", png(4, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 85, 170, 255}), 2,
         rgba({0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255})},
        {"grey 1", png(4, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), 2,
         rgba({255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255})},
        {"grey 2", png(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), 2,
         rgba({0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255})},
        {"grey 4", png(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F}), 2,
         rgba({51, 51, 51, 255, 255, 255, 255, 255})},
        {"grey 16", png(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xFE, 0xDC}), 2,
         rgba({0x12, 0x12, 0x12, 255, 0xFE, 0xFE, 0xFE, 255})},
        {"grey 8 with transparent value", png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}, {}, {0, 7}), 2,
         rgba({7, 7, 7, 0, 8, 8, 8, 255})},
        {"grey+alpha 8", png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 200, 250, 0}), 2,
         rgba({9, 9, 9, 200, 250, 250, 250, 0})},
        {"grey+alpha 16", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 1, 0x80, 2}), 2,
         rgba({0x40, 0x40, 0x40, 0x80})},
        {"palette 8", png(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, palette), 2,
         rgba({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255})},
        {"palette 8 with transparency", png(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {3, 2, 1, 0}, palette, {0, 128}), 2,
         rgba({100, 110, 120, 255, 70, 80, 90, 255, 40, 50, 60, 128, 10, 20, 30, 0})},
        {"palette 1", png(3, 1, PNG_COLOR_TYPE_PALETTE, 1, {0x40}, Bytes(palette.begin(), palette.begin() + 6)), 2,
         rgba({10, 20, 30, 255, 40, 50, 60, 255, 10, 20, 30, 255})},
        {"palette 2", png(2, 1, PNG_COLOR_TYPE_PALETTE, 2, {0xE0}, palette), 2,
         rgba({100, 110, 120, 255, 70, 80, 90, 255})},
        {"palette 4", png(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21}, palette), 2,
         rgba({70, 80, 90, 255, 40, 50, 60, 255})},
        {"rgb 8", png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), 1,
         rgba({1, 2, 3, 255, 4, 5, 6, 255})},
        {"rgb 16", png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xAB, 0, 0xCD, 0xFF, 0x01, 0x80}), 1,
         rgba({0xAB, 0xCD, 0x01, 255})},
        {"rgb 8 with transparent colour", png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}),
         2, rgba({1, 2, 3, 255, 4, 5, 6, 0})},
        {"rgba 8", png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 2,
         rgba({1, 2, 3, 4, 5, 6, 7, 8})},
        {"rgba 16", png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x11, 9, 0x22, 9, 0x33, 9, 0x44, 9}), 2,
         rgba({0x11, 0x22, 0x33, 0x44})},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = ZKTest::writePng(c.spec);
        ZK::PngImage image;
        ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), c.label));
        EXPECT_EQ(c.format, image.getFormat());
        EXPECT_EQ(c.spec.width, image.getWidth());
        EXPECT_EQ(c.spec.height, image.getHeight());
        EXPECT_EQ(c.spec.width * 4, image.getPitch());
        EXPECT_EQ(c.pixels, dataOf(image));
    }
}

TEST(PngImageTest, InterlacedImageDecodesLikeTheProgressiveOne)
{
    ZKTest::PngSpec spec = png(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    // 37 is odd, so the 252 bytes are all different modulo 256 and a pixel put in the wrong place
    // cannot match by chance.
    for (int i = 0; i < 9 * 7 * 4; ++i)
        spec.rows.push_back(static_cast<uint8_t>(i * 37 + 11));
    std::string progressive = ZKTest::writePng(spec);
    spec.interlaced = true;
    std::string interlaced = ZKTest::writePng(spec);
    ZK::PngImage a, b;
    ASSERT_EQ(0, a.loadFromMemory(progressive.data(), progressive.size(), "a"));
    ASSERT_EQ(0, b.loadFromMemory(interlaced.data(), interlaced.size(), "b"));
    EXPECT_EQ(spec.rows, dataOf(a));
    EXPECT_EQ(spec.rows, dataOf(b));
}

TEST(PngImageTest, ExpandToPowerOfTwoKeepsRowsAndSourceSize)
{
    ZKTest::PngSpec spec = png(640, 480, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(640 * 480 * 4, 0));
    // A row of 2560 bytes is 50 more than a multiple of 251, so each row starts 50 further into
    // the sequence and a row copied from the wrong place shows.
    for (size_t i = 0; i < spec.rows.size(); ++i)
        spec.rows[i] = static_cast<uint8_t>(i % 251);
    std::string file = ZKTest::writePng(spec);
    ZK::PngImage image;
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "logo"));
    ASSERT_EQ(0, image.expandToPowerOfTwo());
    EXPECT_EQ(1024, image.getWidth());
    EXPECT_EQ(512, image.getHeight());
    EXPECT_EQ(640, image.getSourceWidth());
    EXPECT_EQ(480, image.getSourceHeight());
    EXPECT_EQ(1024 * 4, image.getPitch());
    ASSERT_EQ(1024 * 512 * 4, image.getDataSize());
    // Checks the picture's corners and its second row, where a wrong row length shows first: pixel
    // (0, 1) lies at byte 4096 of the result and at byte 2560 of the source.
    for (int y : {0, 1, 479})
        for (int x : {0, 639}) {
            const uint8_t* got = image.getData() + (y * 1024 + x) * 4;
            const uint8_t* want = spec.rows.data() + (y * 640 + x) * 4;
            EXPECT_EQ(Bytes(want, want + 4), Bytes(got, got + 4)) << x << "," << y;
        }
    // A power of two stays; an RGB image is left alone.
    ASSERT_EQ(0, image.expandToPowerOfTwo());
    EXPECT_EQ(1024, image.getWidth());
    std::string rgb = ZKTest::writePng(png(3, 3, PNG_COLOR_TYPE_RGB, 8, Bytes(27, 1)));
    ZK::PngImage rgbImage;
    ASSERT_EQ(0, rgbImage.loadFromMemory(rgb.data(), rgb.size(), "rgb"));
    // 1 means not expanded, as the image is in format 1; this is no fatal error, and the width
    // stays 3.
    EXPECT_EQ(1, rgbImage.expandToPowerOfTwo());
    EXPECT_EQ(3, rgbImage.getWidth());
}

TEST(PngImageTest, DamagedFilesAreRefusedByTheDecoder)
{
    std::string good = ZKTest::writePng(png(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(16 * 16 * 4, 77)));
    std::string badCrc = good;
    badCrc[good.size() - 20] ^= 0x55; // inside the image data chunk
    std::string hugeHeader = good;
    // Width 0x00100000 in the header (with its checksum fixed up by nothing):
    // refused before anything is allocated.
    hugeHeader[16] = 0x00;
    // Offset 16 follows the 8-byte signature and the header chunk's 4-byte length and 4-byte type.
    // The low byte of the old width 16 stays in place, so the big-endian field now reads 00 10 00
    // 10, which is 1048592.
    hugeHeader[17] = 0x10;
    // A text chunk that claims 1.3 GB in a file of a few hundred bytes.
    std::string hugeChunk = good.substr(0, 33) + std::string("\x52\x00\x00\x00tEXtkey\0value", 17) + good.substr(33);
    // Offset 33 is the end of the 8-byte signature and the 25-byte header chunk, so the oversized
    // chunk comes second. The GIF literal turns into a string only up to its first NUL, six bytes.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"huge chunk length", hugeChunk},
        {"not a png", "GIF89a\0\0\0\0\0\0"},
        {"signature only", good.substr(0, 8)},
        {"truncated header", good.substr(0, 20)},
        {"truncated data", good.substr(0, good.size() / 2)},
        {"bad checksum", badCrc},
        {"huge width", hugeHeader},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        ZK::MemoryImageSource source(bytes.data(), bytes.size());
        ZK::PngImage image;
        std::string error;
        // decode() returns false and fills in a message, whereas loadFromMemory() ends the process
        // on a truncated file, as the death test below shows.
        EXPECT_FALSE(image.decode(source, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(nullptr, image.getData());
        EXPECT_EQ(0, image.getWidth());
    }
}

TEST(PngImageDeathTest, DamagedFileIsFatalOnLoad)
{
    std::string good = ZKTest::writePng(png(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(16 * 16 * 4, 77)));
    std::string truncated = good.substr(0, good.size() / 2);
    // The block runs in a child process, so its exit leaves the other tests running. The code 255
    // follows from answering the fatal error with cancel, and the message must name the image.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::PngImage image;
            image.loadFromMemory(truncated.data(), truncated.size(), "broken_image");
        },
        testing::ExitedWithCode(255), "PNG image 'broken_image'");
}

TEST(DdsImageTest, SupportedFormatsKeepTheirDataAfterTheHeader)
{
    // 8x8 DXT5 with a full mip chain: 64 + 16 + 16 + 16 bytes.
    std::string mips;
    for (int i = 0; i < 112; ++i)
        mips.push_back(static_cast<char>(i));
    struct Case
    {
        const char* label;
        uint32_t width, height, flags;
        const char* fourCC;
        std::string data;
        int format;
    };
    // A block covers 4 by 4 pixels and takes 8 bytes in DXT1, 16 in DXT3 and DXT5. A 5 by 3 image
    // rounds up to 2 by 1 blocks, hence 32 bytes. The uncompressed case still loads, with its
    // bytes kept and its format reported as unknown.
    const std::vector<Case> cases = {
        {"dxt5 mips", 8, 8, 4, "DXT5", mips, ZK::IMAGE_FORMAT_DXT5},
        {"dxt1", 4, 4, 4, "DXT1", std::string(8, '\x11'), ZK::IMAGE_FORMAT_DXT1},
        {"dxt3 odd size", 5, 3, 4, "DXT3", std::string(32, '\x22'), ZK::IMAGE_FORMAT_DXT3},
        {"unknown rgb", 2, 2, 0x40, nullptr, std::string(16, '\x33'), ZK::IMAGE_FORMAT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = ZKTest::writeDds(c.width, c.height, c.flags, c.fourCC, c.data, 4);
        ZK::DDSImage image;
        ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), c.label));
        EXPECT_TRUE(image.isLoaded());
        EXPECT_EQ(c.format, image.getFormat());
        EXPECT_EQ(int(c.width), image.getWidth());
        EXPECT_EQ(int(c.height), image.getHeight());
        // The file begins with the 4-byte magic and a 124-byte header, and all that follows counts
        // as data, the smaller levels included.
        EXPECT_EQ(int(file.size()) - 128, image.getDataSize());
        EXPECT_EQ(c.data, std::string(reinterpret_cast<const char*>(image.getData()), image.getDataSize()));
        EXPECT_EQ(0, image.getPitch());
    }
}

TEST(DdsImageTest, PaletteImageExpandsToRgba)
{
    std::string data(1024, '\0');
    // Entry k holds k, k + 1, k + 2 and k + 3 modulo 256, so entry 255 reads 255, 0, 1, 2.
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 4; ++c)
            data[k * 4 + c] = static_cast<char>(k + c);
    // The length is given because the first index is 0: without it the literal would end at once.
    // The four indices are 0, 5, 255 and 16.
    data += std::string("\x00\x05\xff\x10", 4);
    std::string file = ZKTest::writeDds(2, 2, 32, nullptr, data);
    ZK::DDSImage image;
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "palette"));
    EXPECT_EQ(ZK::IMAGE_FORMAT_RGBA, image.getFormat());
    EXPECT_EQ(rgba({0, 1, 2, 3, 5, 6, 7, 8, 255, 0, 1, 2, 16, 17, 18, 19}), dataOf(image));
}

TEST(DdsImageTest, BadOrShortFilesAreRefused)
{
    const std::string header = ZKTest::writeDds(4, 4, 4, "DXT5", "");
    // Sizes sit close to what the header needs: 8 by 8 DXT1 takes four blocks of 8 bytes, so 31 is
    // one short, and a 4 by 4 palette image takes 1024 + 16, so 1024 + 15 is too. The bad magic
    // comes with enough data, which leaves the magic as the reason to refuse. For the huge sides,
    // 0xffffffff squared wraps to 1 in 32 bits, which the 76 bytes after the palette would cover.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"bad magic", "DDX " + header.substr(4) + std::string(16, '\0')},
        {"short header", header.substr(0, 60)},
        {"no data", header},
        {"first level cut", ZKTest::writeDds(64, 64, 4, "DXT5", std::string(16, '\0'))},
        {"dxt1 level cut", ZKTest::writeDds(8, 8, 4, "DXT1", std::string(31, '\0'))},
        {"zero width", ZKTest::writeDds(0, 4, 4, "DXT5", std::string(16, '\0'))},
        {"palette without indices", ZKTest::writeDds(4, 4, 32, nullptr, std::string(1024 + 15, '\0'))},
        {"huge sides", ZKTest::writeDds(0xffffffff, 0xffffffff, 32, nullptr, std::string(1100, '\0'))},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        ZK::DDSImage image;
        EXPECT_EQ(1, image.loadFromMemory(bytes.data(), bytes.size(), label));
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(nullptr, image.getData());
        EXPECT_EQ(0, image.getDataSize());
    }
}

TEST(ZktImageTest, TexelTilesLandRowByRow)
{
    // One 4x8 tile: stored row by row, so the decoded image equals the data.
    Bytes single(4 * 8 * 4);
    for (size_t i = 0; i < single.size(); ++i)
        single[i] = static_cast<uint8_t>(i);
    std::string file = ZKTest::writeZktTexels(4, 8, single);
    // Checks the writer first: after the 20-byte header a single tile holds the 128 bytes
    // unchanged, so the comparison below tests the decoder alone.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(single.data()), single.size()), file.substr(20));
    ZK::ZKTImage image;
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "one_tile"));
    EXPECT_EQ(ZK::IMAGE_FORMAT_RGBA, image.getFormat());
    EXPECT_EQ(single, dataOf(image));
    EXPECT_EQ(4 * 4, image.getPitch());

    // Several tiles in several tile rows.
    Bytes picture(12 * 16 * 4);
    // 12 by 16 makes three tiles across and two down. Adding i / 13 breaks the repeat that i * 7
    // alone has after 256 bytes, so tiles that changed places show.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 7 + i / 13);
    file = ZKTest::writeZktTexels(12, 16, picture);
    // The object already holds the first image, so this load also has to replace its size and
    // pixels.
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "tiles"));
    EXPECT_EQ(12, image.getWidth());
    EXPECT_EQ(16, image.getHeight());
    EXPECT_EQ(picture, dataOf(image));
}

TEST(ZktImageTest, PaletteTilesMapIndicesThroughThePalette)
{
    Bytes palette(1024);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>(i / 4 + (i % 4) * 50);
    Bytes ramp(16 * 8);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = static_cast<uint8_t>(k);
    std::string file = ZKTest::writeZktPalette(16, 8, palette, ramp);
    ZK::ZKTImage image;
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "ramp"));
    EXPECT_EQ(ZK::IMAGE_FORMAT_RGBA, image.getFormat());
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 128 * 4), dataOf(image));

    Bytes indices(32 * 16);
    Bytes expected;
    // 31 is odd, so the 512 indices use each of the 256 entries twice, in scattered order.
    // expected is built in plain row order, the order the decoder must restore.
    for (size_t k = 0; k < indices.size(); ++k) {
        indices[k] = static_cast<uint8_t>((k * 31) % 256);
        expected.insert(expected.end(), palette.begin() + indices[k] * 4, palette.begin() + indices[k] * 4 + 4);
    }
    file = ZKTest::writeZktPalette(32, 16, palette, indices);
    ASSERT_EQ(0, image.loadFromMemory(file.data(), file.size(), "mixed"));
    EXPECT_EQ(expected, dataOf(image));
}

TEST(ZktImageTest, HeadersThatDisagreeWithTheDataAreRefused)
{
    Bytes texels(8 * 8 * 4, 9);
    // The cases below patch this header by offset: magic at 0, format at 4, width at 8, height at
    // 12, data size at 16, the numbers being four bytes each and little-endian.
    std::string good = ZKTest::writeZktTexels(8, 8, texels);
    std::string badMagic = good;
    badMagic[3] = '!';
    std::string badFormat = good;
    badFormat[4] = 7;
    auto withSides = [&](uint32_t width, uint32_t height) {
        std::string file = good;
        std::string w, h;
        ZKTest::appendLE32(w, width);
        ZKTest::appendLE32(h, height);
        file.replace(8, 4, w);
        file.replace(12, 4, h);
        return file;
    };
    // Tiles are 4 by 8 texels, so width 6 and height 4 are refused although 6 x 8 and 12 x 4 need
    // just 192 of the 256 bytes. 16 x 16 needs 1024. 0x10000 squared is 2^32, which is 0 in 32
    // bits and would ask for nothing. The stated data size is tested one below and one above the
    // true 256, and the cut palette file keeps 100 of its 128 indices.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"short header", good.substr(0, 12)},
        {"bad magic", badMagic},
        {"unknown format", badFormat},
        {"width not whole tiles", withSides(6, 8)},
        {"height not whole tiles", withSides(12, 4)},
        {"zero width", withSides(0, 8)},
        {"sides larger than the data", withSides(16, 16)},
        {"sides that overflow", withSides(0x10000, 0x10000)},
        {"data size below the texels", ZKTest::writeZktTexels(8, 8, texels, 8 * 8 * 4 - 1)},
        {"data size past the file", ZKTest::writeZktTexels(8, 8, texels, 8 * 8 * 4 + 1)},
        {"truncated", good.substr(0, good.size() - 5)},
        {"palette cut", ZKTest::writeZktPalette(16, 8, Bytes(1024), Bytes(128)).substr(0, 20 + 1024 + 100)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        ZK::ZKTImage image;
        EXPECT_EQ(1, image.loadFromMemory(bytes.data(), bytes.size(), label));
        EXPECT_EQ(nullptr, image.getData());
        EXPECT_EQ(0, image.getDataSize());
    }
}

TEST(ZktImageTest, HeadersWhoseSizeProductsWrapAreRefused)
{
    // Header fields whose products wrap in 64 bits (2^31 x 2^31 texels of 4
    // bytes is 2^64 bytes, 0 once wrapped) or come near it; each file ends
    // after `tail` bytes of data.
    struct Case
    {
        const char* label;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t dataSize;
        std::size_t tail;
    };
    // The sides are whole tiles, so the tile check does not catch them first. The largest palette
    // sides multiply to 128 modulo 2^32, exactly the index bytes supplied, so a 32-bit product
    // would accept them. The last case needs 0x4000 x 0x8000 x 4 = 2^31 bytes, one more than an
    // int can hold, while its header claims enough data.
    const Case cases[] = {
        {"texels 2^31 x 2^31, no data", 2, 0x80000000u, 0x80000000u, 0, 0},
        {"texels 2^31 x 2^31, some data", 2, 0x80000000u, 0x80000000u, 256, 256},
        {"palette 2^31 x 2^31", 3, 0x80000000u, 0x80000000u, 1024, 1024},
        {"texels largest sides", 2, 0xfffffffcu, 0xfffffff8u, 0, 0},
        {"palette largest sides", 3, 0xfffffff0u, 0xfffffff8u, 1024 + 128, 1024 + 128},
        {"texels 2^30 x 2^31", 2, 0x40000000u, 0x80000000u, 64, 64},
        {"texels one byte past the int range", 2, 0x4000u, 0x8000u, 0xffffffffu, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = "ZKT.";
        ZKTest::appendLE32(file, c.format);
        ZKTest::appendLE32(file, c.width);
        ZKTest::appendLE32(file, c.height);
        ZKTest::appendLE32(file, c.dataSize);
        file.append(c.tail, '\x11');
        ZK::ZKTImage image;
        EXPECT_EQ(1, image.loadFromMemory(file.data(), file.size(), c.label));
        EXPECT_EQ(nullptr, image.getData());
        EXPECT_EQ(0, image.getWidth());
    }

    // The 20-byte file that once went through every check.
    const char crash[] = "ZKT.\x02\0\0\0\0\0\0\x80\0\0\0\x80\0\0\0\0";
    ZK::ZKTImage image;
    // These are the fields of the first case above: format 2, both sides 2^31, data size 0. The
    // length is passed as 20 because the array also holds the literal's closing NUL.
    EXPECT_EQ(1, image.loadFromMemory(crash, 20, "crash"));
    EXPECT_EQ(nullptr, image.getData());
}

namespace {

// Content files of each kind in a temporary media root, listed in "default".
class ImageFilesTest : public testing::Test
{
protected:
    ImageFilesTest()
    {
        Bytes texels(4 * 8 * 4, 200);
        mRoot.write("img/logo.png", ZKTest::writePng(png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6})));
        mRoot.write("img/tiles.dds", ZKTest::writeDds(4, 4, 4, "DXT5", std::string(16, '\x5a')));
        mRoot.write("img/font.zkt", ZKTest::writeZktTexels(4, 8, texels));
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mFileSystem->setFileLocation("logo_png", "/img/logo.png", "default");
        mFileSystem->setFileLocation("tiles_dds", "/img/tiles.dds", "default");
        mFileSystem->setFileLocation("font_zkt", "/img/font.zkt", "default");
    }

    ZKTest::TempMediaRoot mRoot;
    // Declared after mRoot, so it is destroyed first and the files outlast it.
    std::unique_ptr<ZK::FileSystem> mFileSystem;
};

} // namespace

TEST_F(ImageFilesTest, LoadersReadThroughTheFileSystem)
{
    ZK::PngImage pngImage;
    ASSERT_EQ(0, pngImage.load("logo_png", "default"));
    EXPECT_EQ(rgba({1, 2, 3, 255, 4, 5, 6, 255}), dataOf(pngImage));
    ZK::DDSImage ddsImage;
    // The name is registered in "default" only, so this load from "ui" shows that the lookup falls
    // back to "default".
    ASSERT_EQ(0, ddsImage.load("tiles_dds", "ui"));
    EXPECT_EQ(ZK::IMAGE_FORMAT_DXT5, ddsImage.getFormat());
    EXPECT_EQ(16, ddsImage.getDataSize());
    ZK::ZKTImage zktImage;
    ASSERT_EQ(0, zktImage.load("font_zkt", "default"));
    EXPECT_EQ(Bytes(4 * 8 * 4, 200), dataOf(zktImage));

    // The probes recognise each kind and nothing else.
    EXPECT_TRUE(ZK::PngImage::isPng("logo_png", "default"));
    EXPECT_FALSE(ZK::PngImage::isPng("tiles_dds", "default"));
    EXPECT_TRUE(ZK::DDSImage::isDds("tiles_dds", "default"));
    EXPECT_FALSE(ZK::DDSImage::isDds("font_zkt", "default"));
    EXPECT_TRUE(ZK::ZKTImage::isZkt("font_zkt", "default"));
    EXPECT_FALSE(ZK::ZKTImage::isZkt("logo_png", "default"));
    // isPngFile() answers false for a missing name, whereas isPng() ends the process on one, as
    // MissingFileIsFatal shows.
    EXPECT_TRUE(ZK::PngImage::isPngFile("logo_png", "default"));
    EXPECT_FALSE(ZK::PngImage::isPngFile("no_such_png", "default"));
}

using ImageFilesDeathTest = ImageFilesTest;

TEST_F(ImageFilesDeathTest, MissingFileIsFatal)
{
    using Probe = void (*)();
    // Probing a missing file must be as fatal as loading it, and the message names the package
    // that was asked for, not the "default" fallback. The lambdas capture nothing, so they convert
    // to the plain function pointer.
    const std::pair<const char*, Probe> cases[] = {
        {"png load", [] { ZK::PngImage().load("no_such_image", "menu"); }},
        {"dds load", [] { ZK::DDSImage().load("no_such_image", "menu"); }},
        {"zkt load", [] { ZK::ZKTImage().load("no_such_image", "menu"); }},
        {"png probe", [] { ZK::PngImage::isPng("no_such_image", "menu"); }},
        {"dds probe", [] { ZK::DDSImage::isDds("no_such_image", "menu"); }},
        {"zkt probe", [] { ZK::ZKTImage::isZkt("no_such_image", "menu"); }},
    };
    for (const auto& [label, probe] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                probe();
            },
            testing::ExitedWithCode(255), "ERROR: file 'no_such_image' not found in package 'menu'");
    }
}

using ImageFilesConcurrencyTest = ImageFilesTest;

TEST_F(ImageFilesConcurrencyTest, LoadingThreadsDecodeAtTheSameTime)
{
    // Loading jobs decode textures while the main thread does too.
    std::vector<std::thread> threads;
    // The workers count failures instead of asserting, and the atomic lets four threads add to one
    // counter; it is read after all have joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                ZK::PngImage pngImage;
                ZK::DDSImage ddsImage;
                ZK::ZKTImage zktImage;
                if (pngImage.load("logo_png", "default") != 0 ||
                    dataOf(pngImage) != rgba({1, 2, 3, 255, 4, 5, 6, 255}) ||
                    ddsImage.load("tiles_dds", "default") != 0 || ddsImage.getDataSize() != 16 ||
                    zktImage.load("font_zkt", "default") != 0 || dataOf(zktImage) != Bytes(4 * 8 * 4, 200))
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

namespace {

// Lets this process map no more than `headroom` bytes beyond what it maps
// now, so that an allocation of a size nobody checked fails at once instead
// of taking the machine's memory.
void limitAddressSpaceGrowth(std::size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    // With 4096-byte pages, 10000 pages mapped and 256 MiB of headroom, the limit is 40960000 +
    // 268435456 = 309395456 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    // The hard limit is lowered too, which an unprivileged process cannot undo, so call this only
    // in a child that is about to end.
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
}

// Repeats every 251 bytes but adds 1 after each 65536, so large data copied to the wrong offset
// shows: byte 0 is 0, while byte 65536 is 25 + 1 = 26.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251 + i / 65536);
    return bytes;
}

} // namespace

TEST(ImageZipDeathTest, EntriesClaimingMoreThanTheyHoldFailWithoutAllocatingTheClaim)
{
    // What a damaged directory record can claim: the largest size a read takes.
    constexpr std::uint32_t kClaim = 2147483393u;
    // Far below any claim here, well above what the honest images need.
    constexpr std::size_t kHeadroom = 256u << 20;

    const std::string smallDds = ZKTest::writeDds(4, 4, 4, "DXT5", std::string(16, '\x5a'));
    // Larger than the first block a claimed size gets, so the buffer grows.
    const std::string largeDds = ZKTest::writeDds(1024, 1024, 4, "DXT5", pattern((3u << 20) + 5), 11);
    const std::string smallZkt = ZKTest::writeZktTexels(4, 8, Bytes(4 * 8 * 4, 200));
    const std::string largeZktData = pattern(1024 * 512 * 4);
    const std::string largeZkt = ZKTest::writeZktTexels(1024, 512, Bytes(largeZktData.begin(), largeZktData.end()));
    // A header asking for 1 GB of texels over 128 bytes of them.
    std::string lyingZkt = "ZKT.";
    // The header agrees with itself: 16384 x 16384 x 4 is 2^30, the data size it states. Only the
    // 128 bytes present contradict it, so the decoder cannot refuse it on its fields alone.
    ZKTest::appendLE32(lyingZkt, 2);
    ZKTest::appendLE32(lyingZkt, 16384);
    ZKTest::appendLE32(lyingZkt, 16384);
    ZKTest::appendLE32(lyingZkt, 16384u * 16384u * 4u);
    lyingZkt.append(128, '\x11');

    using ZKTest::deflatedEntry;
    using ZKTest::RawZipEntry;
    using ZKTest::storedEntry;
    auto claimingBoth = [](RawZipEntry entry) {
        entry.compressedSize = entry.uncompressedSize = kClaim;
        return entry;
    };
    auto claimingUncompressed = [](RawZipEntry entry) {
        entry.uncompressedSize = kClaim;
        return entry;
    };
    // The first four entries are honest and must load under the same limit, which shows that the
    // headroom suffices. A DDS takes all bytes after its header as data, so a false entry size
    // makes it fail; a ZKT needs what its header names, so honest_header.zkt loads despite the
    // claim.
    struct Case
    {
        RawZipEntry entry;
        const std::string* loadsAs; // the file whose image the entry gives; null: refused
    } cases[] = {
        {storedEntry("small.dds", smallDds), &smallDds},
        {deflatedEntry("large.dds", largeDds), &largeDds},
        {storedEntry("small.zkt", smallZkt), &smallZkt},
        {deflatedEntry("large.zkt", largeZkt), &largeZkt},
        {claimingUncompressed(storedEntry("stored_claims_uncompressed.dds", smallDds)), nullptr},
        {claimingUncompressed(deflatedEntry("deflated_claims_uncompressed.dds", smallDds)), nullptr},
        // Its data ends before the first read is served.
        {claimingBoth(deflatedEntry("deflated_claims_both.dds", smallDds)), nullptr},
        {claimingUncompressed(storedEntry("stored_claims_uncompressed.zkt", lyingZkt)), nullptr},
        {claimingUncompressed(deflatedEntry("deflated_claims_uncompressed.zkt", lyingZkt)), nullptr},
        // The texels its header names are all there: the rest of the claim is never asked for.
        {claimingUncompressed(deflatedEntry("honest_header.zkt", smallZkt)), &smallZkt},
    };
    std::vector<RawZipEntry> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    ZKTest::TempMediaRoot root;
    root.write("data.zip", ZKTest::buildZip(entries));
    ZK::FileSystem fileSystem;

    for (const Case& c : cases) {
        const std::string& name = c.entry.name;
        SCOPED_TRACE(name);
        fileSystem.setFileLocation(name, "/" + name, "default");
        const bool dds = name.ends_with(".dds");
        auto makeImage = [dds]() -> std::unique_ptr<ZK::Image> {
            if (dds)
                return std::make_unique<ZK::DDSImage>();
            return std::make_unique<ZK::ZKTImage>();
        };
        // An entry that loads gives what its file gives from memory.
        std::unique_ptr<ZK::Image> expected = makeImage();
        // Loaded in the parent, before the child starts and limits its memory. With a null
        // loadsAs, expected stays empty and the child looks for a refusal instead.
        if (c.loadsAs != nullptr) {
            ASSERT_EQ(expected->loadFromMemory(c.loadsAs->data(), c.loadsAs->size(), name), 0);
        }

        // Run in a child whose memory cannot grow by the claim. It ends with
        // 0 only for the expected outcome: an allocation the limit refuses
        // ends it otherwise (an exception, or the sanitizer's exit code 1).
        EXPECT_EXIT(
            {
                limitAddressSpaceGrowth(kHeadroom);
                std::unique_ptr<ZK::Image> image = makeImage();
                const int result = image->load(name, "default");
                const bool expectedImage = result == 0 && image->getFormat() == expected->getFormat() &&
                                           image->getWidth() == expected->getWidth() &&
                                           image->getHeight() == expected->getHeight() &&
                                           dataOf(*image) == dataOf(*expected);
                const bool cleanRefusal = result == 1 && image->getData() == nullptr && image->getDataSize() == 0;
                if (c.loadsAs != nullptr ? expectedImage : cleanRefusal)
                    _exit(0);
                std::fprintf(stderr, "load gave %d, %s\n", result,
                             expectedImage  ? "the expected image"
                             : cleanRefusal ? "no image"
                                            : "another image");
                _exit(2);
            },
            testing::ExitedWithCode(0), "");
    }
}
