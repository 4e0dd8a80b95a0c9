/*
 * Loads sprites from Lua tables, XML or a bare texture and draws them as quads. The untransformed
 * grid sits in mSrcVertices and mVertexUVs; drawing turns it into world positions, clips and
 * scales it, and writes each cell into the four vertices of mQuad. World positions and colours
 * live in the buffer of mMesh or, for a single cell with packed layouts, in mQuadCorners, which
 * the vectorised path uses. mDirty says that the world positions are out of date, mQuadCurrent
 * that mQuad can be drawn again unchanged. Replacing mQuad or mMesh calls for a rebind of the
 * cached vertex pointers.
 */
#include "sprite.h"

#include "alloc_operators.h"
#include "animation.h"
#include "function.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "render_data.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite_description.h"
#include "sprite_lanes.h"
#include "string_utils.h"
#include "texture_manager.h"
#include "xml_data_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZK {

// vertexColor() hands out Color pointers straight into the 32-bit colour field of a vertex, so the
// sizes must match.
static_assert(sizeof(Color) == sizeof(std::uint32_t), "vertex colours are addressed as Color");

using namespace SpriteLanes;

namespace {

// The most vertices a grid may have: a 255 x 255 cell mesh.
constexpr unsigned long long kMaxGridVertices = 65536;


// A plain quad's vertices (0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right) in drawing order.
constexpr unsigned kPlainCorners[4] = {0, 1, 3, 2};

void giveVertices(RenderData& data, unsigned vertexCount)
{
    data.vertexBuffer = ZK_NEW VertexBuffer(vertexCount, configuredVertexFormat());
    // Depth is zeroed here because the transforms that come later write x and y only.
    for (unsigned i = 0; i < vertexCount; ++i)
        data.vertexBuffer->getPosition(i)[2] = 0.0f;
}

RenderData* newQuadData(unsigned vertexCount)
{
    RenderData* data = ZK_NEW RenderData();
    giveVertices(*data, vertexCount);
    return data;
}

} // namespace

SpriteGridValues::SpriteGridValues(const SpriteGridValues& other)
{
    // Sizes this object's own storage first, so that the copy does not share the other's heap
    // block.
    assign(other.mCount, Vector2());
    std::copy(other.data(), other.data() + other.mCount, data());
}

// Discards the old values: all count entries become value. Up to kInline of them need no heap
// block, and an old block is dropped before a larger one is made.
void SpriteGridValues::assign(size_t count, const Vector2& value)
{
    mHeap.reset();
    if (count > kInline)
        mHeap.reset(new Vector2[count]);
    mCount = count;
    std::fill(data(), data() + count, value);
}

Sprite::Sprite() = default;

Sprite::Sprite(const Sprite& other)
    : mPos(other.mPos)
    , mRotCenter(other.mRotCenter)
    , mScale(other.mScale)
    , mAngle(other.mAngle)
    , mDirty(other.mDirty)
    , mClipEnabled(other.mClipEnabled)
    , mMirrorH(other.mMirrorH)
    , mMirrorV(other.mMirrorV)
    , mSrcVertices(other.mSrcVertices)
    , mVertexUVs(other.mVertexUVs)
    , mClipRect(other.mClipRect)
    , mSize(other.mSize)
    , mSizeX(other.mSizeX)
    , mSizeY(other.mSizeY)
    , mMeshDeclared(other.mMeshDeclared)
    , mAddressModeGiven(other.mAddressModeGiven)
    , mSrcRects(other.mSrcRects)
{
    // The RenderData copy brings a vertex buffer of its own from the heap, which
    // keepQuadVerticesInside() then moves into this sprite's storage if it fits.
    if (other.mQuad != nullptr && other.mQuad->vertexBuffer != nullptr) {
        mQuad = new (mQuadData) RenderData(*other.mQuad);
        keepQuadVerticesInside();
    }
    if (other.mMesh != nullptr && other.mMesh->vertexBuffer != nullptr) {
        // The vertex buffer copy carries every vertex's position and colour.
        mMesh = ZK_NEW RenderData(*other.mMesh);
    }
    // Sets mMeshVertexCount and the access pointers that the loop below writes through. They must
    // point into this sprite, so they are not copied from the other.
    bindMesh(true);
    // The other's world positions and colours wherever it keeps them (its
    // mesh render data may hold them as of its last draw only, or not at all).
    for (unsigned i = 0; i < mMeshVertexCount && i < other.mMeshVertexCount; ++i) {
        std::memcpy(meshPosition(i), other.meshPosition(i), 3 * sizeof(float));
        *vertexColor(i) = *other.vertexColor(i);
    }
    updateUV();
    updateTexelScale();
}

Sprite::~Sprite()
{
    destroyQuad();
    delete mMesh;
}

void Sprite::load(const std::string& scriptId, const std::string& package, const std::string& table)
{
    LuaScript script;
    if (!script.load(scriptId, package))
        ZK_FATAL(formatString("Failed to load script '%s' from package '%s' ", scriptId.c_str(), package.c_str()));
    if (!script.openTable(table.c_str()))
        ZK_FATAL(formatString("Failed to open table '%s' in script '%s' from package '%s' ", table.c_str(),
                              scriptId.c_str(), package.c_str()));
    loadFromTable(script);
    script.closeTable();
}

// The non-fatal twin of load(): a missing script or table is logged and gives 1, success gives 0.
// On failure the sprite is left as it was.
int Sprite::tryLoad(const std::string& scriptId, const std::string& package, const std::string& table)
{
    LuaScript script;
    if (!script.load(scriptId, package) || !script.openTable(table.c_str())) {
        logMessage(formatString("ERROR: Failed to load sprite %s %s", scriptId.c_str(), table.c_str()));
        return 1;
    }
    loadFromTable(script);
    script.closeTable();
    return 0;
}

