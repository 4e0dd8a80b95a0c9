/*
 * Draws the tutorial's dimming layers and its stretched ring frame. The masked dimmer and the ring
 * each own a 3x3 grid of quads: the constructor fixes the texture coordinates once, setTarget or
 * place later writes the corner positions, and render sends the grid out between two flushes. The
 * plain dimmer is a single black sprite over the design area. Positions depend on the design size
 * at the time of the call, so a changed design size shows only after setTarget or place runs
 * again.
 */
#include "tutorial/blackout.h"

#include "alloc_operators.h"
#include "color.h"
#include "game_state_manager.h"
#include "render_data.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "platform/texture_gl.h"
#include "tutorial/lesson_context.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a state manager this is a default-made vector; RingFrame::place tests for a positive
// size before it limits anything by it.
ZK::Vector2 designSize()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getDesignSize() : ZK::Vector2();
}

// Render data of its own for a 3x3 grid of quads cut from `sprite`'s picture,
// sampled clamped at the texture's edges, with the sprite's textures (and its
// blending, when `withBlend`).
ZK::RenderData* makeGridRenderData(ZK::Sprite* sprite, unsigned vertexCount, bool withBlend)
{
    // The caller owns the result: MaskBlackout and RingFrame delete it in their destructors.
    auto* data = ZK_NEW ZK::RenderData();
    data->vertexBuffer = ZK_NEW ZK::VertexBuffer(vertexCount, ZK::configuredVertexFormat());
    if (const ZK::RenderData* spriteData = sprite->getQuadRenderData()) {
        data->addTextures(*spriteData);
        data->pairedTextures = spriteData->pairedTextures;
        if (withBlend)
            data->blendMode = spriteData->blendMode;
    }
    // Many quads sample right at the picture's border; clamping keeps filtering there from
    // wrapping to the texture's opposite side.
    data->addressMode = ZK::RenderData::AM_CLAMP;
    return data;
}

// The size of `sprite`'s texture in texels (1 by 1 without one).
ZK::Vector2 textureSize(ZK::Sprite* sprite)
{
    // The 1 by 1 fallback keeps the constructors' divisions by width and height away from zero.
    const ZK::Texture* texture = sprite->getTexture(0);
    return texture != nullptr ? ZK::Vector2(static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight()))
                              : ZK::Vector2(1.0f, 1.0f);
}

// The grid's texture coordinates: quad (row, column) takes us[column] and
// vs[row] at its four corners.
void setGridTexCoords(ZK::VertexBuffer* vertices, const float us[3][4], const float vs[3][4])
{
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < 3; ++column)
            for (unsigned corner = 0; corner < 4; ++corner) {
                // Four vertices a quad, row by row: row 1, column 2, corner 3 is 4 * (3 + 2) + 3 =
                // 23. setTarget and place number vertices the same way and must stay in step with
                // this.
                const unsigned index = 4 * (3 * row + column) + corner;
                // Depth is written only here; the later position updates touch x and y alone.
                vertices->getPosition(index)[2] = 1.0f;
                float* uv = vertices->getTexCoord(index);
                uv[0] = us[column][corner];
                uv[1] = vs[row][corner];
            }
}

} // namespace

MaskBlackout::MaskBlackout(const std::string& maskFile, const std::string& maskTable)
{
    mMask = ZK::SpriteManager<ZK::Sprite>::getInstance()->create(maskFile, maskTable, "default");
    mRenderData = makeGridRenderData(mMask, kVertexCount, false);
    const ZK::Vector2 size = textureSize(mMask);
    const float width = size.x;
    const float height = size.y;
    // The mask's corners in texels: the top-left and bottom-right vertices.
    const ZK::Vector2 first = mMask->getVertexUV(0, 0);
    const ZK::Vector2 last = mMask->getVertexUV(mMask->getSizeX(), mMask->getSizeY());
    // Texel positions, drawn in by kInset on each side and then divided by the texture's size to
    // give coordinates from 0 to 1.
    const float uL = (first.x + kInset) / width;
    const float vT = (first.y + kInset) / height;
    const float uR = (last.x - kInset) / width;
    const float vB = (last.y - kInset) / height;
    // Only the centre quad shows the whole mask. An outer column or row repeats one edge
    // coordinate, so the side quads stretch the mask's border line and the corner quads a single
    // point of it, out to the edges of the screen.
    const float us[3][4] = {{uL, uL, uL, uL}, {uL, uR, uR, uL}, {uR, uR, uR, uR}};
    const float vs[3][4] = {{vT, vT, vT, vT}, {vT, vT, vB, vB}, {vB, vB, vB, vB}};
    setGridTexCoords(mRenderData->vertexBuffer, us, vs);
}

