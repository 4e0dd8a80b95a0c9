// The level's own pictures: the backdrop and the frame round the field, the
// score bar with its knob and stars, the band behind the end effects, the
// menu button, the freezing ring and the goals panel's icons; for the
// level's end dialogs the offers of five more moves and of more time, silver
// and gold coins, the marks of a goal met or missed, and the panel and
// buttons the dialogs are drawn with.
#include "art_maker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

constexpr float kPi = 3.14159265358979f;

// Deep blue at the top to violet at the bottom, stretched over the screen.
void drawLevelBack(Canvas& c)
{
    c.fillRect(0, 0, 64, 64, verticalGradient(0.0f, rgba(24, 40, 78), 64.0f, rgba(58, 34, 82)));
    // A few soft light spots so the stretched picture is not flat.
    c.fillCircle({14, 18}, 10.0f, radialGradient({14, 18}, 10.0f, rgba(120, 150, 230, 60), rgba(120, 150, 230, 0)));
    c.fillCircle({48, 40}, 14.0f, radialGradient({48, 40}, 14.0f, rgba(170, 110, 210, 50), rgba(170, 110, 210, 0)));
}

// A dark, rounded tray with a light rim; the field's cells lie over it.
void drawFieldFrame(Canvas& c)
{
    const float size = 540.0f;
    auto rounded = [&](float inset, float radius, const Canvas::Shader& shader) {
        const float l = inset, t = inset, r = size - inset, b = size - inset;
        c.fillRect(l + radius, t, r - radius, b, shader);
        c.fillRect(l, t + radius, l + radius, b - radius, shader);
        c.fillRect(r - radius, t + radius, r, b - radius, shader);
        for (Point p : {Point{l + radius, t + radius}, Point{r - radius, t + radius}, Point{l + radius, b - radius},
                        Point{r - radius, b - radius}})
            c.fillCircle(p, radius, shader);
    };
    // Opaque layers: the pieces of a rounded shape overlap at the corners.
    rounded(0.0f, 18.0f, verticalGradient(0.0f, rgba(210, 220, 255), size, rgba(150, 130, 210)));
    rounded(5.0f, 14.0f, solid(rgba(14, 18, 40)));
    rounded(7.0f, 12.0f, verticalGradient(0.0f, rgba(30, 36, 74), size, rgba(22, 20, 52)));
}

// The empty score bar: a rounded trough.
void drawScoreBarBack(Canvas& c)
{
    const Canvas::Shader trough = verticalGradient(0.0f, rgba(10, 12, 30), 24.0f, rgba(40, 44, 80));
    c.fillRect(12, 0, 244, 24, trough);
    c.fillCircle({12, 12}, 12.0f, trough);
    c.fillCircle({244, 12}, 12.0f, trough);
}

// The bar's filling, scaled from its left edge.
void drawScoreBarFill(Canvas& c)
{
    c.fillRect(0, 0, 240, 16, verticalGradient(0.0f, rgba(255, 230, 120), 16.0f, rgba(230, 140, 30)));
    c.fillRect(0, 2, 240, 6, solid(rgba(255, 255, 255, 80)));
}

// The knob at the end of the filling.
void drawScoreKnob(Canvas& c)
{
    c.fillCircle({12, 12}, 11.0f, radialGradient({9, 8}, 14.0f, rgba(255, 255, 240), rgba(240, 170, 40)));
    c.fillRing({12, 12}, 9.5f, 11.0f, solid(rgba(120, 70, 10)));
}

// A five-pointed star (its unlit look is the same star, dimmed by the scene).
void drawScoreStar(Canvas& c)
{
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const float radius = (i % 2 == 0) ? 15.0f : 6.5f;
        const float angle = (-90.0f + 36.0f * i) * kPi / 180.0f;
        points.push_back({16.0f + radius * std::cos(angle), 17.0f + radius * std::sin(angle)});
    }
    c.fillPolygon(points, verticalGradient(2.0f, rgba(255, 250, 180), 30.0f, rgba(250, 170, 20)), 1.2f,
                  rgba(110, 60, 0));
}

// The band behind an end effect's words, stretched across the field.
void drawEffectBand(Canvas& c)
{
    c.paint([](float, float y) {
        const float d = std::fabs(y - 32.0f) / 32.0f;
        return rgba(8, 10, 28, static_cast<int>(200.0f * (1.0f - d * d)));
    });
}

