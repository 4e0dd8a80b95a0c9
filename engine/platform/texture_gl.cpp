/*
 * Moves image data from memory into one device texture and manages render targets through the same
 * class. setPixels and setEmpty only record size, format and pixels; upload later creates the
 * device texture, fills it when pixels wait, and frees them. After that updatePixels can overwrite
 * its content, while render textures are made by reset instead. mHandle ties the steps together: 0
 * means no device texture, which updatePixels refuses and upload takes as its cue to create one.
 */
#include "platform/texture_gl.h"

#include "log_system.h"
#include "render_system.h"
#include "report_assert.h"
#include "string_utils.h"

#include <algorithm>

namespace ZK {

using Platform::PixelFormat;

// out is written only when the code is known; otherwise it keeps the caller's value.
bool pixelFormatOfImageFormat(int imageFormat, PixelFormat& out)
{
    switch (imageFormat) {
    case 1:
    case 2:
        out = PixelFormat::RGBA8;
        return true;
    case 6:
        out = PixelFormat::DXT5;
        return true;
    case 17:
        out = PixelFormat::A8L8;
        return true;
    case 18:
        out = PixelFormat::L8;
        return true;
    default:
        return false;
    }
}

// With pitch 16, rowBytes 12 and rows 2, bytes 0 to 11 and 16 to 27 end up in a 24-byte result.
// Zero or negative rows give an empty one.
std::vector<unsigned char> packRows(const unsigned char* source, std::size_t pitch, std::size_t rowBytes, int rows)
{
    std::vector<unsigned char> packed(rowBytes * static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r)
        std::copy_n(source + pitch * static_cast<std::size_t>(r), rowBytes,
                    packed.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(r)));
    return packed;
}

Texture::Texture() = default;

Texture::~Texture()
{
    destroy();
}

// Does not touch the device texture: while mHandle is set, upload returns at once and the new
// pixels are not sent, so call destroy first.
void Texture::setPixels(PixelFormat format, int width, int height, std::vector<unsigned char> pixels)
{
    mTextureUsage = TU_DEFAULT;
    mTextureFormat = 1;
    mPixelFormat = format;
    mWidth = width;
    mHeight = height;
    // Read before the move below, which takes the contents away.
    mDataSize = static_cast<unsigned>(pixels.size());
    mPixels = std::move(pixels);
    mHasPixels = true;
    mReady = false;
}

void Texture::setEmpty(int usage, int textureFormat, int width, int height)
{
    mTextureUsage = usage;
    mTextureFormat = textureFormat;
    mWidth = width;
    mHeight = height;
    // Counts 4 bytes per pixel whatever the format: 256 x 128 gives 131072. Negative sizes become
    // 0 instead of huge unsigned values.
    mDataSize = static_cast<unsigned>(std::max(width, 0)) * static_cast<unsigned>(std::max(height, 0)) * 4u;
    mPixels.clear();
    mHasPixels = false;
    // Derived from mTextureFormat, which must be set by now.
    mPixelFormat = devicePixelFormat();
    mReady = false;
}

PixelFormat Texture::devicePixelFormat() const
{
    switch (mTextureFormat) {
    case 0:
        return PixelFormat::RGB8;
    case 1:
    case 2:
        return PixelFormat::RGBA8;
    case 3:
        return PixelFormat::A8L8;
    case 4:
        return PixelFormat::L8;
    default:
        ZK_FATAL("Unknow texture format");
    }
}

bool Texture::upload()
{
    if (mHandle != 0)
        return true;
    Platform::RenderDevice* device = Platform::getRenderDevice();
    if (device == nullptr)
        return false;
    // The device would read past the end of a short buffer: 64 x 64 in RGBA8 needs 16384 bytes.
    if (mHasPixels && mPixels.size() < Platform::pixelDataSize(mPixelFormat, mWidth, mHeight)) {
        logMessage(formatString("Texture %ix%i has %zu bytes of pixels, fewer than its size needs",
                                mWidth, mHeight, mPixels.size()));
        freePixels();
        return false;
    }
    mHandle = device->createTexture(mWidth, mHeight, mPixelFormat);
    if (mHandle == 0) {
        logMessage(formatString("Failed to create a %ix%i texture", mWidth, mHeight));
        freePixels();
        return false;
    }
    if (mHasPixels && !device->updateTexture(mHandle, mWidth, mHeight, mPixelFormat, mPixels.data())) {
        logMessage(formatString("Failed to fill a %ix%i texture", mWidth, mHeight));
        // A handle left behind would make the next upload report success for an unfilled texture.
        device->destroyTexture(mHandle);
        mHandle = 0;
        freePixels();
        return false;
    }
    mReady = true;
    freePixels();
    return true;
}

