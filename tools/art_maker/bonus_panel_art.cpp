// The pictures of the boosters panel under the field: the tray the five
// slots lie on and the socket of each slot, the lock of a slot not yet
// opened, and what a button shows over its booster: the plus and the price
// tag of a booster the player has none of, the bubble behind the count of
// one owned, the shade of a button that cannot be used now and the glow of
// its hotspot.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// A bar with round ends over the whole picture.
void roundBar(Canvas& c, float width, float height, float inset, const Canvas::Shader& shader)
{
    const float r = height / 2 - inset;
    c.fillRect(inset + r, inset, width - inset - r, height - inset, shader);
    c.fillCircle({inset + r, height / 2}, r, shader);
    c.fillCircle({width - inset - r, height / 2}, r, shader);
}

// The tray: five slots of 80 pixels side by side with a rim.
void drawPanelBack(Canvas& c)
{
    roundBar(c, 408, 88, 0, solid(rgba(200, 190, 240, 220)));
    roundBar(c, 408, 88, 3, verticalGradient(0.0f, rgba(40, 44, 92, 230), 88.0f, rgba(22, 18, 52, 230)));
}

// A sunken socket a button sits in.
void drawSlot(Canvas& c)
{
    c.fillCircle({36, 36}, 35.0f, solid(rgba(120, 110, 180, 200)));
    c.fillCircle({36, 36}, 32.0f, radialGradient({36, 42}, 34.0f, rgba(30, 30, 64), rgba(10, 10, 26)));
}

// A padlock.
void drawLock(Canvas& c)
{
    c.fillRing({20, 16}, 7.0f, 11.0f, solid(rgba(190, 196, 210)));
    c.fillRect(6, 16, 34, 37, verticalGradient(16.0f, rgba(250, 210, 90), 37.0f, rgba(190, 120, 20)));
    c.fillCircle({20, 24}, 3.5f, solid(rgba(70, 40, 10)));
    c.fillRect(18.5f, 24, 21.5f, 31, solid(rgba(70, 40, 10)));
}

// A green disc with a white plus.
void drawPlus(Canvas& c)
{
    c.fillCircle({14, 14}, 13.5f, solid(rgba(255, 255, 255)));
    c.fillCircle({14, 14}, 11.5f, radialGradient({11, 10}, 14.0f, rgba(140, 230, 110), rgba(30, 130, 40)));
    c.fillRect(7, 12.5f, 21, 15.5f, solid(rgba(255, 255, 255)));
    c.fillRect(12.5f, 7, 15.5f, 21, solid(rgba(255, 255, 255)));
}

// A price tag with a silver coin.
void drawBuy(Canvas& c)
{
    c.fillPolygon({{0.5f, 11}, {9, 0.5f}, {43.5f, 0.5f}, {43.5f, 21.5f}, {9, 21.5f}},
                  verticalGradient(0.0f, rgba(130, 220, 100), 22.0f, rgba(40, 140, 50)), 1.2f, rgba(250, 250, 240));
    c.fillCircle({8, 11}, 2.2f, solid(rgba(250, 250, 240)));
    c.fillCircle({28, 11}, 8.0f, radialGradient({25, 8}, 9.0f, rgba(250, 250, 255), rgba(140, 150, 170)));
    c.fillRing({28, 11}, 5.5f, 6.5f, solid(rgba(110, 120, 140)));
}

// The bubble behind the owned count.
void drawCount(Canvas& c)
{
    c.fillCircle({14, 14}, 13.5f, solid(rgba(255, 255, 255)));
    c.fillCircle({14, 14}, 11.5f, radialGradient({11, 10}, 14.0f, rgba(255, 140, 120), rgba(190, 30, 30)));
}

// A dark disc over a button that cannot be used now.
void drawShade(Canvas& c)
{
    c.fillCircle({32, 32}, 31.0f, solid(rgba(16, 16, 28, 150)));
}

// A soft golden ring round a button.
void drawGlow(Canvas& c)
{
    c.fillRing({40, 40}, 28.0f, 39.0f, [](float x, float y) {
        const float dx = x - 40.0f, dy = y - 40.0f;
        const float d = dx * dx + dy * dy;
        // Brightest at radius 32, fading to both edges.
        const float t = (d < 32.0f * 32.0f) ? (32.0f * 32.0f - d) / (32.0f * 32.0f - 28.0f * 28.0f)
                                            : (d - 32.0f * 32.0f) / (39.0f * 39.0f - 32.0f * 32.0f);
        return mix(rgba(255, 230, 120, 230), rgba(255, 200, 60, 0), t);
    });
}

} // namespace

const std::vector<Picture>& bonusPanelPictures()
{
    static const std::vector<Picture> list = {
        {"bonus_panel", "s_bonus_panel_back", "bonus_panel_back", 408, 88, drawPanelBack},
        {"bonus_panel", "s_bonus_slot", "bonus_slot", 72, 72, drawSlot},
        {"bonus_panel", "s_bonus_lock", "bonus_lock", 40, 40, drawLock},
        {"bonus_panel", "s_bonus_plus", "bonus_plus", 28, 28, drawPlus},
        {"bonus_panel", "s_bonus_buy", "bonus_buy", 44, 22, drawBuy},
        {"bonus_panel", "s_bonus_count", "bonus_count", 28, 28, drawCount},
        {"bonus_panel", "s_bonus_shade", "bonus_shade", 64, 64, drawShade},
        {"bonus_panel", "s_bonus_glow", "bonus_glow", 80, 80, drawGlow},
    };
    return list;
}

} // namespace ZKArt
