#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZK {

// Pixel layouts an image hands to the texture code. The loaders only ever
// produce UNKNOWN, RGBX, RGBA and the DXT block formats: palette and grey
// sources are expanded to RGBA while decoding.
enum ImageFormat : int
{
    IMAGE_FORMAT_UNKNOWN = 0,
    IMAGE_FORMAT_RGBX = 1,    // 4 bytes per pixel R, G, B, 255
    IMAGE_FORMAT_RGBA = 2,    // 4 bytes per pixel R, G, B, A
    IMAGE_FORMAT_PALETTE = 3, // 256 entries of R, G, B, A, then 8-bit indices
    IMAGE_FORMAT_DXT1 = 4,
    IMAGE_FORMAT_DXT3 = 5,
    IMAGE_FORMAT_DXT5 = 6,
    IMAGE_FORMAT_A8L8 = 17,   // luminance-alpha pixels (pixel updates only)
    IMAGE_FORMAT_L8 = 18,     // luminance pixels (pixel updates only)
};

// Where an image's bytes come from: an opened content file or a memory buffer.
// The operations mirror those of a content file.
class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // Reads up to count bytes; the number read, 0 at the end, negative on error.
    virtual int read(void* destination, int count) = 0;
    virtual int getSize() = 0;
    virtual int tell() = 0;
    // Whether getSize() has been checked against the bytes that back it (see
    // File::hasCheckedSize): only then may a buffer of that size be taken
    // before the bytes arrive.
    virtual bool hasCheckedSize() { return false; }
};

// A source over bytes owned by the caller.
class MemoryImageSource : public ImageSource
{
public:
    MemoryImageSource(const void* data, std::size_t size);
    int read(void* destination, int count) override;
    int getSize() override;
    int tell() override;
    bool hasCheckedSize() override { return true; }

private:
    const unsigned char* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// Reads exactly count bytes unless the source ends or fails first; returns
// the number of bytes read.
int readFully(ImageSource& source, void* destination, int count);

// Reads exactly count bytes into out; false (out empty) when the source ends
// or fails first. A size the source has not checked is not allocated up
// front: the buffer grows with the bytes that arrive, as whole-file reads do.
bool readExactly(ImageSource& source, int count, std::vector<unsigned char>& out);

// Opens a content file for reading; null when the file system does not have it.
std::unique_ptr<ImageSource> openImageSource(const std::string& name, const std::string& package);

// Reads the first count bytes of a content file into out; the number read.
// A missing file is a fatal error when missingIsFatal, otherwise -1.
int readImageMagic(const std::string& name, const std::string& package, unsigned char* out, int count,
                   bool missingIsFatal);

// The fatal error of a content image that is not there.
[[noreturn]] void imageFileNotFound(const std::string& name, const std::string& package);

// A decoded (or, for DDS, loaded) image: data, size and pixel format, read by
// the texture code.
class Image
{
public:
    Image() = default;
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Opens (name, package) through the file system and loads it; 0 on
    // success. A missing file is a fatal error.
    virtual int load(const std::string& name, const std::string& package);
    // Loads from an already opened source; name is used in messages only.
    virtual int loadFrom(ImageSource& source, const std::string& name) = 0;
    // Loads from bytes in memory.
    int loadFromMemory(const void* data, std::size_t size, const std::string& name);

    virtual unsigned char* getData() = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual int getDataSize() const = 0;
    // Bytes per row of the data; 0 for block data (DDS).
    virtual int getPitch() const = 0;

    int getFormat() const { return mFormat; }

protected:
    int mFormat = IMAGE_FORMAT_UNKNOWN;
    int mReserved = 0;
};

// Bytes of an image palette: 256 entries of R, G, B, A.
constexpr std::size_t kPaletteBytes = 256 * 4;

// Expands 8-bit indices through a 256-entry palette of 4-byte R, G, B, A
// entries into RGBA pixels.
void expandPalette(const unsigned char* palette, const unsigned char* indices, std::size_t count,
                   unsigned char* rgba);

// A little-endian unsigned 32-bit number of an image header.
inline uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Logs that an image could not be loaded ("Failed to load <kind> image <name>").
void logImageFailure(const char* kind, const std::string& name);

} // namespace ZK