void Sprite::loadFromTable(LuaScript& script)
{
    LuaDescription reader(script);
    readDescription(reader);
}

void Sprite::loadFromXml(XmlDataReader& xml)
{
    XmlDescription reader(xml);
    readDescription(reader);
}

// Leaves mQuad with default state and 4 vertices, placed inside the sprite if the configured
// vertex format fits there, else on the heap. Pointers into the old quad are dead after this, so
// bindVertexAccess() runs last.
void Sprite::replaceQuad()
{
    destroyQuad();
    mQuad = new (mQuadData) RenderData();
    const int format = configuredVertexFormat();
    if (static_cast<std::size_t>(VertexLayout::compute(format).stride) * 4 <= sizeof mQuadVertexData) {
        // Made inside at once, as keepQuadVerticesInside would leave it (zeroed vertices).
        mQuad->vertexBuffer = new (mQuadBufferData) VertexBuffer(4, format, mQuadVertexData);
    } else {
        giveVertices(*mQuad, 4);
    }
    bindVertexAccess();
}

// Expects a heap buffer in mQuad, as a RenderData copy makes it. A buffer that has not exactly 4
// vertices, or is too large for mQuadVertexData, stays on the heap. The bytes are copied before
// the old buffer is deleted.
void Sprite::keepQuadVerticesInside()
{
    VertexBuffer* held = mQuad->vertexBuffer;
    const std::size_t bytes = static_cast<std::size_t>(held->getLayout().stride) * held->getCount();
    if (held->getCount() != 4 || bytes > sizeof mQuadVertexData)
        return;
    auto* inside = new (mQuadBufferData) VertexBuffer(4, held->getLayout().format, mQuadVertexData);
    std::memcpy(mQuadVertexData, held->getData(), bytes);
    delete held;
    mQuad->vertexBuffer = inside;
}

void Sprite::destroyQuad()
{
    if (mQuad == nullptr)
        return;
    // The render data would delete a buffer it does not own.
    if (mQuad->vertexBuffer == reinterpret_cast<VertexBuffer*>(mQuadBufferData)) {
        mQuad->vertexBuffer->~VertexBuffer();
        mQuad->vertexBuffer = nullptr;
    }
    // Placement new built it in mQuadData, so only the destructor is run; delete would try to free
    // memory inside the sprite.
    mQuad->~RenderData();
    mQuad = nullptr;
}

// Serves the Lua and the XML reader alike. The order matters: the quad must exist before placement
// and images are read into it, the grid before single vertices are written, and the bound mesh
// before colours are set.
template <class Reader>
void Sprite::readDescription(Reader& reader)
{
    replaceQuad();

    readPlacement(reader, mPos, mMirrorH, mMirrorV, mAngle, mQuad->blendMode);
    int paired = 0;
    reader.getInt("ETC1PairedTextures", &paired);
    mQuad->pairedTextures = paired;
    // The update flag is false because the grid is not yet allocated for the new sprite;
    // updateUV() runs near the end instead.
    readImages(reader, *mQuad, [this](const Rect& rect, int n) { setSrcRect(rect, n, false); });

    Vector2 size;
    // Without a Size, a textured sprite takes the extent of rectangle 0, and without a rotCenter
    // it turns about its middle: a 64 by 32 rectangle gives size (64, 32) and centre (32, 16).
    if (!reader.getVector2("Size", &size)) {
        size = Vector2(0.0f, 0.0f);
        if (!mQuad->textures.empty() && !mSrcRects.empty())
            size = Vector2(mSrcRects[0].right - mSrcRects[0].left, mSrcRects[0].bottom - mSrcRects[0].top);
    }
    mSize = size;
    Vector2 center;
    if (!reader.getVector2("rotCenter", &center))
        center = mSize * 0.5f;
    mRotCenter = center;
    Rect clip;
    if (!reader.getRect("ClipRect", &clip))
        clip = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    mClipRect = clip;

    Color colour = Color::fromValue(0xFFFFFFFFu);
    if (!reader.getColor("Color", &colour))
        colour = Color::fromValue(0xFFFFFFFFu);
    std::vector<Color> vertexColours;
    if (!reader.open("Mesh")) {
        mMeshDeclared = false;
        mSizeX = 1;
        mSizeY = 1;
        allocateGrid();
        resetVertexPositions();
        resetVertexUVs();
    } else {
        mMeshDeclared = true;
        unsigned sizeX = 0;
        unsigned sizeY = 0;
        reader.getUInt("sizeX", &sizeX);
        reader.getUInt("sizeY", &sizeY);
        // A grid whose vertex count overflows or passes the limit is as bad as an empty one.
        const unsigned long long vertexCount =
            (static_cast<unsigned long long>(sizeX) + 1) * (static_cast<unsigned long long>(sizeY) + 1);
        // A 255 by 255 mesh has 256 * 256 = 65536 vertices and passes; 256 by 255 has 65792 and is
        // refused.
        if (sizeX == 0 || sizeY == 0 || vertexCount > kMaxGridVertices)
            ZK_FATAL("Bad mesh size specified");
        mSizeX = sizeX;
        mSizeY = sizeY;
        allocateGrid();
        resetVertexPositions();
        resetVertexUVs();
        // Vertices that the list below leaves out keep the sprite's colour and their evenly spread
        // position and UV.
        vertexColours.assign(getVertexCount(), colour);
        if (reader.open("Vertecies")) {
            reader.forEachEntry([&] {
                int x = 0;
                int y = 0;
                reader.getInt("x", &x);
                reader.getInt("y", &y);
                // Vertices run row by row: with sizeX 3 a row has 4 vertices, so x 1, y 2 is index
                // 1 + 2 * 4 = 9.
                const long long index = static_cast<long long>(x) + static_cast<long long>(y) * (mSizeX + 1);
                if (index < 0 || index >= static_cast<long long>(getVertexCount()))
                    ZK_FATAL("Bad index specified");
                Vector2 p;
                reader.getVector2("Pos", &p);
                Color c;
                reader.getColor("Color", &c);
                Vector2 uv;
                reader.getVector2("uv", &uv);
                mSrcVertices[static_cast<size_t>(index)] = p;
                vertexColours[static_cast<size_t>(index)] = c;
                mVertexUVs[static_cast<size_t>(index)] = uv;
            });
            reader.close();
        }
        reader.close();
    }

    delete mMesh;
    mMesh = nullptr;
    mMesh = newQuadData(getVertexCount());
    // setColor() and setVertexColors() work through the count and pointers set here, so the
    // binding has to come before them.
    bindMesh(true);
    setColor(colour);
    if (mMeshDeclared)
        setVertexColors(vertexColours.data());
    // Lays the UVs out from rectangle 0 if there is one, and otherwise keeps those stored above.
    updateUV();
    // Must precede updateTexelScale(), which looks up texture 0 in mMesh and finds it only once
    // the textures are passed on.
    copyStateToMesh();
    updateTexelScale();
    mDirty = true;
}

