/*
 * Checks a DDS stream and turns it into pixel data for the texture code. loadFrom forgets the
 * previous image, reads the magic, the header and the rest in that order, and sets mLoaded only at
 * the very end, so a failed load leaves the image unloaded. The size getters decode the stored
 * header on each call and give 0 before the first load.
 */
#include "dds_image.h"

#include <cstdint>
#include <cstring>

namespace ZK {

namespace {

// Pixel-format flags of an 8-bit palette image.
constexpr uint32_t kPaletteIndexed8 = 32;

} // namespace

int DDSImage::getWidth() const
{
    // Offsets count from the byte after the magic, which mHeader leaves out; the height at 8 comes
    // before the width at 12.
    return static_cast<int>(readLE32(mHeader + 12));
}

int DDSImage::getHeight() const
{
    return static_cast<int>(readLE32(mHeader + 8));
}

int DDSImage::loadFrom(ImageSource& source, const std::string& name)
{
    mLoaded = false;
    mData.clear();
    std::memset(mHeader, 0, sizeof mHeader);
    mFormat = IMAGE_FORMAT_UNKNOWN;

    unsigned char magic[4];
    if (readFully(source, magic, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0)
        return 1;
    if (readFully(source, mHeader, kHeaderSize) != kHeaderSize) {
        logImageFailure("DDS", name);
        return 1;
    }
    int rest = source.getSize() - source.tell();
    if (rest < 0)
        rest = 0;

    uint32_t flags = readLE32(mHeader + 76);
    const unsigned char* fourCC = mHeader + 80;
    if (flags == kPaletteIndexed8)
        mFormat = IMAGE_FORMAT_PALETTE;
    else if (std::memcmp(fourCC, "DXT1", 4) == 0)
        mFormat = IMAGE_FORMAT_DXT1;
    else if (std::memcmp(fourCC, "DXT3", 4) == 0)
        mFormat = IMAGE_FORMAT_DXT3;
    else if (std::memcmp(fourCC, "DXT5", 4) == 0)
        mFormat = IMAGE_FORMAT_DXT5;

    // The first level must be present in full for every format we understand.
    uint64_t width = readLE32(mHeader + 12);
    uint64_t height = readLE32(mHeader + 8);
    // DXT data comes in blocks of 4 x 4 pixels, rounded up: 5 x 5 pixels in DXT1 need 2 * 2 * 8 =
    // 32 bytes. With both sides held to 0x7fffffff below, the 64-bit products cannot wrap.
    uint64_t needed = 0;
    if (mFormat == IMAGE_FORMAT_PALETTE)
        needed = kPaletteBytes + width * height;
    else if (mFormat != IMAGE_FORMAT_UNKNOWN)
        needed = ((width + 3) / 4) * ((height + 3) / 4) * (mFormat == IMAGE_FORMAT_DXT1 ? 8 : 16);
    bool sizeOk = mFormat == IMAGE_FORMAT_UNKNOWN ||
                  (width > 0 && height > 0 && width <= 0x7fffffff && height <= 0x7fffffff &&
                   needed <= static_cast<uint64_t>(rest));
    std::vector<unsigned char> data;
    // The rest may be only what a zip record claims: it is read as it arrives.
    if (sizeOk)
        sizeOk = readExactly(source, rest, data);
    if (!sizeOk) {
        logImageFailure("DDS", name);
        // Cleared so that the getters do not report the size of a rejected image.
        std::memset(mHeader, 0, sizeof mHeader);
        mFormat = IMAGE_FORMAT_UNKNOWN;
        return 1;
    }

    if (mFormat == IMAGE_FORMAT_PALETTE) {
        // Palette entries are R, G, B, A; the texture code takes RGBA pixels.
        mData.resize(static_cast<size_t>(width * height * 4));
        // The palette comes first and the one-byte indices follow it.
        expandPalette(data.data(), data.data() + kPaletteBytes, static_cast<size_t>(width * height), mData.data());
        mFormat = IMAGE_FORMAT_RGBA;
    } else {
        mData = std::move(data);
    }
    mLoaded = true;
    return 0;
}

bool DDSImage::isDds(const std::string& name, const std::string& package)
{
    unsigned char magic[4];
    return readImageMagic(name, package, magic, 4, true) == 4 && std::memcmp(magic, "DDS ", 4) == 0;
}

} // namespace ZK
