#pragma once
#include <AL/al.h>

#include <cstdint>

namespace ZK {

class SoundResourceOal;

// One chunk of a sound: a run of sample frames of its resource, decoded into an
// OpenAL buffer only while at least one voice has it queued.
class SoundBufferOal
{
public:
    SoundBufferOal(SoundResourceOal* owner, std::uint32_t firstFrame, std::uint32_t frameCount);
    ~SoundBufferOal();
    SoundBufferOal(const SoundBufferOal&) = delete;
    SoundBufferOal& operator=(const SoundBufferOal&) = delete;

    // Generates the OpenAL buffer and fills it with 16-bit samples, mono for one
    // channel and stereo otherwise. Returns the byte count stored, 0 on failure.
    int create(const void* data, int byteCount, int frequency, int channels);
    // One more voice has the chunk queued; the first one has it decoded.
    void acquire();
    // One voice less; the buffer goes when the last one releases it.
    void release();
    // Deletes the OpenAL buffer when it exists.
    void destroy();

    ALuint getName() const { return mName; }
    bool isCreated() const { return mCreated; }
    int getUseCount() const { return mUseCount; }
    int getDataSize() const { return mDataSize; }
    std::uint32_t getFirstFrame() const { return mFirstFrame; }
    std::uint32_t getFrameCount() const { return mFrameCount; }

private:
    ALuint mName = 0;
    bool mCreated = false;
    SoundResourceOal* mOwner;
    std::uint32_t mFirstFrame;
    std::uint32_t mFrameCount;
    int mUseCount = 0;
    int mDataSize = 0;
};

} // namespace ZK
