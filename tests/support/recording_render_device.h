/*
 * Stands in for a graphics device by keeping everything in memory. State calls update plain
 * fields, and each draw copies those fields and its vertex bytes into an entry of draws, while
 * many operations also append a line to calls, so a test can check both what a draw saw and the
 * order of events. Tests read the fields directly and set some of them beforehand to choose
 * answers or failures. createBuffers has to come before draws of a format whose stride is not the
 * default, since the stride decides how many bytes are copied.
 */
#pragma once
#include "platform/render_device.h"
#include "vertex_buffer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A device that draws nothing and records what it was asked to do. It binds
// textures as the OpenGL device does: making or updating a texture binds it
// to unit 0, as does a stage-0 texture, so a batch the renderer sends after
// an upload without binding its own texture again shows the new one.
class RecordingRenderDevice : public ZK::Platform::RenderDevice
{
public:
    // A copy of the state at the moment of the draw; later state calls or reuse of the caller's
    // vertex memory do not alter it. The modes start at -1, which tells an unfilled entry from
    // mode 0.
    struct Draw
    {
        bool lines = false;
        unsigned vertexCount = 0;
        TextureHandle texture = 0;
        ProgramHandle program = 0;
        int blendMode = -1;
        int addressMode = -1;
        // The clip rectangle the draw was made under (left, top, width,
        // height in target pixels), when one was on.
        bool clipped = false;
        int clip[4] = {};
        std::vector<unsigned char> vertices;
    };

