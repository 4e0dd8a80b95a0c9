/*
 * Decodes Ogg Vorbis sounds from memory into 16-bit samples. Both open methods put the whole
 * compressed sound in a buffer the object owns, then openStream gives vorbisfile callbacks that
 * read it through mSource. The library keeps a pointer to mSource, so the object must stay in
 * place while open. After a successful open, read can be called for any range of frames; clear
 * closes the stream and frees the buffer.
 */
#include "sound_system/ogg_file.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "string_utils.h"
#include "file_system.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace ZK {

// Works like fread: whole items only, and the result counts items. With 6 bytes left and 4-byte
// items, a request for 3 gives 1 item and advances 4 bytes. Dividing the remainder avoids overflow
// in the multiplication.
std::size_t OggMemorySource::read(void* destination, std::size_t itemSize, std::size_t itemCount, void* source)
{
    auto* self = static_cast<OggMemorySource*>(source);
    if (destination == nullptr || self == nullptr || self->data == nullptr || itemSize == 0 || itemCount == 0)
        return 0;
    const std::size_t remaining = self->position < self->length ? self->length - self->position : 0;
    if (itemCount > remaining / itemSize)
        itemCount = remaining / itemSize;
    const std::size_t bytes = itemCount * itemSize;
    if (bytes > 0)
        std::memcpy(destination, self->data + self->position, bytes);
    self->position += bytes;
    return itemCount;
}

int OggMemorySource::seek(void* source, ogg_int64_t offset, int origin)
{
    auto* self = static_cast<OggMemorySource*>(source);
    if (self == nullptr)
        return -1;
    ogg_int64_t base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(self->position); break;
    case SEEK_END: base = static_cast<ogg_int64_t>(self->length); break;
    default: return -1;
    }
    // The base lies within the file, so only an extreme offset can overflow.
    if ((offset > 0 && base > std::numeric_limits<ogg_int64_t>::max() - offset) ||
        (offset < 0 && base < std::numeric_limits<ogg_int64_t>::min() - offset))
        return -1;
    const ogg_int64_t target = base + offset;
    // The position just past the last byte is allowed, as seeking to the end needs it. A refused
    // seek leaves the position unchanged.
    if (target < 0 || static_cast<std::uint64_t>(target) > self->length)
        return -1;
    self->position = static_cast<std::size_t>(target);
    return 0;
}

int OggMemorySource::close(void*)
{
    // Nothing to release: the bytes belong to OggFile, which deletes them in clear.
    return 0;
}

long OggMemorySource::tell(void* source)
{
    const auto* self = static_cast<const OggMemorySource*>(source);
    return self == nullptr ? -1 : static_cast<long>(self->position);
}

ov_callbacks OggMemorySource::callbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = &OggMemorySource::read;
    callbacks.seek_func = &OggMemorySource::seek;
    callbacks.close_func = &OggMemorySource::close;
    callbacks.tell_func = &OggMemorySource::tell;
    return callbacks;
}

OggFile::OggFile() = default;

OggFile::~OggFile()
{
    clear();
}

void OggFile::clear()
{
    // mOpen is set only at the end of openStream, whose failure paths clean up the stream
    // themselves.
    if (mOpen)
        ov_clear(&mVorbis);
    mOpen = false;
    delete[] mData;
    mData = nullptr;
    mSource = OggMemorySource();
    mChannels = 0;
    mRate = 0;
    mTotalFrames = 0;
}

bool OggFile::open(const std::string& resourceId)
{
    clear();
    std::unique_ptr<File> file(FileSystem::getInstance()->open(resourceId, "default"));
    if (!file) {
        LogSystem::getInstance()->log(formatString("WARNING. Sound not found %s", resourceId.c_str()), 0);
        return false;
    }
    const int size = file->getSize();
    if (size <= 0)
        return false;
    mData = readWholeFile(file.get());
    if (mData == nullptr)
        return false;
    mSource.data = reinterpret_cast<const unsigned char*>(mData);
    mSource.length = static_cast<std::size_t>(size);
    mSource.position = 0;
    return openStream();
}

bool OggFile::openMemory(const void* bytes, std::size_t length)
{
    clear();
    // The bytes are copied, so the caller may free its own afterwards. Zero length still gets a
    // one-byte buffer, and openStream then fails on the empty source.
    mData = ZK_NEW char[length > 0 ? length : 1];
    if (length > 0)
        std::memcpy(mData, bytes, length);
    mSource.data = reinterpret_cast<const unsigned char*>(mData);
    mSource.length = length;
    mSource.position = 0;
    return openStream();
}

bool OggFile::openStream()
{
    if (ov_open_callbacks(&mSource, &mVorbis, nullptr, 0, OggMemorySource::callbacks()) != 0)
        return false;
    const vorbis_info* info = ov_info(&mVorbis, -1);
    const ogg_int64_t total = ov_pcm_total(&mVorbis, -1);
    // ov_pcm_total reports failure as a negative number. The upper limit keeps the frame count
    // within 32 bits.
    if (info == nullptr || total < 0 || total > std::numeric_limits<std::int32_t>::max()) {
        ov_clear(&mVorbis);
        return false;
    }
    if (info->channels < 1 || info->channels > kMaxChannels) {
        // The decode buffer and the buffer formats hold one or two channels.
        LogSystem::getInstance()->log(
            formatString("WARNING. Sound has %i channels; only mono and stereo sounds play", info->channels), 0);
        ov_clear(&mVorbis);
        return false;
    }
    mChannels = info->channels;
    mRate = static_cast<int>(info->rate);
    mTotalFrames = static_cast<std::uint32_t>(total);
    mOpen = true;
    return true;
}

// Seeks on every call, so reads do not depend on each other. The result is in bytes, not frames,
// and is smaller than asked for at the end of the sound or on a decoding error.
int OggFile::read(void* destination, std::uint32_t firstFrame, std::uint32_t frameCount)
{
    if (!mOpen || destination == nullptr || frameCount == 0)
        return 0;
    if (ov_pcm_seek(&mVorbis, static_cast<ogg_int64_t>(firstFrame)) != 0)
        return 0;
    // Two bytes per sample: 1000 stereo frames need 4000 bytes, which the destination must hold.
    const long wanted = static_cast<long>(frameCount) * mChannels * 2;
    auto* out = static_cast<char*>(destination);
    long written = 0;
    // ov_read may return far less than asked for, so it is repeated until the request is filled.
    // Its arguments 0, 2, 1 select little-endian, 16-bit, signed samples.
    while (written < wanted) {
        int link = 0;
        const long got = ov_read(&mVorbis, out + written, static_cast<int>(wanted - written), 0, 2, 1, &link);
        if (got < 1)
            break;
        written += got;
    }
    return static_cast<int>(written);
}

} // namespace ZK
