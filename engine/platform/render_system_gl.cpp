#include "platform/render_system_gl.h"

#include "alloc_operators.h"
#include "application.h"
#include "config_manager.h"
#include "log_system.h"
#include "notification_dispatcher.h"
#include "platform/gl_device.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "report_assert.h"
#include "string_utils.h"
#include "texture_manager.h"
#include "video_surface_streamer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZK {

namespace {

// Row-major 4x4 matrices for row vectors (a point is multiplied from the
// left, so A * B applies A first).
struct Mat4
{
    float m[4][4];
};

Mat4 identity()
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Mat4 scaling(float x, float y, float z)
{
    Mat4 r = identity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Mat4 translation(float x, float y, float z)
{
    Mat4 r = identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Mat4 rotationZ(float radians)
{
    Mat4 r = identity();
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Left-handed orthographic projection of the box [l, r] x [b, t] x [zn, zf].
Mat4 orthoOffCenterLH(float l, float r, float b, float t, float zn, float zf)
{
    Mat4 o = identity();
    o.m[0][0] = 2.0f / (r - l);
    o.m[1][1] = 2.0f / (t - b);
    o.m[2][2] = 1.0f / (zf - zn);
    o.m[3][0] = (l + r) / (l - r);
    o.m[3][1] = (t + b) / (b - t);
    o.m[3][2] = zn / (zn - zf);
    return o;
}

Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

constexpr float kTransformEpsilon = 1.1920929e-7f;

} // namespace

RenderSystemGL::RenderSystemGL(Application* application) : RenderSystemBase(application) {}

RenderSystemGL::~RenderSystemGL()
{
    releaseDistortionShader();
    for (const auto& entry : mLinkedPrograms)
        if (mDevice)
            mDevice->deleteProgram(entry.second);
    mLinkedPrograms.clear();
    releaseSprites(false);
    if (Platform::getRenderDevice() == mDevice)
        Platform::setRenderDevice(nullptr);
    mGLDevice.reset();
}

void RenderSystemGL::createDevice()
{
    WindowInfo* window = mApplication ? mApplication->getWindowInfo() : nullptr;
    if (window == nullptr || window->window == nullptr)
        ZK_FATAL("Failed to create the OpenGL device: the window does not exist");
    mGLDevice = std::make_unique<Platform::GLDevice>(window->window);
    createDevice(mGLDevice.get());
}

void RenderSystemGL::createDevice(Platform::RenderDevice* device)
{
    mDevice = device;
    Platform::setRenderDevice(device);
    readDeviceCaps();
    reset();
}

void RenderSystemGL::readDeviceCaps()
{
    // GLSL programs are part of every OpenGL 3.3 core context.
    mPixelShaderSupported = !mShadersSwitchedOff;
    mVertexShaderSupported = !mShadersSwitchedOff;
    logMessage("Device Capabilities...");
    logMessage(mPixelShaderSupported ? "  Pixel Shader 1.4: SUPPORTED" : "  Pixel Shader 1.4: NOT SUPPORTED");
    logMessage(mVertexShaderSupported ? "  Vertex Shader 1.1: SUPPORTED" : "  Vertex Shader 1.1: NOT SUPPORTED");
}

void RenderSystemGL::getWindowSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (mDevice)
        mDevice->getWindowSize(width, height);
}

void RenderSystemGL::releaseSprites(bool sceneAndDistortionOnly)
{
    if (SpriteManager<Sprite>::hasInstance()) {
        SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstance();
        sprites->release(mSceneSprite);
        sprites->release(mDistortionSprite);
        if (!sceneAndDistortionOnly)
            sprites->release(mFadeSprite);
    }
    mSceneSprite = nullptr;
    mDistortionSprite = nullptr;
    if (!sceneAndDistortionOnly)
        mFadeSprite = nullptr;
}

void RenderSystemGL::reset()
{
    logMessage("Resetting OpenGL device...");
    ZK_ASSERT(mDevice != nullptr, "Failed to reset the render device: there is none");
    TextureManager* textures = TextureManager::getInstance();

    mFrameOpen = false;
    setBatchFormat(configuredVertexFormat());
    releaseSprites(true);
    textures->removeTexture(mSceneTexture);
    textures->removeTexture(mDistortionTexture);
    mSceneTexture = nullptr;
    mDistortionTexture = nullptr;
    textures->deleteScheduled();
    textures->destroyRenderTextures();

    int width = 0;
    int height = 0;
    getWindowSize(width, height);
    logMessage(formatString("RenderSystem::reset, mWndWidth %i, mWndHeight %i", width, height));

    textures->resetRenderTextures();
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstance();
    mSceneTexture = textures->createRenderTexture(0, 0, 0);
    mSceneSprite = sprites->createFromTexture(mSceneTexture);
    mSceneSprite->setSrcRectRelative(Rect(0.0f, 0.0f, 1.0f, 1.0f), 0);
    // The scene is shown whole: its edges must not sample the opposite side.
    mSceneSprite->setAddressMode(RenderData::AM_CLAMP);
    mDistortionTexture = textures->createRenderTexture(0, 0, 0);
    mDistortionSprite = sprites->createFromTexture(mDistortionTexture);
    mDistortionSprite->setSrcRectRelative(Rect(0.0f, 0.0f, 1.0f, 1.0f), 0);
    mDistortionSprite->setAddressMode(RenderData::AM_CLAMP);

    RenderSystem::getDesignResolution(mDesignWidth, mDesignHeight);
    if (!mDevice->createDepthStencil(mDesignWidth, mDesignHeight))
        ZK_FATAL(formatString("Failed to create the %ix%i depth-stencil buffer", mDesignWidth, mDesignHeight));

    mDevice->createBuffers(mVertexFormat, kMaxBatchVertices);
    mDevice->setDefaultStates();
    mClipped = false;
    mColorWriteMask = ColorWriteMask();
    mSavedColorWriteMask = ColorWriteMask();
    resetBatchState();

    mTriangleCount = 0;
    mDrawCallCount = 0;
    mDeviceLost = false;
    mBatchVertexCount = 0;
    mBatchPrimitiveCount = 0;

    sprites->release(mFadeSprite);
    mFadeSprite = sprites->createFromTexture(nullptr);
    mFadeSprite->setColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    mFadeSprite->setSize(Vector2(static_cast<float>(mDesignWidth), static_cast<float>(mDesignHeight)));

    if (EngineNotificationDispatcher::hasInstance())
        EngineNotificationDispatcher::getInstance()->notify(Notification(NOTIFICATION_DEVICE_RESET));
    logMessage("Resetting done.");
}

void RenderSystemGL::clearRenderData()
{
    RenderSystemBase::clearRenderData();
    releaseSprites(false);
}

void RenderSystemGL::simulateDeviceLoss(int lostFrames)
{
    mLossPending = true;
    mLostFramesLeft = lostFrames;
}

bool RenderSystemGL::beginFrame()
{
    if (mDevice == nullptr)
        return false;
    if (mDeviceLost) {
        logMessage("DEVICE LOST!");
        if (mLostFramesLeft > 0) {
            --mLostFramesLeft;
            return false;
        }
        reset();
    }
    // Textures made since the last frame (a loading job's last ones, a
    // dialog opened by this frame's update) go to the device before anything
    // is drawn: left to the frame's end, the first frame of their screen
    // would be drawn without them.
    if (TextureManager::hasInstance())
        TextureManager::getInstance()->uploadPending();
    // A workspace shown 1:1 is drawn straight into the window, unless the
    // last frame needed the scene texture itself (its stencil or distortion):
    // then that frame would have had to move into the texture midway.
    const Platform::RenderDevice::TextureHandle scene = mSceneTexture ? mSceneTexture->getHandle() : 0;
    const bool inWindow =
        !mSceneTextureNeeded && showsWorkspaceOneToOne() && mDevice->setRenderTargetInWindow(scene, true);
    if (!inWindow)
        mDevice->setRenderTarget(scene, true);
    mDevice->clear(mClearColor.getValue() | 0xFF000000u, true, true);
    if (mClipped) {
        mClipped = false;
        mDevice->setClipRect(false, 0, 0, 0, 0);
    }
    applyWorkspaceProjection();
    mFrameOpen = true;
    mFrameEnded = false;
    mBatchVertexCount = 0;
    mBatchPrimitiveCount = 0;
    mTriangleCount = 0;
    mDrawCallCount = 0;
    mDistortionUsed = false;
    mStencilUsed = false;
    mDevice->setWireframe(mWireframe);
    return true;
}

bool RenderSystemGL::showsWorkspaceOneToOne() const
{
    int width = 0;
    int height = 0;
    getWindowSize(width, height);
    int designWidth = 0;
    int designHeight = 0;
    RenderSystem::getDesignResolution(designWidth, designHeight);
    if (mSceneTexture == nullptr || width <= 0 || height <= 0 || width != designWidth || height != designHeight ||
        mSceneTexture->getWidth() != width || mSceneTexture->getHeight() != height)
        return false;
    Vector2 size;
    Vector2 offset;
    float scale = 0.0f;
    RenderSystem::getScreenFit(width, height, size, offset, scale);
    return size.x == static_cast<float>(width) && size.y == static_cast<float>(height) && offset.x == 0.0f &&
           offset.y == 0.0f;
}

void RenderSystemGL::endFrame()
{
    if (!mFrameOpen)
        return;
    // What the frame queued is drawn in the frame's fill mode.
    flush();
    clearClipRect();
    const bool wireframe = mWireframe;
    mDevice->setWireframe(false);
    mWireframe = false;

    if (mFadeSprite != nullptr && mFade < 1.0f) {
        mFadeSprite->setColor(Color(0.0f, 0.0f, 0.0f, 1.0f - mFade));
        mFadeSprite->render();
    }
    flush();

    int width = 0;
    int height = 0;
    getWindowSize(width, height);
    Vector2 size;
    Vector2 offset;
    float scale = 0.0f;
    RenderSystem::getScreenFit(width, height, size, offset, scale);

    // A frame drawn straight into the window is already where the fit
    // would copy it, and covers the whole window. The copy is opaque (the
    // scene texture has no alpha), so where it covers every pixel centre of
    // the window, what was there before does not show either.
    const bool inWindow = mDevice->isRenderTargetInWindow();
    const bool copyCoversWindow = width > 0 && height > 0 && mSceneSprite != nullptr &&
                                  mSceneSprite->getColor().getAlphaByte() == 255 &&
                                  offset.x <= 0.0f && offset.y <= 0.0f &&
                                  offset.x + size.x >= static_cast<float>(width) &&
                                  offset.y + size.y >= static_cast<float>(height);
    mDevice->setRenderTarget(0, false);
    if (!inWindow && !copyCoversWindow)
        mDevice->clear(0x00000000u, true, false);

    const Transform2D kept = mTransform;
    setTransform(Transform2D());
    applyProjection(static_cast<float>(width), static_cast<float>(height));

    if (gApplication) {
        // What it draws lies under the opaque scene copy; with the scene
        // already in the window it is left out.
        mFrameOpen = !inWindow;
        gApplication->onRenderFrame(size, offset);
        mFrameOpen = true;
    }

    if (!inWindow && width > 0 && height > 0 && mSceneSprite != nullptr) {
        mSceneSprite->setPos(offset);
        mSceneSprite->setSize(size);
        // Through the distortion program when this frame drew distortion.
        const bool distort = mPixelShaderSupported && mDistortionUsed && mDistortionEnabled &&
                             mDistortionProgram != nullptr && mDistortionTexture != nullptr;
        if (distort) {
            bindShaderProgram(mDistortionProgram);
            setStageTexture(1, mDistortionTexture);
        }
        mSceneSprite->render();
        flush();
        if (distort) {
            setStageTexture(1, nullptr);
            unbindShaderProgram(mDistortionProgram);
        }
    }
    if (gApplication)
        gApplication->onRenderCursor(scale);
    flush();
    setTransform(kept);

    mFrameOpen = false;
    mFrameEnded = true;
    mSceneTextureNeeded = mStencilUsed || mDistortionUsed;
    mRasterizedArea = 0.0f;
    if (TextureManager::hasInstance())
        TextureManager::getInstance()->processUploads();
    if (VideoSurfaceStreamer::hasInstance())
        VideoSurfaceStreamer::getInstance()->uploadFrames();

    resetBatchState();
    mTriangleCount = 0;
    mDrawCallCount = 0;
    mBatchVertexCount = 0;
    mBatchPrimitiveCount = 0;
    mWireframe = wireframe;
}

void RenderSystemGL::present()
{
    if (!mFrameEnded || mDevice == nullptr)
        return;
    mFrameEnded = false;
    mDevice->present();
    ++mPresentCount;
    if (mLossPending) {
        mLossPending = false;
        mDeviceLost = true;
    }
}

void RenderSystemGL::setClipRect(const Rect& workspace)
{
    if (mDevice == nullptr)
        return;
    flush();
    mClipped = true;
    mClipRect = workspace;
    // The frame's picture may have more pixels than the workspace has units.
    int designWidth = 0;
    int designHeight = 0;
    RenderSystem::getDesignResolution(designWidth, designHeight);
    float sx = 1.0f;
    float sy = 1.0f;
    if (mSceneTexture != nullptr && designWidth > 0 && designHeight > 0) {
        sx = static_cast<float>(mSceneTexture->getWidth()) / static_cast<float>(designWidth);
        sy = static_cast<float>(mSceneTexture->getHeight()) / static_cast<float>(designHeight);
    }
    // Whole pixels that cover the rectangle; far beyond the picture it is kept
    // to a range the conversion can take (not a number: the picture's corner).
    auto pixel = [](float value) {
        return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -1.0e8f, 1.0e8f));
    };
    const int left = pixel(std::floor(workspace.left * sx));
    const int top = pixel(std::floor(workspace.top * sy));
    const int right = pixel(std::ceil(workspace.right * sx));
    const int bottom = pixel(std::ceil(workspace.bottom * sy));
    mDevice->setClipRect(true, left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void RenderSystemGL::clearClipRect()
{
    if (!mClipped || mDevice == nullptr)
        return;
    flush();
    mClipped = false;
    mDevice->setClipRect(false, 0, 0, 0, 0);
}

void RenderSystemGL::setTransform(const Transform2D& t)
{
    const float dox = t.offset.x - mTransform.offset.x;
    const float doy = t.offset.y - mTransform.offset.y;
    const float dsx = t.scale.x - mTransform.scale.x;
    const float dsy = t.scale.y - mTransform.scale.y;
    const bool changed = std::sqrt(dox * dox + doy * doy) > kTransformEpsilon ||
                         std::fabs(t.angle - mTransform.angle) > kTransformEpsilon ||
                         std::sqrt(dsx * dsx + dsy * dsy) > kTransformEpsilon || t.useMatrix != mTransform.useMatrix ||
                         t.useMatrix;
    if (!changed)
        return;
    flush();
    mTransform = t;
    applyWorkspaceProjection();
}

void RenderSystemGL::applyWorkspaceProjection()
{
    int width = 0;
    int height = 0;
    RenderSystem::getDesignResolution(width, height);
    applyProjection(static_cast<float>(width), static_cast<float>(height));
}

void RenderSystemGL::applyProjection(float w, float h)
{
    const Transform2D& t = mTransform;
    // y grows downwards; the offset moves everything; scale and rotation act
    // about the centre of the target. OpenGL samples pixel centres at half
    // coordinates, so no half-pixel shift is needed.
    Mat4 m = scaling(1.0f, -1.0f, 1.0f) * translation(t.offset.x - w / 2.0f, h - t.offset.y - h / 2.0f, 0.0f) *
             scaling(t.scale.x, t.scale.y, 1.0f) * rotationZ(t.angle * DEG_TO_RAD) *
             translation(w / 2.0f, h / 2.0f, 0.0f);
    if (t.useMatrix) {
        Mat4 k = identity();
        k.m[0][0] = t.matrix.m[0][0];
        k.m[0][1] = t.matrix.m[0][1];
        k.m[1][0] = t.matrix.m[1][0];
        k.m[1][1] = t.matrix.m[1][1];
        k.m[3][0] = t.matrix.m[2][0];
        k.m[3][1] = t.matrix.m[2][1];
        m = k * m;
    }
    if (w <= 0.0f || h <= 0.0f)
        return;
    m = m * orthoOffCenterLH(0.0f, w, 0.0f, h, 0.0f, 128.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            mShaderMatrix[i * 4 + j] = m.m[j][i];
    if (mDevice)
        mDevice->setProjection(&m.m[0][0]);
}

} // namespace ZK
