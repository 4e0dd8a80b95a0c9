#include "zkt_image.h"

#include <cstdint>
#include <cstring>

namespace ZK {

namespace {

constexpr uint32_t kFormatTexels = 2;
constexpr uint32_t kFormatPalette = 3;
constexpr uint32_t kTileRows = 8;
// The decoded picture must stay addressable by an int byte count.
constexpr uint64_t kMaxOutputBytes = 0x7fffffff;

// Visits the texels of an image stored in tiles of tileColumns x 8, tiles
// row-major: put(element, pixel) gets the element's index in the stored
// order and the pixel's index in the picture (row by row).
template <class Put>
void forEachTiledTexel(uint32_t width, uint32_t height, uint32_t tileColumns, Put put)
{
    const size_t perTile = size_t(tileColumns) * kTileRows;
    const size_t tilesPerRow = width / tileColumns;
    const size_t tiles = size_t(width) * height / perTile;
    for (size_t i = 0; i < tiles; ++i) {
        const size_t tileX = (i % tilesPerRow) * tileColumns;
        const size_t tileY = (i / tilesPerRow) * kTileRows;
        for (size_t j = 0; j < perTile; ++j)
            put(i * perTile + j, (tileY + j / tileColumns) * width + tileX + j % tileColumns);
    }
}

} // namespace

int ZKTImage::loadFrom(ImageSource& source, const std::string& name)
{
    mData.clear();
    mWidth = mHeight = 0;
    mFormat = IMAGE_FORMAT_UNKNOWN;

    unsigned char header[kHeaderSize];
    if (readFully(source, header, kHeaderSize) != kHeaderSize || std::memcmp(header, "ZKT.", 4) != 0) {
        logImageFailure("ZKT", name);
        return 1;
    }
    const uint32_t format = readLE32(header + 4);
    const uint32_t width = readLE32(header + 8);
    const uint32_t height = readLE32(header + 12);
    const uint64_t dataSize = readLE32(header + 16);

    // The header must describe whole tiles that the data actually holds. Both
    // sides are below 2^32, so their product cannot wrap in 64 bits; it is
    // bounded before anything is multiplied by it.
    const uint32_t tileColumns = format == kFormatTexels ? 4 : 16;
    const uint64_t texels = uint64_t(width) * height;
    const int64_t available = int64_t(source.getSize()) - source.tell();
    if ((format != kFormatTexels && format != kFormatPalette) || width == 0 || height == 0 ||
        width % tileColumns != 0 || height % kTileRows != 0 || texels > kMaxOutputBytes / 4) {
        logImageFailure("ZKT", name);
        return 1;
    }
    const uint64_t needed = format == kFormatTexels ? texels * 4 : kPaletteBytes + texels;
    if (dataSize < needed || int64_t(dataSize) > available) {
        logImageFailure("ZKT", name);
        return 1;
    }

    // Read as it arrives: the available size may be only what a zip record
    // claims. needed <= dataSize <= available, so it fits an int.
    std::vector<unsigned char> in;
    if (!readExactly(source, static_cast<int>(needed), in)) {
        logImageFailure("ZKT", name);
        return 1;
    }
    mData.resize(static_cast<size_t>(texels * 4));
    unsigned char* out = mData.data();
    if (format == kFormatTexels) {
        const unsigned char* texels = in.data();
        forEachTiledTexel(width, height, tileColumns, [&](size_t element, size_t pixel) {
            std::memcpy(out + pixel * 4, texels + element * 4, 4);
        });
    } else {
        const unsigned char* palette = in.data();
        const unsigned char* indices = in.data() + kPaletteBytes;
        forEachTiledTexel(width, height, tileColumns, [&](size_t element, size_t pixel) {
            std::memcpy(out + pixel * 4, palette + indices[element] * 4, 4);
        });
    }
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    mFormat = IMAGE_FORMAT_RGBA;
    return 0;
}

bool ZKTImage::isZkt(const std::string& name, const std::string& package)
{
    unsigned char magic[4];
    return readImageMagic(name, package, magic, 4, true) == 4 && std::memcmp(magic, "ZKT.", 4) == 0;
}

} // namespace ZK
