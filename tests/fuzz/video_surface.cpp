// Any bytes as an Ogg Theora video: opening and decoding every frame (each
// picture converted and uploaded) must never read or write outside the
// stream's, the decoder's or the picture stores' memory.
#include "file_system.h"
#include "log_system.h"
#include "platform/render_device.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "video_surface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The input as a content file.
class InputFile : public ZK::File
{
public:
    // Keeps the caller's pointer without copying, so the bytes must outlive this object.
    InputFile(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    int read(void* buffer, int count) override
    {
        // Rejecting counts of zero or less first makes the cast to size_t below harmless, and
        // stopping at the end keeps mSize - mPosition from wrapping.
        if (count <= 0 || mPosition >= mSize)
            return 0;
        // Takes the smaller of what is left and what was asked for. With 10 bytes, position 8 and
        // count 4, it copies 2, and the next read returns 0.
        const std::size_t n = mSize - mPosition < static_cast<std::size_t>(count) ? mSize - mPosition
                                                                                   : static_cast<std::size_t>(count);
        std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
        return static_cast<int>(n);
    }
    int close() override { return 0; }
    int getSize() override { return static_cast<int>(mSize); }
    int tell() override { return static_cast<int>(mPosition); }
    // Ignores the name and does not rewind: the data is fixed by the constructor and the position
    // stays where it was.
    bool open(const std::string&) override { return true; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// A device that makes texture names and checks that every update stays
// inside its data.
class NullDevice : public ZK::Platform::RenderDevice
{
public:
    void createBuffers(int, unsigned) override {}
    void setDefaultStates() override {}
    // Names count up from 1, so the first ones differ from 0, and createRenderTexture draws on the
    // same counter so that the two kinds do not collide.
    TextureHandle createTexture(int, int, ZK::Platform::PixelFormat) override { return ++mNext; }
    bool updateTexture(TextureHandle, int width, int height, ZK::Platform::PixelFormat format, const void* data) override
    {
        // Reads the first and last byte the format and size call for, so a memory checker notices
        // a buffer that is too short. A 4 by 2 RGBA8 picture needs 32 bytes, so p[31] is read. An
        // update of zero bytes does not touch data.
        const std::size_t bytes = ZK::Platform::pixelDataSize(format, width, height);
        const auto* p = static_cast<const unsigned char*>(data);
        // Being volatile keeps the compiler from dropping the two reads as unused.
        volatile unsigned char sum = 0;
        if (bytes > 0)
            sum = static_cast<unsigned char>(sum + p[0] + p[bytes - 1]);
        return true;
    }
    TextureHandle createRenderTexture(int, int) override { return ++mNext; }
    void destroyTexture(TextureHandle) override {}
    bool createDepthStencil(int, int) override { return true; }
    void setRenderTarget(TextureHandle, bool) override {}
    void clear(std::uint32_t, bool, bool) override {}
    void setProjection(const float*) override {}
    void bindTexture(TextureHandle) override {}
    void setBlendMode(int) override {}
    void setAddressMode(int) override {}
    void setColorWriteMask(bool, bool, bool, bool) override {}
    void setStencilMode(ZK::Platform::StencilMode) override {}
    void setCullMode(int) override {}
    void setClipRect(bool, int, int, int, int) override {}
    void setWireframe(bool) override {}
    void drawQuads(const void*, unsigned) override {}
    void drawLines(const void*, unsigned) override {}
    ShaderHandle compileShader(ZK::Platform::ShaderStage, const char*, std::string&) override { return 0; }
    void deleteShader(ShaderHandle) override {}
    ProgramHandle linkProgram(ShaderHandle, ShaderHandle, std::string&) override { return 0; }
    void deleteProgram(ProgramHandle) override {}
    void useProgram(ProgramHandle) override {}
    int getUniformLocation(ProgramHandle, const char*) override { return -1; }
    void setUniformVec4(int, const float*, int) override {}
    void bindStageTexture(int, TextureHandle) override {}
    void present() override {}
    void getWindowSize(int& width, int& height) override
    {
        width = 64;
        height = 64;
    }

private:
    TextureHandle mNext = 0;
};

// The engine's clock for this target. It moves only when the decode loop adds to it, so a run does
// not depend on real time.
std::int64_t gTicks = 0;
std::int64_t ticks()
{
    return gTicks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::LogSystem* log = new ZK::LogSystem();
    static NullDevice* device = new NullDevice();
    static ZK::TextureManager* textures = new ZK::TextureManager();
    (void)log;
    ZK::Platform::setRenderDevice(device);
    // One million ticks make a second, which is why the step below is worked out from 1e6.
    ZK::setClockSource(&ticks, 1000000);
    // Reset before the surface exists, so each input starts from the same time.
    gTicks = 0;
    {
        ZK::VideoSurface surface;
        if (surface.open(new InputFile(data, size)) == 0) {
            textures->processUploads();
            // A damaged header may claim any rate: a bounded number of steps,
            // each moving the clock on by one frame.
            const double fps = surface.getFramesPerSecond();
            // At 25 frames per second this gives 40001 ticks. The added tick makes up for the
            // truncation, so a step is never shorter than a frame. Zero, negative, NaN or huge
            // rates fail the test and use one second.
            const std::int64_t step = fps > 0.0 && fps < 1e6 ? static_cast<std::int64_t>(1e6 / fps) + 1 : 1000000;
            for (int i = 0; i < 200 && surface.isPlaying(); ++i) {
                // The clock moves before decodeStep, so a frame's time has passed when decoding
                // looks at it; upload then follows the decode that may have produced a picture.
                gTicks += step;
                surface.decodeStep();
                surface.upload();
            }
        }
    }
    // Runs after the block has destroyed the surface, so uploads still queued are handled now and
    // not during the next input.
    textures->processUploads();
    return 0;
}
