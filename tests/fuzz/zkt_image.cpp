// Loads arbitrary bytes as a ZKT image; bad data must be refused cleanly.
#include "zkt_image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::ZKTImage image;
    if (image.loadFromMemory(data, size, "fuzz") == 0) {
        unsigned sum = 0;
        const unsigned char* pixels = image.getData();
        for (int i = 0; i < image.getDataSize(); ++i)
            sum += pixels[i];
        if (image.getDataSize() != image.getWidth() * image.getHeight() * 4)
            __builtin_trap();
        (void)sum;
    }
    return 0;
}
