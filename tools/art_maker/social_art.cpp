// The social layer's pictures: the stock portrait that stands for every
// friend of the local back end.
#include "art_maker.h"

#include <vector>

namespace ZKArt {

namespace {

// A head and shoulders on a round plate, the size of a friend's picture.
void drawFace(Canvas& c)
{
    c.fillCircle({32, 32}, 31.0f, verticalGradient(1.0f, rgba(150, 190, 230), 63.0f, rgba(70, 110, 170)));
    c.fillCircle({32, 62}, 22.0f, solid(rgba(60, 80, 120)));
    c.fillCircle({32, 26}, 13.0f, radialGradient({28, 22}, 14.0f, rgba(250, 220, 190), rgba(220, 170, 140)));
    c.fillCircle({27, 25}, 1.8f, solid(rgba(40, 30, 30)));
    c.fillCircle({37, 25}, 1.8f, solid(rgba(40, 30, 30)));
    c.fillRect(28, 31, 36, 33, solid(rgba(170, 80, 70)));
}

} // namespace

const std::vector<Picture>& socialPictures()
{
    static const std::vector<Picture> list = {
        {"social", "s_face1", "face1", 64, 64, drawFace},
    };
    return list;
}

} // namespace ZKArt
