// Loads arbitrary bytes as a ZKT image; bad data must be refused cleanly.
// The same bytes behind a size that claims far more than they hold cost no
// more than the bytes that arrive, and still give the image.
#include "zkt_image.h"
#include "image_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZK::ZKTImage image;
    const bool loaded = image.loadFromMemory(data, size, "fuzz") == 0;
    if (loaded)
        checkLoadedImage(image);
    ClaimingImageSource claiming(data, size);
    ZK::ZKTImage claimed;
    const bool claimedLoaded = claimed.loadFrom(claiming, "fuzz") == 0;
    if (claimedLoaded)
        checkLoadedImage(claimed);
    // Only the texels the header names are read, so bytes that load from
    // memory load the same behind the claim.
    if (loaded && (!claimedLoaded || !sameImage(image, claimed)))
        __builtin_trap();
    return 0;
}