MaskBlackout::~MaskBlackout()
{
    // The sprite goes back to the manager that made it; when that manager is already gone, the
    // step is skipped.
    if (mMask != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mMask);
    delete mRenderData;
}

void MaskBlackout::setMaskOffsets(const ZK::Vector2& landscape, const ZK::Vector2& portrait)
{
    // Index 0 is landscape and 1 portrait, the numbering setTarget expects from shownOrientation.
    // New offsets count from the next setTarget.
    mMaskOffsets[0] = landscape;
    mMaskOffsets[1] = portrait;
}

void MaskBlackout::setTarget(const ZK::Vector2& point)
{
    mTarget = point;
    // Top-left corner of the whole mask picture: the padding is the border between the picture's
    // edge and its hole, so the hole starts at the point plus the offset.
    ZK::Vector2 corner = point + mMaskOffsets[tutorial::shownOrientation()] - mPadding;
    ZK::Vector2 size = mMask->getSize();
    const ZK::Vector2 hole(size.x - 2.0f * mPadding.x, size.y - 2.0f * mPadding.y);
    // With a wanted hole size the whole picture is scaled and centred on the point, and the
    // offsets no longer count. A picture 200 wide with padding 50 has a hole of 100; asking for
    // 150 makes the picture 300 wide, so the hole reaches 75 to either side of the point.
    if (mHoleSize.x > 0.0f && mHoleSize.y > 0.0f && hole.x > 0.0f && hole.y > 0.0f) {
        size = ZK::Vector2(size.x * mHoleSize.x / hole.x, size.y * mHoleSize.y / hole.y);
        corner = point - size * 0.5f;
    }
    const ZK::Vector2 design = designSize();
    const float cx = corner.x;
    const float cy = corner.y;
    // Columns share their borders, so no gap opens between quads: with a design width of 1000, cx
    // 300 and a mask 200 wide they cover 0 to 300, 300 to 500 and 500 to 1000.
    const float xs[3][4] = {{0.0f, cx, cx, 0.0f},
                            {cx, cx + size.x, cx + size.x, cx},
                            {cx + size.x, design.x, design.x, cx + size.x}};
    const float ys[3][4] = {{0.0f, 0.0f, cy, cy},
                            {cy, cy, cy + size.y, cy + size.y},
                            {cy + size.y, cy + size.y, design.y, design.y}};
    // The alpha is baked into the vertices here, so a changed mAlpha shows only after another
    // setTarget.
    const uint32_t colour = ZK::Color(1.0f, 1.0f, 1.0f, mAlpha).getValue();

    ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
    for (unsigned row = 0; row < 3; ++row) {
        for (unsigned column = 0; column < 3; ++column) {
            // This corner is a vertex number and hides the vector of the same name, whose values
            // already went into cx and cy.
            for (unsigned corner = 0; corner < 4; ++corner) {
                const unsigned index = 4 * (3 * row + column) + corner;
                float* position = vertices->getPosition(index);
                position[0] = xs[column][corner];
                position[1] = ys[row][corner];
                *vertices->getColor(index) = colour;
            }
        }
    }
}

void MaskBlackout::render()
{
    if (!ZK::RenderSystem::hasInstance())
        return;
    // Drawn on its own: what the UI queued before lies under the dimmer.
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    renderer->flush();
    renderer->draw(mRenderData);
    renderer->flush();
}

SolidBlackout::SolidBlackout()
{
    mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->createFromTexture(nullptr);
    // Sizes the sprite at once, so it can be rendered before a target is set. The qualified name
    // makes plain that no override of a derived class runs during construction.
    SolidBlackout::setTarget(ZK::Vector2());
}

