/*
 * Stands in for a graphics device so that a benchmark pays for the engine's work and not for a
 * driver. Creation calls hand out fresh handles and the calls that return a bool report success,
 * so callers carry on as with a working device. State changes and drawing are dropped, except that
 * a quad draw touches its vertex data. The only state is the fixed window size and one handle
 * counter.
 */
#pragma once
#include "platform/render_device.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// A device that only takes the vertices: the engine's own cost.
class NullRenderDevice : public ZK::Platform::RenderDevice
{
public:
    NullRenderDevice(int width, int height)
        : mWidth(width)
        , mHeight(height)
    {
    }

    void createBuffers(int, unsigned) override {}
    void setDefaultStates() override {}
    // The increment comes first, so the first handle is 1, not 0. Textures, shaders and programs
    // share the counter, so their values do not coincide.
    TextureHandle createTexture(int, int, ZK::Platform::PixelFormat) override { return ++mNext; }
    bool updateTexture(TextureHandle, int, int, ZK::Platform::PixelFormat, const void*) override { return true; }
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
    // Reads the byte at offset n and makes it count as used, so the compiler cannot discard the
    // read. The buffer must therefore hold more than n bytes.
    void drawQuads(const void* v, unsigned n) override { benchmark::DoNotOptimize(static_cast<const char*>(v)[n]); }
    void drawLines(const void*, unsigned) override {}
    ShaderHandle compileShader(ZK::Platform::ShaderStage, const char*, std::string&) override { return ++mNext; }
    void deleteShader(ShaderHandle) override {}
    ProgramHandle linkProgram(ShaderHandle, ShaderHandle, std::string&) override { return ++mNext; }
    void deleteProgram(ProgramHandle) override {}
    void useProgram(ProgramHandle) override {}
    int getUniformLocation(ProgramHandle, const char*) override { return 0; }
    void setUniformVec4(int, const float*, int) override {}
    void bindStageTexture(int, TextureHandle) override {}
    void present() override {}
    void getWindowSize(int& w, int& h) override
    {
        w = mWidth;
        h = mHeight;
    }

private:
    int mWidth;
    int mHeight;
    TextureHandle mNext = 0;
};
