/*
 * Turns a sprite's placement into the four corners of a textured quad, clips them if asked and
 * hands the quad to the render system. load or setTexture must come first: they build the render
 * data, and bindCorners caches raw pointers into its vertex buffer. render and renderTransformed
 * then compute the corners, four at a time through finishPacked when mPacked is set, otherwise one
 * by one through finish. mQuadCurrent lets render submit an unchanged quad again, so code that
 * changes a corner or a texture coordinate has to clear it.
 */
#include "fast_sprite.h"

#include "alloc_operators.h"
#include "lua_script_2.h"
#include "render_data.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite_description.h"
#include "sprite_lanes.h"
#include "string_utils.h"
#include "texture_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZK {


FastSprite::FastSprite() = default;

FastSprite::~FastSprite()
{
    delete mRenderData;
}

void FastSprite::newRenderData()
{
    delete mRenderData;
    // Nulled before the allocation, so that a failure there does not leave the member pointing at
    // deleted data.
    mRenderData = nullptr;
    mRenderData = ZK_NEW RenderData();
    mRenderData->vertexBuffer = ZK_NEW VertexBuffer(4, configuredVertexFormat());
    // The render paths write only x and y and carry z along, so it has to be set once here.
    for (unsigned i = 0; i < 4; ++i)
        mRenderData->vertexBuffer->getPosition(i)[2] = 0.0f;
    bindCorners();
}

// Must run whenever the vertex buffer is replaced, because mCorners and mVertices point straight
// into it. The packed path needs exactly four vertices in the layout that SpriteLanes handles.
void FastSprite::bindCorners()
{
    VertexBuffer& vb = *mRenderData->vertexBuffer;
    for (unsigned i = 0; i < 4; ++i)
        mCorners[i] = vb.getPosition(i);
    mVertices = vb.getData();
    mPacked = vb.getCount() == 4 && SpriteLanes::isPacked(vb.getLayout());
    mQuadCurrent = false;
}

void FastSprite::load(const std::string& scriptId, const std::string& package, const std::string& table)
{
    LuaScript script;
    if (!script.load(scriptId, package))
        ZK_FATAL(formatString("Failed to load script '%s' from package '%s' ", scriptId.c_str(), package.c_str()));
    if (!script.openTable(table.c_str()))
        ZK_FATAL(formatString("Failed to open table '%s' in script '%s' from package '%s' ", table.c_str(),
                              scriptId.c_str(), package.c_str()));

    // Comes before the readers, which fill the new render data.
    newRenderData();
    LuaDescription reader(script);
    readPlacement(reader, mPosition, mMirrorH, mMirrorV, mAngle, mRenderData->blendMode);
    Color colour;
    if (!script.getColor("Color", &colour))
        colour = Color::fromValue(0xFFFFFFFFu);
    int paired = 0;
    script.getInt("ETC1PairedTextures", &paired);
    mRenderData->pairedTextures = paired;
    readImages(reader, *mRenderData, [this](const Rect& rect, int n) { setSrcRect(rect, n); });
    const Rect first = getSrcRect(0);

    // Without a "Size" the sprite is as large as frame 0, or empty when it has no texture. The
    // centre defaults to half the size and so is read after it: 64 x 32 gives (32, 16).
    Vector2 size;
    if (!script.getVector2("Size", &size))
        size = mRenderData->textures.empty() ? Vector2(0.0f, 0.0f)
                                             : Vector2(first.right - first.left, first.bottom - first.top);
    mSize = size;
    Vector2 center;
    if (!script.getVector2("rotCenter", &center))
        center = mSize * 0.5f;
    mRotationCenter = center;
    Rect clip;
    if (!script.getRect("ClipRect", &clip))
        clip = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    mClipRect = clip;
    script.closeTable();

    // readImages was handed the whole render data, so the pointers are taken again before a render
    // writes through them.
    bindCorners();
    // Any setSrcRect call made while reading the images used the previous texel scale; the
    // coordinates are therefore computed again below, once the new scale is known.
    updateTexelScale();
    setColor(colour);
    updateTexCoords();
}

void FastSprite::loadImage(const std::string& imageId, const std::string& package)
{
    Texture* texture = TextureManager::getInstance()->loadTexture(imageId, package);
    if (texture == nullptr)
        ZK_FATAL("Failed to load texture");
    setTexture(texture);
}

