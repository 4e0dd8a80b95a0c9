// The pictures of the level's start and win dialogs: their panels and
// buttons, the passive bonuses in their slots and, larger, in their
// description, the mark of a bought bonus, the silver and gold price coins
// and the time-limit mark.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// A round badge with a light rim; the bonus's mark is drawn over it.
void drawBadge(Canvas& c, float size, const Rgba& light, const Rgba& dark)
{
    // Marks are laid out in fractions of `size`, so one routine serves both the 64 and the 96
    // pixel picture, but the edges here are fixed in pixels: the discs have radii 31 and 28 at 64,
    // and 47 and 44 at 96, so the rim stays 3 pixels wide.
    const Point centre{size / 2, size / 2};
    c.fillCircle(centre, size / 2 - 1, solid(rgba(240, 236, 220)));
    c.fillCircle(centre, size / 2 - 4, radialGradient({size * 0.4f, size * 0.35f}, size * 0.6f, light, dark));
}

// The colour bonus: three small chips of different colours, one crossed out.
void drawColorMark(Canvas& c, float size)
{
    // The badge has to come first, as its discs would cover the mark.
    drawBadge(c, size, rgba(255, 190, 200), rgba(170, 40, 70));
    const float r = size * 0.12f;
    c.fillCircle({size * 0.32f, size * 0.38f}, r, solid(rgba(230, 60, 60)));
    c.fillCircle({size * 0.68f, size * 0.38f}, r, solid(rgba(70, 130, 230)));
    c.fillCircle({size * 0.5f, size * 0.66f}, r, solid(rgba(250, 210, 60)));
    // At size 64 the bar runs from y 30.08 to 35.2, over the lower edge of the upper chips (down
    // to 32) and the tip of the lower one (from 34.56), so it must be drawn after them.
    c.fillRect(size * 0.2f, size * 0.47f, size * 0.8f, size * 0.55f, solid(rgba(255, 255, 255)));
}

// A plus sign and, under it, a mark: footsteps for moves, a clock for time, a
// spark for the blast bonus.
void drawPlus(Canvas& c, float size)
{
    // Only the plus is drawn here, in the upper left; each caller adds its own mark to the lower
    // right. `t` is half an arm's thickness, so at size 64 the arms are 7.68 thick and 15.36 long.
    const float t = size * 0.06f;
    c.fillRect(size * 0.16f, size * 0.3f - t, size * 0.4f, size * 0.3f + t, solid(rgba(255, 255, 255)));
    c.fillRect(size * 0.28f - t, size * 0.18f, size * 0.28f + t, size * 0.42f, solid(rgba(255, 255, 255)));
}

void drawMovesMark(Canvas& c, float size)
{
    drawBadge(c, size, rgba(190, 240, 190), rgba(40, 130, 60));
    drawPlus(c, size);
    // The second disc is set higher and further right, like a step forward.
    c.fillCircle({size * 0.55f, size * 0.62f}, size * 0.09f, solid(rgba(255, 255, 255)));
    c.fillCircle({size * 0.72f, size * 0.5f}, size * 0.09f, solid(rgba(255, 255, 255)));
}

void drawTimeMark(Canvas& c, float size)
{
    drawBadge(c, size, rgba(190, 220, 255), rgba(40, 80, 170));
    drawPlus(c, size);
    const Point centre{size * 0.62f, size * 0.6f};
    c.fillRing(centre, size * 0.14f, size * 0.2f, solid(rgba(255, 255, 255)));
    // The hands reach 0.12 and 0.1 of the size from the centre, short of the ring's inner radius
    // of 0.14, so a gap stays between them and the ring.
    c.fillRect(centre.x - size * 0.02f, centre.y - size * 0.12f, centre.x + size * 0.02f, centre.y,
               solid(rgba(255, 255, 255)));
    c.fillRect(centre.x, centre.y - size * 0.02f, centre.x + size * 0.1f, centre.y + size * 0.02f,
               solid(rgba(255, 255, 255)));
}

