// Any bytes as a sound file: opening and decoding every chunk must never read
// or write outside the file's memory or the decode buffer.
#include "log_system.h"
#include "sound_system/ogg_file.h"
#include "sound_system/sound_resource_oal.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::LogSystem* log = new ZK::LogSystem();
    (void)log;
    ZK::OggFile file;
    if (!file.openMemory(data, size))
        return 0;
    std::vector<unsigned char> pcm(ZK::SoundResourceOal::kDecodeBufferBytes);
    const std::uint32_t total = file.getTotalFrames();
    // A damaged length field may claim hours of sound: decode the first chunks.
    for (std::uint32_t first = 0, chunks = 0; first < total && chunks < 16;
         first += ZK::SoundResourceOal::kChunkFrames, ++chunks) {
        const std::uint32_t count =
            total - first < ZK::SoundResourceOal::kChunkFrames ? total - first : ZK::SoundResourceOal::kChunkFrames;
        file.read(pcm.data(), first, count);
    }
    return 0;
}