void Sprite::allocateGrid()
{
    const size_t count = getVertexCount();
    mSrcVertices.assign(count, Vector2());
    mVertexUVs.assign(count, Vector2());
}

void Sprite::copyStateToMesh()
{
    mMesh->blendMode = mQuad->blendMode;
    mMesh->drawingFlag = mQuad->drawingFlag;
    mMesh->primitiveKind = mQuad->primitiveKind;
    mMesh->addressMode = mQuad->addressMode;
    mMesh->addTextures(*mQuad);
}

void Sprite::loadTexture(const std::string& imageId, const std::string& package)
{
    Texture* texture = TextureManager::getInstance()->loadTexture(imageId, package);
    if (texture == nullptr)
        ZK_FATAL("Failed to load texture");
    setTexture(texture);
}

// Makes a plain one-cell sprite of the texture's full size, or 32 by 32 without a texture.
// Position, mirroring, angle, rotation centre and clip rectangle are reset, while mScale and
// mClipEnabled keep their values.
void Sprite::setTexture(Texture* texture)
{
    replaceQuad();
    mPos = Vector2(0.0f, 0.0f);
    mMirrorH = false;
    mMirrorV = false;
    mAngle = 0.0f;
    mQuad->blendMode = RenderData::BM_ALPHA;
    mQuad->addTexture(texture);

    const Rect rect = texture != nullptr ? Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                                static_cast<float>(texture->getHeight()))
                                         : Rect(0.0f, 0.0f, 32.0f, 32.0f);
    setSrcRect(rect, 0, false);
    mSize = Vector2(rect.right - rect.left, rect.bottom - rect.top);
    mRotCenter = mSize * 0.5f;
    mClipRect = Rect(0.0f, 0.0f, 1024.0f, 768.0f);

    mSizeX = 1;
    mSizeY = 1;
    allocateGrid();
    resetVertexPositions();
    resetVertexUVs();

    delete mMesh;
    mMesh = nullptr;
    mMesh = newQuadData(4);
    bindMesh(true);
    setColor(Color::fromValue(0xFFFFFFFFu));
    updateUV();
    copyStateToMesh();
    updateTexelScale();
    mDirty = true;
}

void Sprite::renderGrid(const Matrix3* matrix)
{
    if (mMesh == nullptr || mQuad == nullptr)
        return;
    // A matrix replaces the sprite's own position, scale and angle; it is not combined with them.
    if (matrix != nullptr)
        transformVertices(*matrix);
    else
        updateVertices();
    drawCells();
}


