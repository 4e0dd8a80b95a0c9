/*
 * Ties the life of an OpenAL buffer to a use count: the first acquire() asks the owner to decode
 * the chunk, and the last release() deletes the buffer.
 */
#include "sound_system/sound_buffer_oal.h"

#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_resource_oal.h"

namespace ZK {

SoundBufferOal::SoundBufferOal(SoundResourceOal* owner, std::uint32_t firstFrame, std::uint32_t frameCount)
    : mOwner(owner), mFirstFrame(firstFrame), mFrameCount(frameCount)
{
}

SoundBufferOal::~SoundBufferOal()
{
    destroy();
}

int SoundBufferOal::create(const void* data, int byteCount, int frequency, int channels)
{
    destroy();
    alGenBuffers(1, &mName);
    if (ZK_CHECK_AL_ERROR()) {
        mName = 0;
        return 0;
    }
    // Set before the fill, so that destroy() still deletes the name when alBufferData fails.
    mCreated = true;
    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(mName, format, data, byteCount, frequency);
    if (ZK_CHECK_AL_ERROR())
        return 0;
    mDataSize = byteCount;
    return byteCount;
}

void SoundBufferOal::acquire()
{
    ++mUseCount;
    if (!mCreated && mOwner != nullptr)
        mOwner->decodeChunk(this);
}

void SoundBufferOal::release()
{
    // A surplus release changes nothing, so the count never goes below 0.
    if (mUseCount <= 0)
        return;
    if (--mUseCount == 0)
        destroy();
}

void SoundBufferOal::destroy()
{
    if (!mCreated)
        return;
    // OpenAL refuses to delete a buffer still queued on a source, so a voice must unqueue it
    // first.
    alDeleteBuffers(1, &mName);
    ZK_CHECK_AL_ERROR();
    mName = 0;
    mDataSize = 0;
    mCreated = false;
}

} // namespace ZK
