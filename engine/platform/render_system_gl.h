#pragma once
#include "render_data.h"
#include "render_system_base.h"

#include <memory>

struct WindowInfo;

namespace ZK {

namespace Platform {
class GLDevice;
}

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

    // Starts a frame into the scene texture; false when the frame is skipped
    // (the device is lost), and then nothing is drawn until the next frame.
    bool beginFrame();
    // Shows the scene in the window through the screen fit and performs the
    // queued texture uploads.
    void endFrame();
    void present();
    // Releases the render data the renderer keeps (shutdown, before deletion).
    void clearRenderData();

    void setTransform(const Transform2D& transform);
    const Transform2D& getTransform() const { return mTransform; }
    void applyProjection(float width, float height);
    void applyWorkspaceProjection();
    // The transposed view-projection matrix (for shader constants).
    const float* getShaderMatrix() const { return mShaderMatrix; }
    bool isDistortionEnabled() const { return mDistortionEnabled; }
    bool isDistortionActive() const { return mPixelShaderSupported && mVertexShaderSupported && mDistortionEnabled; }

    Texture* getSceneTexture() const { return mSceneTexture; }
    Texture* getDistortionTexture() const { return mDistortionTexture; }
    // The OpenGL device, when this renderer made it.
    Platform::GLDevice* getGLDevice() const { return mGLDevice.get(); }
    bool isDeviceLost() const { return mDeviceLost; }

    // Test hook standing in for a lost device: the next present reports the
    // device lost, the following `lostFrames` frames are skipped, then the
    // device is reset and frames draw again.
    void simulateDeviceLoss(int lostFrames);

protected:
    void readDeviceCaps();
    void getWindowSize(int& width, int& height) const;
    void setQuad(RenderData& data, float x, float y, float w, float h, std::uint32_t argb);

    std::unique_ptr<Platform::GLDevice> mGLDevice;
    Texture* mSceneTexture = nullptr;
    Texture* mDistortionTexture = nullptr;
    RenderData mSceneQuad;
    RenderData mFadeQuad;
    float mShaderMatrix[16] = {};
    bool mDeviceLost = false;
    bool mFrameEnded = false;
    bool mLossPending = false;
    int mLostFramesLeft = 0;
};

} // namespace ZK