void Sprite::updateVertices()
{
    if (!mDirty)
        return;
    mTurn.update(mAngle);
    const float c = mTurn.cos;
    const float s = mTurn.sin;
    const Vector2 pos = mPos;
    const Vector2 scale = mScale;
    // Scaling starts from mPos, and the turn goes about mPos + mRotCenter. With position (100,
    // 50), centre (10, 5), scale 1, cosine 0 and sine 1 the pivot is (110, 55). Vertex (0, 0) then
    // has dx -10 and dy -5 and lands on (110 + 5, 55 - 10) = (115, 45).
    const Vector2 pivot = pos + mRotCenter;
    const Vector2* src = mSrcVertices.data();
    const size_t count = std::min<size_t>(mSrcVertices.size(), mMeshVertexCount);
    for (size_t i = 0; i < count; ++i) {
        const float dx = src[i].x * scale.x + pos.x - pivot.x;
        const float dy = src[i].y * scale.y + pos.y - pivot.y;
        const float world[2] = {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
        std::memcpy(meshPosition(i), world, sizeof world);
    }
    mDirty = false;
}

void Sprite::transformVertices(const Matrix3& m)
{
    const float m00 = m[0][0], m01 = m[0][1], m10 = m[1][0], m11 = m[1][1], m20 = m[2][0], m21 = m[2][1];
    const Vector2* src = mSrcVertices.data();
    const size_t count = std::min<size_t>(mSrcVertices.size(), mMeshVertexCount);
    for (size_t i = 0; i < count; ++i) {
        // Matrix3::transformPoint, term for term.
        const float world[2] = {m00 * src[i].x + m10 * src[i].y + m20, m01 * src[i].x + m11 * src[i].y + m21};
        std::memcpy(meshPosition(i), world, sizeof world);
    }
    // The stored positions now follow the matrix, so the next draw without one has to compute them
    // afresh.
    mDirty = true;
}

Sprite::CellStyle Sprite::cellStyle() const
{
    CellStyle style;
    style.clipped = mClipEnabled;
    style.mirrorH = mMirrorH;
    style.mirrorV = mMirrorV;
    style.texelScale = mTexelScale;
    // shadeCorners() reads clip and texelsPerUnit only when clipped is set, so they can be left
    // out here.
    if (!mClipEnabled)
        return style;
    style.clip = mClipRect;
    style.texelsPerUnit = computeTexelsPerUnit();
    return style;
}

Vector2 Sprite::computeTexelsPerUnit() const
{
    const Vector2 inverse(inverseScale(mScale.x), inverseScale(mScale.y));
    const Rect r0 = mSrcRects.empty() ? Rect() : mSrcRects[0];
    // Texels per unit; an axis without extent (no size or an empty rectangle) shifts nothing.
    const float spanX = std::fabs(r0.right - r0.left);
    const float spanY = std::fabs(r0.bottom - r0.top);
    // With an inverse scale of 0.5, size 64 and a span of 32 texels this gives 0.5 / (64 / 32) =
    // 0.25. The tests keep a zero size or span from becoming a divisor.
    return Vector2(mSize.x != 0.0f && spanX != 0.0f ? inverse.x / (mSize.x / spanX) : 0.0f,
                   mSize.y != 0.0f && spanY != 0.0f ? inverse.y / (mSize.y / spanY) : 0.0f);
}

void Sprite::shadeCorners(const CellStyle& style, CellCorners& q)
{
    const Vector2 texel = style.texelScale;
    if (style.clipped) {
        // Texel and world spans of the cell's top and left edges.
        const float su = q.u[1] - q.u[0];
        const float sv = q.v[3] - q.v[0];
        const float sx = q.x[1] - q.x[0];
        const float sy = q.y[3] - q.y[0];
        const Rect clip = style.clip;
        const Vector2 k = style.texelsPerUnit;
        for (unsigned i = 0; i < 4; ++i) {
            const float cx = middleOf(q.x[i], clip.left, clip.right);
            const float cy = middleOf(q.y[i], clip.top, clip.bottom);
            float du = 0.0f;
            // An unturned cell over x 0 to 100 with u 0 to 100 and k.x 1, clipped at left 20, has
            // its left corners moved from 0 to 20 and gets du = -100 * (-20) / 100 = 20 there. A
            // top edge without horizontal span, as after a quarter turn, would divide by zero, so
            // du stays 0.
            float dv = 0.0f;
            if (std::fabs(sx) > 1e-10f)
                du = -su * ((q.x[i] - cx) * k.x) / sx;
            if (std::fabs(sy) > 1e-10f)
                dv = -sv * ((q.y[i] - cy) * k.y) / sy;
            q.x[i] = cx;
            q.y[i] = cy;
            q.u[i] = (q.u[i] + du) * texel.x;
            q.v[i] = (q.v[i] + dv) * texel.y;
        }
    } else {
        for (unsigned i = 0; i < 4; ++i) {
            // Adding 0 as the clipped form does turns -0 into 0.
            q.u[i] = (q.u[i] + 0.0f) * texel.x;
            q.v[i] = (q.v[i] + 0.0f) * texel.y;
        }
    }
    // Mirroring comes after the texel scale, because 1 - value acts on the scaled coordinate: 0.25
    // becomes 0.75.
    if (style.mirrorH)
        for (float& value : q.u)
            value = 1.0f - value;
    if (style.mirrorV)
        for (float& value : q.v)
            value = 1.0f - value;
}

void Sprite::fillCell(const CellStyle& style, unsigned topLeft)
{
    const unsigned stride = mSizeX + 1;
    // Goes round the cell rather than row by row. In a mesh 3 cells wide stride is 4, so the cell
    // at column 1, row 1 starts at 5 and uses 5, 6, 10 and 9.
    const unsigned corners[4] = {topLeft, topLeft + 1, topLeft + stride + 1, topLeft + stride};
    // Everything is read before the quad is written, so that no write can
    // make a value be read again.
    CellCorners q;
    for (unsigned i = 0; i < 4; ++i) {
        const float* p = meshPosition(corners[i]);
        q.x[i] = p[0];
        q.y[i] = p[1];
        q.z[i] = p[2];
        q.colour[i] = vertexColor(corners[i])->getValue();
        q.u[i] = mVertexUVs[corners[i]].x;
        q.v[i] = mVertexUVs[corners[i]].y;
    }
    shadeCorners(style, q);

    VertexBuffer& quad = *mQuad->vertexBuffer;
    const VertexLayout& layout = quad.getLayout();
    const unsigned quadStride = layout.stride;
    const unsigned positionOffset = layout.positionOffset();
    const unsigned colorOffset = layout.colorOffset();
    const unsigned texCoordOffset = layout.texCoordOffset();
    unsigned char* out = quad.getData();
    for (unsigned i = 0; i < 4; ++i) {
        const float position[3] = {q.x[i], q.y[i], q.z[i]};
        const float uv[2] = {q.u[i], q.v[i]};
        unsigned char* vertex = out + static_cast<size_t>(i) * quadStride;
        std::memcpy(vertex + positionOffset, position, sizeof position);
        std::memcpy(vertex + colorOffset, &q.colour[i], sizeof q.colour[i]);
        std::memcpy(vertex + texCoordOffset, uv, sizeof uv);
    }
}

void Sprite::drawCells()
{
    const CellStyle style = cellStyle();
    RenderSystem* renderer = RenderSystem::getInstance();
    const unsigned stride = mSizeX + 1;
    for (unsigned row = 0; row < mSizeY; ++row) {
        for (unsigned column = 0; column < mSizeX; ++column) {
            // The cells share one quad, which is therefore refilled before each draw.
            fillCell(style, column + row * stride);
            renderer->draw(mQuad);
        }
    }
    // mQuad now holds the last cell as drawn here, so renderPackedQuad() must not take it for its
    // own result.
    mQuadCurrent = false;
}

// Chooses where world positions and colours are kept and points the accessors there. It caches raw
// pointers into both vertex buffers, so it has to run again after a change of mQuad, mMesh or the
// grid size. meshReplaced says that the mesh is new and that its own positions count.
void Sprite::bindVertexAccess(bool meshReplaced)
{
    mQuadCurrent = false;
    mQuadVertices = nullptr;
    if (mQuad != nullptr && mQuad->vertexBuffer != nullptr)
        mQuadVertices = mQuad->vertexBuffer->getData();
    VertexBuffer* mesh = mMesh != nullptr ? mMesh->vertexBuffer : nullptr;
    // The packed path reads and writes whole vertices at fixed places, so it needs a single cell,
    // four of everything and packed layouts in both buffers.
    mPackedQuad = mSizeX == 1 && mSizeY == 1 && mMeshVertexCount == 4 && mSrcVertices.size() == 4 &&
                  mVertexUVs.size() == 4 && mQuadVertices != nullptr && mQuad->vertexBuffer->getCount() == 4 &&
                  isPacked(mQuad->vertexBuffer->getLayout()) && mesh != nullptr && isPacked(mesh->getLayout());

    // The positions and colours move to where the new layout keeps them.
    const bool wereInside = mCornersInside;
    if (mPackedQuad) {
        const auto* vertices = reinterpret_cast<const PackedVertex*>(mesh->getData());
        for (unsigned i = 0; i < 4; ++i) {
            QuadCorner& corner = mQuadCorners[i];
            // Corners already in use survive a rebind: if only the quad was replaced, x, y and
            // colour stay and z alone is read again. A new mesh brings its x and y too, but
            // colours are taken from it only when the corners were not in use before.
            if (meshReplaced || !wereInside) {
                corner.x = vertices[i].x;
                corner.y = vertices[i].y;
            }
            corner.z = vertices[i].z;
            if (!wereInside)
                corner.colour = Color::fromValue(vertices[i].argb);
        }
        mMeshVertices = reinterpret_cast<unsigned char*>(mQuadCorners);
        mMeshStride = sizeof(QuadCorner);
        mMeshPositionOffset = offsetof(QuadCorner, x);
        mColourBase = mMeshVertices + offsetof(QuadCorner, colour);
        mColourStride = sizeof(QuadCorner);
        mCornersInside = true;
        return;
    }
    mCornersInside = false;
    mMeshVertices = nullptr;
    mMeshStride = 0;
    mMeshPositionOffset = 0;
    mColourBase = nullptr;
    mColourStride = 0;
    if (mesh == nullptr)
        return;
    mMeshVertices = mesh->getData();
    mMeshStride = mesh->getLayout().stride;
    mMeshPositionOffset = mesh->getLayout().positionOffset();
    mColourBase = mMeshVertices + mesh->getLayout().colorOffset();
    mColourStride = mMeshStride;
    // On leaving the packed layout the corners hold the latest colours and positions, which the
    // loop below returns to the mesh buffer.
    if (!wereInside)
        return;
    for (unsigned i = 0; i < 4 && i < mMeshVertexCount; ++i) {
        // A new mesh keeps its own positions.
        if (!meshReplaced)
            std::memcpy(meshPosition(i), &mQuadCorners[i].x, 3 * sizeof(float));
        *vertexColor(i) = mQuadCorners[i].colour;
    }
}

// Does for one packed cell what updateVertices() or transformVertices() and then fillCell() do for
// a grid, four corners at a time. It does not test the layout, so it may be called only while
// mPackedQuad holds. Lanes 0 to 3 are the corners in drawing order, that is vertices 0, 1, 3 and
// 2.
void Sprite::renderPackedQuad(const Matrix3* matrix)
{
    // The world positions and colours, one corner a run, in vertex order.
    unsigned char* corners = reinterpret_cast<unsigned char*>(mQuadCorners);
    constexpr size_t kCorner = sizeof(QuadCorner);
    // World positions of the four corners in drawing order.
    Lanes x;
    Lanes y;
    if (matrix != nullptr) {
        const unsigned char* src = reinterpret_cast<const unsigned char*>(mSrcVertices.data());
        const Lanes a = loadLanes(src);
        const Lanes b = loadLanes(src + 2 * sizeof(Vector2));
        // a holds vertices 0 and 1 as x, y, x, y and b holds 2 and 3 likewise, so picks 0, 2, 6, 4
        // give the x of vertices 0, 1, 3 and 2.
        const Lanes sx = __builtin_shufflevector(a, b, 0, 2, 6, 4);
        const Lanes sy = __builtin_shufflevector(a, b, 1, 3, 7, 5);
        const Matrix3& m = *matrix;
        // Matrix3::transformPoint, term for term.
        x = m[0][0] * sx + m[1][0] * sy + m[2][0];
        y = m[0][1] * sx + m[1][1] * sy + m[2][1];
        mDirty = true;
    } else if (mDirty) {
        mTurn.update(mAngle);
        const unsigned char* src = reinterpret_cast<const unsigned char*>(mSrcVertices.data());
        const Lanes a = loadLanes(src);
        const Lanes b = loadLanes(src + 2 * sizeof(Vector2));
        const Lanes sx = __builtin_shufflevector(a, b, 0, 2, 6, 4);
        const Lanes sy = __builtin_shufflevector(a, b, 1, 3, 7, 5);
        const float c = mTurn.cos;
        const float s = mTurn.sin;
        const Vector2 pos = mPos;
        const Vector2 scale = mScale;
        const Vector2 pivot = pos + mRotCenter;
        const Lanes dx = sx * scale.x + pos.x - pivot.x;
        const Lanes dy = sy * scale.y + pos.y - pivot.y;
        x = pivot.x + dx * c - dy * s;
        y = pivot.y + dx * s + dy * c;
        mDirty = false;
    } else {
        // Nothing has moved and the quad still matches its inputs, so it is drawn without being
        // refilled.
        if (quadIsCurrent()) {
            RenderSystem::getInstance()->draw(mQuad);
            return;
        }
        const Lanes d0 = loadLanes(corners);
        const Lanes d1 = loadLanes(corners + kCorner);
        // Corner 3 is loaded ahead of corner 2 to get from vertex order into drawing order.
        const Lanes d2 = loadLanes(corners + 3 * kCorner);
        const Lanes d3 = loadLanes(corners + 2 * kCorner);
        const Lanes d01 = __builtin_shufflevector(d0, d1, 0, 1, 4, 5);
        const Lanes d23 = __builtin_shufflevector(d2, d3, 0, 1, 4, 5);
        x = __builtin_shufflevector(d01, d23, 0, 2, 4, 6);
        y = __builtin_shufflevector(d01, d23, 1, 3, 5, 7);
    }
    RenderSystem* renderer = RenderSystem::getInstance();
    const unsigned char* uvs = reinterpret_cast<const unsigned char*>(mVertexUVs.data());
    const Lanes uvA = loadLanes(uvs);
    const Lanes uvB = loadLanes(uvs + 2 * sizeof(Vector2));
    Lanes u = __builtin_shufflevector(uvA, uvB, 0, 2, 6, 4);
    Lanes v = __builtin_shufflevector(uvA, uvB, 1, 3, 7, 5);
    // The drawn positions: the world positions, clipped.
    Lanes px = x;
    Lanes py = y;
    Lanes du = {0.0f, 0.0f, 0.0f, 0.0f};
    Lanes dv = du;
    if (mClipEnabled) {
        const Vector2 k = texelsPerUnit();
        // Texel and world spans of the top and left edges.
        const float su = u[1] - u[0];
        // Lane 3 is the bottom-left corner, so this measures the left edge.
        const float sv = v[3] - v[0];
        const float sx = x[1] - x[0];
        const float sy = y[3] - y[0];
        px = middleOf(x, mClipRect.left, mClipRect.right);
        py = middleOf(y, mClipRect.top, mClipRect.bottom);
        if (std::fabs(sx) > 1e-10f)
            du = -su * ((x - px) * k.x) / sx;
        if (std::fabs(sy) > 1e-10f)
            dv = -sv * ((y - py) * k.y) / sy;
    }
    // Unclipped, adding 0 as the clipped form does turns -0 into 0.
    u = (u + du) * mTexelScale.x;
    v = (v + dv) * mTexelScale.y;
    if (mMirrorH)
        u = 1.0f - u;
    if (mMirrorV)
        v = 1.0f - v;

    // Depth and colour of vertices 0, 1 and of vertices 2, 3.
    const Lanes zc01 = __builtin_shufflevector(loadLanes(corners), loadLanes(corners + kCorner), 2, 3, 6, 7);
    // Each pair of lanes is a depth and the raw bits of a colour. The colour is only shuffled
    // here, since arithmetic on it as a float could change its bits.
    const Lanes zc23 =
        __builtin_shufflevector(loadLanes(corners + 2 * kCorner), loadLanes(corners + 3 * kCorner), 2, 3, 6, 7);
    // zc23 has vertex 2 before vertex 3, while drawing order wants 3 first, hence the swap of its
    // halves.
    const QuadRuns runs = packQuad(px, py, u, v, zc01, __builtin_shufflevector(zc23, zc23, 2, 3, 0, 1));
    storeRuns(mQuadVertices, runs);
    // The corners keep the world positions and the colours as drawn.
    const Lanes wxy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5);
    const Lanes wxy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    // The unclipped x and y are stored, not px and py, so that a later draw can clip the full
    // outline again after the clip rectangle has changed.
    storeLanes(corners, __builtin_shufflevector(wxy01, zc01, 0, 1, 4, 5));
    storeLanes(corners + kCorner, __builtin_shufflevector(wxy01, zc01, 2, 3, 6, 7));
    storeLanes(corners + 3 * kCorner, __builtin_shufflevector(wxy23, zc23, 0, 1, 6, 7));
    storeLanes(corners + 2 * kCorner, __builtin_shufflevector(wxy23, zc23, 2, 3, 4, 5));
    // getVertexUV() hands out references that can be written without a setter, so quadIsCurrent()
    // compares the UVs with this copy.
    std::memcpy(mQuadUVs, uvs, sizeof mQuadUVs);
    mQuadCurrent = true;
    // If the renderer offers a place, it receives the same vertices that were stored in mQuad.
    if (unsigned char* place = renderer->drawInPlace(mQuad, anyCornerVisible(zc01, zc23)))
        storeRuns(place, runs);
}