SolidBlackout::~SolidBlackout()
{
    if (mSprite != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite);
}

void SolidBlackout::setTarget(const ZK::Vector2& point)
{
    (void)point;
    // There is no hole, so the point is ignored; the call serves to take up the current design
    // size.
    mSprite->setSize(designSize());
}

void SolidBlackout::render()
{
    // The alpha is read at every render, so here a change shows without another setTarget.
    mSprite->setColor(ZK::Color(0.0f, 0.0f, 0.0f, mAlpha));
    mSprite->render();
}

RingFrame::RingFrame(const std::string& file, const std::string& table)
{
    mPicture = ZK::SpriteManager<ZK::Sprite>::getInstance()->create(file, table, "default");
    mRenderData = makeGridRenderData(mPicture, kVertexCount, true);
    const ZK::Vector2 size = textureSize(mPicture);
    const float width = size.x;
    const float height = size.y;
    const ZK::Vector2 first = mPicture->getVertexUV(0, 0);
    const ZK::Vector2 last = mPicture->getVertexUV(mPicture->getSizeX(), mPicture->getSizeY());
    const float uL = first.x / width;
    // The picture's middle in texture coordinates: corners at texels 10 and 110 in a texture 256
    // wide give 60 / 256.
    const float uM = (first.x + last.x) / 2.0f / width;
    const float uR = last.x / width;
    const float vT = first.y / height;
    const float vM = (first.y + last.y) / 2.0f / height;
    const float vB = last.y / height;
    const ZK::Vector2 picture = mPicture->getSize();
    // Design units per texel on each axis, which place uses to turn the clear radius into
    // distances. An empty texel range would divide by zero, so mTexelSize then keeps its initial
    // value.
    if (last.x > first.x && last.y > first.y)
        mTexelSize = ZK::Vector2(picture.x / (last.x - first.x), picture.y / (last.y - first.y));
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    const float us[3][4] = {{uL, uM, uM, uL}, {uM, uM, uM, uM}, {uM, uR, uR, uM}};
    // Each corner quad shows a quarter of the picture, the side quads stretch its centre lines,
    // and the centre quad repeats the one middle point.
    const float vs[3][4] = {{vT, vT, vM, vM}, {vM, vM, vM, vM}, {vM, vM, vB, vB}};
    setGridTexCoords(mRenderData->vertexBuffer, us, vs);
}

RingFrame::~RingFrame()
{
    if (mPicture != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mPicture);
    delete mRenderData;
}

