#pragma once
#include <cstdint>

namespace ZK {

// Where each component of a vertex format lies. The format is a bit set:
// 0x1 position (3 floats), 0x2 normal (3 floats), 0x4 diffuse colour (packed
// 0xAARRGGBB), 0x8 a 4-byte component, 0x10 ... 0x800 texture coordinate
// sets 0 ... 7 (2 floats each). A component's offset is the sum of the sizes
// of the set bits below it; the stride is the sum of all set bits' sizes.
struct VertexLayout
{
    int format = 0;
    unsigned stride = 0;
    unsigned offsets[32] = {};

    unsigned positionOffset() const { return offsets[0]; }
    unsigned normalOffset() const { return offsets[1]; }
    unsigned colorOffset() const { return offsets[2]; }
    unsigned texCoordOffset() const { return offsets[4]; }
    bool has(unsigned bit) const { return (static_cast<unsigned>(format) & bit) != 0; }

    static VertexLayout compute(int format);
};

enum VertexComponent : unsigned
{
    VC_POSITION = 0x1,
    VC_NORMAL = 0x2,
    VC_DIFFUSE = 0x4,
    VC_TEXCOORD0 = 0x10,
};

// The engine's vertex format: position, diffuse colour, one texture set.
constexpr int kDefaultVertexFormat = 21;

// An owned block of vertices in one vertex format.
class VertexBuffer
{
public:
    VertexBuffer(unsigned count, int format);
    // The vertices live in `storage` (at least count times the format's
    // stride bytes, zeroed here), which the caller owns and keeps for the
    // buffer's life. Copies own their vertices.
    VertexBuffer(unsigned count, int format, unsigned char* storage);
    VertexBuffer(const VertexBuffer& other);
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    ~VertexBuffer();

    // The components of vertex i (no range check).
    float* getPosition(unsigned i) { return reinterpret_cast<float*>(at(i, mLayout.positionOffset())); }
    std::uint32_t* getColor(unsigned i) { return reinterpret_cast<std::uint32_t*>(at(i, mLayout.colorOffset())); }
    float* getTexCoord(unsigned i) { return reinterpret_cast<float*>(at(i, mLayout.texCoordOffset())); }
    const std::uint32_t* getColor(unsigned i) const
    {
        return reinterpret_cast<const std::uint32_t*>(mData + i * mLayout.stride + mLayout.colorOffset());
    }
    const float* getPosition(unsigned i) const
    {
        return reinterpret_cast<const float*>(mData + i * mLayout.stride + mLayout.positionOffset());
    }

    // Sets position (z = 0), colour and texture coordinates of vertex i.
    void setVertex(unsigned i, float x, float y, std::uint32_t argb, float u, float v);

    unsigned getCount() const { return mCount; }
    unsigned char* getData() { return mData; }
    const unsigned char* getData() const { return mData; }
    const VertexLayout& getLayout() const { return mLayout; }

private:
    unsigned char* at(unsigned i, unsigned offset) { return mData + i * mLayout.stride + offset; }

    // The count, the vertices and the layout's first fields, all that
    // queueing reads, share the object's first cache line.
    unsigned mCount = 0;
    bool mOwnsData = true;
    unsigned char* mData = nullptr;
    VertexLayout mLayout;
};

} // namespace ZK
