#pragma once
#include "cached_turn.h"
#include "color.h"
#include "matrix3.h"
#include "rect.h"
#include "render_data.h"
#include "vector2.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZK {

class Animation;
class LuaScript;
class Texture;
class XmlDataReader;

// Per-vertex values of a sprite's grid. A plain quad's four live inside the
// sprite itself, next to the rest of what drawing reads; a mesh's are on the
// heap. Element addresses stay valid until the next assign.
class SpriteGridValues
{
public:
    SpriteGridValues() = default;
    SpriteGridValues(const SpriteGridValues& other);
    SpriteGridValues& operator=(const SpriteGridValues&) = delete;

    // `count` copies of `value`, replacing every element.
    void assign(size_t count, const Vector2& value);
    size_t size() const { return mCount; }
    Vector2* data() { return mCount <= kInline ? mInline : mHeap.get(); }
    const Vector2* data() const { return mCount <= kInline ? mInline : mHeap.get(); }
    Vector2& operator[](size_t i) { return data()[i]; }
    const Vector2& operator[](size_t i) const { return data()[i]; }

private:
    static constexpr size_t kInline = 4;
    size_t mCount = 0;
    Vector2 mInline[kInline];
    std::unique_ptr<Vector2[]> mHeap;
};

// The engine's general drawable picture: a rectangle of a texture, or a grid
// of such rectangles (a mesh) whose vertices can be moved, coloured and
// animated one by one. It is placed, scaled and turned about a centre of its
// own, optionally mirrored and clipped, and queued one grid cell at a time.
// Sprites are made and deleted by SpriteManager<Sprite>. Each starts on a
// cache line, so that drawing reads as few lines of it as its layout allows.
//
// The grid: vertex (column c, row r) has the index c + r * (sizeX + 1) in
// every per-vertex array; a cell is drawn from its top-left, top-right,
// bottom-right and bottom-left vertices in that order.
class alignas(64) Sprite
{
public:
    Sprite();
    // An independent copy; animation bindings are not copied.
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite();

    // Loads the Lua file and reads its table `table`; a missing file or table
    // is fatal.
    void load(const std::string& scriptId, const std::string& package, const std::string& table);
    // The same without fatal errors: 0 after loading, 1 (logged) when the
    // script or the table is missing.
    int tryLoad(const std::string& scriptId, const std::string& package, const std::string& table);
    // Reads a description from the open table, or from the current element
    // of a cached XML description.
    void loadFromTable(LuaScript& script);
    void loadFromXml(XmlDataReader& reader);
    // A texture from the texture manager (fatal when there is none), then setTexture.
    void loadTexture(const std::string& imageId, const std::string& package);
    // Rebuilds the sprite as a plain quad over the texture (32 x 32 without one).
    void setTexture(Texture* texture);

    // Draws with the sprite's own transform.
    void render()
    {
        if (mPackedQuad)
            renderPackedQuad(nullptr);
        else
            renderGrid(nullptr);
    }
    // Draws with every source vertex put through `matrix`.
    void render(const Matrix3& matrix)
    {
        if (mPackedQuad)
            renderPackedQuad(&matrix);
        else
            renderGrid(&matrix);
    }

    // Position, scale, angle and size mark the sprite dirty only when a
    // component moves by 0.001 or more.
    Sprite& setPos(const Vector2& pos)
    {
        if (movedEnough(pos.x, mPos.x) || movedEnough(pos.y, mPos.y))
            mDirty = true;
        mPos = pos;
        return *this;
    }
    Sprite& setPos(float x, float y) { return setPos(Vector2(x, y)); }
    Sprite& setScale(const Vector2& scale);
    Sprite& setScale(float x, float y) { return setScale(Vector2(x, y)); }
    Sprite& setAngle(float degrees);
    // Also lays the source vertices out again as the regular grid.
    Sprite& setSize(const Vector2& size);
    // Takes effect at the next recomputation.
    Sprite& setRotCenter(const Vector2& center);
    Sprite& setRotCenter(float x, float y) { return setRotCenter(Vector2(x, y)); }
    Sprite& setMirror(bool horizontal, bool vertical);
    Sprite& setClipRect(const Rect& clip);
    Sprite& setClipEnabled(bool on);
    Sprite& setBlendMode(int mode);
    // The texture address mode of the drawn quad (RenderData::AddressMode).
    // Without one given, the picture clamps at its texture's edges while
    // rectangle 0 lies within the texture and wraps when it reaches past it
    // (a declared mesh, whose corners may be animated anywhere, wraps).
    Sprite& setAddressMode(int mode);
    Sprite& setColor(const Color& colour);
    Sprite& setVertexColor(const Color& colour, unsigned column, unsigned row);
    // One colour per vertex in index order.
    Sprite& setVertexColors(const Color* colours);
    Sprite& setVertexPos(const Vector2& pos, unsigned column, unsigned row);
    Sprite& setVertexUV(const Vector2& uv, unsigned column, unsigned row);
    Vector2& getVertexUV(unsigned column, unsigned row);
    // n at or past the count appends a rectangle.
    Sprite& setSrcRect(const Rect& rect, int n, bool update);
    // A rectangle in 0..1 units of texture n.
    Sprite& setSrcRectRelative(const Rect& rect, int n);
    Rect getSrcRect(int n) const;
    int getSrcRectCount() const { return static_cast<int>(mSrcRects.size()); }
    Texture* getTexture(int n) const;

