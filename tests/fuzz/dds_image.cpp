// Loads arbitrary bytes as a DDS image; bad data must be refused cleanly.
#include "dds_image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::DDSImage image;
    if (image.loadFromMemory(data, size, "fuzz") == 0) {
        unsigned sum = 0;
        const unsigned char* bytes = image.getData();
        for (int i = 0; i < image.getDataSize(); ++i)
            sum += bytes[i];
        (void)sum;
    }
    return 0;
}
