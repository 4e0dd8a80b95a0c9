// Decodes arbitrary bytes as a PNG image; bad data must be refused cleanly.
#include "png_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::MemoryImageSource source(data, size);
    ZK::PngImage image;
    std::string error;
    if (image.decode(source, error)) {
        unsigned sum = 0;
        const unsigned char* pixels = image.getData();
        for (int i = 0; i < image.getDataSize(); ++i)
            sum += pixels[i];
        if (image.getDataSize() != image.getWidth() * image.getHeight() * 4)
            __builtin_trap();
        image.expandToPowerOfTwo();
        (void)sum;
    }
    return 0;
}