Vector2 Sprite::texelsPerUnit()
{
    // Computed again only when the scale, the size or rectangle 0 differ from those it was computed from.
    const float key[6] = {mScale.x, mScale.y, mSize.x, mSize.y, mRect0Extent.x, mRect0Extent.y};
    // The key is compared bit for bit, and rectangle 0 enters it by extent alone, so moving the
    // rectangle without resizing it reuses the result.
    if (mTexelsPerUnitKnown && std::memcmp(key, mTexelsPerUnitKey, sizeof key) == 0)
        return mTexelsPerUnit;
    std::memcpy(mTexelsPerUnitKey, key, sizeof key);
    mTexelsPerUnitKnown = true;
    mTexelsPerUnit = computeTexelsPerUnit();
    return mTexelsPerUnit;
}

// Has to run after each change of rectangle 0, since texelsPerUnit() sees the rectangle only
// through this extent and would otherwise return its old result.
void Sprite::noteRect0()
{
    const Rect r0 = mSrcRects.empty() ? Rect() : mSrcRects[0];
    mRect0Extent = Vector2(r0.right - r0.left, r0.bottom - r0.top);
}

bool Sprite::quadIsCurrent() const
{
    if (!mQuadCurrent || std::memcmp(mQuadUVs, mVertexUVs.data(), sizeof mQuadUVs) != 0)
        return false;
    // Colours are also written behind the setters (by a bound animation).
    const auto* quad = reinterpret_cast<const PackedVertex*>(mQuadVertices);
    // The quad is in drawing order and the corners are in vertex order: quad vertex 2 is compared
    // with corner 3.
    for (unsigned i = 0; i < 4; ++i)
        if (quad[i].argb != mQuadCorners[kPlainCorners[i]].colour.getValue())
            return false;
    return true;
}

