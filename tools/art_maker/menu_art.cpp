// The pictures of the menus: the volume bars' groove and thumb, and the
// options' check box with its mark.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// A dark rounded groove lit from below, 240 x 24.
void drawVolumeBar(Canvas& c)
{
    const float w = 240.0f, h = 24.0f, r = 8.0f;
    const Canvas::Shader groove = verticalGradient(4.0f, rgba(40, 34, 60), h - 4.0f, rgba(96, 88, 130));
    c.fillRect(r, 4, w - r, h - 4, groove);
    for (Point p : {Point{r, h / 2}, Point{w - r, h / 2}})
        c.fillCircle(p, r, groove);
}

// A golden knob with a light rim, 28 x 28.
void drawVolumeThumb(Canvas& c)
{
    c.fillCircle({14, 14}, 13.0f, solid(rgba(150, 86, 12)));
    c.fillCircle({14, 14}, 11.0f, radialGradient({10, 9}, 16.0f, rgba(255, 236, 150), rgba(214, 130, 24)));
}

// An empty light square with a dark rim, 32 x 32.
void drawCheckBox(Canvas& c)
{
    c.fillRect(2, 2, 30, 30, solid(rgba(60, 50, 80)));
    c.fillRect(5, 5, 27, 27, solid(rgba(245, 240, 225)));
}

// A green tick over the box, 32 x 32.
void drawCheckMark(Canvas& c)
{
    c.fillPolygon({{7, 16}, {11, 12}, {15, 17}, {25, 6}, {29, 10}, {15, 25}}, solid(rgba(30, 150, 50)));
}

} // namespace

const std::vector<Picture>& menuPictures()
{
    static const std::vector<Picture> list = {
        {"ui", "s_volume_bar", "volume_bar", 240, 24, drawVolumeBar},
        {"ui", "s_volume_thumb", "volume_thumb", 28, 28, drawVolumeThumb},
        {"ui", "s_check_box", "check_box", 32, 32, drawCheckBox},
        {"ui", "s_check_mark", "check_mark", 32, 32, drawCheckMark},
    };
    return list;
}

} // namespace ZKArt
