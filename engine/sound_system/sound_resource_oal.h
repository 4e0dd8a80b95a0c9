#pragma once
#include "sound_system/ogg_file.h"
#include "sound_system/sound_buffer_oal.h"

#include <AL/al.h>

#include <cstdint>
#include <string>

struct SoundDescription;

namespace ZK {

// One loaded sound: its Ogg Vorbis file kept compressed in memory and cut into
// chunks of 8192 sample frames, with the playing parameters of its description.
class SoundResourceOal
{
public:
    static constexpr std::uint32_t kChunkFrames = 8192;
    // Two 16-bit channels of one chunk.
    static constexpr int kDecodeBufferBytes = static_cast<int>(kChunkFrames) * OggFile::kMaxChannels * 2;

    // Copies the description's fields and loads its file by resource id. A file
    // that is missing or not a usable sound leaves a resource without chunks.
    explicit SoundResourceOal(const SoundDescription& description);
    // Same, with the file's bytes given instead of read through the file system.
    SoundResourceOal(const SoundDescription& description, const void* bytes, std::size_t length);
    ~SoundResourceOal();
    SoundResourceOal(const SoundResourceOal&) = delete;
    SoundResourceOal& operator=(const SoundResourceOal&) = delete;

    // The chunk of that index, null at or past the chunk count.
    SoundBufferOal* getChunk(int index) const;
    int getChunkCount() const { return mChunkCount; }
    // Decodes the chunk's frames and creates its OpenAL buffer.
    void decodeChunk(SoundBufferOal* chunk);

    const OggFile* getFile() const { return mFile; }
    int getGroup() const { return mGroup; }
    float getVolume() const { return mVolume; }
    bool isLooped() const { return mLooped; }
    void setLooped(bool looped) { mLooped = looped; }
    unsigned getPriority() const { return mPriority; }
    int getReferenceCount() const { return mReferenceCount; }
    void setReferenceCount(int count) { mReferenceCount = count; }

private:
    void copyDescription(const SoundDescription& description);
    // Cuts the open file into chunks (none when it is not open).
    void makeChunks();
    void deleteChunks();

    OggFile* mFile = nullptr;
    SoundBufferOal** mChunks = nullptr;
    int mChunkCount = 0;
    int mGroup = 0;
    float mVolume = 1.0f;
    bool mLooped = false;
    unsigned mPriority = 0;
    int mReferenceCount = 0;
};

} // namespace ZK
