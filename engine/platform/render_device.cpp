/*
 * Computes the byte size of an image's pixels and holds the one current device pointer, which is
 * null until set.
 */
#include "platform/render_device.h"

#include <atomic>

namespace ZK::Platform {

namespace {
std::atomic<RenderDevice*> sDevice{nullptr};
}

std::size_t pixelDataSize(PixelFormat format, int width, int height)
{
    // Checked before the casts, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0)
        return 0;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    switch (format) {
    case PixelFormat::RGBA8:
        return w * h * 4;
    case PixelFormat::RGB8:
        return w * h * 3;
    case PixelFormat::DXT5:
        // Each started 4x4 block takes 16 bytes: 5x4 pixels give 2 * 1 * 16 = 32.
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case PixelFormat::L8:
        return w * h;
    case PixelFormat::A8L8:
        return w * h * 2;
    }
    return 0;
}

RenderDevice* getRenderDevice()
{
    return sDevice.load();
}

void setRenderDevice(RenderDevice* device)
{
    // The previous device is not deleted.
    sDevice.store(device);
}

} // namespace ZK::Platform
