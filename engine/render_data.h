#pragma once
#include "vertex_buffer.h"

#include <cstddef>
#include <vector>

namespace ZK {

class Texture;

// The vertex format of the configuration, the engine's default without one.
int configuredVertexFormat();

// A list of textures that keeps the usual one or two entries inside itself,
// so that drawing reads them with the render data rather than from a block of
// their own; longer lists move to the heap.
class TextureList
{
public:
    TextureList() = default;
    TextureList(const TextureList& other);
    TextureList& operator=(const TextureList& other);
    ~TextureList();

    void push_back(Texture* texture);
    void clear() { mSize = 0; }
    bool empty() const { return mSize == 0; }
    std::size_t size() const { return mSize; }
    Texture*& operator[](std::size_t i) { return mData[i]; }
    Texture* operator[](std::size_t i) const { return mData[i]; }
    Texture** data() { return mData; }
    Texture* const* data() const { return mData; }
    Texture** begin() { return mData; }
    Texture** end() { return mData + mSize; }
    Texture* const* begin() const { return mData; }
    Texture* const* end() const { return mData + mSize; }

private:
    static constexpr std::size_t kInside = 2;
    Texture* mInside[kInside] = {};
    Texture** mData = mInside;
    std::size_t mSize = 0;
    std::size_t mCapacity = kInside;
};

// One draw item: an owned vertex buffer, the textures it samples (each entry
// holds one reference; only entry 0 is bound) and its state words.
class RenderData
{
public:
    enum PrimitiveKind
    {
        PK_QUADS = 0, // every 4 vertices one quad, drawn as two triangles
        PK_LINES = 1, // every 2 vertices one segment
    };
    enum BlendMode
    {
        BM_ALPHA = 0,
        BM_COLOR = 1,
        BM_ADDITIVE = 2,
        BM_KEEP = 3, // leaves the destination blend as it is
    };
    enum AddressMode
    {
        AM_WRAP = 0,
        AM_MIRROR = 1,
        AM_CLAMP = 2,
    };

    RenderData();
    // Copies the vertices and takes one more reference on each texture. The
    // source must have a vertex buffer.
    RenderData(const RenderData& other);
    RenderData& operator=(const RenderData&) = delete;
    virtual ~RenderData();

    // Every texture goes back to the texture manager; the list is emptied.
    void releaseTextures();
    // Appends a texture with one reference added; null is ignored.
    void addTexture(Texture* texture);
    void addTextures(const RenderData& other);
    // Releases the textures and deletes the vertex buffer.
    void clear();

    VertexBuffer* vertexBuffer = nullptr;
    TextureList textures;
    int primitiveKind = PK_QUADS;
    int blendMode = BM_ALPHA;
    int drawingFlag = 1;
    int addressMode = AM_WRAP;
    int pairedTextures = 0;
};

} // namespace ZK