// Looks for a margin around the box that keeps its corners inside the ring's clear middle. It
// starts from the diagonal fit plus spare, gives way to the design area's edges, and falls back to
// the bare fit if the corners would then touch the glow.
void RingFrame::place(const ZK::Vector2& topLeft, const ZK::Vector2& bottomRight, float spare)
{
    const ZK::Vector2 picture = mPicture->getSize();
    const ZK::Vector2 centre = (topLeft + bottomRight) * 0.5f;
    const float size[2] = {bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    const float pictureSize[2] = {picture.x, picture.y};
    const float quarter[2] = {picture.x / 2.0f, picture.y / 2.0f};
    const float texel[2] = {mTexelSize.x, mTexelSize.y};
    // How far the ring reaches past the box on each side, at least the
    // picture's size all told.
    auto reach = [&](const float (&margin)[2], int axis) {
        // For a box 40 wide, margin 10 and a picture 100 wide, the ring is 100 wide and reaches 30
        // past each side. The picture's size as a minimum keeps opposite corner quads from
        // overlapping.
        return (std::max(size[axis] + 2.0f * margin[axis], pictureSize[axis]) - size[axis]) / 2.0f;
    };
    // Whether the box's corner lies in its quarter's clear circle.
    auto cornerClear = [&](const float (&margin)[2]) {
        // The clear circle is centred on the quarter's inner corner, so quarter minus reach is the
        // box corner's distance from that centre, in texels. It is 0 once the corner lies beyond
        // the quarter. The slight factor on the radius absorbs rounding for a corner exactly on
        // the circle.
        const float x = std::max(quarter[0] - reach(margin, 0), 0.0f) / texel[0];
        const float y = std::max(quarter[1] - reach(margin, 1), 0.0f) / texel[1];
        return x * x + y * y <= kClearRadius * kClearRadius * 1.0001f;
    };
    // The quarters' clear middles are round: the box's corner stands on the
    // clear circle's diagonal, which also keeps its sides clear of the glow.
    const float diagonal = kClearRadius / std::sqrt(2.0f);
    // With a quarter of 64, a radius of 40 and one unit per texel, the diagonal is about 28.3 and
    // the fit about 35.7.
    const float fit[2] = {std::max(quarter[0] - diagonal * texel[0], 0.0f),
                          std::max(quarter[1] - diagonal * texel[1], 0.0f)};
    float margin[2] = {fit[0] + spare, fit[1] + spare};
    // The room the design area leaves on the box's nearer side, per axis.
    const ZK::Vector2 design = designSize();
    // The huge start value means no limit, which stands when the design size is unknown.
    float room[2] = {1e9f, 1e9f};
    if (design.x > 0.0f && design.y > 0.0f) {
        // A box that already crosses the edge has room 0, not a negative one.
        room[0] = std::max(std::min(topLeft.x, design.x - bottomRight.x), 0.0f);
        room[1] = std::max(std::min(topLeft.y, design.y - bottomRight.y), 0.0f);
    }
    for (int axis = 0; axis < 2; ++axis) {
        if (reach(margin, axis) <= room[axis])
            continue;
        // Squeezed by the edge: the corner comes nearer that side of the
        // clear circle, so it goes further into the quarter the other way.
        margin[axis] = room[axis];
        const int other = 1 - axis;
        // By Pythagoras, the less room on one axis, the more margin the other needs. With quarters
        // of 64, a radius of 50, one unit per texel and a reach cut to 24, along is 40 and across
        // 30, so the other margin is at least 34. When along reaches the radius no margin on the
        // other axis can help, and cornerClear decides below.
        const float along = std::max(quarter[axis] - reach(margin, axis), 0.0f) / texel[axis];
        if (along < kClearRadius) {
            const float across = std::sqrt(kClearRadius * kClearRadius - along * along);
            margin[other] = std::max(margin[other], quarter[other] - across * texel[other]);
        }
        // The other axis may not leave the design area either, even if the corner then falls
        // outside the circle.
        margin[other] = std::min(margin[other], room[other]);
    }
    // Too near the edges for both: the box stays clear and the ring runs
    // past the edge.
    if (!cornerClear(margin)) {
        margin[0] = fit[0];
        margin[1] = fit[1];
    }
    const ZK::Vector2 half((size[0] + 2.0f * reach(margin, 0)) / 2.0f, (size[1] + 2.0f * reach(margin, 1)) / 2.0f);
    mTopLeft = centre - half;
    mBottomRight = centre + half;
    const float l = mTopLeft.x, r = mBottomRight.x, t = mTopLeft.y, b = mBottomRight.y;
    const float hx = picture.x / 2.0f, hy = picture.y / 2.0f;
    // Corner quads keep half the picture's size unscaled; only the middle column and row grow with
    // the box, so the ring's round corners are not distorted.
    const float xs[3][4] = {{l, l + hx, l + hx, l}, {l + hx, r - hx, r - hx, l + hx}, {r - hx, r, r, r - hx}};
    const float ys[3][4] = {{t, t, t + hy, t + hy}, {t + hy, t + hy, b - hy, b - hy}, {b - hy, b - hy, b, b}};
    ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < 3; ++column)
            for (unsigned corner = 0; corner < 4; ++corner) {
                const unsigned index = 4 * (3 * row + column) + corner;
                float* position = vertices->getPosition(index);
                position[0] = xs[column][corner];
                position[1] = ys[row][corner];
            }
}

void RingFrame::render(uint32_t colour)
{
    if (!ZK::RenderSystem::hasInstance())
        return;
    ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
    // The colour is rewritten at each render, so the caller can change it every frame, while the
    // positions stay those of the last place call.
    for (unsigned i = 0; i < kVertexCount; ++i)
        *vertices->getColor(i) = colour;
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    renderer->flush();
    renderer->draw(mRenderData);
    renderer->flush();
}