// Resets position, mirroring, angle, blend mode, colour and clip rectangle, but keeps the scale,
// the clip switch and the frames after the first.
void FastSprite::setTexture(Texture* texture)
{
    newRenderData();
    mRenderData->addTexture(texture);
    mPosition = Vector2(0.0f, 0.0f);
    mMirrorH = false;
    mMirrorV = false;
    mAngle = 0.0f;
    mRenderData->blendMode = RenderData::BM_ALPHA;
    const Rect rect = texture != nullptr ? Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                                static_cast<float>(texture->getHeight()))
                                         : Rect(0.0f, 0.0f, 32.0f, 32.0f);
    if (mFrames.empty())
        mFrames.push_back(rect);
    else
        mFrames[0] = rect;
    mSize = Vector2(rect.right - rect.left, rect.bottom - rect.top);
    mRotationCenter = mSize * 0.5f;
    mClipRect = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    updateTexelScale();
    setColor(Color::fromValue(0xFFFFFFFFu));
    updateTexCoords();
}

// Needed after each change of texture 0 and before updateTexCoords, which multiplies texel
// positions by this scale.
void FastSprite::updateTexelScale()
{
    mTextureScale = texelScaleOf(getTexture(0));
}

void FastSprite::updateTexCoords()
{
    // The buffer is about to hold unclipped coordinates, so a clipped quad has to be made again
    // before it is drawn.
    mQuadCurrent = false;
    if (mRenderData == nullptr || mFrames.empty())
        return;
    const Rect& f = mFrames[0];
    // A stretched picture must not take its edge rows from the opposite edge.
    mRenderData->addressMode = addressModeFor(f, getTexture(0));
    // Corners 0, 1, 3, 2 are (column, row) (0, 0), (1, 0), (0, 1), (1, 1).
    static const unsigned kCorner[4] = {0, 1, 3, 2};
    // The low bit of i is the column and the high bit the row: i = 2 is column 0, row 1, which is
    // corner 3. A frame from 16 to 48 with a scale of 1/64 gives u = 0.25 on the left and 0.75 on
    // the right.
    for (unsigned i = 0; i < 4; ++i) {
        const float j = static_cast<float>(i & 1);
        const float row = static_cast<float>(i >> 1);
        float* uv = mRenderData->vertexBuffer->getTexCoord(kCorner[i]);
        uv[0] = (f.left + j * (f.right - f.left)) * mTextureScale.x;
        uv[1] = (f.top + row * (f.bottom - f.top)) * mTextureScale.y;
    }
}

FastSprite& FastSprite::setClipEnabled(bool on)
{
    if (on == mClipEnabled)
        return *this;
    mClipEnabled = on;
    mQuadCurrent = false;
    // With clipping off, rendering keeps whatever coordinates the buffer holds, so those shifted
    // by the last clipped draw must be replaced here.
    if (!on)
        updateTexCoords();
    return *this;
}

// The quad stays current: the colour goes straight into the vertex buffer, which render submits
// again and finishPacked carries over. Without render data the call has no effect.
FastSprite& FastSprite::setColor(const Color& colour)
{
    if (mRenderData == nullptr)
        return *this;
    for (unsigned i = 0; i < 4; ++i)
        *mRenderData->vertexBuffer->getColor(i) = colour.getValue();
    return *this;
}

Color FastSprite::getColor() const
{
    if (mRenderData == nullptr)
        return Color::fromValue(0xFFFFFFFFu);
    return Color::fromValue(*static_cast<const VertexBuffer*>(mRenderData->vertexBuffer)->getColor(0));
}

FastSprite& FastSprite::setBlendMode(int mode)
{
    if (mRenderData != nullptr)
        mRenderData->blendMode = mode;
    return *this;
}

// Only frame 0 feeds the texture coordinates; the other frames are just stored.
FastSprite& FastSprite::setSrcRect(const Rect& rect, int n)
{
    storeRect(mFrames, rect, n);
    updateTexCoords();
    return *this;
}

Rect FastSprite::getSrcRect(int n) const
{
    return rectAt(mFrames, n);
}

Texture* FastSprite::getTexture(int n) const
{
    return textureAt(mRenderData, n);
}


void FastSprite::render()
{
    using SpriteLanes::Lanes;
    if (mRenderData == nullptr)
        return;
    if (!mPacked) {
        renderCorners();
        return;
    }
    // Nothing the quad is made from has changed since it was last made.
    if (mQuadCurrent) {
        RenderSystem::getInstance()->draw(mRenderData);
        return;
    }
    const float w = mSize.x * mScale.x;
    const float h = mSize.y * mScale.y;
    // The + 0.0f terms below repeat the sums of renderCorners, where -0.0f + 0.0f becomes 0.0f, so
    // both paths start from the same corners.
    const Vector2 pos = mPosition;
    // Corners 0 = position, 1 = position + (w, 0), 2 = position + (w, h), 3 = position + (0, h).
    Lanes x = {pos.x, pos.x + w, pos.x + w, pos.x + 0.0f};
    Lanes y = {pos.y, pos.y + 0.0f, pos.y + h, pos.y + h};
    // Angles from -1 to 1 degree, both included, are drawn unturned.
    if (std::fabs(mAngle) > 1.0f) {
        // The rotation centre is an offset from the position and is not scaled: position (100, 50)
        // and centre (16, 16) turn about (116, 66) at any scale.
        const Vector2 pivot = pos + mRotationCenter;
        mTurn.update(mAngle);
        const float c = mTurn.cos;
        const float s = mTurn.sin;
        const Lanes dx = x - pivot.x;
        const Lanes dy = y - pivot.y;
        x = pivot.x + dx * c - dy * s;
        y = pivot.y + dx * s + dy * c;
    }
    finishPacked(x, y, clipTexelsPerUnit());
    mQuadCurrent = true;
}

