#pragma once
#include "rect.h"
#include "render_data.h"
#include "render_system_base.h"
#include "shader_program.h"

#include <map>
#include <memory>
#include <utility>

struct WindowInfo;

namespace ZK {

namespace Platform {
class GLDevice;
}

class Sprite;

// The OpenGL layer of the renderer: the device on the application's window,
// the reset that (re)creates the render textures, buffers and states, the
// frame sequence and the projection.
class RenderSystemGL : public RenderSystemBase
{
public:
    explicit RenderSystemGL(Application* application);
    ~RenderSystemGL() override;

    // Creates the OpenGL device on the application's window, then resets.
    void createDevice();
    // Uses a device made elsewhere (not owned), then resets.
    void createDevice(Platform::RenderDevice* device);
    // (Re)creates the scene and distortion textures, the buffers and the
    // default states after a window-size or mode change; posts notification 1.
    void reset();

    // Uploads the textures queued so far, then starts a frame into the scene
    // texture; false when the frame is skipped (the device is lost), and then
    // nothing is drawn until the next frame.
    bool beginFrame();
    // Shows the scene in the window through the screen fit, then deletes the
    // released textures and uploads those the frame made, and the video
    // pictures.
    void endFrame();
    void present();
    // Frames presented so far (a skipped frame presents nothing).
    unsigned getPresentCount() const { return mPresentCount; }
    // Releases the render data the renderer keeps (shutdown, before deletion).
    void clearRenderData();

    // Until clearClipRect, draws land only inside the rectangle of the
    // workspace (design pixels, y downwards; the transform does not move
    // it); what was queued before is drawn first. A frame begins without one.
    void setClipRect(const Rect& workspace);
    void clearClipRect();
    bool hasClipRect() const { return mClipped; }
    const Rect& getClipRect() const { return mClipRect; }

    void setTransform(const Transform2D& transform);
    const Transform2D& getTransform() const { return mTransform; }
    void applyProjection(float width, float height);
    void applyWorkspaceProjection();
    // The transposed view-projection matrix (for shader constants).
    const float* getShaderMatrix() const { return mShaderMatrix; }
    bool isDistortionEnabled() const { return mDistortionEnabled; }
    void setDistortionEnabled(bool on) { mDistortionEnabled = on; }
    bool isDistortionActive() const { return areShadersSupported() && mDistortionEnabled; }
    bool areShadersSupported() const { return mPixelShaderSupported && mVertexShaderSupported; }
    // Test switch: reports shaders unsupported (false) or as the device has
    // them (true).
    void setShadersSupported(bool supported);

    // Shader programs: GLSL 3.30 sources (see RenderDevice for the
    // conventions). Every operation returns 0 on success, non-zero on failure.
    // Loads the stages from files of package "default" and links them.
    int loadShaderProgram(ShaderProgram* program, const char* pixelFile, const char* vertexFile);
    // Releases the program, then builds it from sources (null: that stage is
    // the base program's) and links it.
    int createShaderProgram(ShaderProgram* program, const char* pixelSource, const char* vertexSource);
    int releaseShaderProgram(ShaderProgram* program);
    // Links the program's stages (a missing stage is the base program's).
    int linkShaderProgram(ShaderProgram* program);
    int loadPixelShader(PixelShader* shader, const char* file);
    int loadVertexShader(VertexShader* shader, const char* file);
    int createPixelShader(PixelShader* shader, const char* source);
    // The configured vertex format must be 21 or 23 (fatal otherwise).
    int createVertexShader(VertexShader* shader, const char* source);
    int releasePixelShader(PixelShader* shader);
    int releaseVertexShader(VertexShader* shader);
    // Flushes, then draws with the program's stages (the base program's for
    // a stage that was never created).
    int bindShaderProgram(ShaderProgram* program);
    int unbindShaderProgram(ShaderProgram* program);
    void setPixelShader(PixelShader* shader);
    void clearPixelShader();
    void setVertexShader(VertexShader* shader);
    void clearVertexShader();
    // The handle of a uniform is its location in the program (0 is a valid
    // location); fails when the program has no uniform of that name. The
    // register is not used.
    int getShaderConstantHandle(ShaderProgram* program, int* handle, const char* name, int reg);
    // Sets `count` vec4 values of the uniform in the bound program.
    int setShaderConstant(int handle, const float* data, int count);
    void setStageTexture(int stage, Texture* texture);

