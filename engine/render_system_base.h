#pragma once
#include "color.h"
#include "matrix3.h"
#include "platform/render_device.h"
#include "vertex_buffer.h"
#include "vector2.h"

#include <cstdint>
#include <vector>

class Application;

namespace ZK {

class RenderData;
class Texture;

// The four colour channels a draw may write.
struct ColorWriteMask
{
    ColorWriteMask() = default;
    void set(bool r, bool g, bool b, bool a)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }
    bool red = true;
    bool green = true;
    bool blue = true;
    bool alpha = true;
};

// The device-neutral part of the renderer: the batch that collects render
// data into one vertex array and sends it to the device when a state change,
// a full batch, a texture uploaded as it is first drawn (the upload binds
// that texture) or the end of the frame forces it; the state switches and the
// drawing statistics.
class RenderSystemBase
{
public:
    // Vertices one batch holds (1000 quads, the size of the index buffer).
    static constexpr unsigned kMaxBatchVertices = 4000;

    explicit RenderSystemBase(Application* application);
    virtual ~RenderSystemBase();
    RenderSystemBase(const RenderSystemBase&) = delete;
    RenderSystemBase& operator=(const RenderSystemBase&) = delete;

    // Queues render data in the batch. A texture of the data that waits in
    // the upload queue with its pixels (made since the frame began) is
    // uploaded first, after the batch queued so far is sent; null data, data
    // with a texture that cannot be uploaded yet (an empty texture, whose
    // content comes later), data whose vertices are all fully transparent and
    // data in another vertex format than the batch's are skipped. Data larger
    // than the batch is drawn in pieces of whole primitives. Nothing is drawn
    // while no frame is open.
    void draw(const RenderData* data);
    // draw for render data whose vertices the caller has just written: the
    // same checks, flush and state changes, but the vertices are not copied.
    // The caller writes the same vertices, in the batch's format, to the
    // returned place; null when there is nothing to write (draw would queue
    // nothing, or data larger than one batch was queued by draw itself).
    // Values that are still in the caller's registers go straight into the
    // batch instead of being read back from memory written a moment ago.
    unsigned char* drawInPlace(const RenderData* data);
    // The same for a caller that knows whether any vertex it writes is
    // visible (a colour with alpha above 0, or a layout without colours):
    // `anyVisible` answers that check instead of the vertices being read back.
    unsigned char* drawInPlace(const RenderData* data, bool anyVisible);
    // Sends the batch to the device.
    void flush();
    void drawLine(const Vector2& from, const Vector2& to, const Color& colour);

    void setFade(float fade) { mFade = fade; }
    float getFade() const { return mFade; }
    void setWireframe(bool on) { mWireframe = on; }
    bool isWireframe() const { return mWireframe; }
    void setOverdrawStatistics(bool on) { mOverdrawStatistics = on; }
    float getRasterizedArea() const { return mRasterizedArea; }
    float getOverdraw() const;
    int getTriangleCount() const { return mTriangleCount; }
    int getDrawCallCount() const { return mDrawCallCount; }
    // The names the statistics overlay uses.
    int getTriesCount() const { return mTriangleCount; }
    int getDipCount() const { return mDrawCallCount; }
    float getRasterizedPixels() const { return mRasterizedArea; }

    void setCullMode(int mode);
    void setColorWriteMask(bool red, bool green, bool blue, bool alpha);
    void beginStencilWrite();
    void endStencilWrite();
    void beginStencilTest();
    void endStencilTest();
    void clearStencil();

    // Releases the render data the renderer keeps (shutdown, before deletion).
    void clearRenderData();

    Application* getApplication() const { return mApplication; }
    Platform::RenderDevice* getDevice() const { return mDevice; }
    // True between a begun frame and its end.
    bool isFrameOpen() const { return mFrameOpen; }

protected:
    // After every frame: the next draw sets every state again.
    void resetBatchState();
    void accumulateOverdraw(const RenderData& data);
    // The checks draw makes before queueing (statistics included): false
    // when the data is not drawn.
    bool accepts(const RenderData* data);
    // accepts with the visible-vertex check answered by `visible()`, asked
    // only when the earlier checks pass.
    template <class Visible>
    bool acceptsIf(const RenderData* data, Visible&& visible);
    // A texture made since the frame began (on the main thread: a font's
    // size drawn for the first time) is uploaded as it is first drawn, so
    // that this frame shows it. False when it cannot be drawn yet.
    bool uploadAsDrawn(Texture* texture);
    void queue(const RenderData& data, const unsigned char* vertices, unsigned count);
    // Flushes and sets the states `count` vertices of `data` need, counts
    // them and returns where in the batch they go.
    unsigned char* reserve(const RenderData& data, unsigned count);
    // Stride of the batch's vertex format (set when the buffers are made).
    void setBatchFormat(int vertexFormat);

    Platform::RenderDevice* mDevice = nullptr;
    Application* mApplication = nullptr;

    // Batch state: what was last set on the device (-1: unknown).
    Texture* mBatchTexture = nullptr;
    bool mBatchTextureKnown = false;
    int mBatchPrimitiveKind = -1;
    int mBatchBlendMode = -1;
    int mBatchAddressMode = -1;

    RenderData* mLineData = nullptr;
    std::vector<unsigned char> mBatchVertices; // the vertices waiting to be sent
    unsigned mBatchStride = 0;
    int mVertexFormat = kDefaultVertexFormat;
    unsigned mBatchPrimitiveCount = 0;
    unsigned mBatchVertexCount = 0;
    int mTriangleCount = 0;
    int mDrawCallCount = 0;

    Transform2D mTransform;
    float mFade = 1.0f;
    bool mPixelShaderSupported = false;
    bool mVertexShaderSupported = false;
    bool mWireframe = false;
    ColorWriteMask mColorWriteMask;
    ColorWriteMask mSavedColorWriteMask;
    bool mDistortionUsed = false;
    bool mStencilUsed = false; // a stencil mask was written or tested this frame
    bool mDistortionEnabled = true;
    float mRasterizedArea = 0.0f;
    bool mOverdrawStatistics = false;
    Color mClearColor = Color::fromValue(0x00000000u);
    bool mFrameOpen = false;
    // Design resolution of the workspace (for the overdraw ratio).
    int mDesignWidth = 0;
    int mDesignHeight = 0;
};

} // namespace ZK