int Texture::updatePixels(const void* data, int width, int height, int imageFormat)
{
    Platform::RenderDevice* device = Platform::getRenderDevice();
    if (mHandle == 0 || device == nullptr || data == nullptr)
        return 1;
    PixelFormat format = PixelFormat::RGBA8;
    pixelFormatOfImageFormat(imageFormat, format);
    if (format != mPixelFormat)
        return 1;
    const int w = std::min(width, mWidth);
    const int h = std::min(height, mHeight);
    // At equal width the source rows already lie as the device expects, and a smaller h just stops
    // earlier.
    if (w == width) {
        return device->updateTexture(mHandle, w, h, format, data) ? 0 : 1;
    }
    // Narrower texture than the source: repack the rows that fit.
    if (format == PixelFormat::DXT5)
        return 1;
    // For an RGBA8 source 100 wide and a texture 64 wide, the pitch is 400 bytes and 256 of each
    // row are kept.
    const std::vector<unsigned char> rows =
        packRows(static_cast<const unsigned char*>(data), Platform::pixelDataSize(format, width, 1),
                 Platform::pixelDataSize(format, w, 1), h);
    return device->updateTexture(mHandle, w, h, format, rows.data()) ? 0 : 1;
}

// Leaves image textures alone. A size taken from the window is stored, so later resets reuse it
// rather than asking again.
void Texture::reset()
{
    if (mTextureUsage == TU_DEFAULT)
        return;
    logMessage(formatString("Texture::reset() mTextureUsage %i mTextureFormat %i mHandle %u",
                            mTextureUsage, mTextureFormat, mHandle));
    destroy();
    mReady = true;
    Platform::RenderDevice* device = Platform::getRenderDevice();
    if (mWidth == 0 || mHeight == 0) {
        int windowWidth = 0;
        int windowHeight = 0;
        if (device)
            device->getWindowSize(windowWidth, windowHeight);
        int designWidth = 0;
        int designHeight = 0;
        RenderSystem::getDesignResolution(designWidth, designHeight);
        // A 1920 x 1080 window with a 1366 x 768 design size gives 1366 x 768. Both sides are
        // replaced even if only one was 0.
        mWidth = std::min(windowWidth, designWidth);
        mHeight = std::min(windowHeight, designHeight);
    }
    mDataSize = static_cast<unsigned>(std::max(mWidth, 0)) * static_cast<unsigned>(std::max(mHeight, 0)) * 4u;
    if (mTextureUsage != TU_RENDER_TEXTURE)
        ZK_FATAL("ERROR: There is no implementation for creating texture with specified usage type");
    logMessage(formatString("Create texture TU_RENDER_TEXTURE size (%i, %i)", mWidth, mHeight));
    if (device)
        mHandle = device->createRenderTexture(mWidth, mHeight);
    // Also reached without a device, since destroy has set the handle to 0.
    if (mHandle == 0)
        ZK_FATAL(formatString("Failed to create a %ix%i render texture", mWidth, mHeight));
    logMessage(formatString("mHandle %u", mHandle));
}

// Size, usage and format survive, and reset relies on them to build the texture again.
void Texture::destroy()
{
    freePixels();
    if (mHandle != 0) {
        if (Platform::RenderDevice* device = Platform::getRenderDevice())
            device->destroyTexture(mHandle);
        mHandle = 0;
    }
}

void Texture::freePixels()
{
    mPixels.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    mPixels.shrink_to_fit();
    mHasPixels = false;
}

} // namespace ZK
