/*
 * Collects vertices into one array and sends them to the device in as few draw calls as the state
 * changes allow. A draw passes the checks in acceptsIf, then reserve flushes if the data needs
 * other states or does not fit, sets those states and hands out room in the array. The device
 * draws with whatever state is set when flush runs, so code that changes a mask or stencil mode
 * flushes first. The mBatch members mirror the device's state and are compared with each new draw;
 * drawing statistics are gathered on the way.
 */
#include "render_system_base.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "platform/texture_gl.h"
#include "render_data.h"
#include "texture_manager.h"

#include <cmath>
#include <cstring>

namespace ZK {

RenderSystemBase::RenderSystemBase(Application* application) : mApplication(application)
{
    resetBatchState();
}

RenderSystemBase::~RenderSystemBase()
{
    delete mLineData;
}

// Drops vertices still waiting instead of sending them. The array gets its full size here, so the
// places reserve hands out stay valid while the batch fills.
void RenderSystemBase::setBatchFormat(int vertexFormat)
{
    mVertexFormat = vertexFormat;
    mBatchStride = VertexLayout::compute(vertexFormat).stride;
    mBatchVertices.assign(static_cast<std::size_t>(mBatchStride) * kMaxBatchVertices, 0);
    mBatchVertexCount = 0;
    mBatchPrimitiveCount = 0;
}

// A null mBatchTexture is also a real state, "no texture bound", so a separate flag says whether
// the binding is known.
void RenderSystemBase::resetBatchState()
{
    mBatchTexture = nullptr;
    mBatchTextureKnown = false;
    mBatchPrimitiveKind = -1;
    mBatchBlendMode = -1;
    mBatchAddressMode = -1;
}

namespace {
// Alpha is the top byte of a colour: 0x01FFFFFF gives 1 and counts as visible, 0x00FFFFFF gives 0.
// A layout without colours counts as visible unread.
bool hasVisibleVertex(const RenderData& data)
{
    const VertexBuffer* vb = data.vertexBuffer;
    if (vb == nullptr)
        return false;
    if (!vb->getLayout().has(VC_DIFFUSE))
        return true;
    for (unsigned i = 0; i < vb->getCount(); ++i)
        if ((*vb->getColor(i) >> 24) > 0)
            return true;
    return false;
}
} // namespace

bool RenderSystemBase::accepts(const RenderData* data)
{
    return acceptsIf(data, [data] { return hasVisibleVertex(*data); });
}

template <class Visible>
bool RenderSystemBase::acceptsIf(const RenderData* data, Visible&& visible)
{
    if (data == nullptr || !mFrameOpen || mDevice == nullptr)
        return false;
    // Counted before the remaining checks, so data skipped for its texture or transparency still
    // adds to the rasterized area.
    if (mOverdrawStatistics)
        accumulateOverdraw(*data);
    for (Texture* texture : data->textures)
        if (texture != nullptr && !texture->isReady() && !uploadAsDrawn(texture))
            return false;
    if (!visible())
        return false;
    // The vertex buffer is not null here: both callers' visible checks answer false without one.
    if (data->vertexBuffer->getLayout().stride != mBatchStride) {
        logMessage("Render data in another vertex format than the batch's was not drawn");
        return false;
    }
    return true;
}

bool RenderSystemBase::uploadAsDrawn(Texture* texture)
{
    // getInstance treats a missing manager as a fatal error, hence the question first.
    TextureManager* textures = TextureManager::hasInstance() ? TextureManager::getInstance() : nullptr;
    if (textures == nullptr || !textures->waitsWithPixels(texture))
        return false;
    // The upload binds the new texture: the batch is drawn first, with its
    // own, and the next draw binds its texture again.
    flush();
    mBatchTextureKnown = false;
    return textures->uploadNow(texture);
}

void RenderSystemBase::draw(const RenderData* data)
{
    if (!accepts(data))
        return;
    // Larger than one batch: pieces of whole primitives, each at most a batch.
    const VertexBuffer* vb = data->vertexBuffer;
    const unsigned count = vb->getCount();
    const unsigned piece = kMaxBatchVertices;
    // For example, 9000 vertices go out as 4000, 4000 and 1000. As 4000 is a multiple of 4, no
    // quad is split between pieces.
    for (unsigned first = 0; first < count; first += piece) {
        const unsigned n = count - first < piece ? count - first : piece;
        queue(*data, vb->getData() + static_cast<std::size_t>(first) * mBatchStride, n);
    }
}

unsigned char* RenderSystemBase::drawInPlace(const RenderData* data)
{
    // Too large to reserve in one go, so draw copies from the data's own buffer, which must
    // already hold the vertices.
    if (data != nullptr && data->vertexBuffer != nullptr && data->vertexBuffer->getCount() > kMaxBatchVertices) {
        draw(data);
        return nullptr;
    }
    if (!accepts(data))
        return nullptr;
    // The vertices are counted as queued before the caller has written them, so all of them must
    // be written before the next draw or flush.
    return reserve(*data, data->vertexBuffer->getCount());
}

unsigned char* RenderSystemBase::drawInPlace(const RenderData* data, bool anyVisible)
{
    const VertexBuffer* vb = data != nullptr ? data->vertexBuffer : nullptr;
    if (vb != nullptr && vb->getCount() > kMaxBatchVertices) {
        draw(data);
        return nullptr;
    }
    if (!acceptsIf(data, [vb, anyVisible] { return vb != nullptr && anyVisible; }))
        return nullptr;
    return reserve(*data, vb->getCount());
}

void RenderSystemBase::queue(const RenderData& data, const unsigned char* vertices, unsigned count)
{
    std::memcpy(reserve(data, count), vertices, static_cast<std::size_t>(count) * mBatchStride);
}

unsigned char* RenderSystemBase::reserve(const RenderData& data, unsigned count)
{
    Texture* texture0 = data.textures.empty() ? nullptr : data.textures[0];
    const bool noTextures = data.textures.empty();
    const bool textureChanged = !mBatchTextureKnown || texture0 != mBatchTexture;
    // Data without a texture list flushes every time, while a list whose first entry is null can
    // still join a batch that has no texture. Only the first texture is compared.
    const bool needFlush = noTextures || count + mBatchVertexCount > kMaxBatchVertices || textureChanged ||
                           data.blendMode != mBatchBlendMode || data.primitiveKind != mBatchPrimitiveKind ||
                           data.addressMode != mBatchAddressMode;
    if (needFlush) {
        // Must come before the state changes below: the waiting vertices were queued for the old
        // states.
        flush();
        if (noTextures || textureChanged) {
            const bool bindNone = texture0 == nullptr || mWireframe;
            mDevice->bindTexture(bindNone ? 0 : texture0->getHandle());
            // Records the data's texture even when wireframe bound none, so later draws still
            // compare against what they asked for.
            mBatchTexture = texture0;
            mBatchTextureKnown = true;
        }
        if (data.blendMode != mBatchBlendMode) {
            mDevice->setBlendMode(data.blendMode);
            mBatchBlendMode = data.blendMode;
        }
        // No device call here: flush reads the kind to choose between drawLines and drawQuads.
        if (data.primitiveKind != mBatchPrimitiveKind)
            mBatchPrimitiveKind = data.primitiveKind;
        if (data.addressMode != mBatchAddressMode) {
            mDevice->setAddressMode(data.addressMode);
            mBatchAddressMode = data.addressMode;
        }
    }
    unsigned char* place = mBatchVertices.data() + static_cast<std::size_t>(mBatchVertexCount) * mBatchStride;
    mBatchVertexCount += count;
    // 8 quad vertices make 2 primitives; 2 line vertices make 1.
    mBatchPrimitiveCount += data.primitiveKind == RenderData::PK_QUADS ? count / 4 : count - 1;
    return place;
}

void RenderSystemBase::flush()
{
    if (mBatchVertexCount == 0 || mDevice == nullptr)
        return;
    // Each primitive counts as two triangles, so a full batch of 1000 quads adds 2000.
    mTriangleCount += 2 * static_cast<int>(mBatchPrimitiveCount);
    mDrawCallCount += 1;
    if (mBatchPrimitiveKind == RenderData::PK_LINES)
        mDevice->drawLines(mBatchVertices.data(), mBatchVertexCount);
    else
        mDevice->drawQuads(mBatchVertices.data(), mBatchVertexCount);
    mBatchVertexCount = 0;
    mBatchPrimitiveCount = 0;
}

void RenderSystemBase::drawLine(const Vector2& from, const Vector2& to, const Color& colour)
{
    // Made at the first line and reused with new end points. The null texture entry gives the line
    // a known "no texture" state.
    if (mLineData == nullptr) {
        mLineData = ZK_NEW RenderData();
        mLineData->primitiveKind = RenderData::PK_LINES;
        mLineData->blendMode = RenderData::BM_KEEP;
        mLineData->textures.push_back(nullptr);
        mLineData->vertexBuffer = ZK_NEW VertexBuffer(2, mVertexFormat);
    }
    mLineData->vertexBuffer->setVertex(0, from.x, from.y, colour.getValue(), 0.0f, 0.0f);
    mLineData->vertexBuffer->setVertex(1, to.x, to.y, colour.getValue(), 0.0f, 0.0f);
    draw(mLineData);
    flush();
}

// Splits each quad along the diagonal p0-p2 and adds both triangles as half the product of two
// sides and the sine between them. A 10 by 10 quad gives 50 + 50 = 100, and 400 at a scale of 2 by
// 2. Vertices left over after the last whole quad are ignored.
void RenderSystemBase::accumulateOverdraw(const RenderData& data)
{
    const VertexBuffer* vb = data.vertexBuffer;
    if (data.primitiveKind != RenderData::PK_QUADS || vb == nullptr || vb->getCount() % 2 != 0)
        return;
    const auto angleBetween = [](float ax, float ay, float bx, float by) {
        const float la = std::sqrt(ax * ax + ay * ay);
        const float lb = std::sqrt(bx * bx + by * by);
        // A side without length has no direction; angle 0 makes its triangle's area 0 and avoids
        // dividing by zero.
        if (la == 0.0f || lb == 0.0f)
            return 0.0f;
        float c = (ax * bx + ay * by) / (la * lb);
        // Rounding can push the cosine just past 1 or -1, where acos returns NaN and would spoil
        // the whole sum.
        c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
        return std::acos(c);
    };
    for (unsigned q = 0; q + 3 < vb->getCount(); q += 4) {
        const float* p0 = vb->getPosition(q);
        const float* p1 = vb->getPosition(q + 1);
        const float* p2 = vb->getPosition(q + 2);
        const float* p3 = vb->getPosition(q + 3);
        const float e1x = p1[0] - p0[0], e1y = p1[1] - p0[1];
        const float e2x = p2[0] - p0[0], e2y = p2[1] - p0[1];
        const float e3x = p3[0] - p0[0], e3y = p3[1] - p0[1];
        const float l1 = std::sqrt(e1x * e1x + e1y * e1y);
        const float l2 = std::sqrt(e2x * e2x + e2y * e2y);
        const float l3 = std::sqrt(e3x * e3x + e3y * e3y);
        const float a = angleBetween(e2x, e2y, e1x, e1y);
        const float b = angleBetween(e2x, e2y, e3x, e3y);
        const float area = 0.5f * l2 * l1 * std::sin(a) + 0.5f * l2 * l3 * std::sin(b);
        mRasterizedArea += area * mTransform.scale.x * mTransform.scale.y;
    }
}

// 1.0 means the drawn area equals the design area once; 1572864 on 1024 by 768 gives 2.0. Without
// a design size the answer is 0.
float RenderSystemBase::getOverdraw() const
{
    const float workspace = static_cast<float>(mDesignWidth) * static_cast<float>(mDesignHeight);
    return workspace > 0.0f ? mRasterizedArea / workspace : 0.0f;
}

void RenderSystemBase::setCullMode(int mode)
{
    if (mDevice)
        mDevice->setCullMode(mode);
}

void RenderSystemBase::setColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    flush();
    if (mDevice)
        mDevice->setColorWriteMask(red, green, blue, alpha);
    // Holds one earlier mask only; each call replaces it.
    mSavedColorWriteMask = mColorWriteMask;
    mColorWriteMask.set(red, green, blue, alpha);
}

