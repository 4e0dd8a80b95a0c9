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
#include "string_utils.h"
#include "texture_manager.h"
#include "xml_data_reader.h"

#include <cmath>
#include <cstdio>

namespace ZK {

static_assert(sizeof(Color) == sizeof(std::uint32_t), "vertex colours are addressed as Color");

namespace {

// The most vertices a grid may have: a 255 x 255 cell mesh.
constexpr unsigned long long kMaxGridVertices = 65536;
constexpr float kDirtyThreshold = 0.001f;

bool movedEnough(float a, float b)
{
    return std::fabs(a - b) >= kDirtyThreshold;
}


RenderData* newQuadData(unsigned vertexCount)
{
    RenderData* data = ZK_NEW RenderData();
    data->vertexBuffer = ZK_NEW VertexBuffer(vertexCount, configuredVertexFormat());
    for (unsigned i = 0; i < vertexCount; ++i)
        data->vertexBuffer->getPosition(i)[2] = 0.0f;
    return data;
}

} // namespace

Sprite::Sprite() = default;

Sprite::Sprite(const Sprite& other)
    : mAngle(other.mAngle)
    , mSrcRects(other.mSrcRects)
    , mPos(other.mPos)
    , mRotCenter(other.mRotCenter)
    , mScale(other.mScale)
    , mSize(other.mSize)
    , mClipRect(other.mClipRect)
    , mClipEnabled(other.mClipEnabled)
    , mMirrorH(other.mMirrorH)
    , mMirrorV(other.mMirrorV)
    , mSrcVertices(other.mSrcVertices)
    , mSizeX(other.mSizeX)
    , mSizeY(other.mSizeY)
    , mDirty(other.mDirty)
    , mMeshDeclared(other.mMeshDeclared)
    , mVertexUVs(other.mVertexUVs)
{
    if (other.mQuad != nullptr && other.mQuad->vertexBuffer != nullptr)
        mQuad = ZK_NEW RenderData(*other.mQuad);
    if (other.mMesh != nullptr && other.mMesh->vertexBuffer != nullptr) {
        // The vertex buffer copy carries every vertex's position and colour.
        mMesh = ZK_NEW RenderData(*other.mMesh);
        bindMeshVertices();
    }
    updateUV();
    updateTexelScale();
}

Sprite::~Sprite()
{
    delete mQuad;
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

void Sprite::replaceQuad()
{
    delete mQuad;
    mQuad = nullptr;
    mQuad = newQuadData(4);
}

template <class Reader>
void Sprite::readDescription(Reader& reader)
{
    replaceQuad();

    readPlacement(reader, mPos, mMirrorH, mMirrorV, mAngle, mQuad->blendMode);
    int paired = 0;
    reader.getInt("ETC1PairedTextures", &paired);
    mQuad->pairedTextures = paired;
    readImages(reader, *mQuad, [this](const Rect& rect, int n) { setSrcRect(rect, n, false); });

    Vector2 size;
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
        if (sizeX == 0 || sizeY == 0 || vertexCount > kMaxGridVertices)
            ZK_FATAL("Bad mesh size specified");
        mSizeX = sizeX;
        mSizeY = sizeY;
        allocateGrid();
        resetVertexPositions();
        resetVertexUVs();
        vertexColours.assign(getVertexCount(), colour);
        if (reader.open("Vertecies")) {
            reader.forEachEntry([&] {
                int x = 0;
                int y = 0;
                reader.getInt("x", &x);
                reader.getInt("y", &y);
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
    bindMeshVertices();
    setColor(colour);
    if (mMeshDeclared)
        setVertexColors(vertexColours.data());
    updateUV();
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
    bindMeshVertices();
    setColor(Color::fromValue(0xFFFFFFFFu));
    updateUV();
    copyStateToMesh();
    updateTexelScale();
    mDirty = true;
}

void Sprite::render()
{
    if (mMesh == nullptr || mQuad == nullptr)
        return;
    updateVertices();
    drawCells();
}

void Sprite::render(const Matrix3& matrix)
{
    if (mMesh == nullptr || mQuad == nullptr)
        return;
    transformVertices(matrix);
    drawCells();
}

void Sprite::updateVertices()
{
    if (!mDirty)
        return;
    const Vector2 pivot = mPos + mRotCenter;
    const float a = mAngle * DEG_TO_RAD;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const size_t count = mSrcVertices.size();
    for (size_t i = 0; i < count; ++i) {
        const Vector2& src = mSrcVertices[i];
        const float dx = src.x * mScale.x + mPos.x - pivot.x;
        const float dy = src.y * mScale.y + mPos.y - pivot.y;
        float* out = mVertexPositions[i];
        out[0] = pivot.x + dx * c - dy * s;
        out[1] = pivot.y + dx * s + dy * c;
    }
    mDirty = false;
}

void Sprite::transformVertices(const Matrix3& m)
{
    const size_t count = mSrcVertices.size();
    for (size_t i = 0; i < count; ++i) {
        const Vector2 p = m.transformPoint(mSrcVertices[i]);
        mVertexPositions[i][0] = p.x;
        mVertexPositions[i][1] = p.y;
    }
    mDirty = true;
}

void Sprite::drawCells()
{
    const Vector2 inverse(inverseScale(mScale.x), inverseScale(mScale.y));
    const Rect r0 = mSrcRects.empty() ? Rect() : mSrcRects[0];
    // Texels per unit; an axis without extent (no size or an empty rectangle) shifts nothing.
    const float spanX = std::fabs(r0.right - r0.left);
    const float spanY = std::fabs(r0.bottom - r0.top);
    const Vector2 k(mSize.x != 0.0f && spanX != 0.0f ? inverse.x / (mSize.x / spanX) : 0.0f,
                    mSize.y != 0.0f && spanY != 0.0f ? inverse.y / (mSize.y / spanY) : 0.0f);

    RenderSystem* renderer = RenderSystem::getInstance();
    VertexBuffer& quad = *mQuad->vertexBuffer;
    const unsigned stride = mSizeX + 1;
    for (unsigned row = 0; row < mSizeY; ++row) {
        for (unsigned column = 0; column < mSizeX; ++column) {
            const unsigned topLeft = column + row * stride;
            const unsigned corners[4] = {topLeft, topLeft + 1, topLeft + stride + 1, topLeft + stride};
            float su = 0.0f;
            float sv = 0.0f;
            float sx = 0.0f;
            float sy = 0.0f;
            if (mClipEnabled) {
                su = mVertexUVs[corners[1]].x - mVertexUVs[corners[0]].x;
                sv = mVertexUVs[corners[3]].y - mVertexUVs[corners[0]].y;
                sx = mVertexPositions[corners[1]][0] - mVertexPositions[corners[0]][0];
                sy = mVertexPositions[corners[3]][1] - mVertexPositions[corners[0]][1];
            }
            for (unsigned i = 0; i < 4; ++i) {
                const unsigned v = corners[i];
                float x = mVertexPositions[v][0];
                float y = mVertexPositions[v][1];
                const float z = mVertexPositions[v][2];
                float du = 0.0f;
                float dv = 0.0f;
                if (mClipEnabled) {
                    const float cx = middleOf(x, mClipRect.left, mClipRect.right);
                    const float cy = middleOf(y, mClipRect.top, mClipRect.bottom);
                    if (std::fabs(sx) > 1e-10f)
                        du = -su * ((x - cx) * k.x) / sx;
                    if (std::fabs(sy) > 1e-10f)
                        dv = -sv * ((y - cy) * k.y) / sy;
                    x = cx;
                    y = cy;
                }
                float u = (mVertexUVs[v].x + du) * mTexelScale.x;
                float tv = (mVertexUVs[v].y + dv) * mTexelScale.y;
                if (mMirrorH)
                    u = 1.0f - u;
                if (mMirrorV)
                    tv = 1.0f - tv;
                float* position = quad.getPosition(i);
                position[0] = x;
                position[1] = y;
                position[2] = z;
                *quad.getColor(i) = mVertexColors[v]->getValue();
                float* uv = quad.getTexCoord(i);
                uv[0] = u;
                uv[1] = tv;
            }
            renderer->draw(mQuad);
        }
    }
}

Sprite& Sprite::setPos(const Vector2& pos)
{
    if (movedEnough(pos.x, mPos.x) || movedEnough(pos.y, mPos.y))
        mDirty = true;
    mPos = pos;
    return *this;
}

Sprite& Sprite::setScale(const Vector2& scale)
{
    if (movedEnough(scale.x, mScale.x) || movedEnough(scale.y, mScale.y))
        mDirty = true;
    mScale = scale;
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
    return *this;
}

Sprite& Sprite::setClipRect(const Rect& clip)
{
    mClipRect = clip;
    return *this;
}

Sprite& Sprite::setClipEnabled(bool on)
{
    if (on != mClipEnabled)
        mDirty = true;
    mClipEnabled = on;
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
    for (Color* c : mVertexColors)
        *c = colour;
    return *this;
}

Color Sprite::getColor() const
{
    return mVertexColors.empty() ? Color::fromValue(0xFFFFFFFFu) : *mVertexColors[0];
}

Sprite& Sprite::setVertexColor(const Color& colour, unsigned column, unsigned row)
{
    // A vertex outside the grid is ignored.
    const unsigned long long index = column + static_cast<unsigned long long>(row) * (mSizeX + 1);
    if (column <= mSizeX && index < mVertexColors.size())
        *mVertexColors[static_cast<size_t>(index)] = colour;
    return *this;
}

Color Sprite::getVertexColor(unsigned column, unsigned row) const
{
    return *mVertexColors[checkedIndex(column, row)];
}

Sprite& Sprite::setVertexColors(const Color* colours)
{
    for (size_t i = 0; i < mVertexColors.size(); ++i)
        *mVertexColors[i] = colours[i];
    return *this;
}

unsigned Sprite::checkedIndex(unsigned column, unsigned row) const
{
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

Vector2 Sprite::getWorldVertex(unsigned index) const
{
    if (index >= mVertexPositions.size())
        return Vector2();
    return Vector2(mVertexPositions[index][0], mVertexPositions[index][1]);
}

Sprite& Sprite::setSrcRect(const Rect& rect, int n, bool update)
{
    storeRect(mSrcRects, rect, n);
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
    if (mSrcRects.empty())
        return;
    const Rect& r0 = mSrcRects[0];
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
}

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
    if (mSrcVertices.size() < getVertexCount())
        return;
    for (unsigned row = 0; row <= mSizeY; ++row)
        for (unsigned column = 0; column <= mSizeX; ++column)
            mSrcVertices[column + static_cast<size_t>(row) * (mSizeX + 1)] =
                Vector2(column * mSize.x / static_cast<float>(mSizeX), row * mSize.y / static_cast<float>(mSizeY));
}

void Sprite::bindMeshVertices()
{
    mVertexPositions.clear();
    mVertexColors.clear();
    if (mMesh == nullptr || mMesh->vertexBuffer == nullptr)
        return;
    VertexBuffer& vb = *mMesh->vertexBuffer;
    const unsigned count = vb.getCount();
    mVertexPositions.reserve(count);
    mVertexColors.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        mVertexPositions.push_back(vb.getPosition(i));
        mVertexColors.push_back(reinterpret_cast<Color*>(vb.getColor(i)));
    }
}

void Sprite::updateTexelScale()
{
    mTexelScale = texelScaleOf(textureAt(mMesh, 0));
}

void Sprite::bindAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mPos, true);
    animation.addParameter<float>("angle", &mAngle, true);
    animation.addParameter<Vector2>("scale", &mScale, true);
    animation.addParameter<Vector2>("rotCenter", &mRotCenter, true);
    for (Color* c : mVertexColors)
        animation.addParameter<Color>("color", c, true);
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
    for (size_t i = 0; i < mSrcVertices.size(); ++i) {
        std::snprintf(name, sizeof name, "p%zu", i);
        animation.addParameter<Vector2>(name, &mSrcVertices[i], true);
        std::snprintf(name, sizeof name, "c%zu", i);
        animation.addParameter<Color>(name, mVertexColors[i], true);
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
