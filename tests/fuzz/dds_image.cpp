// Loads arbitrary bytes as a DDS image; bad data must be refused cleanly.
// The same bytes behind a size that claims far more than they hold are
// refused without allocating the claim.
#include "dds_image.h"
#include "image_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::DDSImage image;
    if (image.loadFromMemory(data, size, "fuzz") == 0)
        checkLoadedImage(image);
    ClaimingImageSource claiming(data, size);
    ZK::DDSImage claimed;
    // The rest of the file is never all there.
    if (claimed.loadFrom(claiming, "fuzz") == 0 || claimed.getData() != nullptr)
        __builtin_trap();
    return 0;
}
