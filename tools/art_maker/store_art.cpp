// The pictures of the purchase dialogs: the currency store's goods (piles of
// stars, silver and gold that grow from row to row), the marks of a price's
// currency on a row's button, the row and its button, the sale strip and
// the best offer's badge, and the offer of fifteen more seconds.
#include "art_maker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

void drawStar(Canvas& c, Point centre, float r)
{
    c.fillPolygon(starPoints(centre, r, r * 0.45f), solid(rgba(255, 214, 60)), r * 0.15f, rgba(170, 100, 10));
}

void drawCoin(Canvas& c, Point centre, float r, const Rgba& light, const Rgba& dark)
{
    c.fillCircle(centre, r, solid(dark));
    c.fillCircle(centre, r * 0.8f, radialGradient({centre.x - r * 0.3f, centre.y - r * 0.3f}, r, light, dark));
}

// Where the n-th thing of a pile of `count` lies on a 56 x 56 picture: a
// pyramid from the bottom up, smaller as the pile grows.
void drawPile(Canvas& c, int count, int kind)
{
    const float r = count <= 1 ? 20.0f : count <= 2 ? 14.0f : 10.0f;
    int placed = 0;
    for (int row = 0; placed < count; ++row) {
        // A row holds no more than the goods left, so it stays centred.
        const int inRow = std::min(std::max(1, 3 - row), count - placed);
        for (int i = 0; i < inRow && placed < count; ++i, ++placed) {
            const float x = 28.0f + (static_cast<float>(i) - (inRow - 1) / 2.0f) * r * 1.6f;
            const float y = 56.0f - r - 2.0f - static_cast<float>(row) * r * 1.3f;
            if (kind == 3)
                drawStar(c, {x, y}, r);
            else if (kind == 2)
                drawCoin(c, {x, y}, r, rgba(255, 240, 150), rgba(190, 130, 20));
            else
                drawCoin(c, {x, y}, r, rgba(250, 250, 255), rgba(130, 140, 160));
        }
    }
}

template <int Kind, int Count>
void drawGoods(Canvas& c)
{
    drawPile(c, Count, Kind);
}

void drawSilverMark(Canvas& c) { drawCoin(c, {14, 14}, 13.0f, rgba(250, 250, 255), rgba(130, 140, 160)); }
void drawGoldMark(Canvas& c) { drawCoin(c, {14, 14}, 13.0f, rgba(255, 240, 150), rgba(190, 130, 20)); }
void drawStarMark(Canvas& c) { drawStar(c, {14, 15}, 13.0f); }

void drawRounded(Canvas& c, float w, float h, float radius, const Canvas::Shader& shader, float inset = 0.0f)
{
    const float l = inset, t = inset, right = w - inset, b = h - inset;
    c.fillRect(l + radius, t, right - radius, b, shader);
    c.fillRect(l, t + radius, l + radius, b - radius, shader);
    c.fillRect(right - radius, t + radius, right, b - radius, shader);
    for (Point p : {Point{l + radius, t + radius}, Point{right - radius, t + radius}, Point{l + radius, b - radius},
                    Point{right - radius, b - radius}})
        c.fillCircle(p, radius, shader);
}

// A row of the store: a light band on the dialog's dark panel.
void drawRow(Canvas& c)
{
    drawRounded(c, 380, 56, 12, solid(rgba(200, 190, 150)));
    drawRounded(c, 380, 56, 10, verticalGradient(0.0f, rgba(80, 96, 150), 56.0f, rgba(54, 60, 110)), 3.0f);
}

void drawBuyButton(Canvas& c)
{
    drawRounded(c, 120, 44, 12, solid(rgba(255, 240, 190)));
    drawRounded(c, 120, 44, 10, verticalGradient(0.0f, rgba(120, 210, 90), 44.0f, rgba(40, 140, 50)), 3.0f);
}

// The sale's red strip across the bottom of the store.
void drawActionStrip(Canvas& c)
{
    drawRounded(c, 400, 36, 10, verticalGradient(0.0f, rgba(240, 80, 70), 36.0f, rgba(170, 30, 40)));
}

// The best offer's badge: a small golden rosette.
void drawProfitMark(Canvas& c)
{
    c.fillPolygon(starPoints({20, 20}, 19.0f, 14.0f), solid(rgba(255, 200, 40)));
    c.fillCircle({20, 20}, 11.0f, solid(rgba(230, 60, 50)));
}

