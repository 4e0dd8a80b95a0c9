/*
 * Lays out vertices from a format bit set and holds them as one block of bytes. The layout is
 * worked out first, and both the block's size and each component's address come from it. The block
 * is either allocated here or lent by the caller; the destructor frees only the former.
 */
#include "vertex_buffer.h"

#include "alloc_operators.h"

#include <cstddef>
#include <cstring>

namespace ZK {

namespace {
unsigned componentSize(unsigned bit)
{
    if (bit == 0 || bit == 1)
        return 12; // position, normal
    if (bit == 2 || bit == 3)
        return 4; // diffuse colour, the 4-byte component
    if (bit >= 4 && bit <= 11)
        return 8; // texture coordinate sets 0..7
    return 0;
}

VertexLayout computeLayout(int format)
{
    VertexLayout layout;
    layout.format = format;
    unsigned offset = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        // Stored for unset bits too. Format 21 has bits 0, 2 and 4, which gives them offsets 0, 12
        // and 16 and a stride of 24.
        layout.offsets[bit] = offset;
        if ((static_cast<unsigned>(format) >> bit) & 1u)
            offset += componentSize(bit);
    }
    layout.stride = offset;
    return layout;
}

} // namespace

VertexLayout VertexLayout::compute(int format)
{
    // Buffers are made over and over in one format: the last layout is kept.
    thread_local VertexLayout last = computeLayout(0);
    if (last.format != format)
        last = computeLayout(format);
    return last;
}

VertexBuffer::VertexBuffer(unsigned count, int format) : mCount(count), mLayout(VertexLayout::compute(format))
{
    mData = ZK_NEW unsigned char[static_cast<std::size_t>(mLayout.stride) * count]();
}

VertexBuffer::VertexBuffer(unsigned count, int format, unsigned char* storage)
    : mCount(count), mOwnsData(false), mData(storage), mLayout(VertexLayout::compute(format))
{
    std::memset(mData, 0, static_cast<std::size_t>(mLayout.stride) * count);
}

// mOwnsData keeps its default of true, so a copy of a buffer in borrowed storage has its own block
// to free.
VertexBuffer::VertexBuffer(const VertexBuffer& other) : mCount(other.mCount), mLayout(other.mLayout)
{
    const std::size_t size = static_cast<std::size_t>(mLayout.stride) * mCount;
    mData = ZK_NEW unsigned char[size];
    if (size)
        std::memcpy(mData, other.mData, size);
}

VertexBuffer::~VertexBuffer()
{
    if (mOwnsData)
        delete[] mData;
}

// Components the format lacks are skipped, since their offsets would point at other data.
void VertexBuffer::setVertex(unsigned i, float x, float y, std::uint32_t argb, float u, float v)
{
    if (mLayout.has(VC_POSITION)) {
        float* p = getPosition(i);
        p[0] = x;
        p[1] = y;
        p[2] = 0.0f;
    }
    if (mLayout.has(VC_DIFFUSE))
        *getColor(i) = argb;
    if (mLayout.has(VC_TEXCOORD0)) {
        float* t = getTexCoord(i);
        t[0] = u;
        t[1] = v;
    }
}

} // namespace ZK