    const Vector2& getPos() const { return mPos; }
    const Vector2& getScale() const { return mScale; }
    float getAngle() const { return mAngle; }
    const Vector2& getSize() const { return mSize; }
    const Vector2& getRotCenter() const { return mRotCenter; }
    const Rect& getClipRect() const { return mClipRect; }
    bool isClipEnabled() const { return mClipEnabled; }
    bool getMirrorH() const { return mMirrorH; }
    bool getMirrorV() const { return mMirrorV; }
    int getBlendMode() const;
    // The colour of vertex 0 (opaque white without vertices).
    Color getColor() const;
    Color getVertexColor(unsigned column, unsigned row) const;
    unsigned getSizeX() const { return mSizeX; }
    unsigned getSizeY() const { return mSizeY; }
    unsigned getVertexCount() const { return (mSizeX + 1) * (mSizeY + 1); }
    bool isMeshDeclared() const { return mMeshDeclared; }
    bool isDirty() const { return mDirty; }
    const Vector2& getTexelScale() const { return mTexelScale; }
    // The world position vertex i was last given (x, y).
    Vector2 getWorldVertex(unsigned index) const;
    const RenderData* getQuadRenderData() const { return mQuad; }

    void markDirty() { mDirty = true; }
    // Grid helpers.
    void updateUV();
    void resetVertexPositions();
    void resetVertexUVs();
    void bindMeshVertices();
    void updateTexelScale();

    // Binds position, angle, scale, rotation centre, colours, source
    // rectangle 0 and (for a declared mesh) every vertex to the animation.
    void bindAnimation(Animation& animation);

private:
    // What every cell's corners share while drawing: the clip rectangle and
    // texels per unit (only read while clipping), the texel scale and the
    // mirror flags.
    struct CellStyle
    {
        Rect clip;
        Vector2 texelsPerUnit{0.0f, 0.0f};
        Vector2 texelScale{0.0f, 0.0f};
        bool clipped = false;
        bool mirrorH = false;
        bool mirrorV = false;
    };
    // One cell's four corners in drawing order.
    struct CellCorners
    {
        float x[4], y[4], z[4], u[4], v[4];
        std::uint32_t colour[4];
    };

    static bool movedEnough(float a, float b) { return std::fabs(a - b) >= 0.001f; }
    template <class Reader>
    void readDescription(Reader& reader);
    // Drawing of any grid, through `matrix` when it is given.
    void renderGrid(const Matrix3* matrix);
    // New vertex arrays and mesh render data for the current grid size.
    void allocateGrid();
    void replaceQuad();
    // The quad's vertex buffer and vertices move into the sprite when its
    // format fits there; destroyQuad gives them up before the render data.
    void keepQuadVerticesInside();
    void destroyQuad();
    void copyStateToMesh();
    // The cosine and sine of the angle.
    void updateVertices();
    void transformVertices(const Matrix3& matrix);
    void drawCells();
    CellStyle cellStyle() const;
    Vector2 computeTexelsPerUnit() const;
    // The same, kept while its inputs stay.
    Vector2 texelsPerUnit();
    // mRect0Extent from the list, after any change of rectangle 0.
    void noteRect0();
    // Clipping, texel scale and mirroring of one cell's corners.
    static void shadeCorners(const CellStyle& style, CellCorners& corners);
    // Fills the quad render data from the cell whose top-left vertex is
    // `topLeft`.
    void fillCell(const CellStyle& style, unsigned topLeft);
    // Where drawing writes the quad, and whether the sprite is one cell with
    // both vertex buffers in the engine's own format: then it is drawn by
    // renderPackedQuad, which queues the last filled quad again while
    // nothing it was filled from has changed. `meshReplaced`: the mesh
    // render data is new, so the positions the corners held are gone with
    // the old one.
    void bindVertexAccess(bool meshReplaced = false);
    // The mesh render data's vertices bound anew; `replaced` as above.
    void bindMesh(bool replaced);
    void renderPackedQuad(const Matrix3* matrix);
    bool quadIsCurrent() const;
    unsigned checkedIndex(unsigned column, unsigned row) const;
    float* meshPosition(size_t i) const
    {
        return reinterpret_cast<float*>(mMeshVertices + i * mMeshStride + mMeshPositionOffset);
    }
    Color* vertexColor(size_t i) const { return reinterpret_cast<Color*>(mColourBase + i * mColourStride); }