// Fifteen more seconds: a clock with a plus on a round badge.
void drawPlusTime(Canvas& c)
{
    c.fillCircle({48, 48}, 46.0f, solid(rgba(240, 236, 220)));
    c.fillCircle({48, 48}, 42.0f, radialGradient({38, 34}, 58.0f, rgba(190, 220, 255), rgba(40, 80, 170)));
    c.fillRing({56, 56}, 20.0f, 26.0f, solid(rgba(255, 255, 255)));
    c.fillRect(54, 38, 58, 56, solid(rgba(255, 255, 255)));
    c.fillRect(56, 54, 68, 58, solid(rgba(255, 255, 255)));
    c.fillRect(14, 26, 38, 32, solid(rgba(255, 255, 255)));
    c.fillRect(23, 17, 29, 41, solid(rgba(255, 255, 255)));
}

} // namespace

const std::vector<Picture>& storePictures()
{
    static const std::vector<Picture> list = {
        {"map", "s_star_valuta_sale_1", "star_valuta_sale_1", 56, 56, drawGoods<3, 1>},
        {"map", "s_star_valuta_sale_2", "star_valuta_sale_2", 56, 56, drawGoods<3, 2>},
        {"map", "s_star_valuta_sale_3", "star_valuta_sale_3", 56, 56, drawGoods<3, 3>},
        {"map", "s_star_valuta_sale_4", "star_valuta_sale_4", 56, 56, drawGoods<3, 4>},
        {"map", "s_star_valuta_sale_5", "star_valuta_sale_5", 56, 56, drawGoods<3, 5>},
        {"map", "s_star_valuta_sale_6", "star_valuta_sale_6", 56, 56, drawGoods<3, 6>},
        {"map", "s_silver_valuta_sale_1", "silver_valuta_sale_1", 56, 56, drawGoods<1, 1>},
        {"map", "s_silver_valuta_sale_2", "silver_valuta_sale_2", 56, 56, drawGoods<1, 2>},
        {"map", "s_silver_valuta_sale_3", "silver_valuta_sale_3", 56, 56, drawGoods<1, 3>},
        {"map", "s_silver_valuta_sale_4", "silver_valuta_sale_4", 56, 56, drawGoods<1, 4>},
        {"map", "s_silver_valuta_sale_5", "silver_valuta_sale_5", 56, 56, drawGoods<1, 5>},
        {"map", "s_silver_valuta_sale_6", "silver_valuta_sale_6", 56, 56, drawGoods<1, 6>},
        {"map", "s_gold_valuta_sale_1", "gold_valuta_sale_1", 56, 56, drawGoods<2, 1>},
        {"map", "s_gold_valuta_sale_2", "gold_valuta_sale_2", 56, 56, drawGoods<2, 2>},
        {"map", "s_gold_valuta_sale_3", "gold_valuta_sale_3", 56, 56, drawGoods<2, 3>},
        {"map", "s_gold_valuta_sale_4", "gold_valuta_sale_4", 56, 56, drawGoods<2, 4>},
        {"map", "s_gold_valuta_sale_5", "gold_valuta_sale_5", 56, 56, drawGoods<2, 5>},
        {"map", "s_gold_valuta_sale_6", "gold_valuta_sale_6", 56, 56, drawGoods<2, 6>},
        {"targets", "s_Layer_4_panel_valuta_psd", "price_mark_silver", 28, 28, drawSilverMark},
        {"targets", "s_Layer_3_panel_valuta_psd", "price_mark_gold", 28, 28, drawGoldMark},
        {"targets", "s_Layer_5_panel_valuta_psd", "price_mark_star", 28, 28, drawStarMark},
        {"ui", "s_valuta_row", "valuta_row", 380, 56, drawRow},
        {"ui", "s_valuta_buy_button", "valuta_buy_button", 120, 44, drawBuyButton},
        {"ui", "s_action_strip", "action_strip", 400, 36, drawActionStrip},
        {"ui", "s_profit_mark", "profit_mark", 40, 40, drawProfitMark},
        {"ui", "s_plus_15_time_icon_select_ui_p_psd", "plus_15_time_icon", 96, 96, drawPlusTime},
    };
    return list;
}

} // namespace ZKArt
