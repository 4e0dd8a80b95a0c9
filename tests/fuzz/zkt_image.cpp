// Loads arbitrary bytes as a ZKT image; bad data must be refused cleanly.
#include "zkt_image.h"
#include "image_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::ZKTImage image;
    if (image.loadFromMemory(data, size, "fuzz") == 0)
        checkLoadedImage(image);
    return 0;
}
