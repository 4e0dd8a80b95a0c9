/*
 * Splits a sound into fixed-size chunks and decodes them one at a time on request. Both
 * constructors copy the description and make chunks only if the file opened; otherwise the chunk
 * count stays 0 and getChunk() gives null. makeChunks() tells each chunk its frame range, and
 * decodeChunk() later reads that range from mFile and passes the samples to the chunk's create(),
 * so mFile has to stay open as long as chunks may be decoded.
 */
#include "sound_system/sound_resource_oal.h"

#include "alloc_operators.h"
#include "sound_system/sound_manager.h"

namespace ZK {

SoundResourceOal::SoundResourceOal(const SoundDescription& description)
{
    copyDescription(description);
    mFile = ZK_NEW OggFile();
    if (mFile->open(description.fileName))
        makeChunks();
}

SoundResourceOal::SoundResourceOal(const SoundDescription& description, const void* bytes, std::size_t length)
{
    copyDescription(description);
    mFile = ZK_NEW OggFile();
    if (mFile->openMemory(bytes, length))
        makeChunks();
}

SoundResourceOal::~SoundResourceOal()
{
    // mFile is already null while the chunks are deleted, which makes a decodeChunk() call in that
    // time return at once.
    delete mFile;
    mFile = nullptr;
    deleteChunks();
}

void SoundResourceOal::copyDescription(const SoundDescription& description)
{
    mGroup = description.group;
    mVolume = description.volume;
    mLooped = description.looped;
    mPriority = description.priority;
}

void SoundResourceOal::makeChunks()
{
    deleteChunks();
    const std::uint32_t total = mFile->getTotalFrames();
    // Rounds up: 20000 frames give 28191 / 8192 = 3 chunks, starting at 0, 8192 and 16384, the
    // last with 3616 frames.
    mChunkCount = static_cast<int>((total + kChunkFrames - 1) / kChunkFrames);
    if (mChunkCount == 0)
        return;
    mChunks = ZK_NEW SoundBufferOal*[static_cast<std::size_t>(mChunkCount)];
    for (int i = 0; i < mChunkCount; ++i) {
        const std::uint32_t first = kChunkFrames * static_cast<std::uint32_t>(i);
        const std::uint32_t count = total - first < kChunkFrames ? total - first : kChunkFrames;
        mChunks[i] = ZK_NEW SoundBufferOal(this, first, count);
    }
}

void SoundResourceOal::deleteChunks()
{
    for (int i = 0; i < mChunkCount; ++i)
        delete mChunks[i];
    delete[] mChunks;
    mChunks = nullptr;
    mChunkCount = 0;
}

SoundBufferOal* SoundResourceOal::getChunk(int index) const
{
    if (index < 0 || index >= mChunkCount)
        return nullptr;
    return mChunks[index];
}

void SoundResourceOal::decodeChunk(SoundBufferOal* chunk)
{
    if (chunk == nullptr || mFile == nullptr || !mFile->isOpen())
        return;
    alignas(16) unsigned char pcm[kDecodeBufferBytes];
    std::uint32_t frames = chunk->getFrameCount();
    // Keeps the read within pcm, which has room for kChunkFrames frames.
    if (frames > kChunkFrames)
        frames = kChunkFrames;
    const int bytes = mFile->read(pcm, chunk->getFirstFrame(), frames);
    chunk->create(pcm, bytes, mFile->getRate(), mFile->getChannels());
}

} // namespace ZK
