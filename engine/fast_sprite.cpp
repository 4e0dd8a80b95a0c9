#include "fast_sprite.h"

#include "alloc_operators.h"
#include "lua_script_2.h"
#include "render_data.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite_description.h"
#include "string_utils.h"
#include "texture_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZK {


FastSprite::FastSprite() = default;

FastSprite::~FastSprite()
{
    delete mRenderData;
}

void FastSprite::newRenderData()
{
    delete mRenderData;
    mRenderData = nullptr;
    mRenderData = ZK_NEW RenderData();
    mRenderData->vertexBuffer = ZK_NEW VertexBuffer(4, configuredVertexFormat());
    for (unsigned i = 0; i < 4; ++i)
        mRenderData->vertexBuffer->getPosition(i)[2] = 0.0f;
    bindCorners();
}

void FastSprite::bindCorners()
{
    for (unsigned i = 0; i < 4; ++i)
        mCorners[i] = mRenderData->vertexBuffer->getPosition(i);
}

void FastSprite::load(const std::string& scriptId, const std::string& package, const std::string& table)
{
    LuaScript script;
    if (!script.load(scriptId, package))
        ZK_FATAL(formatString("Failed to load script '%s' from package '%s' ", scriptId.c_str(), package.c_str()));
    if (!script.openTable(table.c_str()))
        ZK_FATAL(formatString("Failed to open table '%s' in script '%s' from package '%s' ", table.c_str(),
                              scriptId.c_str(), package.c_str()));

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

    bindCorners();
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

void FastSprite::updateTexelScale()
{
    mTextureScale = texelScaleOf(getTexture(0));
}

void FastSprite::updateTexCoords()
{
    if (mRenderData == nullptr || mFrames.empty())
        return;
    const Rect& f = mFrames[0];
    // Corners 0, 1, 3, 2 are (column, row) (0, 0), (1, 0), (0, 1), (1, 1).
    static const unsigned kCorner[4] = {0, 1, 3, 2};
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
    if (!on)
        updateTexCoords();
    return *this;
}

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
    if (mRenderData == nullptr)
        return;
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
            const float dx = p.x - pivot.x;
            const float dy = p.y - pivot.y;
            p = Vector2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
        }
    }
    for (unsigned i = 0; i < 4; ++i) {
        mCorners[i][0] = corners[i].x;
        mCorners[i][1] = corners[i].y;
    }
    Vector2 texelsPerUnit(0.0f, 0.0f);
    if (mClipEnabled) {
        const Rect f = mFrames.empty() ? Rect() : mFrames[0];
        // |span| / (size * scale), written with the guarded inverse scale; no size shifts nothing.
        if (mSize.x != 0.0f)
            texelsPerUnit.x = std::fabs(f.right - f.left) / mSize.x * inverseScale(mScale.x);
        if (mSize.y != 0.0f)
            texelsPerUnit.y = std::fabs(f.bottom - f.top) / mSize.y * inverseScale(mScale.y);
    }
    finish(texelsPerUnit);
}

void FastSprite::renderTransformed(const Matrix3& matrix)
{
    if (mRenderData == nullptr)
        return;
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
        updateTexCoords();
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
