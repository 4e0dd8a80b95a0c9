#pragma once
#include "vertex_buffer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The four corners of a quad handled at once by the sprites' drawing: every
// operation on Lanes is the same single-precision operation on each of the
// four floats, so the results are those of the corner-by-corner arithmetic,
// bit for bit.
namespace ZK::SpriteLanes {

// A vertex of the engine's own format: position, colour, one texture set.
struct PackedVertex
{
    float x, y, z;
    std::uint32_t argb;
    float u, v;
};
static_assert(sizeof(PackedVertex) == 24, "the engine's vertex format is 24 bytes");

inline bool isPacked(const VertexLayout& layout)
{
    return layout.stride == sizeof(PackedVertex) && layout.positionOffset() == offsetof(PackedVertex, x) &&
           layout.colorOffset() == offsetof(PackedVertex, argb) && layout.texCoordOffset() == offsetof(PackedVertex, u);
}

using Lanes = float __attribute__((vector_size(16)));

inline Lanes splat(float v)
{
    return Lanes{v, v, v, v};
}

// Vertex buffers keep floats at any 4-byte boundary: copied bytewise, since
// some compilers ignore a lowered alignment on vector types and fault there.
inline Lanes loadLanes(const unsigned char* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

inline void storeLanes(unsigned char* to, Lanes lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

// A quad of four packed vertices is six runs of four floats.
struct QuadRuns
{
    Lanes run[6];
};

inline QuadRuns loadRuns(const unsigned char* from)
{
    QuadRuns q;
    for (unsigned i = 0; i < 6; ++i)
        q.run[i] = loadLanes(from + i * sizeof(Lanes));
    return q;
}

inline void storeRuns(unsigned char* to, const QuadRuns& q)
{
    storeLanes(to, q.run[0]);
    storeLanes(to + sizeof(Lanes), q.run[1]);
    storeLanes(to + 2 * sizeof(Lanes), q.run[2]);
    storeLanes(to + 3 * sizeof(Lanes), q.run[3]);
    storeLanes(to + 4 * sizeof(Lanes), q.run[4]);
    storeLanes(to + 5 * sizeof(Lanes), q.run[5]);
}

// The four vertices (x, y, u, v per corner in drawing order; z and colour
// as the runs `zc01` = z0 c0 z1 c1 and `zc23` = z2 c2 z3 c3) as six runs.
inline QuadRuns packQuad(Lanes x, Lanes y, Lanes u, Lanes v, Lanes zc01, Lanes zc23)
{
    const Lanes xy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5);
    const Lanes xy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    const Lanes uv01 = __builtin_shufflevector(u, v, 0, 4, 1, 5);
    const Lanes uv23 = __builtin_shufflevector(u, v, 2, 6, 3, 7);
    return QuadRuns{{
        __builtin_shufflevector(xy01, zc01, 0, 1, 4, 5),
        __builtin_shufflevector(uv01, xy01, 0, 1, 6, 7),
        __builtin_shufflevector(zc01, uv01, 2, 3, 6, 7),
        __builtin_shufflevector(xy23, zc23, 0, 1, 4, 5),
        __builtin_shufflevector(uv23, xy23, 0, 1, 6, 7),
        __builtin_shufflevector(zc23, uv23, 2, 3, 6, 7),
    }};
}

// Whether any of the colours in `zc01` = z0 c0 z1 c1 and `zc23` = z2 c2 z3 c3
// has an alpha above 0.
inline bool anyCornerVisible(Lanes zc01, Lanes zc23)
{
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    const Bits bits = std::bit_cast<Bits>(zc01) | std::bit_cast<Bits>(zc23);
    return ((bits[1] | bits[3]) >> 24) != 0;
}

// std::min and std::max lane by lane, with their choices on ties and NaN.
inline Lanes minOf(Lanes a, Lanes b)
{
    return b < a ? b : a;
}

inline Lanes maxOf(Lanes a, Lanes b)
{
    return a < b ? b : a;
}

// middleOf lane by lane: the middle value of three, so that a reversed range
// still yields a value between its edges.
inline Lanes middleOf(Lanes value, float a, float b)
{
    return maxOf(minOf(value, splat(a)), minOf(maxOf(value, splat(a)), splat(b)));
}

} // namespace ZK::SpriteLanes
