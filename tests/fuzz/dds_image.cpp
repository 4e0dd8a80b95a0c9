// Loads arbitrary bytes as a DDS image; bad data must be refused cleanly.
#include "dds_image.h"
#include "image_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::DDSImage image;
    if (image.loadFromMemory(data, size, "fuzz") == 0)
        checkLoadedImage(image);
    return 0;
}
