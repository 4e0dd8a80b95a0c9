// The pictures of the tutorial window: its panel, the close button, the four
// arrows, the aura round what a lesson points at, and the masks of the
// blackout. A mask is opaque black with a soft transparent hole; the blackout
// stretches its outermost texels over the rest of the screen, so every mask
// keeps a solid border of kMaskBorder pixels round its hole.
#include "art_maker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

// The field's cell on the shipped levels, and the border and the soft edge
// of a mask's hole.
constexpr int kCell = 43;
constexpr int kMaskBorder = 16;
constexpr float kFeather = 6.0f;

float smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Black whose alpha rises from 0 inside the hole to 1 at its edge. `inside`
// is how far a point lies within the hole (negative outside it).
Rgba maskAt(float inside)
{
    Rgba black = rgba(0, 0, 0);
    black.a = 1.0f - smooth(inside / kFeather);
    return black;
}

// A hole of `columns` x `rows` cells with rounded corners.
template <int Columns, int Rows>
void drawCellMask(Canvas& c)
{
    const float left = kMaskBorder, top = kMaskBorder;
    const float right = left + Columns * kCell, bottom = top + Rows * kCell;
    const float radius = 10.0f;
    c.paint([=](float x, float y) {
        // Distance inside a rounded rectangle: the corner circles' where they apply.
        const float cx = std::clamp(x, left + radius, right - radius);
        const float cy = std::clamp(y, top + radius, bottom - radius);
        const float inside = radius - std::hypot(x - cx, y - cy);
        return maskAt(inside);
    });
}

// A round hole filling the picture but its border.
void drawRoundMask(Canvas& c)
{
    const float centre = c.width() / 2.0f;
    const float radius = centre - kMaskBorder;
    c.paint([=](float x, float y) { return maskAt(radius - std::hypot(x - centre, y - centre)); });
}

void drawPanel(Canvas& c)
{
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.fillRoundedRect(0, 0, w, h, 18, solid(rgba(250, 230, 170)));
    c.fillRoundedRect(4, 4, w - 4, h - 4, 15, verticalGradient(0.0f, rgba(70, 92, 150), h, rgba(38, 46, 96)));
}

void drawClose(Canvas& c)
{
    c.fillCircle({20, 20}, 19.0f, solid(rgba(250, 230, 170)));
    c.fillCircle({20, 20}, 16.0f, verticalGradient(4.0f, rgba(230, 90, 70), 36.0f, rgba(150, 30, 30)));
    const float k = 0.7071f;
    for (float s : {1.0f, -1.0f}) {
        // A bar of the cross from corner to corner.
        const std::vector<Point> bar = {{20 - 9 * k - 2.5f * k * s, 20 - 9 * k * s + 2.5f * k},
                                        {20 + 9 * k - 2.5f * k * s, 20 + 9 * k * s + 2.5f * k},
                                        {20 + 9 * k + 2.5f * k * s, 20 + 9 * k * s - 2.5f * k},
                                        {20 - 9 * k + 2.5f * k * s, 20 - 9 * k * s - 2.5f * k}};
        c.fillPolygon(bar, solid(rgba(255, 255, 255)));
    }
}

// An arrow whose tip touches the middle of the picture's edge in the
// direction `degrees` (clockwise from the right).
template <int Degrees>
void drawArrow(Canvas& c)
{
    const float angle = Degrees * 3.14159265f / 180.0f;
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Along the arrow from its tail (-32) to its tip (+32), and across it.
    auto at = [&](float along, float across) {
        return Point{32.0f + along * dx - across * dy, 32.0f + along * dy + across * dx};
    };
    const std::vector<Point> shape = {at(32, 0),   at(4, -24),  at(4, -10), at(-30, -10),
                                      at(-30, 10), at(4, 10),   at(4, 24)};
    c.fillPolygon(shape, solid(rgba(255, 214, 60)), 3.0f, rgba(150, 80, 10));
}

void drawAura(Canvas& c)
{
    c.fillRing({48, 48}, 30.0f, 47.0f, [](float x, float y) {
        const float d = std::hypot(x - 48.0f, y - 48.0f);
        Rgba glow = rgba(255, 240, 160);
        glow.a = 0.8f * (1.0f - std::fabs(d - 38.0f) / 9.0f);
        glow.a = std::max(glow.a, 0.0f);
        return glow;
    });
}

constexpr int maskSide(int cells) { return cells * kCell + 2 * kMaskBorder; }

} // namespace

const std::vector<Picture>& tutorialPictures()
{
    static const std::vector<Picture> list = {
        {"tutorial", "s_tutorial_panel", "tutorial_panel", 360, 140, drawPanel},
        {"tutorial", "s_tutorial_close", "tutorial_close", 40, 40, drawClose},
        {"tutorial", "s_tutorial_arrow_0", "tutorial_arrow_0", 64, 64, drawArrow<0>},
        {"tutorial", "s_tutorial_arrow_90", "tutorial_arrow_90", 64, 64, drawArrow<90>},
        {"tutorial", "s_tutorial_arrow_180", "tutorial_arrow_180", 64, 64, drawArrow<180>},
        {"tutorial", "s_tutorial_arrow_270", "tutorial_arrow_270", 64, 64, drawArrow<270>},
        {"tutorial", "s_tutorial_aura", "tutorial_aura", 96, 96, drawAura},
        {"tutorial", "s_mask_1x1", "tutorial_mask_1x1", maskSide(1), maskSide(1), drawCellMask<1, 1>},
        {"tutorial", "s_mask_2x1", "tutorial_mask_2x1", maskSide(2), maskSide(1), drawCellMask<2, 1>},
        {"tutorial", "s_mask_1x2", "tutorial_mask_1x2", maskSide(1), maskSide(2), drawCellMask<1, 2>},
        {"tutorial", "s_mask_3x1", "tutorial_mask_3x1", maskSide(3), maskSide(1), drawCellMask<3, 1>},
        {"tutorial", "s_mask_1x3", "tutorial_mask_1x3", maskSide(1), maskSide(3), drawCellMask<1, 3>},
        {"tutorial", "s_mask_2x2", "tutorial_mask_2x2", maskSide(2), maskSide(2), drawCellMask<2, 2>},
        {"tutorial", "s_mask_round", "tutorial_mask_round", 112, 112, drawRoundMask},
    };
    return list;
}

} // namespace ZKArt