    void createBuffers(int vertexFormat, unsigned maxVertices) override
    {
        // record() multiplies this by the vertex count, so it must match the format of the
        // vertices drawn.
        stride = ZK::VertexLayout::compute(vertexFormat).stride;
        this->maxVertices = maxVertices;
        calls.push_back("createBuffers");
    }
    void setDefaultStates() override
    {
        blendMode = 0;
        addressMode = 0;
        clipped = false;
        calls.push_back("setDefaultStates");
    }
    TextureHandle createTexture(int width, int height, ZK::Platform::PixelFormat) override
    {
        // Fails before a handle is taken: the numbering, the sizes and the bound texture stay as
        // they were. createRenderTexture does not look at this flag.
        if (failTextureCreation)
            return 0;
        TextureHandle h = nextHandle++;
        textureSizes[h] = {width, height};
        boundTexture = h;
        return h;
    }
    bool updateTexture(TextureHandle texture, int, int, ZK::Platform::PixelFormat, const void*) override
    {
        // A handle's first update creates its counter at 0 and makes it 1. The count outlives
        // destroyTexture, and handles are not reused, so it stays with the one texture.
        ++updates[texture];
        boundTexture = texture;
        return true;
    }
    // Made as a texture is: bound to unit 0 too.
    TextureHandle createRenderTexture(int width, int height) override
    {
        TextureHandle h = nextHandle++;
        textureSizes[h] = {width, height};
        boundTexture = h;
        return h;
    }
    void destroyTexture(TextureHandle texture) override
    {
        // A deleted texture that was bound leaves unit 0 with none.
        if (boundTexture == texture)
            boundTexture = 0;
        textureSizes.erase(texture);
        // Counts calls, so destroying the same handle twice adds two.
        ++destroyed;
    }
    bool createDepthStencil(int, int) override { return true; }
    void setRenderTarget(TextureHandle target, bool) override
    {
        this->target = target;
        inWindow = false;
        calls.push_back(target == 0 ? "target:window" : "target:" + std::to_string(target));
    }
    // The window stands in for a render texture when `windowCanStandIn` is set.
    bool setRenderTargetInWindow(TextureHandle target, bool) override
    {
        // A refusal changes no state and logs nothing; the current target stays.
        if (!windowCanStandIn)
            return false;
        this->target = target;
        inWindow = true;
        calls.push_back("target:window for " + std::to_string(target));
        return true;
    }
    bool isRenderTargetInWindow() const override { return inWindow; }
    void clear(std::uint32_t argb, bool colour, bool stencil) override
    {
        calls.push_back(std::string("clear") + (colour ? ":colour" : "") + (stencil ? ":stencil" : ""));
        // Kept even when colour is false, so read it together with the logged line, such as
        // "clear:stencil".
        lastClear = argb;
    }
    void setProjection(const float* m) override
    {
        // Copied by value, so the caller may reuse its matrix afterwards.
        for (int i = 0; i < 16; ++i)
            projection[i] = m[i];
        ++projections;
    }
    void bindTexture(TextureHandle texture) override { boundTexture = texture; }
    void setBlendMode(int mode) override
    {
        calls.push_back("blend:" + std::to_string(mode));
        // Every mode is logged, but one outside 0 to 2 leaves the current one in force: after mode
        // 1, mode 7 logs "blend:7" and draws still record 1.
        if (mode >= 0 && mode <= 2)
            blendMode = mode;
    }
    void setAddressMode(int mode) override { addressMode = mode; }
    void setColorWriteMask(bool r, bool g, bool b, bool a) override
    {
        // A channel that is masked off shows as a dash: all but alpha gives "mask:rgb-".
        calls.push_back(std::string("mask:") + (r ? "r" : "-") + (g ? "g" : "-") + (b ? "b" : "-") + (a ? "a" : "-"));
    }
    void setStencilMode(ZK::Platform::StencilMode mode) override
    {
        // Indexed by the enum's numeric value, so the order here must follow StencilMode, and a
        // new mode needs its name added.
        const char* names[] = {"off", "write", "test"};
        calls.push_back(std::string("stencil:") + names[static_cast<int>(mode)]);
    }
    void setCullMode(int mode) override { calls.push_back("cull:" + std::to_string(mode)); }
    void setClipRect(bool enabled, int left, int top, int width, int height) override
    {
        clipped = enabled;
        // Stored even when clipping is turned off; the numbers mean something only while clipped
        // is true.
        clip[0] = left;
        clip[1] = top;
        clip[2] = width;
        clip[3] = height;
        calls.push_back(enabled ? "clip:" + std::to_string(left) + "," + std::to_string(top) + "," +
                                      std::to_string(width) + "," + std::to_string(height)
                                : std::string("clip:off"));
    }
    void setWireframe(bool) override {}
    void drawQuads(const void* v, unsigned count) override { record(false, v, count); }
    void drawLines(const void* v, unsigned count) override { record(true, v, count); }
    // Shader programs: stages compile unless their source holds
    // `failingSource`; uniforms are the names listed in `uniforms`.
    ShaderHandle compileShader(ZK::Platform::ShaderStage stage, const char* source, std::string& log) override
    {
        calls.push_back(stage == ZK::Platform::ShaderStage::Vertex ? "compile:vertex" : "compile:fragment");
        // The emptiness test is needed because searching for an empty string always succeeds,
        // which would fail every shader.
        if (!failingSource.empty() && std::string(source).find(failingSource) != std::string::npos) {
            log = "0:1(1): error: syntax error";
            return 0;
        }
        // Clears whatever an earlier failure left in the caller's string.
        log.clear();
        const ShaderHandle h = nextShader++;
        liveShaders.insert(h);
        return h;
    }
    void deleteShader(ShaderHandle shader) override { liveShaders.erase(shader); }
    ProgramHandle linkProgram(ShaderHandle vertex, ShaderHandle fragment, std::string& log) override
    {
        calls.push_back("link:" + std::to_string(vertex) + "," + std::to_string(fragment));
        // A failed link is still logged above, but uses up no handle and adds nothing to
        // livePrograms.
        if (failLink) {
            log = "link error";
            return 0;
        }
        const ProgramHandle p = nextProgram++;
        livePrograms.insert(p);
        return p;
    }
    void deleteProgram(ProgramHandle program) override { livePrograms.erase(program); }
    void useProgram(ProgramHandle program) override
    {
        // Only a change of program is logged; selecting the current one again leaves no line.
        if (program != currentProgram)
            calls.push_back("program:" + std::to_string(program));
        currentProgram = program;
    }
    int getUniformLocation(ProgramHandle, const char* name) override
    {
        // Uses find because operator[] would insert an unknown name with location 0, a valid
        // location, instead of giving -1.
        auto it = uniforms.find(name);
        return it == uniforms.end() ? -1 : it->second;
    }
    void setUniformVec4(int location, const float* values, int count) override
    {
        // count is in vectors of four floats: 2 copies 8 values. They replace what the location
        // held, and the key is the location alone, so programs share entries.
        uniformValues[location].assign(values, values + static_cast<std::size_t>(count) * 4);
    }
    void bindStageTexture(int stage, TextureHandle texture) override
    {
        stageTextures[stage] = texture;
        if (stage == 0)
            boundTexture = texture;
        calls.push_back("stage" + std::to_string(stage) + ":" + std::to_string(texture));
    }