void drawBoomMark(Canvas& c, float size)
{
    drawBadge(c, size, rgba(255, 220, 160), rgba(200, 90, 20));
    drawPlus(c, size);
    const float x = size * 0.62f, y = size * 0.6f, r = size * 0.2f;
    // Eight points run round the centre, the tips at distance `r` alternating with notches offset
    // by 0.3 `r` on both axes; at size 64 that is 12.8 and 3.84.
    c.fillPolygon({{x, y - r}, {x + r * 0.3f, y - r * 0.3f}, {x + r, y}, {x + r * 0.3f, y + r * 0.3f}, {x, y + r},
                   {x - r * 0.3f, y + r * 0.3f}, {x - r, y}, {x - r * 0.3f, y - r * 0.3f}},
                  solid(rgba(255, 250, 200)));
}

// The picture table takes functions of a canvas alone, so these wrappers fix the size. It must
// equal the width and height in the table entry, or the mark would not fit its picture.
void drawColorSlot(Canvas& c) { drawColorMark(c, 64.0f); }
void drawMovesSlot(Canvas& c) { drawMovesMark(c, 64.0f); }
void drawTimeSlot(Canvas& c) { drawTimeMark(c, 64.0f); }
void drawBoomSlot(Canvas& c) { drawBoomMark(c, 64.0f); }
void drawColorInfo(Canvas& c) { drawColorMark(c, 96.0f); }
void drawMovesInfo(Canvas& c) { drawMovesMark(c, 96.0f); }
void drawTimeInfo(Canvas& c) { drawTimeMark(c, 96.0f); }
void drawBoomInfo(Canvas& c) { drawBoomMark(c, 96.0f); }

// A coin: a disc with a rim and a shine.
void drawCoin(Canvas& c, const Rgba& light, const Rgba& dark)
{
    // The dark disc shows only as a 3 pixel rim once the smaller one covers it; the translucent
    // shine goes on last, over the gradient's centre.
    c.fillCircle({16, 16}, 15.0f, solid(dark));
    c.fillCircle({16, 16}, 12.0f, radialGradient({12, 11}, 16.0f, light, dark));
    c.fillCircle({12, 11}, 3.0f, solid(rgba(255, 255, 255, 180)));
}

void drawSilverCoin(Canvas& c) { drawCoin(c, rgba(250, 250, 255), rgba(130, 140, 160)); }
void drawGoldCoin(Canvas& c) { drawCoin(c, rgba(255, 240, 150), rgba(190, 130, 20)); }

// The start dialog's mark of a timed level: an hourglass.
void drawTimeLimitIcon(Canvas& c)
{
    // The two triangles mirror each other about y = 16 and share the point (16, 16), the
    // hourglass's neck.
    c.fillPolygon({{6, 4}, {26, 4}, {16, 16}}, solid(rgba(250, 220, 120)), 2.0f, rgba(120, 80, 20));
    c.fillPolygon({{16, 16}, {26, 28}, {6, 28}}, solid(rgba(250, 220, 120)), 2.0f, rgba(120, 80, 20));
}


// A rounded panel of `w` x `h` with a light rim and a dark inside.
void drawRoundedPanel(Canvas& c, float w, float h, float radius, const Rgba& rim, const Rgba& top, const Rgba& bottom)
{
    // A full-height middle strip, two shortened side strips and four corner discs make up the
    // shape. They share one shader in canvas coordinates, so a gradient runs on across the joins.
    // The discs overlap the strips, so a translucent colour would show darker or denser corners.
    // `r` must not exceed half of either inset side.
    auto rounded = [&](float inset, float r, const Canvas::Shader& shader) {
        const float l = inset, t = inset, right = w - inset, b = h - inset;
        c.fillRect(l + r, t, right - r, b, shader);
        c.fillRect(l, t + r, l + r, b - r, shader);
        c.fillRect(right - r, t + r, right, b - r, shader);
        for (Point p : {Point{l + r, t + r}, Point{right - r, t + r}, Point{l + r, b - r}, Point{right - r, b - r}})
            c.fillCircle(p, r, shader);
    };
    rounded(0.0f, radius, solid(rim));
    // With radius 22 the inside gets 19 at inset 4, which leaves a rim 4 pixels wide along the
    // sides and about 4.4 at the corners.
    rounded(4.0f, radius - 3.0f, verticalGradient(0.0f, top, h, bottom));
}