// The matrix takes the place of the angle and the rotation centre, which are not applied here. The
// quad is computed on every call, since the matrix may differ each time.
void FastSprite::renderTransformed(const Matrix3& matrix)
{
    using SpriteLanes::Lanes;
    if (mRenderData == nullptr)
        return;
    if (!mPacked) {
        renderTransformedCorners(matrix);
        return;
    }
    const float w = mSize.x * mScale.x;
    const float h = mSize.y * mScale.y;
    const Vector2 pos = mPosition;
    const Lanes cx = {pos.x, pos.x + w, pos.x + w, pos.x + 0.0f};
    const Lanes cy = {pos.y, pos.y + 0.0f, pos.y + h, pos.y + h};
    // Matrix3::transformPoint, term for term.
    const Lanes x = matrix[0][0] * cx + matrix[1][0] * cy + matrix[2][0];
    const Lanes y = matrix[0][1] * cx + matrix[1][1] * cy + matrix[2][1];
    // One texel per design unit.
    finishPacked(x, y, Vector2(inverseScale(mScale.x) * mScale.x, inverseScale(mScale.y) * mScale.y));
    // The quad no longer is the one render() makes.
    mQuadCurrent = false;
}

// Expects mVertices to hold a complete quad already, since z and colour are read back from it, and
// the texture coordinates too when clipping is off.
template <class Lanes>
void FastSprite::finishPacked(Lanes x, Lanes y, const Vector2& texelsPerUnit)
{
    using namespace SpriteLanes;
    // The quad as it stands: z, colour and texture coordinates are kept unless clipping moves them.
    const QuadRuns old = loadRuns(mVertices);
    // Six runs of four floats hold four vertices of x, y, z, colour, u, v, so run 0 ends with z
    // and colour of corner 0 and run 2 begins with those of corner 1. The colour is only moved
    // between lanes, never calculated with, which keeps its bits intact.
    const Lanes zc01 = __builtin_shufflevector(old.run[0], old.run[2], 2, 3, 4, 5);
    const Lanes zc23 = __builtin_shufflevector(old.run[3], old.run[5], 2, 3, 4, 5);
    const Lanes uv01 = __builtin_shufflevector(old.run[1], old.run[2], 0, 1, 6, 7);
    const Lanes uv23 = __builtin_shufflevector(old.run[4], old.run[5], 0, 1, 6, 7);
    // Regroups the u, v pairs of the corners into one lane set of four u and one of four v.
    Lanes u = __builtin_shufflevector(uv01, uv23, 0, 2, 4, 6);
    Lanes v = __builtin_shufflevector(uv01, uv23, 1, 3, 5, 7);
    if (mClipEnabled) {
        // The texture coordinates from frame 0 (corners 0 .. 3 at columns 0, 1, 1, 0 and rows 0, 0, 1, 1).
        if (!mFrames.empty()) {
            // Taken from the frame and not from the buffer, which may hold coordinates shifted by
            // an earlier clipped draw; the shifts would add up otherwise.
            const Rect& f = mFrames[0];
            const Lanes column = {0.0f, 1.0f, 1.0f, 0.0f};
            const Lanes row = {0.0f, 0.0f, 1.0f, 1.0f};
            u = (f.left + column * (f.right - f.left)) * mTextureScale.x;
            v = (f.top + row * (f.bottom - f.top)) * mTextureScale.y;
        }
        // A top edge without horizontal extent, as with zero width or a quarter turn, gets no
        // shift in u; the left edge decides likewise for v.
        const bool horizontalEdge = std::fabs(x[1] - x[0]) > 1e-10f;
        const bool verticalEdge = std::fabs(y[3] - y[0]) > 1e-10f;
        const Lanes cx = middleOf(x, mClipRect.left, mClipRect.right);
        const Lanes cy = middleOf(y, mClipRect.top, mClipRect.bottom);
        // The texture coordinate follows the moved corner: a corner clipped from x = -10 to 0 at
        // one texel per unit moves 10 texels along u, so the picture stays in place while its edge
        // is cut.
        if (horizontalEdge)
            u += -(x - cx) * mTextureScale.x * texelsPerUnit.x;
        if (verticalEdge)
            v += -(y - cy) * mTextureScale.y * texelsPerUnit.y;
        x = cx;
        y = cy;
        if (mMirrorH)
            u = 1.0f - u;
        if (mMirrorV)
            v = 1.0f - v;
    }
    const QuadRuns quad = packQuad(x, y, u, v, zc01, zc23);
    // The sprite's own buffer is written even if drawInPlace offers a place for the bytes, because
    // render later submits a current quad from it and the next call reads z and colour back.
    storeRuns(mVertices, quad);
    if (unsigned char* place = RenderSystem::getInstance()->drawInPlace(mRenderData))
        storeRuns(place, quad);
}