void RenderSystemBase::beginStencilWrite()
{
    flush();
    mStencilUsed = true;
    if (mDevice)
        mDevice->setStencilMode(Platform::StencilMode::Write);
    // Saves the current mask as a side effect, which endStencilWrite restores. Another
    // setColorWriteMask in between would overwrite it, so these pairs must not nest.
    setColorWriteMask(false, false, false, false);
}

void RenderSystemBase::endStencilWrite()
{
    flush();
    if (mDevice)
        mDevice->setStencilMode(Platform::StencilMode::Off);
    // Copied first, because setColorWriteMask overwrites mSavedColorWriteMask with the mask in
    // force.
    const ColorWriteMask saved = mSavedColorWriteMask;
    setColorWriteMask(saved.red, saved.green, saved.blue, saved.alpha);
}

void RenderSystemBase::beginStencilTest()
{
    flush();
    mStencilUsed = true;
    if (mDevice)
        mDevice->setStencilMode(Platform::StencilMode::Test);
}

void RenderSystemBase::endStencilTest()
{
    flush();
    if (mDevice)
        mDevice->setStencilMode(Platform::StencilMode::Off);
}

void RenderSystemBase::clearStencil()
{
    // Queued draws belong before the clear.
    flush();
    if (mDevice)
        mDevice->clear(0, false, true);
}

void RenderSystemBase::clearRenderData()
{
    if (mLineData)
        mLineData->clear();
    // Forgets the texture pointer so that the next draw binds again rather than comparing with a
    // texture that may be gone.
    mBatchTexture = nullptr;
    mBatchTextureKnown = false;
}

} // namespace ZK
