#pragma once
#include "image.h"

// Reads every byte a loaded image hands out (the sanitizers see any
// over-read) and checks that RGBA data covers exactly the image.
inline void checkLoadedImage(ZK::Image& image)
{
    unsigned sum = 0;
    const unsigned char* data = image.getData();
    for (int i = 0; i < image.getDataSize(); ++i)
        sum += data[i];
    const bool rgba = image.getFormat() == ZK::IMAGE_FORMAT_RGBA || image.getFormat() == ZK::IMAGE_FORMAT_RGBX;
    if (rgba && image.getPitch() != 0 && image.getDataSize() != image.getPitch() * image.getHeight())
        __builtin_trap();
    (void)sum;
}
