// The pictures of the level's end dialogs: the offers of five more moves and
// of more time, the silver and gold coins beside prices and balances, and
// the marks on a goal met or missed.
#include "art_maker.h"

#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

constexpr float kPi = 3.14159265358979f;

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

} // namespace

const std::vector<Picture>& levelEndPictures()
{
    static const std::vector<Picture> list = {
        {"ui", "s_plus_5_icon_ui_p_psd", "plus_moves", 64, 64, drawPlusMoves},
        {"ui", "s_plus_5_time_icon_ui_p_psd", "plus_time", 64, 64, drawPlusTime},
        {"ui", "s_silver_coin_ui", "silver_coin", 32, 32, drawSilverCoin},
        {"ui", "s_gold_coin_ui", "gold_coin", 32, 32, drawGoldCoin},
        {"ui", "s_goal_check_ui", "goal_check", 32, 32, drawCheck},
        {"ui", "s_goal_uncheck_ui", "goal_uncheck", 32, 32, drawUncheck},
    };
    return list;
}

} // namespace ZKArt
