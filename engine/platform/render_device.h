#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZK::Platform {

// Pixel layouts the device can hold in a texture.
enum class PixelFormat
{
    RGBA8, // 4 bytes per pixel: R, G, B, A
    RGB8,  // render targets without alpha
    DXT5,  // S3TC blocks of 16 bytes per 4x4 pixels
    L8,    // 1 byte luminance
    A8L8,  // 2 bytes: luminance, then alpha
};

enum class ShaderStage
{
    Vertex,
    Fragment,
};

enum class StencilMode
{
    Off,
    Write, // always passes, marks 1 where something is drawn
    Test,  // passes only where the mark is 1
};

// Bytes of one level of w x h pixels in the given format.
std::size_t pixelDataSize(PixelFormat format, int width, int height);

// The graphics device the render system and the textures draw through. The
// OpenGL implementation is the only code that speaks OpenGL; tests put a
// recording stand-in in its place. Every call is made on the main thread.
class RenderDevice
{
public:
    using TextureHandle = unsigned; // 0 = none
    using ShaderHandle = unsigned;  // 0 = none
    using ProgramHandle = unsigned; // 0 = the base program

    virtual ~RenderDevice() = default;

    // Buffers: the streaming vertex buffer of `maxVertices` vertices in the
    // given vertex format and the shared quad index buffer.
    virtual void createBuffers(int vertexFormat, unsigned maxVertices) = 0;
    // Default render states: no cull, alpha blending, no depth, alpha test on,
    // no stencil, no clip rectangle, all colours written, linear filtering.
    virtual void setDefaultStates() = 0;

    // Textures. createTexture returns 0 when the device cannot make it.
    virtual TextureHandle createTexture(int width, int height, PixelFormat format) = 0;
    // Replaces a w x h rectangle at the top left; rows are packed and the
    // data holds at least pixelDataSize(format, w, h) bytes.
    virtual bool updateTexture(TextureHandle texture, int width, int height, PixelFormat format, const void* data) = 0;
    virtual TextureHandle createRenderTexture(int width, int height) = 0;
    virtual void destroyTexture(TextureHandle texture) = 0;
    // The depth-stencil buffer that render targets use when asked for one.
    virtual bool createDepthStencil(int width, int height) = 0;

    // Render target: a render texture, or 0 for the window.
    virtual void setRenderTarget(TextureHandle target, bool withDepthStencil) = 0;
    // The window standing in for a render texture of its own size that is
    // to be shown 1:1, which saves drawing into the texture and copying it.
    // Draws land on the pixels the texture copied 1:1 would show (the same
    // orientation and rasterisation); the window's alpha keeps what clears
    // gave it. The texture itself is filled from the window, and becomes the
    // target, the moment something needs it: a stencil mode other than off,
    // or another render texture as target. Binding the window (0) ends the
    // stand-in and leaves the picture in the window. False, with nothing
    // changed, when the device cannot stand in for that texture.
    virtual bool setRenderTargetInWindow(TextureHandle /*target*/, bool /*withDepthStencil*/) { return false; }
    // True while the window stands in for a render texture.
    virtual bool isRenderTargetInWindow() const { return false; }
    // Clears the whole target to a packed 0xAARRGGBB colour and, when asked,
    // the stencil to 0, whatever the current write masks are.
    virtual void clear(std::uint32_t argb, bool colour, bool stencil) = 0;
    // A row-major 4x4 matrix for row vectors: clip = (x, y, z, 1) * m.
    virtual void setProjection(const float* matrix16) = 0;

    // States.
    virtual void bindTexture(TextureHandle texture) = 0; // 0 draws the vertex colour alone
    virtual void setBlendMode(int mode) = 0;             // 0 alpha, 1 colour, 2 additive, other: unchanged
    virtual void setAddressMode(int mode) = 0;           // 0 wrap, 1 mirror, 2 clamp
    virtual void setColorWriteMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void setStencilMode(StencilMode mode) = 0;
    virtual void setCullMode(int mode) = 0; // 1 clockwise, 2 counter-clockwise, other none
    // With `enabled`, draws land only inside the rectangle, in pixels of the
    // current target counted from the top-left corner of the picture drawn
    // into it; it holds across target changes until switched off. Clears
    // and the window stand-in's copy always reach the whole target.
    virtual void setClipRect(bool enabled, int left, int top, int width, int height) = 0;
    virtual void setWireframe(bool on) = 0;

    // Drawing from vertices in the configured format.
    virtual void drawQuads(const void* vertices, unsigned vertexCount) = 0;
    virtual void drawLines(const void* vertices, unsigned vertexCount) = 0;

    // GLSL programs. The conventions every program follows:
    // - GLSL 3.30 source ("#version 330 core"); a pixel shader is a fragment
    //   shader.
    // - Vertex attributes by location: 0 "aPosition" (vec3), 1 "aColor"
    //   (vec4, the packed colour as 0..1 channels), 2 "aTexCoord" (vec2, set
    //   0) and, for vertex formats with a normal, 3 "aNormal" (vec3).
    // - Stage samplers: "uTexture0" (or "uTexture") reads stage 0,
    //   "uTexture1" stage 1.
    // - The device keeps "uProjection" (mat4, the workspace projection) and
    //   "uFlipY" (float, -1 into render textures, else 1) of every program up
    //   to date; a vertex shader multiplies gl_Position.y by uFlipY, as the
    //   base program's does, so that render textures keep their top row first.
    // - A program linked without a vertex or fragment stage uses the base
    //   program's stage (which follows the conventions above).
    // Compiles one stage; 0 on failure, with the compiler's log.
    virtual ShaderHandle compileShader(ShaderStage stage, const char* source, std::string& log) = 0;
    virtual void deleteShader(ShaderHandle shader) = 0;
    // Links the two stages (0: the base program's); 0 on failure, with the
    // linker's log.
    virtual ProgramHandle linkProgram(ShaderHandle vertex, ShaderHandle fragment, std::string& log) = 0;
    virtual void deleteProgram(ProgramHandle program) = 0;
    // The program the next draws use (0: the base program).
    virtual void useProgram(ProgramHandle program) = 0;
    // Location of a uniform of the program; -1 when it has none of that name.
    virtual int getUniformLocation(ProgramHandle program, const char* name) = 0;
    // Sets `count` vec4 values of the uniform at `location` of the program in use.
    virtual void setUniformVec4(int location, const float* values, int count) = 0;
    // The texture a stage samples (stage 0 is also bindTexture's); 0: none.
    virtual void bindStageTexture(int stage, TextureHandle texture) = 0;

    virtual void present() = 0;
    // Returns once the window system has taken the last presented frame: the
    // X server has carried out the swap's requests, so a press it stamps
    // later was made after it had the frame. A compositor may still put the
    // frame on the screen some time after.
    virtual void waitUntilShown() {}
    // Size of the window's drawable area in pixels.
    virtual void getWindowSize(int& width, int& height) = 0;
};

// The device textures are uploaded through (set by the render system).
RenderDevice* getRenderDevice();
void setRenderDevice(RenderDevice* device);

} // namespace ZK::Platform