    // A packed plain quad's world position and colour of each vertex, in
    // vertex order: what the mesh render data would hold, kept inside the
    // sprite while it is drawn as one packed quad.
    struct QuadCorner
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        Color colour;
    };
    static_assert(sizeof(QuadCorner) == 16, "a quad corner is one run of four lanes");

    // Drawing a one-cell sprite that moved reads and writes the members from
    // here to the first line of mQuadBufferData and nothing else of the
    // sprite: 508 bytes, eight cache lines of a sprite on a line boundary.
    // Clipping adds the line after them.
    RenderData* mQuad = nullptr;
    unsigned char* mQuadVertices = nullptr;
    Vector2 mPos{0.0f, 0.0f};
    Vector2 mRotCenter{0.0f, 0.0f};
    Vector2 mScale{1.0f, 1.0f};
    float mAngle = 0.0f;
    CachedTurn mTurn;
    Vector2 mTexelScale{0.0f, 0.0f};
    bool mDirty = true;
    bool mPackedQuad = false;
    bool mClipEnabled = false;
    bool mMirrorH = false;
    bool mMirrorV = false;
    // The quad render data holds the plain quad as `mQuadUVs` and the
    // current positions, colours and style give it.
    bool mQuadCurrent = false;
    // The mesh vertices are the corners below (a packed quad), not the mesh
    // render data's; the mesh's own then hold stale positions and colours.
    bool mCornersInside = false;
    bool mTexelsPerUnitKnown = false;
    SpriteGridValues mSrcVertices;
    SpriteGridValues mVertexUVs;
    QuadCorner mQuadCorners[4];
    Vector2 mQuadUVs[4];
    // The quad render data itself lives here (mQuad points at it while there
    // is one), next to the values that fill it.
    alignas(RenderData) unsigned char mQuadData[sizeof(RenderData)];
    // The quad's vertices and vertex buffer, inside the sprite so that
    // queueing the quad reads the lines the sprite has just written.
    alignas(16) unsigned char mQuadVertexData[4 * 24];
    alignas(VertexBuffer) unsigned char mQuadBufferData[sizeof(VertexBuffer)];

    // What clipping reads, in one line: rectangle 0's extent is kept here as
    // well (by setSrcRect and updateUV, which also runs when an animation
    // writes the rectangle) so that a clipped draw does not reach the list.
    alignas(64) Rect mClipRect;
    Vector2 mSize{0.0f, 0.0f};
    Vector2 mRect0Extent{0.0f, 0.0f};
    float mTexelsPerUnitKey[6] = {};
    Vector2 mTexelsPerUnit{0.0f, 0.0f};

    // The mesh vertices: in the mesh render data, or for a packed quad in
    // mQuadCorners.
    unsigned char* mMeshVertices = nullptr;
    // Where each vertex's colour is kept.
    unsigned char* mColourBase = nullptr;
    unsigned mColourStride = 0;
    unsigned mSizeX = 1;
    unsigned mSizeY = 1;
    unsigned mMeshVertexCount = 0;
    unsigned mMeshStride = 0;
    unsigned mMeshPositionOffset = 0;
    bool mMeshDeclared = false;
    bool mAddressModeGiven = false;
    std::vector<Rect> mSrcRects;
    RenderData* mMesh = nullptr;
};

} // namespace ZK
