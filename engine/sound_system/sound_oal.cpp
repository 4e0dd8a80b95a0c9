/*
 * Streams a resource's chunks through one OpenAL source, with mQueue mirroring the buffers that
 * the source holds. play() fills the source from chunk 0, and update() must then be called often
 * enough to swap played buffers for the next chunks before the queued ones run out. A chunk is
 * acquired when it enters mQueue and released when it leaves, singly in update() or all together
 * in unqueueAll(). mLastQueued marks how far the stream has got, while mCreated and mStopped gate
 * the calls.
 */
#include "sound_system/sound_oal.h"

#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_resource_oal.h"

#include <algorithm>

namespace ZK {

SoundOal::SoundOal(SoundResourceOal* resource) : mResource(resource)
{
    alGenSources(1, &mSource);
    // Without a source mCreated stays false, and the other methods return early on it.
    if (ZK_CHECK_AL_ERROR()) {
        mSource = 0;
        return;
    }
    alSourcef(mSource, AL_PITCH, 1.0f);
    ZK_CHECK_AL_ERROR();
    const ALfloat origin[] = {0.0f, 0.0f, 0.0f};
    alSourcefv(mSource, AL_POSITION, origin);
    ZK_CHECK_AL_ERROR();
    alSourcefv(mSource, AL_VELOCITY, origin);
    ZK_CHECK_AL_ERROR();
    alSourcei(mSource, AL_LOOPING, AL_FALSE);
    ZK_CHECK_AL_ERROR();
    // Set before setVolume(), which does nothing while mCreated is false.
    mCreated = true;
    setVolume(1.0f);
}

SoundOal::~SoundOal()
{
    releaseSource();
}

bool SoundOal::queueChunk(SoundBufferOal* chunk)
{
    chunk->acquire();
    // The queue is full only if OpenAL lost track of a buffer; never overrun it.
    if (mQueueCount >= kQueuedChunks) {
        chunk->release();
        return false;
    }
    mQueue[mQueueCount++] = chunk;
    const ALuint name = chunk->getName();
    alSourceQueueBuffers(mSource, 1, &name);
    return !ZK_CHECK_AL_ERROR();
}

void SoundOal::play()
{
    if (!mCreated)
        return;
    // This also rewinds: unqueueAll() sets mLastQueued to -1, so the loop below starts at chunk 0.
    unqueueAll();
    mStopped = false;
    for (int i = 0; i < kQueuedChunks; ++i) {
        SoundBufferOal* chunk = mResource->getChunk(mLastQueued + 1);
        if (chunk == nullptr)
            break;
        ++mLastQueued;
        if (!queueChunk(chunk))
            return;
    }
    alSourcePlay(mSource);
    ZK_CHECK_AL_ERROR();
    // Recomputes the gain, since the manager's master and group volumes may have changed since the
    // last call.
    setVolume(mVolume);
}

void SoundOal::update()
{
    if (!mCreated || mStopped || mResource->getChunkCount() == 0)
        return;

    ALint processed = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
    if (ZK_CHECK_AL_ERROR())
        return;
    for (; processed > 0; --processed) {
        ALuint name = 0;
        alSourceUnqueueBuffers(mSource, 1, &name);
        if (ZK_CHECK_AL_ERROR())
            return;
        // Buffers come back oldest first; find the queued chunk that owns the name.
        for (int i = 0; i < mQueueCount; ++i) {
            if (mQueue[i]->getName() != name)
                continue;
            SoundBufferOal* chunk = mQueue[i];
            std::copy(mQueue + i + 1, mQueue + mQueueCount, mQueue + i);
            mQueue[--mQueueCount] = nullptr;
            chunk->release();
            break;
        }
    }

    ALint queued = 0;
    alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
    if (ZK_CHECK_AL_ERROR())
        return;
    const int chunkCount = mResource->getChunkCount();
    while (queued < kQueuedChunks) {
        // With 3 chunks and chunk 2 queued last, next is 3: a looped sound wraps to 3 % 3 = 0,
        // while an unlooped one leaves the loop.
        int next = mLastQueued + 1;
        if (!mResource->isLooped() && next >= chunkCount)
            break; // the last chunk is queued: the stream ends
        next %= chunkCount;
        mLastQueued = next;
        if (!queueChunk(mResource->getChunk(next)))
            return;
        ++queued;
    }

    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    if (ZK_CHECK_AL_ERROR())
        return;
    // A source stops by itself once it has played all it held, so chunks queued after that need a
    // new alSourcePlay().
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(mSource);
        ZK_CHECK_AL_ERROR();
    }
}

void SoundOal::unqueueAll()
{
    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    ZK_CHECK_AL_ERROR();
    // Setting AL_BUFFER is an invalid operation on a playing or paused source, so it is stopped
    // first.
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourceStop(mSource);
        ZK_CHECK_AL_ERROR();
    }
    // Detach every buffer before any is released, so that no buffer is deleted
    // while the source still refers to it.
    alSourcei(mSource, AL_BUFFER, 0);
    ZK_CHECK_AL_ERROR();
    mLastQueued = -1;
    // The list is copied and cleared first, so that the voice no longer names a chunk while it is
    // being released.
    SoundBufferOal* noted[kQueuedChunks];
    const int count = mQueueCount;
    std::copy(mQueue, mQueue + count, noted);
    std::fill(mQueue, mQueue + kQueuedChunks, nullptr);
    mQueueCount = 0;
    for (int i = 0; i < count; ++i)
        noted[i]->release();
}

void SoundOal::stop()
{
    if (!mCreated)
        return;
    unqueueAll();
    mStopped = true;
}

void SoundOal::setVolume(float volume)
{
    if (!mCreated)
        return;
    mVolume = volume;
    // For example volume 0.5, resource volume 0.8, master volume 1 and group volume 0.5 give a
    // gain of 0.2.
    float gain = volume * mResource->getVolume();
    if (SoundManager::hasInstance()) {
        SoundManager* manager = SoundManager::getInstance();
        gain *= manager->getMasterVolume() * manager->getGroupVolume(mResource->getGroup());
    } else {
        gain *= isApplicationActive() ? 1.0f : 0.0f;
    }
    gain = std::clamp(gain, 0.0f, 1.0f);
    alSourcef(mSource, AL_GAIN, gain);
    ZK_CHECK_AL_ERROR();
}

bool SoundOal::isPlaying() const
{
    if (!mCreated || mStopped)
        return false;
    if (mResource->isLooped())
        return true;
    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    ALint queued = 0;
    alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
    ZK_CHECK_AL_ERROR();
    return state == AL_PLAYING || queued > 0;
}

void SoundOal::releaseSource()
{
    if (!mCreated)
        return;
    stop();
    alDeleteSources(1, &mSource);
    ZK_CHECK_AL_ERROR();
    mSource = 0;
    mCreated = false;
}

} // namespace ZK