    void present() override { ++presents; }
    void getWindowSize(int& w, int& h) override
    {
        w = windowWidth;
        h = windowHeight;
    }

    void record(bool lines, const void* v, unsigned count)
    {
        // Runs before the state is copied, so anything the callback changes on this device shows
        // in this draw.
        if (beforeDraw)
            beforeDraw();
        Draw d;
        d.lines = lines;
        d.vertexCount = count;
        d.texture = boundTexture;
        d.program = currentProgram;
        d.blendMode = blendMode;
        d.addressMode = addressMode;
        d.clipped = clipped;
        std::copy(clip, clip + 4, d.clip);
        const auto* bytes = static_cast<const unsigned char*>(v);
        // With the default stride of 24, a count of 4 copies 96 bytes; v must point to at least
        // that many.
        d.vertices.assign(bytes, bytes + static_cast<std::size_t>(count) * stride);
        draws.push_back(std::move(d));
        calls.push_back(lines ? "drawLines" : "drawQuads");
    }

    // In force until createBuffers computes one from a vertex format.
    unsigned stride = 24;
    unsigned maxVertices = 0;
    int windowWidth = 80;
    int windowHeight = 48;
    bool failTextureCreation = false;
    // Starts at 1 because 0 means no texture, and the window as a target.
    TextureHandle nextHandle = 1;
    TextureHandle target = 0;
    bool windowCanStandIn = false;
    bool inWindow = false;
    TextureHandle boundTexture = 0;
    int blendMode = 0;
    int addressMode = 0;
    bool clipped = false;
    int clip[4] = {};
    std::uint32_t lastClear = 0;
    float projection[16] = {};
    int projections = 0;
    int presents = 0;
    int destroyed = 0;
    std::map<TextureHandle, std::pair<int, int>> textureSizes;
    std::map<TextureHandle, int> updates;
    std::vector<Draw> draws;
    std::string failingSource;
    bool failLink = false;
    // Shaders and programs count from different starts, which keeps them apart in the log:
    // "link:100,101", then "program:500".
    ShaderHandle nextShader = 100;
    ProgramHandle nextProgram = 500;
    ProgramHandle currentProgram = 0;
    // Handles made and not yet deleted; what remains after a teardown was never released.
    std::set<ShaderHandle> liveShaders;
    std::set<ProgramHandle> livePrograms;
    std::map<std::string, int> uniforms;
    std::map<int, std::vector<float>> uniformValues;
    std::map<int, TextureHandle> stageTextures;
    // Creating, updating, binding by bindTexture and destroying textures add no line here, nor do
    // setAddressMode, setProjection, uniforms and present; check those through their own fields.
    std::vector<std::string> calls;
    // Called as each draw reaches the device, before it is recorded: a test
    // looks at the engine at that moment.
    std::function<void()> beforeDraw;
};