void drawDialogPanel(Canvas& c)
{
    drawRoundedPanel(c, 440, 340, 22, rgba(220, 200, 140), rgba(46, 58, 110), rgba(30, 30, 66));
}

void drawSmallPanel(Canvas& c)
{
    drawRoundedPanel(c, 240, 200, 16, rgba(220, 200, 140), rgba(60, 72, 124), rgba(36, 36, 76));
}

// The height of 44 limits the corner radius to 22; with 14, the straight part of each side runs
// from y 14 to 30.
void drawDialogButton(Canvas& c)
{
    drawRoundedPanel(c, 140, 44, 14, rgba(255, 240, 190), rgba(250, 190, 70), rgba(200, 110, 30));
}

void drawCloseButton(Canvas& c)
{
    c.fillCircle({18, 18}, 17.0f, solid(rgba(255, 240, 190)));
    c.fillCircle({18, 18}, 14.0f, radialGradient({14, 12}, 18.0f, rgba(240, 110, 90), rgba(160, 30, 30)));
    // The strokes are mirror images about x = 18 and cross at the disc's centre, (18, 18).
    c.fillPolygon({{10, 12}, {12, 10}, {26, 24}, {24, 26}}, solid(rgba(255, 255, 255)));
    c.fillPolygon({{24, 10}, {26, 12}, {12, 26}, {10, 24}}, solid(rgba(255, 255, 255)));
}

// A green tick over a bought bonus.
void drawBoughtMark(Canvas& c)
{
    c.fillCircle({12, 12}, 11.0f, solid(rgba(40, 150, 60)));
    c.fillPolygon({{5, 12}, {8, 9}, {11, 13}, {18, 5}, {20, 8}, {11, 18}}, solid(rgba(255, 255, 255)));
}

} // namespace

const std::vector<Picture>& levelDialogPictures()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The drawing functions use fixed coordinates, so a size changed here must be changed
    // in its function too.
    static const std::vector<Picture> list = {
        {"ui", "s_level_dialog_panel", "level_dialog_panel", 440, 340, drawDialogPanel},
        {"ui", "s_level_dialog_small_panel", "level_dialog_small_panel", 240, 200, drawSmallPanel},
        {"ui", "s_level_dialog_button", "level_dialog_button", 140, 44, drawDialogButton},
        {"ui", "s_level_dialog_close", "level_dialog_close", 36, 36, drawCloseButton},
        {"ui", "s_bonus_bought_mark", "bonus_bought_mark", 24, 24, drawBoughtMark},
        {"ui", "s_bonus_minus_tsvet_ui_p_psd", "passive_color_slot", 64, 64, drawColorSlot},
        {"ui", "s_bonus_plus_step_ui_p_psd", "passive_moves_slot", 64, 64, drawMovesSlot},
        {"ui", "s_bonus_plus_time_ui_p_psd", "passive_time_slot", 64, 64, drawTimeSlot},
        {"ui", "s_bonus_plus_bonus_ui_p_psd", "passive_boom_slot", 64, 64, drawBoomSlot},
        {"ui", "s_bonus_minus_tsvet_pass_window_bonus_aktiv_psd", "passive_color_info", 96, 96, drawColorInfo},
        {"ui", "s_bonus_plus_step_pass_window_bonus_aktiv_psd", "passive_moves_info", 96, 96, drawMovesInfo},
        {"ui", "s_bonus_plus_time_pass_window_bonus_aktiv_psd", "passive_time_info", 96, 96, drawTimeInfo},
        {"ui", "s_bonus_plus_bonus_pass_window_bonus_aktiv_psd", "passive_boom_info", 96, 96, drawBoomInfo},
        {"ui", "s_bonus_valuta_silver_ui_p_psd", "price_silver", 32, 32, drawSilverCoin},
        {"ui", "s_bonus_valuta_gold_ui_p_psd", "price_gold", 32, 32, drawGoldCoin},
        {"ui", "s_time_limit_icon", "time_limit_icon", 32, 32, drawTimeLimitIcon},
    };
    return list;
}

} // namespace ZKArt
