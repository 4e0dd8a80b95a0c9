#pragma once
#include "platform/render_device.h"

#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace ZK::Platform {

// Asks SDL for the context GLDevice makes: OpenGL 3.3 core, double-buffered.
// Set before a window is created (and again before the context).
void requestOpenGLContext();

// The OpenGL 3.3 core device on an SDL window: one vertex array, a streaming
// vertex buffer, a static quad index buffer, one GLSL program standing in for
// the fixed-function stage (texture x vertex colour, alpha test as a discard),
// sampler objects for the address modes, and a framebuffer object per render
// texture. Render textures are drawn with the y axis flipped so that their
// rows are stored top row first, like image textures.
class GLDevice : public RenderDevice
{
public:
    // Creates the context on the window (made with SDL_WINDOW_OPENGL). A
    // machine without OpenGL 3.3 core gets a fatal error naming what it has.
    explicit GLDevice(SDL_Window* window);
    ~GLDevice() override;
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    void createBuffers(int vertexFormat, unsigned maxVertices) override;
    void setDefaultStates() override;

    TextureHandle createTexture(int width, int height, PixelFormat format) override;
    bool updateTexture(TextureHandle texture, int width, int height, PixelFormat format, const void* data) override;
    TextureHandle createRenderTexture(int width, int height) override;
    void destroyTexture(TextureHandle texture) override;
    bool createDepthStencil(int width, int height) override;

    void setRenderTarget(TextureHandle target, bool withDepthStencil) override;
    bool setRenderTargetInWindow(TextureHandle target, bool withDepthStencil) override;
    bool isRenderTargetInWindow() const override { return mInWindow; }
    void clear(std::uint32_t argb, bool colour, bool stencil) override;
    void setProjection(const float* matrix16) override;

    void bindTexture(TextureHandle texture) override;
    void setBlendMode(int mode) override;
    void setAddressMode(int mode) override;
    void setColorWriteMask(bool red, bool green, bool blue, bool alpha) override;
    void setStencilMode(StencilMode mode) override;
    void setCullMode(int mode) override;
    void setClipRect(bool enabled, int left, int top, int width, int height) override;
    void setWireframe(bool on) override;

    void drawQuads(const void* vertices, unsigned vertexCount) override;
    void drawLines(const void* vertices, unsigned vertexCount) override;

    ShaderHandle compileShader(ShaderStage stage, const char* source, std::string& log) override;
    void deleteShader(ShaderHandle shader) override;
    ProgramHandle linkProgram(ShaderHandle vertex, ShaderHandle fragment, std::string& log) override;
    void deleteProgram(ProgramHandle program) override;
    void useProgram(ProgramHandle program) override;
    int getUniformLocation(ProgramHandle program, const char* name) override;
    void setUniformVec4(int location, const float* values, int count) override;
    void bindStageTexture(int stage, TextureHandle texture) override;

    void present() override;
    void waitUntilShown() override;
    void getWindowSize(int& width, int& height) override;

    // Reads a rectangle of the current render target as RGBA bytes, top row
    // first (x, y measured from the top left).
    std::vector<unsigned char> readPixels(int x, int y, int width, int height);
    // Size of a texture made by this device, (0, 0) for an unknown one.
    void getTextureSize(TextureHandle texture, int& width, int& height) const;
    bool hasS3TC() const { return mHasS3TC; }

private:
    struct TextureInfo
    {
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::RGBA8;
        unsigned framebuffer = 0; // render textures only
        bool depthStencilAttached = false;
        bool opaque = false; // every texel's alpha is known to be 255
    };

    void createProgram();
    // Sends the projection and the flip to the program in use.
    void applyProgramUniforms();
    void applyCull();
    // Binds a texture name to unit 0, the unit draws sample.
    void bindUnit0(unsigned name);
    // Switches blending, the alpha test and the vertex colour off for draws
    // that cannot change by them.
    void applyDrawVariant(const void* vertices, unsigned vertexCount);
    void applyColorMask();
    void applyStencilState();
    // The scissor test of the clip rectangle on the bound target; `on` false
    // switches it off whatever the rectangle (a clear, a copy).
    void applyClip(bool on = true);
    // Clears the depth-stencil's stencil when a clear is pending and the
    // current target uses it with a stencil mode on.
    void applyPendingStencilClear();
    // Ends the window's stand-in for mTarget; with `fill`, copies the
    // window's picture into the texture first.
    void leaveWindow(bool fill);
    // Appends the vertices to the stream buffer; the index of the first.
    unsigned uploadVertices(const void* vertices, unsigned vertexCount);

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mHasS3TC = false;

    unsigned mVertexArray = 0;
    unsigned mVertexBuffer = 0;
    unsigned mIndexBuffer = 0;
    unsigned mStride = 0;
    bool mHasVertexColour = false;
    unsigned mColourOffset = 0;
    unsigned mMaxVertices = 0;
    // The vertex buffer holds this many batches before it is orphaned.
    static constexpr unsigned kStreamBatches = 16;
    unsigned mStreamVertices = 0;
    unsigned mStreamUsed = 0;

    unsigned mProgram = 0;       // the base program
    unsigned mBaseVertex = 0;    // its stages, shared by programs that lack one
    unsigned mBaseFragment = 0;
    // The base program and its variants for draws a step cannot change:
    // without the vertex colour (all white), without the alpha test (all
    // opaque), or both. Variant 0 is the base program.
    static constexpr int kWhiteVariant = 2;
    static constexpr int kOpaqueVariant = 1;
    static constexpr int kVariants = 4;
    unsigned mVariants[kVariants] = {};
    unsigned mVariantFragments[kVariants] = {};
    unsigned mCurrentProgram = 0; // the program in use
    unsigned mBoundProgram = 0;   // the program bound: the program in use, or a variant of the base
    int mProjectionLocation = -1; // of the program bound
    int mFlipLocation = -1;
    float mProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    unsigned mWhiteTexture = 0;
    unsigned mSamplers[3] = {};
    unsigned mDepthStencil = 0;

    std::unordered_map<unsigned, TextureInfo> mTextures;
    unsigned mTarget = 0; // while the window stands in: the texture it stands in for
    bool mTargetFlipped = false;
    bool mTargetDepthStencil = false; // the bound framebuffer has the depth-stencil
    // The window stands in for the render texture mTarget (the clip origin
    // is then the upper left, and alpha is not written).
    bool mInWindow = false;
    bool mInWindowDepthStencil = false;
    bool mHasClipControl = false;
    // The stencil was cleared while unused: it is cleared when first used.
    bool mStencilClearPending = false;
    int mCullMode = 0;
    unsigned mUnit0Texture = 0; // the texture name bound to unit 0
    int mBlendMode = 0;         // the blend function set: 0 alpha, 1 colour, 2 additive
    bool mBlendEnabled = true;
    bool mColorMask[4] = {true, true, true, true};
    StencilMode mStencilMode = StencilMode::Off;
    bool mClipEnabled = false;
    int mClipRect[4] = {}; // left, top, width, height from the picture's top-left
};

} // namespace ZK::Platform