// The round menu button with three bars.
void drawMenuButton(Canvas& c)
{
    c.fillCircle({32, 32}, 29.0f, radialGradient({26, 22}, 36.0f, rgba(120, 170, 255), rgba(30, 50, 140)));
    c.fillRing({32, 32}, 26.5f, 29.0f, solid(rgba(16, 24, 70)));
    for (float y : {22.0f, 31.0f, 40.0f})
        c.fillRect(20, y, 44, y + 4.0f, solid(rgba(250, 250, 255)));
}

// The freezing ring: an icy band at the edge of the square, clear inside, so
// a piece cut out of it shows the part of the ring over one cell.
void drawFreezingRing(Canvas& c)
{
    c.paint([](float x, float y) {
        const float d = std::hypot(x - 64.0f, y - 64.0f) / 64.0f;
        if (d > 1.0f)
            return Rgba{};
        const float band = std::exp(-std::pow((d - 0.86f) / 0.09f, 2.0f));
        const float frost = 0.25f * d * d;
        Rgba colour = mix(rgba(150, 210, 255), rgba(240, 250, 255), band);
        colour.a = std::min(1.0f, band + frost);
        return colour;
    });
}

// The level's end dialogs.


// A round green badge.
void drawBadge(Canvas& c)
{
    c.fillCircle({32, 32}, 30.0f, radialGradient({24, 22}, 40.0f, rgba(170, 240, 140), rgba(30, 120, 50)));
    c.fillRing({32, 32}, 27.5f, 30.0f, solid(rgba(14, 60, 24)));
}

// A plus sign whose arms are `half` long and `thick` wide, centred at (x, y).
void drawPlus(Canvas& c, float x, float y, float half, float thick, const Rgba& colour)
{
    c.fillRect(x - half, y - thick / 2, x + half, y + thick / 2, solid(colour));
    c.fillRect(x - thick / 2, y - half, x + thick / 2, y + half, solid(colour));
}

// Five more moves: a plus over five pips in a row.
void drawPlusMoves(Canvas& c)
{
    drawBadge(c);
    drawPlus(c, 32, 26, 12, 6, rgba(255, 255, 255));
    for (int i = 0; i < 5; ++i)
        c.fillCircle({16.0f + 8.0f * i, 46}, 3.0f, solid(rgba(255, 250, 200)));
}

// More time: a clock face with a plus at its upper right.
void drawPlusTime(Canvas& c)
{
    drawBadge(c);
    c.fillCircle({30, 34}, 17.0f, solid(rgba(250, 250, 240)));
    c.fillRing({30, 34}, 15.0f, 17.0f, solid(rgba(40, 60, 40)));
    c.fillRect(28.5f, 22, 31.5f, 35, solid(rgba(40, 60, 40)));
    c.fillPolygon({{29, 33}, {40, 39}, {38.5f, 41.5f}, {28, 36}}, solid(rgba(40, 60, 40)));
    drawPlus(c, 50, 14, 8, 4, rgba(255, 255, 255));
}

// A coin with a rim and a raised star.
void drawCoin(Canvas& c, const Rgba& light, const Rgba& dark)
{
    c.fillCircle({16, 16}, 15.0f, radialGradient({11, 10}, 22.0f, light, dark));
    c.fillRing({16, 16}, 12.5f, 14.0f, solid(mix(dark, rgba(0, 0, 0), 0.2f)));
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + kPi * i / 5.0f;
        const float r = (i % 2 == 0) ? 8.0f : 3.5f;
        star.push_back({16 + r * std::cos(angle), 16 + r * std::sin(angle)});
    }
    c.fillPolygon(star, solid(mix(light, rgba(255, 255, 255), 0.5f)));
}

void drawSilverCoin(Canvas& c)
{
    drawCoin(c, rgba(240, 244, 250), rgba(120, 128, 144));
}

void drawGoldCoin(Canvas& c)
{
    drawCoin(c, rgba(255, 236, 140), rgba(176, 112, 16));
}

// A green tick on a light disc: the goal is met.
void drawCheck(Canvas& c)
{
    c.fillCircle({16, 16}, 15.0f, solid(rgba(235, 255, 230)));
    c.fillPolygon({{6, 16}, {10, 12}, {14, 17}, {24, 6}, {28, 10}, {14, 25}}, solid(rgba(30, 150, 50)));
}