// Gives the same quad as the packed path of render, but computes it on every call without
// consulting mQuadCurrent.
void FastSprite::renderCorners()
{
    const float w = mSize.x * mScale.x;
    const float h = mSize.y * mScale.y;
    Vector2 corners[4] = {mPosition, mPosition + Vector2(w, 0.0f), mPosition + Vector2(w, h),
                          mPosition + Vector2(0.0f, h)};
    if (std::fabs(mAngle) > 1.0f) {
        const Vector2 pivot = mPosition + mRotationCenter;
        const float a = mAngle * DEG_TO_RAD;
        const float c = std::cos(a);
        const float s = std::sin(a);
        for (Vector2& p : corners) {
            // At 90 degrees the offset (10, 0) from the pivot becomes (0, 10).
            const float dx = p.x - pivot.x;
            const float dy = p.y - pivot.y;
            p = Vector2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
        }
    }
    for (unsigned i = 0; i < 4; ++i) {
        mCorners[i][0] = corners[i].x;
        mCorners[i][1] = corners[i].y;
    }
    finish(clipTexelsPerUnit());
}

// Tells how many texels one unit of clipped length is worth. A frame 64 texels wide at size 32 and
// scale 2 is drawn 64 units wide: 64 / 32 * 0.5 = 1. With clipping off the result stays zero, as
// finish and finishPacked then ignore it.
Vector2 FastSprite::clipTexelsPerUnit() const
{
    Vector2 texelsPerUnit(0.0f, 0.0f);
    if (mClipEnabled) {
        const Rect f = mFrames.empty() ? Rect() : mFrames[0];
        // |span| / (size * scale), written with the guarded inverse scale; no size shifts nothing.
        if (mSize.x != 0.0f)
            texelsPerUnit.x = std::fabs(f.right - f.left) / mSize.x * inverseScale(mScale.x);
        if (mSize.y != 0.0f)
            texelsPerUnit.y = std::fabs(f.bottom - f.top) / mSize.y * inverseScale(mScale.y);
    }
    return texelsPerUnit;
}

void FastSprite::renderTransformedCorners(const Matrix3& matrix)
{
    const float w = mSize.x * mScale.x;
    const float h = mSize.y * mScale.y;
    const Vector2 corners[4] = {mPosition, mPosition + Vector2(w, 0.0f), mPosition + Vector2(w, h),
                                mPosition + Vector2(0.0f, h)};
    for (unsigned i = 0; i < 4; ++i) {
        const Vector2 p = matrix.transformPoint(corners[i]);
        mCorners[i][0] = p.x;
        mCorners[i][1] = p.y;
    }
    // One texel per design unit.
    finish(Vector2(inverseScale(mScale.x) * mScale.x, inverseScale(mScale.y) * mScale.y));
}

void FastSprite::finish(const Vector2& texelsPerUnit)
{
    if (mClipEnabled) {
        // Starts again from the unclipped coordinates, because the loop below adds its shift to
        // what the buffer holds.
        updateTexCoords();
        // Both edges are measured before the loop, which overwrites the corners with their clipped
        // positions.
        const bool horizontalEdge = std::fabs(mCorners[1][0] - mCorners[0][0]) > 1e-10f;
        const bool verticalEdge = std::fabs(mCorners[3][1] - mCorners[0][1]) > 1e-10f;
        VertexBuffer& vb = *mRenderData->vertexBuffer;
        for (unsigned i = 0; i < 4; ++i) {
            const float x = mCorners[i][0];
            const float y = mCorners[i][1];
            const float cx = middleOf(x, mClipRect.left, mClipRect.right);
            const float cy = middleOf(y, mClipRect.top, mClipRect.bottom);
            float* uv = vb.getTexCoord(i);
            if (horizontalEdge)
                uv[0] += -(x - cx) * mTextureScale.x * texelsPerUnit.x;
            if (verticalEdge)
                uv[1] += -(y - cy) * mTextureScale.y * texelsPerUnit.y;
            mCorners[i][0] = cx;
            mCorners[i][1] = cy;
            if (mMirrorH)
                uv[0] = 1.0f - uv[0];
            if (mMirrorV)
                uv[1] = 1.0f - uv[1];
        }
    }
    RenderSystem::getInstance()->draw(mRenderData);
}

} // namespace ZK
