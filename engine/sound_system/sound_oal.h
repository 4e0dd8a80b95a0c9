#pragma once
#include <AL/al.h>

namespace ZK {

class SoundBufferOal;
class SoundResourceOal;

// One voice: an OpenAL source that streams the chunks of its resource, two at
// a time. Looping is done by queueing chunk 0 again after the last one.
class SoundOal
{
public:
    static constexpr int kQueuedChunks = 2;

    explicit SoundOal(SoundResourceOal* resource);
    ~SoundOal();
    SoundOal(const SoundOal&) = delete;
    SoundOal& operator=(const SoundOal&) = delete;

    // Starts from the first chunk.
    void play();
    // Takes back the chunks played and queues the next ones; restarts a source
    // that ran dry.
    void update();
    // Stops at once and gives back every queued chunk.
    void stop();
    // Stores the voice's volume factor and applies the resulting gain.
    void setVolume(float volume);
    // Looped voices play until stopped; others while the source plays or still
    // has chunks queued.
    bool isPlaying() const;
    // Stops and deletes the OpenAL source; the voice is silent from then on.
    void releaseSource();

    SoundResourceOal* getResource() const { return mResource; }
    float getVolume() const { return mVolume; }
    bool isCreated() const { return mCreated; }
    bool isStopped() const { return mStopped; }
    ALuint getSourceName() const { return mSource; }
    int getLastQueuedChunk() const { return mLastQueued; }
    int getAge() const { return mAge; }
    void setAge(int age) { mAge = age; }

private:
    // Acquires the chunk and queues its buffer; false on an OpenAL error.
    bool queueChunk(SoundBufferOal* chunk);
    void unqueueAll();

    ALuint mSource = 0;
    bool mCreated = false;
    SoundResourceOal* mResource;
    int mLastQueued = -1;
    float mVolume = 1.0f;
    bool mStopped = false;
    int mAge = 0;
    // The chunks queued on the source, oldest first (OpenAL hands buffers back
    // in queue order).
    SoundBufferOal* mQueue[kQueuedChunks] = {};
    int mQueueCount = 0;
};

} // namespace ZK
