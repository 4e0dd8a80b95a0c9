// The pictures of the friends' requests: the present of a life and the
// present of extra moves shown on a request's row, and the empty picture a
// row's icon shows until the game gives it one.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// A gift box with a ribbon, the lid at the top; the gift is drawn over it.
void drawBox(Canvas& c, const Rgba& box, const Rgba& ribbon)
{
    c.fillRoundedRect(6, 18, 42, 46, 3.0f, verticalGradient(18.0f, box, 46.0f, mix(box, rgba(0, 0, 0), 0.35f)));
    c.fillRoundedRect(3, 12, 45, 20, 2.0f, solid(mix(box, rgba(255, 255, 255), 0.2f)));
    c.fillRect(21, 12, 27, 46, solid(ribbon));
    c.fillCircle({18, 9}, 5.0f, solid(ribbon));
    c.fillCircle({30, 9}, 5.0f, solid(ribbon));
}

void drawLifePresent(Canvas& c)
{
    drawBox(c, rgba(250, 210, 90), rgba(210, 40, 60));
    c.fillCircle({19, 29}, 6.0f, solid(rgba(230, 40, 70)));
    c.fillCircle({29, 29}, 6.0f, solid(rgba(230, 40, 70)));
    c.fillPolygon({{13.5f, 31}, {34.5f, 31}, {24, 42}}, solid(rgba(230, 40, 70)));
}

void drawStepsPresent(Canvas& c)
{
    drawBox(c, rgba(120, 200, 250), rgba(40, 90, 200));
    // "+3" over the box: a plus and three steps.
    c.fillRect(10, 28, 20, 31, solid(rgba(255, 255, 255)));
    c.fillRect(13.5f, 24.5f, 16.5f, 34.5f, solid(rgba(255, 255, 255)));
    for (int i = 0; i < 3; ++i) {
        const float x = 24.0f + 5.0f * static_cast<float>(i);
        c.fillRect(x, 38.0f - 4.0f * static_cast<float>(i), x + 4.0f, 42.0f, solid(rgba(255, 255, 255)));
    }
}

void drawEmpty(Canvas&) {}

} // namespace

const std::vector<Picture>& requestPictures()
{
    static const std::vector<Picture> list = {
        {"map", "s_present_heart_window_pochta_psd", "present_heart", 48, 48, drawLifePresent},
        {"map", "s_present_steps_window_pochta_psd", "present_steps", 48, 48, drawStepsPresent},
        {"map", "s_request_icon_slot", "request_icon_slot", 48, 48, drawEmpty},
    };
    return list;
}

} // namespace ZKArt