Sprite& Sprite::setScale(const Vector2& scale)
{
    if (movedEnough(scale.x, mScale.x) || movedEnough(scale.y, mScale.y))
        mDirty = true;
    mScale = scale;
    // The texels clipping shifts follow the scale even below the threshold.
    mQuadCurrent = false;
    return *this;
}

Sprite& Sprite::setAngle(float degrees)
{
    if (movedEnough(degrees, mAngle))
        mDirty = true;
    mAngle = degrees;
    return *this;
}

Sprite& Sprite::setSize(const Vector2& size)
{
    if (movedEnough(size.x, mSize.x) || movedEnough(size.y, mSize.y))
        mDirty = true;
    mSize = size;
    mQuadCurrent = false;
    // Spreads the grid evenly over the new size, which discards positions given by setVertexPos().
    // mRotCenter is not adjusted.
    resetVertexPositions();
    return *this;
}

Sprite& Sprite::setRotCenter(const Vector2& center)
{
    mRotCenter = center;
    return *this;
}

Sprite& Sprite::setMirror(bool horizontal, bool vertical)
{
    mMirrorH = horizontal;
    mMirrorV = vertical;
    mQuadCurrent = false;
    return *this;
}

Sprite& Sprite::setClipRect(const Rect& clip)
{
    mClipRect = clip;
    mQuadCurrent = false;
    return *this;
}

