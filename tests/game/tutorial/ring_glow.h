#pragma once
// How much of the ring's glow lies over a point of the design screen: the
// ring picture's own alpha, read from its PNG file and mapped through the
// ring's grid (positions and texture coordinates of its nine quads) as the
// device stretches and samples it (linear filtering, clamped at the edges).
#include "png_image.h"
#include "render_data.h"
#include "support/drawn_boxes.h"
#include "tutorial/blackout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZKTest {

// The shipped ring picture (the "#aura" sprite's image).
inline const char* const kRingPictureImage = "tutorial_aura_image";

// The most glow (alpha of 255) a point of the ring's clear middle may take:
// none. The picture's middle is exactly clear, and its faintest glowing
// texels are single digits, so any alpha above 0 is the ring drawn over
// what it goes round.
constexpr float kRingClearAlpha = 0.0f;

// The picture's alpha (0 to 255) at texture coordinates (u, v), sampled
// linearly between the four nearest texel centres, clamped at the edges.
inline float sampleAlpha(ZK::PngImage& picture, float u, float v)
{
    const int width = picture.getWidth(), height = picture.getHeight();
    const float x = u * static_cast<float>(width) - 0.5f, y = v * static_cast<float>(height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int tx, int ty) {
        tx = std::clamp(tx, 0, width - 1);
        ty = std::clamp(ty, 0, height - 1);
        return static_cast<float>(picture.getData()[ty * picture.getPitch() + tx * 4 + 3]);
    };
    const float top = at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx;
    const float bottom = at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

// The ring's alpha over `point` (design space), from the first quad of its
// grid that covers the point; -1 when none does.
inline float ringAlphaAt(const RingFrame& ring, ZK::PngImage& picture, const ZK::Vector2& point)
{
    ZK::VertexBuffer* vertices = ring.getRenderData()->vertexBuffer;
    for (unsigned q = 0; q < RingFrame::kVertexCount / 4; ++q) {
        // Corners top-left, top-right, bottom-right, bottom-left.
        const float* topLeft = vertices->getPosition(4 * q);
        const float* bottomRight = vertices->getPosition(4 * q + 2);
        const float w = bottomRight[0] - topLeft[0], h = bottomRight[1] - topLeft[1];
        if (w <= 0.0f || h <= 0.0f || point.x < topLeft[0] || point.x > bottomRight[0] || point.y < topLeft[1] ||
            point.y > bottomRight[1])
            continue;
        const float* uvTopLeft = vertices->getTexCoord(4 * q);
        const float* uvBottomRight = vertices->getTexCoord(4 * q + 2);
        const float fx = (point.x - topLeft[0]) / w, fy = (point.y - topLeft[1]) / h;
        return sampleAlpha(picture, uvTopLeft[0] + (uvBottomRight[0] - uvTopLeft[0]) * fx,
                           uvTopLeft[1] + (uvBottomRight[1] - uvTopLeft[1]) * fy);
    }
    return -1.0f;
}

// Where the ring is most opaque on the outline of `box` (its corners and
// points every few units along its sides): the point and its alpha, -1 for a
// point the ring does not cover at all.
struct RingGlow
{
    ZK::Vector2 point;
    float alpha = 0.0f;
};

inline RingGlow ringGlowOnOutline(const RingFrame& ring, ZK::PngImage& picture, const DrawnBox& box)
{
    RingGlow most{ZK::Vector2(box.left, box.top), 0.0f};
    constexpr int kSteps = 32;
    for (int i = 0; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        const float x = box.left + box.width() * f, y = box.top + box.height() * f;
        for (const ZK::Vector2& p : {ZK::Vector2(x, box.top), ZK::Vector2(x, box.bottom), ZK::Vector2(box.left, y),
                                     ZK::Vector2(box.right, y)}) {
            const float alpha = ringAlphaAt(ring, picture, p);
            if (alpha < 0.0f)
                return RingGlow{p, alpha};
            if (alpha > most.alpha)
                most = RingGlow{p, alpha};
        }
    }
    return most;
}

inline std::string describeGlow(const RingGlow& glow)
{
    if (glow.alpha < 0.0f)
        return "(" + std::to_string(glow.point.x) + ", " + std::to_string(glow.point.y) + ") lies outside the ring";
    return "the ring's glow at (" + std::to_string(glow.point.x) + ", " + std::to_string(glow.point.y) +
           ") is alpha " + std::to_string(glow.alpha) + " of 255";
}

} // namespace ZKTest
