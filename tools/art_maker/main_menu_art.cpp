// The pictures of the main menu: its evening sky, the hill with the flagpole,
// the flag that sways in the wind and the strip of water that waves below,
// the menu's buttons and the social button with the plate behind it.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// The sky, stretched over the whole design area by the menu's scene.
void drawSky(Canvas& c)
{
    c.fillRect(0, 0, 128, 128, verticalGradient(0.0f, rgba(40, 40, 110), 128.0f, rgba(235, 150, 110)));
}

// A hill with the flagpole on its top.
void drawHill(Canvas& c)
{
    c.fillCircle({128, 150}, 120.0f, verticalGradient(30.0f, rgba(90, 150, 80), 150.0f, rgba(40, 90, 50)));
    c.fillRect(124, 6, 130, 40, solid(rgba(90, 70, 50)));
    c.fillCircle({127, 6}, 5.0f, solid(rgba(230, 200, 90)));
}

// The flag: bands of colour, so the wind's sway shows across it.
void drawFlag(Canvas& c)
{
    c.fillRect(0, 0, 128, 80, solid(rgba(200, 40, 50)));
    c.fillRect(0, 26, 128, 54, solid(rgba(250, 240, 220)));
    c.fillPolygon(starPoints({40, 40}, 12.0f, 5.0f), solid(rgba(240, 190, 40)));
}

// The water: ripples of light on a dark blue that the waves move, over deep
// water of one colour. Its scenes set the top 32 rows at their bottom edge
// and let the deep rows run past it, so the waves (and the map's over-scroll)
// never lift the lower edge into sight.
void drawWater(Canvas& c)
{
    const Rgba deep = rgba(20, 50, 110);
    c.fillRect(0, 0, 256, 32, verticalGradient(0.0f, rgba(90, 160, 220, 230), 32.0f, deep));
    c.fillRect(0, 32, 256, 96, solid(deep));
    for (int i = 0; i < 8; ++i)
        c.fillRect(8.0f + 32.0f * static_cast<float>(i), 10, 24.0f + 32.0f * static_cast<float>(i), 12,
                   solid(rgba(220, 240, 255, 200)));
}

// The plate of the menu's buttons.
void drawButton(Canvas& c)
{
    c.fillRect(0, 6, 256, 58, solid(rgba(60, 40, 20, 200)));
    c.fillRect(4, 2, 252, 56, verticalGradient(2.0f, rgba(250, 210, 110), 56.0f, rgba(200, 120, 40)));
    c.fillRect(4, 2, 252, 4, solid(rgba(255, 245, 200)));
}

// The plate behind the social button.
void drawSocialPlate(Canvas& c)
{
    c.fillCircle({40, 40}, 39.0f, solid(rgba(20, 30, 70, 180)));
}

// The social button: a round face with two figures.
void drawSocialButton(Canvas& c)
{
    c.fillCircle({32, 32}, 30.0f, verticalGradient(2.0f, rgba(110, 150, 230), 62.0f, rgba(50, 80, 170)));
    for (float x : {24.0f, 40.0f}) {
        c.fillCircle({x, 24}, 6.0f, solid(rgba(250, 250, 255)));
        c.fillCircle({x, 44}, 10.0f, solid(rgba(250, 250, 255)));
    }
    c.fillRect(10, 44, 54, 56, verticalGradient(44.0f, rgba(110, 150, 230), 56.0f, rgba(50, 80, 170)));
}

} // namespace

const std::vector<Picture>& mainMenuPictures()
{
    static const std::vector<Picture> list = {
        {"main_menu", "s_main_menu_sky", "main_menu_sky", 128, 128, drawSky},
        {"main_menu", "s_main_menu_hill", "main_menu_hill", 256, 160, drawHill},
        {"main_menu", "s_main_menu_flag", "main_menu_flag", 128, 80, drawFlag},
        {"main_menu", "s_main_menu_water", "main_menu_water", 256, 96, drawWater},
        {"main_menu", "s_main_menu_button", "main_menu_button", 256, 60, drawButton},
        {"main_menu", "s_main_menu_social_plate", "main_menu_social_plate", 80, 80, drawSocialPlate},
        {"main_menu", "s_main_menu_social_button", "main_menu_social_button", 64, 64, drawSocialButton},
    };
    return list;
}

} // namespace ZKArt
