#pragma once
#include "image.h"

#include <sanitizer/allocator_interface.h>

#include <cstddef>

// Reads every byte a loaded image hands out (the sanitizers see any
// over-read) and checks that RGBA data covers exactly the image.
inline void checkLoadedImage(ZK::Image& image)
{
    unsigned sum = 0;
    const unsigned char* data = image.getData();
    for (int i = 0; i < image.getDataSize(); ++i)
        sum += data[i];
    const bool rgba = image.getFormat() == ZK::IMAGE_FORMAT_RGBA || image.getFormat() == ZK::IMAGE_FORMAT_RGBX;
    if (rgba && image.getPitch() != 0 && image.getDataSize() != image.getPitch() * image.getHeight())
        __builtin_trap();
    (void)sum;
}

// The input as a source whose size is only claimed, and claims far more than
// it holds, as a damaged zip record can. At every read it checks what the
// heap holds beyond what it held when the source was made: no more than
// 1 MB plus twice the bytes delivered so far, whatever the claim says.
class ClaimingImageSource : public ZK::ImageSource
{
public:
    static constexpr int kClaim = 2147483393;

    ClaimingImageSource(const void* data, std::size_t size)
        : mInner(data, size), mBase(__sanitizer_get_current_allocated_bytes())
    {
    }
    int read(void* destination, int count) override
    {
        const std::size_t now = __sanitizer_get_current_allocated_bytes();
        const std::size_t held = now > mBase ? now - mBase : 0;
        if (held > (std::size_t{1} << 20) + 2 * mDelivered + 4096)
            __builtin_trap();
        const int got = mInner.read(destination, count);
        if (got > 0)
            mDelivered += static_cast<std::size_t>(got);
        return got;
    }
    int getSize() override { return kClaim; }
    int tell() override { return mInner.tell(); }

private:
    ZK::MemoryImageSource mInner;
    std::size_t mBase;
    std::size_t mDelivered = 0;
};

// Whether two loaded images hand out the same picture.
inline bool sameImage(ZK::Image& a, ZK::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() ||
        a.getDataSize() != b.getDataSize())
        return false;
    for (int i = 0; i < a.getDataSize(); ++i)
        if (a.getData()[i] != b.getData()[i])
            return false;
    return true;
}
