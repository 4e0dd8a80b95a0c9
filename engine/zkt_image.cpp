#include "zkt_image.h"

#include <cstdint>
#include <cstring>

namespace ZK {

namespace {

uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t kFormatTexels = 2;
constexpr uint32_t kFormatPalette = 3;
constexpr size_t kPaletteBytes = 256 * 4;
constexpr uint32_t kTileRows = 8;

// Format 2: tiles of 4 x 8 texels, 4 bytes each.
void decodeTexels(const unsigned char* in, uint32_t width, uint32_t height, unsigned char* out)
{
    const size_t tilesPerRow = width / 4;
    const size_t tiles = size_t(width) * height / 32;
    for (size_t i = 0; i < tiles; ++i) {
        const size_t tileX = (i % tilesPerRow) * 4;
        const size_t tileY = (i / tilesPerRow) * kTileRows;
        for (size_t j = 0; j < 32; ++j) {
            const size_t x = tileX + j % 4;
            const size_t y = tileY + j / 4;
            std::memcpy(out + (y * width + x) * 4, in + i * 128 + j * 4, 4);
        }
    }
}

// Format 3: a palette, then tiles of 16 x 8 indices.
void decodePalette(const unsigned char* in, uint32_t width, uint32_t height, unsigned char* out)
{
    const unsigned char* palette = in;
    const unsigned char* indices = in + kPaletteBytes;
    const size_t tilesPerRow = width / 16;
    const size_t tiles = size_t(width) * height / 128;
    for (size_t i = 0; i < tiles; ++i) {
        const size_t tileX = (i % tilesPerRow) * 16;
        const size_t tileY = (i / tilesPerRow) * kTileRows;
        for (size_t j = 0; j < 128; ++j) {
            const size_t x = tileX + j % 16;
            const size_t y = tileY + j / 16;
            std::memcpy(out + (y * width + x) * 4, palette + indices[i * 128 + j] * 4, 4);
        }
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

    // The header must describe whole tiles that the data actually holds.
    const uint32_t tileColumns = format == kFormatTexels ? 4 : 16;
    const uint64_t texels = uint64_t(width) * height;
    const uint64_t needed = format == kFormatTexels ? texels * 4 : kPaletteBytes + texels;
    const int64_t available = int64_t(source.getSize()) - source.tell();
    if ((format != kFormatTexels && format != kFormatPalette) || width == 0 || height == 0 ||
        width % tileColumns != 0 || height % kTileRows != 0 || dataSize < needed ||
        int64_t(dataSize) > available || texels * 4 > 0x7fffffff) {
        logImageFailure("ZKT", name);
        return 1;
    }

    std::vector<unsigned char> in(static_cast<size_t>(needed));
    if (readFully(source, in.data(), static_cast<int>(needed)) != static_cast<int>(needed)) {
        logImageFailure("ZKT", name);
        return 1;
    }
    mData.resize(static_cast<size_t>(texels * 4));
    if (format == kFormatTexels)
        decodeTexels(in.data(), width, height, mData.data());
    else
        decodePalette(in.data(), width, height, mData.data());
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