// A red cross on a light disc: the goal is missed.
void drawUncheck(Canvas& c)
{
    c.fillCircle({16, 16}, 15.0f, solid(rgba(255, 235, 235)));
    c.fillPolygon({{8, 11}, {11, 8}, {16, 13}, {21, 8}, {24, 11}, {19, 16}, {24, 21}, {21, 24}, {16, 19}, {11, 24},
                   {8, 21}, {13, 16}},
                  solid(rgba(200, 40, 40)));
}

// A dialog's panel: a light rounded card with a darker rim.
void drawDialogPanel(Canvas& c)
{
    const float w = 480.0f, h = 360.0f, radius = 24.0f;
    auto rounded = [&](float inset, float r, const Canvas::Shader& shader) {
        const float l = inset, t = inset, rt = w - inset, b = h - inset;
        c.fillRect(l + r, t, rt - r, b, shader);
        c.fillRect(l, t + r, l + r, b - r, shader);
        c.fillRect(rt - r, t + r, rt, b - r, shader);
        for (Point p : {Point{l + r, t + r}, Point{rt - r, t + r}, Point{l + r, b - r}, Point{rt - r, b - r}})
            c.fillCircle(p, r, shader);
    };
    rounded(0.0f, radius, solid(rgba(30, 36, 84)));
    rounded(5.0f, radius - 5.0f, verticalGradient(5.0f, rgba(92, 110, 196), h - 5.0f, rgba(52, 44, 120)));
}

// A dialog's button: a rounded bar lit from above.
void drawDialogButton(Canvas& c)
{
    const float w = 160.0f, h = 56.0f, r = 26.0f;
    c.fillRect(r, 2, w - r, h - 2, verticalGradient(2.0f, rgba(255, 206, 96), h - 2.0f, rgba(206, 110, 20)));
    for (Point p : {Point{r, h / 2}, Point{w - r, h / 2}})
        c.fillCircle(p, r, verticalGradient(2.0f, rgba(255, 206, 96), h - 2.0f, rgba(206, 110, 20)));
    c.fillRect(r, 6, w - r, 16, solid(rgba(255, 255, 255, 60)));
}

} // namespace

const std::vector<Picture>& levelPictures()
{
    static const std::vector<Picture> list = {
        {"level", "s_level_back", "level_back", 64, 64, drawLevelBack},
        {"level", "s_field_frame", "field_frame", 540, 540, drawFieldFrame},
        {"level", "s_score_bar_back", "score_bar_back", 256, 24, drawScoreBarBack},
        {"level", "s_score_bar_fill", "score_bar_fill", 240, 16, drawScoreBarFill},
        {"level", "s_score_knob", "score_knob", 24, 24, drawScoreKnob},
        {"level", "s_score_star", "score_star", 32, 32, drawScoreStar},
        {"level", "s_effect_band", "effect_band", 64, 64, drawEffectBand},
        {"ui", "s_menu_button", "menu_button", 64, 64, drawMenuButton},
        {"freezing_ring", "s_freezing_ring", "freezing_ring", 128, 128, drawFreezingRing},
        // The goals' icons: each the field's own look of what the goal counts.
        {"targets", "s_walls_ui_p_psd", "target_walls", 48, 48, drawWall},
        {"targets", "s_tiles_ui_p_psd", "target_tiles", 48, 48, drawTile},
        {"targets", "s_falling_ui_p_psd", "target_falling", 48, 48, drawFallingDiamond},
        {"targets", "s_strong_wall_ui_p_psd", "target_strong_wall", 48, 48, drawCrackedStrongWall},
        {"targets", "s_chip_up_ui_p_psd", "target_chip_up", 48, 48, drawRisingChip},
        {"ui", "s_plus_5_icon_ui_p_psd", "plus_moves", 64, 64, drawPlusMoves},
        {"ui", "s_plus_5_time_icon_ui_p_psd", "plus_time", 64, 64, drawPlusTime},
        {"ui", "s_silver_coin_ui", "silver_coin", 32, 32, drawSilverCoin},
        {"ui", "s_gold_coin_ui", "gold_coin", 32, 32, drawGoldCoin},
        {"ui", "s_goal_check_ui", "goal_check", 32, 32, drawCheck},
        {"ui", "s_goal_uncheck_ui", "goal_uncheck", 32, 32, drawUncheck},
        {"ui", "s_dialog_panel", "dialog_panel", 480, 360, drawDialogPanel},
        {"ui", "s_dialog_button", "dialog_button", 160, 56, drawDialogButton},
    };
    return list;
}

} // namespace ZKArt