Sprite& Sprite::setClipEnabled(bool on)
{
    if (on != mClipEnabled)
        mDirty = true;
    mClipEnabled = on;
    mQuadCurrent = false;
    return *this;
}

Sprite& Sprite::setBlendMode(int mode)
{
    if (mQuad != nullptr)
        mQuad->blendMode = mode;
    return *this;
}

Sprite& Sprite::setAddressMode(int mode)
{
    // From now on updateUV() no longer picks the address mode by itself.
    mAddressModeGiven = true;
    if (mQuad != nullptr)
        mQuad->addressMode = mode;
    if (mMesh != nullptr)
        mMesh->addressMode = mode;
    return *this;
}

int Sprite::getBlendMode() const
{
    return mQuad != nullptr ? mQuad->blendMode : RenderData::BM_ALPHA;
}

Sprite& Sprite::setColor(const Color& colour)
{
    for (unsigned i = 0; i < mMeshVertexCount; ++i)
        *vertexColor(i) = colour;
    return *this;
}

Color Sprite::getColor() const
{
    return mMeshVertexCount == 0 ? Color::fromValue(0xFFFFFFFFu) : *vertexColor(0);
}

Sprite& Sprite::setVertexColor(const Color& colour, unsigned column, unsigned row)
{
    // A vertex outside the grid is ignored.
    const unsigned long long index = column + static_cast<unsigned long long>(row) * (mSizeX + 1);
    // The column is tested on its own because the index would run into the next row: with mSizeX
    // 3, column 4 of row 0 is index 4, the first vertex of row 1.
    if (column <= mSizeX && index < mMeshVertexCount)
        *vertexColor(static_cast<size_t>(index)) = colour;
    return *this;
}

Color Sprite::getVertexColor(unsigned column, unsigned row) const
{
    return *vertexColor(checkedIndex(column, row));
}

// The array must hold mMeshVertexCount colours, row by row.
Sprite& Sprite::setVertexColors(const Color* colours)
{
    for (unsigned i = 0; i < mMeshVertexCount; ++i)
        *vertexColor(i) = colours[i];
    return *this;
}

unsigned Sprite::checkedIndex(unsigned column, unsigned row) const
{
    // Computed in 64 bits so that a huge row cannot wrap round to a valid index. An index past the
    // grid is fatal here, whereas setVertexColor() ignores it.
    const unsigned long long index = column + static_cast<unsigned long long>(row) * (mSizeX + 1);
    if (index >= mSrcVertices.size())
        ZK_FATAL("Bad coordinates specified");
    return static_cast<unsigned>(index);
}

Sprite& Sprite::setVertexPos(const Vector2& pos, unsigned column, unsigned row)
{
    mSrcVertices[checkedIndex(column, row)] = pos;
    mDirty = true;
    return *this;
}

Sprite& Sprite::setVertexUV(const Vector2& uv, unsigned column, unsigned row)
{
    mVertexUVs[checkedIndex(column, row)] = uv;
    mDirty = true;
    return *this;
}

Vector2& Sprite::getVertexUV(unsigned column, unsigned row)
{
    return mVertexUVs[checkedIndex(column, row)];
}

// Gives the position as last computed, without applying changes made since then. An index past the
// mesh gives a default Vector2.
Vector2 Sprite::getWorldVertex(unsigned index) const
{
    if (index >= mMeshVertexCount)
        return Vector2();
    const float* p = meshPosition(index);
    return Vector2(p[0], p[1]);
}

Sprite& Sprite::setSrcRect(const Rect& rect, int n, bool update)
{
    storeRect(mSrcRects, rect, n);
    noteRect0();
    // Rectangle 0 sets the texels clipping shifts by.
    mQuadCurrent = false;
    if (update)
        updateUV();
    return *this;
}

Sprite& Sprite::setSrcRectRelative(const Rect& rect, int n)
{
    // Without texture n there is nothing to measure the rectangle by.
    Texture* texture = getTexture(n);
    if (texture == nullptr)
        return *this;
    const float w = static_cast<float>(texture->getWidth());
    const float h = static_cast<float>(texture->getHeight());
    // On a 256 by 128 texture (0.5, 0, 1, 0.5) becomes (128, 0, 256, 64) in texels.
    return setSrcRect(Rect(rect.left * w, rect.top * h, rect.right * w, rect.bottom * h), n, true);
}

