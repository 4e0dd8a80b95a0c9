// The logos shown before the main menu: the studio's sign (a sprite of the
// table "logo") and the game's title card (a loose picture under "logo_ch/").
// Both are 16:9 so that they fill a landscape screen; their marks keep to
// the middle, which a portrait screen still shows.
#include "art_maker.h"

#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

constexpr float kPi = 3.14159265f;

// Three chips leaning on one another under a golden arch.
void drawStudio(Canvas& c)
{
    c.fillRect(0, 0, 480, 270, verticalGradient(0.0f, rgba(18, 16, 34), 270.0f, rgba(44, 30, 70)));
    c.fillRing({240, 150}, 70.0f, 78.0f, radialGradient({240, 110}, 90.0f, rgba(255, 220, 140), rgba(190, 120, 40)));
    const struct
    {
        Point centre;
        Rgba light, dark;
    } chips[] = {
        {{208, 160}, rgba(255, 140, 130), rgba(170, 30, 40)},
        {{272, 160}, rgba(140, 210, 255), rgba(30, 80, 170)},
        {{240, 118}, rgba(170, 240, 140), rgba(40, 130, 50)},
    };
    for (const auto& chip : chips) {
        c.fillCircle(chip.centre, 30.0f, solid(rgba(250, 240, 220)));
        c.fillCircle(chip.centre, 26.0f,
                     radialGradient({chip.centre.x - 9.0f, chip.centre.y - 9.0f}, 34.0f, chip.light, chip.dark));
    }
    c.fillRect(150, 210, 330, 214, solid(rgba(255, 220, 140, 200)));
}

// A night sky over a hill, a ring of stars and a golden chip in the middle.
void drawTitle(Canvas& c)
{
    c.fillRect(0, 0, 400, 225, verticalGradient(0.0f, rgba(10, 20, 60), 225.0f, rgba(70, 40, 110)));
    c.fillCircle({200, 420}, 250.0f, solid(rgba(20, 40, 50)));
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * 2.0f * kPi / 10.0f;
        const Point p{200.0f + 78.0f * std::cos(angle), 100.0f + 62.0f * std::sin(angle)};
        c.fillPolygon(starPoints(p, 8.0f, 3.6f), solid(rgba(255, 230, 120)));
    }
    c.fillCircle({200, 100}, 40.0f, solid(rgba(250, 240, 210)));
    c.fillCircle({200, 100}, 35.0f, radialGradient({188, 88}, 46.0f, rgba(255, 236, 150), rgba(190, 120, 20)));
    c.fillPolygon(starPoints({200, 100}, 20.0f, 9.0f), solid(rgba(255, 250, 230)));
}

} // namespace

const std::vector<Picture>& logoPictures()
{
    static const std::vector<Picture> list = {
        {"logo", "s_logo_studio", "logo_studio", 480, 270, drawStudio},
    };
    return list;
}

const std::vector<LoosePicture>& looseLogos()
{
    static const std::vector<LoosePicture> list = {
        {"ombrastel_title.png", 400, 225, drawTitle},
    };
    return list;
}

} // namespace ZKArt