    // The distortion protocol: drawing between the two goes into the
    // distortion texture, whose red and green (127: none) displace the scene
    // when the frame ends. Nothing happens while distortion is not active.
    void beginDistortion();
    void endDistortion();
    ShaderProgram* getDistortionProgram() const { return mDistortionProgram; }
    RenderTarget* getRenderTargets() { return mRenderTargets; }

    Texture* getSceneTexture() const { return mSceneTexture; }
    Texture* getDistortionTexture() const { return mDistortionTexture; }
    Sprite* getSceneSprite() const { return mSceneSprite; }
    Sprite* getDistortionSprite() const { return mDistortionSprite; }
    Sprite* getFadeSprite() const { return mFadeSprite; }
    // The OpenGL device, when this renderer made it.
    Platform::GLDevice* getGLDevice() const { return mGLDevice.get(); }
    bool isDeviceLost() const { return mDeviceLost; }

    // Test hook standing in for a lost device: the next present reports the
    // device lost, the following `lostFrames` frames are skipped, then the
    // device is reset and frames draw again.
    void simulateDeviceLoss(int lostFrames);

protected:
    void readDeviceCaps();
    // The built-in program of the distortion pass (after the device).
    void createDistortionShader();
    void releaseDistortionShader();
    // Makes the device draw with the current pair of stages.
    void applyShaderStages();
    // The linked program of a pair of stages (linked now when needed); 0
    // when it does not link (logged).
    unsigned programFor(unsigned vertex, unsigned fragment);
    void forgetProgramsOf(unsigned shader);
    // The shared steps of the two stages' operations.
    template <class Shader>
    int loadStage(Shader* shader, const char* file, int (RenderSystemGL::*create)(Shader*, const char*));
    int compileStage(Platform::ShaderStage stage, unsigned& handle, bool& created, const char* source);
    int releaseStage(unsigned& handle, bool& created, unsigned& current);
    void getWindowSize(int& width, int& height) const;
    // The window is the design size and the fit shows the scene texture in
    // it 1:1, with no bars.
    bool showsWorkspaceOneToOne() const;
    // Gives the scene, distortion and fade sprites back to the sprite manager.
    void releaseSprites(bool sceneAndDistortionOnly);

    std::unique_ptr<Platform::GLDevice> mGLDevice;
    Texture* mSceneTexture = nullptr;
    Texture* mDistortionTexture = nullptr;
    Sprite* mSceneSprite = nullptr;
    Sprite* mDistortionSprite = nullptr;
    Sprite* mFadeSprite = nullptr;
    float mShaderMatrix[16] = {};
    bool mDeviceLost = false;
    bool mFrameEnded = false;
    unsigned mPresentCount = 0;
    bool mLossPending = false;
    // The last frame used the stencil or distortion, which need the scene
    // texture rather than the window.
    bool mSceneTextureNeeded = false;
    int mLostFramesLeft = 0;
    bool mClipped = false;
    Rect mClipRect;

    ShaderProgram* mDistortionProgram = nullptr;
    RenderTarget mRenderTargets[8];
    bool mShadersSwitchedOff = false;
    // The stages the device draws with (0: the base program's) and the
    // programs linked for each pair of stages so far.
    unsigned mStageVertex = 0;
    unsigned mStageFragment = 0;
    std::map<std::pair<unsigned, unsigned>, unsigned> mLinkedPrograms;
};

} // namespace ZK