Rect Sprite::getSrcRect(int n) const
{
    return rectAt(mSrcRects, n);
}

Texture* Sprite::getTexture(int n) const
{
    return textureAt(mQuad, n);
}

void Sprite::updateUV()
{
    // Also the callback of an animated rectangle 0, written behind the setters.
    mQuadCurrent = false;
    noteRect0();
    if (mSrcRects.empty())
        return;
    const Rect& r0 = mSrcRects[0];
    // Rectangle 0 from 32 to 96 over 2 columns gives a step of 32 and u values of 32, 64 and 96,
    // still in texels.
    const float stepU = (r0.right - r0.left) / static_cast<float>(mSizeX);
    const float stepV = (r0.bottom - r0.top) / static_cast<float>(mSizeY);
    for (unsigned row = 0; row <= mSizeY; ++row) {
        for (unsigned column = 0; column <= mSizeX; ++column) {
            const size_t index = column + static_cast<size_t>(row) * (mSizeX + 1);
            if (index >= mVertexUVs.size())
                ZK_FATAL("Bad index specified");
            mVertexUVs[index] = Vector2(column * stepU + r0.left, row * stepV + r0.top);
        }
    }
    // A stretched picture must not take its edge rows from the opposite edge.
    if (!mAddressModeGiven && !mMeshDeclared && mQuad != nullptr) {
        const int mode = addressModeFor(r0, getTexture(0));
        mQuad->addressMode = mode;
        if (mMesh != nullptr)
            mMesh->addressMode = mode;
    }
}

// Spreads the whole texture over the grid in texels, from 0 to its width and height. Without a
// texture the UVs stay as they are.
void Sprite::resetVertexUVs()
{
    Texture* texture = getTexture(0);
    if (texture == nullptr)
        return;
    const float w = static_cast<float>(texture->getWidth());
    const float h = static_cast<float>(texture->getHeight());
    for (unsigned row = 0; row <= mSizeY; ++row)
        for (unsigned column = 0; column <= mSizeX; ++column)
            mVertexUVs[column + static_cast<size_t>(row) * (mSizeX + 1)] =
                Vector2(column * w / static_cast<float>(mSizeX), row * h / static_cast<float>(mSizeY));
}

void Sprite::resetVertexPositions()
{
    // Until a grid is allocated there is nothing to lay out, so setSize() may come first.
    if (mSrcVertices.size() < getVertexCount())
        return;
    for (unsigned row = 0; row <= mSizeY; ++row)
        for (unsigned column = 0; column <= mSizeX; ++column)
            mSrcVertices[column + static_cast<size_t>(row) * (mSizeX + 1)] =
                Vector2(column * mSize.x / static_cast<float>(mSizeX), row * mSize.y / static_cast<float>(mSizeY));
}

// For a mesh that is still the same one: positions and colours held in mQuadCorners are kept.
void Sprite::bindMeshVertices()
{
    bindMesh(false);
}

void Sprite::bindMesh(bool replaced)
{
    // Set ahead of bindVertexAccess(), which uses the count to choose the layout.
    mMeshVertexCount = mMesh != nullptr && mMesh->vertexBuffer != nullptr ? mMesh->vertexBuffer->getCount() : 0;
    bindVertexAccess(replaced);
}

void Sprite::updateTexelScale()
{
    mQuadCurrent = false;
    mTexelScale = texelScaleOf(textureAt(mMesh, 0));
}

// Hands the animation the addresses of the sprite's own fields, which it writes without the
// setters; the callbacks then mark the sprite dirty or lay out the UVs again. Bind after loading,
// since loading a description or setting a texture replaces the vertex storage behind these
// addresses.
void Sprite::bindAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mPos, true);
    animation.addParameter<float>("angle", &mAngle, true);
    animation.addParameter<Vector2>("scale", &mScale, true);
    animation.addParameter<Vector2>("rotCenter", &mRotCenter, true);
    // One channel drives the colours of the whole mesh. It needs no callback, because
    // quadIsCurrent() compares the colours before it allows reuse and fillCell() reads them
    // afresh.
    for (unsigned i = 0; i < mMeshVertexCount; ++i)
        animation.addParameter<Color>("color", vertexColor(i), true);
    // Without source rectangle 0 there is nothing to bind "SrcRect0" to.
    if (!mSrcRects.empty()) {
        animation.addParameter<Rect>("SrcRect0", &mSrcRects[0], true);
        animation.addCallback("SrcRect0", ZK_NEW Function<Sprite>(this, &Sprite::updateUV));
    }
    animation.addCallback("pos", ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
    animation.addCallback("angle", ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
    animation.addCallback("scale", ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
    animation.addCallback("rotCenter", ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
    if (!mMeshDeclared)
        return;
    char name[32];
    // A declared mesh also exposes its vertices by index: p5, c5 and uv5 are the position, colour
    // and UV of vertex 5.
    for (size_t i = 0; i < mSrcVertices.size(); ++i) {
        std::snprintf(name, sizeof name, "p%zu", i);
        animation.addParameter<Vector2>(name, &mSrcVertices[i], true);
        std::snprintf(name, sizeof name, "c%zu", i);
        animation.addParameter<Color>(name, vertexColor(i), true);
        std::snprintf(name, sizeof name, "uv%zu", i);
        animation.addParameter<Vector2>(name, &mVertexUVs[i], true);
    }
    for (size_t i = 0; i < mSrcVertices.size(); ++i) {
        std::snprintf(name, sizeof name, "p%zu", i);
        animation.addCallback(name, ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
        std::snprintf(name, sizeof name, "uv%zu", i);
        animation.addCallback(name, ZK_NEW Function<Sprite>(this, &Sprite::markDirty));
    }
}

} // namespace ZK
