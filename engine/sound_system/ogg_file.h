#pragma once
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZK {

// The source that vorbisfile reads a sound from: the whole file in memory and a
// read position. The four callbacks behave as fread, fseek, fclose and ftell.
struct OggMemorySource
{
    const unsigned char* data = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;

    // Copies whole items only; 0 when the destination or the source is missing
    // or nothing is asked for.
    static std::size_t read(void* destination, std::size_t itemSize, std::size_t itemCount, void* source);
    // SEEK_SET, SEEK_CUR or SEEK_END; a target from 0 to the length inclusive
    // becomes the position and gives 0, any other gives -1 and changes nothing.
    static int seek(void* source, ogg_int64_t offset, int origin);
    // The memory belongs to the OggFile: nothing to do.
    static int close(void* source);
    static long tell(void* source);

    static ov_callbacks callbacks();
};

// One Ogg Vorbis sound, kept compressed in memory and decoded on demand into
// 16-bit signed little-endian interleaved samples. Streams of one or two
// channels are accepted: the sound buffers know mono and stereo only.
class OggFile
{
public:
    static constexpr int kMaxChannels = 2;

    OggFile();
    ~OggFile();
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    // Reads the resource (package "default") through the file system and opens
    // its Vorbis stream. False when the file is missing or is not a usable sound.
    bool open(const std::string& resourceId);
    // Opens a stream from bytes already in memory (copied).
    bool openMemory(const void* bytes, std::size_t length);

    // Decodes frameCount frames from firstFrame into destination, which holds at
    // least frameCount x channels x 2 bytes. Returns the bytes written: fewer at
    // the end of the stream or on damaged data, 0 when the stream is not open.
    int read(void* destination, std::uint32_t firstFrame, std::uint32_t frameCount);

    bool isOpen() const { return mOpen; }
    int getChannels() const { return mChannels; }
    int getRate() const { return mRate; }
    std::uint32_t getTotalFrames() const { return mTotalFrames; }

private:
    void clear();
    // Opens the Vorbis stream over mData (mSource set up).
    bool openStream();

    OggVorbis_File mVorbis{};
    bool mOpen = false;
    char* mData = nullptr;
    OggMemorySource mSource;
    int mChannels = 0;
    int mRate = 0;
    std::uint32_t mTotalFrames = 0;
};

} // namespace ZK
