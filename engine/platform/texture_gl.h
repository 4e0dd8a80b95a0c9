#pragma once
#include "platform/render_device.h"

#include <atomic>
#include <vector>

namespace ZK {

// One device texture: an image texture (pixels kept until the upload on the
// main thread), an empty texture (a size and a format, filled later by pixel
// updates) or a render texture (a render target, recreated around every
// device reset).
class Texture
{
public:
    enum Usage
    {
        TU_DEFAULT = 0,
        TU_RENDER_TEXTURE = 1,
    };

    Texture();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // An image texture from decoded pixels (rows packed, top row first).
    void setPixels(Platform::PixelFormat format, int width, int height, std::vector<unsigned char> pixels);
    // An empty texture or a render texture of the given texture format:
    // 0 the window's format, 1 A8R8G8B8, 2 X8R8G8B8, 3 A8L8, 4 L8.
    void setEmpty(int usage, int textureFormat, int width, int height);

    // Creates the device texture and fills it (main thread). False when the
    // device cannot make it or the pixels are short; the texture then stays
    // not ready and its pixels are dropped.
    bool upload();
    // Replaces the top-left min(w, width) x min(h, height) pixels; image
    // formats 1 or 2 RGBA, 6 DXT5, 17 A8L8, 18 L8. Returns 0, or 1 when the
    // texture has no device texture or the update failed.
    int updatePixels(const void* data, int width, int height, int imageFormat);
    // Render textures: destroys and creates the device texture again; a
    // texture of size 0 takes the window's size, at most the design size.
    void reset();
    // Frees the pixels and the device texture.
    void destroy();

    void addRef() { ++mRefCount; }
    int releaseRef() { return --mRefCount; }
    int getRefCount() const { return mRefCount; }
    bool isReady() const { return mReady; }
    // Source pixels wait for the upload.
    bool hasPixels() const { return mHasPixels; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    unsigned getDataSize() const { return mDataSize; }
    int getUsage() const { return mTextureUsage; }
    int getTextureFormat() const { return mTextureFormat; }
    Platform::RenderDevice::TextureHandle getHandle() const { return mHandle; }
    // Drops the source pixels (a texture scheduled for deletion).
    void freePixels();

private:
    Platform::PixelFormat devicePixelFormat() const;

    Platform::RenderDevice::TextureHandle mHandle = 0;
    int mWidth = 0;
    int mHeight = 0;
    unsigned mDataSize = 0;
    std::atomic<int> mRefCount{0};
    std::vector<unsigned char> mPixels;
    bool mHasPixels = false;
    Platform::PixelFormat mPixelFormat = Platform::PixelFormat::RGBA8;
    bool mReady = false;
    int mTextureUsage = TU_DEFAULT;
    int mTextureFormat = 1;
};

// The device layout of an image format code (1 or 2 RGBA, 6 DXT5, 17 A8L8,
// 18 L8); false for the layouts a texture cannot hold.
bool pixelFormatOfImageFormat(int imageFormat, Platform::PixelFormat& out);

// The first `rowBytes` bytes of each of `rows` rows lying `pitch` bytes apart,
// packed one after the other.
std::vector<unsigned char> packRows(const unsigned char* source, std::size_t pitch, std::size_t rowBytes, int rows);

} // namespace ZK
