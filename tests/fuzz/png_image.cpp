// Decodes arbitrary bytes as a PNG image; bad data must be refused cleanly.
#include "png_image.h"
#include "image_fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::MemoryImageSource source(data, size);
    ZK::PngImage image;
    std::string error;
    if (image.decode(source, error)) {
        checkLoadedImage(image);
        image.expandToPowerOfTwo();
        checkLoadedImage(image);
    }
    return 0;
}
