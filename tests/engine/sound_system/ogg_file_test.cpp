/*
 * Tests the decoding of Ogg Vorbis sounds held in memory, from the byte source up to whole
 * resources. The source's read, seek and tell are checked alone, then served to vorbisfile as
 * callbacks for a plain front-to-back decode. That decode is the yardstick for the chunked one: a
 * resource divides the stream into chunks of frames, and a separate decoder reads each chunk's
 * range. The remaining tests feed in empty, cut, damaged and six-channel streams and expect no
 * chunks, a refusal or a bounded result.
 */
#include "sound_test_support.h"

#include "sound_system/ogg_file.h"
#include "sound_system/sound_resource_oal.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

using ZKTest::makeOgg;

namespace {

// A straight decode of the whole stream with vorbisfile, no seeking: what the
// chunked decode must reproduce.
std::vector<char> referenceDecode(const std::string& bytes)
{
    ZK::OggMemorySource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    OggVorbis_File vorbis;
    std::vector<char> pcm;
    // A stream that will not open yields an empty result, which the caller's size check then
    // reports.
    if (ov_open_callbacks(&source, &vorbis, nullptr, 0, ZK::OggMemorySource::callbacks()) != 0)
        return pcm;
    char block[4096];
    int link = 0;
    long got;
    // The arguments ask for little-endian, 16-bit, signed samples. ov_read may return less than a
    // full block, gives 0 at the end and a negative value on an error, so either of the last two
    // ends the loop.
    while ((got = ov_read(&vorbis, block, sizeof block, 0, 2, 1, &link)) > 0)
        pcm.insert(pcm.end(), block, block + got);
    ov_clear(&vorbis);
    return pcm;
}

class OggFileTest : public testing::Test
{
protected:
    // A log exists for the whole of each test and is owned by the fixture; gtest calls TearDown
    // even after a failed assertion.
    void SetUp() override { mLog = new ZK::LogSystem(); }
    void TearDown() override { delete mLog; }
    ZK::LogSystem* mLog = nullptr;
};

} // namespace

TEST(OggMemorySourceTest, ReadCopiesWholeItemsAndStopsAtTheEnd)
{
    const unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZK::OggMemorySource source{data, sizeof data, 0};
    unsigned char out[16] = {};

    EXPECT_EQ(ZK::OggMemorySource::read(out, 4, 5, &source), 2u); // 8 of 10 bytes: two whole items
    EXPECT_EQ(source.position, 8u);
    EXPECT_EQ(0, std::memcmp(out, data, 8));
    EXPECT_EQ(ZK::OggMemorySource::read(out, 4, 1, &source), 0u); // 2 bytes left: no whole item
    EXPECT_EQ(ZK::OggMemorySource::read(out, 1, 5, &source), 2u);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(ZK::OggMemorySource::read(out, 1, 5, &source), 0u); // at the end

    // Back at the start there is data to give, so the zeros below come from the arguments alone,
    // and the position must not move.
    source.position = 0;
    EXPECT_EQ(ZK::OggMemorySource::read(nullptr, 1, 5, &source), 0u);
    EXPECT_EQ(ZK::OggMemorySource::read(out, 1, 5, nullptr), 0u);
    EXPECT_EQ(ZK::OggMemorySource::read(out, 0, 5, &source), 0u);
    EXPECT_EQ(ZK::OggMemorySource::read(out, 1, 0, &source), 0u);
    EXPECT_EQ(source.position, 0u);
}

TEST(OggMemorySourceTest, SeekAcceptsTargetsFromZeroToTheLength)
{
    const unsigned char data[10] = {};
    struct Case
    {
        std::size_t start;
        ogg_int64_t offset;
        int origin;
        int result;
        std::size_t position;
    };
    // A refused seek leaves the position where it was: from 5, an offset of 6 aims at 11 in 10
    // bytes, so the result is -1 and the position stays 5. INT64_MAX from the end would overflow
    // if it were simply added to the length.
    const Case cases[] = {
        {5, 0, SEEK_SET, 0, 0},   {5, 10, SEEK_SET, 0, 10}, {5, 11, SEEK_SET, -1, 5}, {5, -1, SEEK_SET, -1, 5},
        {5, 3, SEEK_CUR, 0, 8},   {5, -5, SEEK_CUR, 0, 0},  {5, -6, SEEK_CUR, -1, 5}, {5, 6, SEEK_CUR, -1, 5},
        {5, 0, SEEK_END, 0, 10},  {5, -10, SEEK_END, 0, 0}, {5, 1, SEEK_END, -1, 5},  {5, 0, 99, -1, 5},
        {5, INT64_MAX, SEEK_END, -1, 5}, {5, INT64_MIN, SEEK_CUR, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " offset " << c.offset << " origin " << c.origin);
        ZK::OggMemorySource source{data, sizeof data, c.start};
        EXPECT_EQ(ZK::OggMemorySource::seek(&source, c.offset, c.origin), c.result);
        EXPECT_EQ(source.position, c.position);
        EXPECT_EQ(ZK::OggMemorySource::tell(&source), static_cast<long>(c.position));
    }

    // From the end with offset 0 the position is the length, and nothing more reads.
    ZK::OggMemorySource source{data, sizeof data, 0};
    unsigned char out[4];
    ASSERT_EQ(ZK::OggMemorySource::seek(&source, 0, SEEK_END), 0);
    EXPECT_EQ(ZK::OggMemorySource::read(out, 1, 4, &source), 0u);
    EXPECT_EQ(ZK::OggMemorySource::close(&source), 0);
}

// Mono and stereo, lengths on and off the 8192-frame chunk boundary: the chunks
// cover the stream without gaps and decode, chunk by chunk, to exactly the
// samples of a straight decode.
TEST_F(OggFileTest, ChunkedDecodeGivesTheExactSamples)
{
    struct Case
    {
        int frames;
        int chunks;
    };
    // A chunk holds up to 8192 frames, so the count is the length divided by that and rounded up:
    // 3 * 8192 + 17 is 24593 frames, three full chunks and one of 17.
    const Case cases[] = {{1, 1}, {8191, 1}, {8192, 1}, {8193, 2}, {16384, 2}, {20000, 3}, {3 * 8192 + 17, 4}};
    for (int channels : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << channels << " channel(s), " << c.frames << " frames");
            const std::string bytes = makeOgg(c.frames, channels);
            SoundDescription description;
            ZK::SoundResourceOal resource(description, bytes.data(), bytes.size());
            const ZK::OggFile* file = resource.getFile();
            ASSERT_TRUE(file->isOpen());
            EXPECT_EQ(file->getChannels(), channels);
            EXPECT_EQ(file->getRate(), ZKTest::kTestRate);
            EXPECT_EQ(file->getTotalFrames(), static_cast<std::uint32_t>(c.frames));
            ASSERT_EQ(resource.getChunkCount(), c.chunks);
            EXPECT_EQ(resource.getChunk(c.chunks), nullptr);
            EXPECT_EQ(resource.getChunk(-1), nullptr);

            const std::vector<char> reference = referenceDecode(bytes);
            // Each sample takes two bytes, so 20000 stereo frames make 80000 bytes. A decode that
            // stopped early would fail here and not pass as a short reference.
            ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.frames) * channels * 2);

            ZK::OggFile decoder;
            ASSERT_TRUE(decoder.openMemory(bytes.data(), bytes.size()));
            std::vector<char> chunked;
            std::uint32_t expectedFirst = 0;
            for (int i = 0; i < c.chunks; ++i) {
                const ZK::SoundBufferOal* chunk = resource.getChunk(i);
                // Each chunk must begin where the one before ended: 20000 frames split into 0 to
                // 8191, 8192 to 16383, and 3616 frames from 16384 on.
                EXPECT_EQ(chunk->getFirstFrame(), expectedFirst);
                EXPECT_EQ(chunk->getFrameCount(),
                          std::min<std::uint32_t>(8192, static_cast<std::uint32_t>(c.frames) - expectedFirst));
                std::vector<char> pcm(ZK::SoundResourceOal::kDecodeBufferBytes);
                const int bytesRead = decoder.read(pcm.data(), chunk->getFirstFrame(), chunk->getFrameCount());
                EXPECT_EQ(bytesRead, static_cast<int>(chunk->getFrameCount()) * channels * 2);
                chunked.insert(chunked.end(), pcm.begin(), pcm.begin() + bytesRead);
                expectedFirst += chunk->getFrameCount();
            }
            EXPECT_EQ(expectedFirst, static_cast<std::uint32_t>(c.frames));
            EXPECT_TRUE(chunked == reference) << "chunked decode differs from the straight decode";
        }
    }
}

TEST_F(OggFileTest, EmptyStreamHasNoChunks)
{
    // With no frames the headers are still there, so the file opens; it is the chunk list that is
    // empty.
    const std::string bytes = makeOgg(0, 2);
    SoundDescription description;
    ZK::SoundResourceOal resource(description, bytes.data(), bytes.size());
    ASSERT_TRUE(resource.getFile()->isOpen());
    EXPECT_EQ(resource.getFile()->getTotalFrames(), 0u);
    EXPECT_EQ(resource.getChunkCount(), 0);
    EXPECT_EQ(resource.getChunk(0), nullptr);
}

// Files that are not usable sounds are refused with a clear result (open fails,
// the resource has no chunks) and never read outside their memory.
TEST_F(OggFileTest, DamagedAndUnsupportedFilesAreRefused)
{
    const std::string good = makeOgg(20000, 2);
    const std::string sixChannels = makeOgg(9000, 6);
    ASSERT_FALSE(sixChannels.empty());

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string garbage(4000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u + 13u) & 0xff);
    std::string badHeader = good;
    badHeader[40] = static_cast<char>(badHeader[40] ^ 0x55); // inside the identification header
    const Case cases[] = {
        {"empty", std::string()},
        {"garbage", garbage},
        {"Ogg capture pattern only", std::string("OggS")},
        {"first page cut", good.substr(0, 30)},
        {"headers cut", good.substr(0, good.size() / 8)},
        {"damaged identification header", badHeader},
        {"six channels", sixChannels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZK::OggFile file;
        EXPECT_FALSE(file.openMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(file.isOpen());
        char out[64];
        // A read after a refused open must answer 0 bytes, and the resource built from the same
        // bytes must still be usable, just without chunks.
        EXPECT_EQ(file.read(out, 0, 8), 0);
        SoundDescription description;
        ZK::SoundResourceOal resource(description, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(resource.getChunkCount(), 0);
    }
}

// Damage in the audio pages past the headers: the stream opens, and every
// chunk decodes to at most its own size without reading or writing out of
// bounds (the sanitizer build checks that).
TEST_F(OggFileTest, DamagedAudioDecodesWithinBounds)
{
    const std::string good = makeOgg(12 * 8192, 2);
    for (std::size_t cut : {good.size() / 2, good.size() - 10}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        std::string damaged = good.substr(0, cut);
        ZK::OggFile truncated;
        // A cut stream may be refused or may open; both are accepted, and the reads are checked in
        // the second case.
        if (truncated.openMemory(damaged.data(), damaged.size())) {
            std::vector<char> pcm(ZK::SoundResourceOal::kDecodeBufferBytes);
            // Every step asks for a full chunk, even where the total is no multiple of 8192 and
            // fewer frames remain, so the bound is tested on a partial tail too.
            for (std::uint32_t first = 0; first < truncated.getTotalFrames(); first += 8192)
                EXPECT_LE(truncated.read(pcm.data(), first, 8192), ZK::SoundResourceOal::kDecodeBufferBytes);
        }
    }
    // Past the headers (which take the first few kilobytes).
    std::string scrambled = good;
    // Flips bits in 200 bytes starting a fifth of the file before its end; for 100000 bytes that
    // is 80000 to 80199. The mask is not zero, so each of them really changes.
    for (std::size_t i = good.size() - good.size() / 5; i < good.size() - good.size() / 5 + 200; ++i)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0xa5);
    ZK::OggFile file;
    // The headers are untouched, so here a failed open is an error, unlike with the cut files.
    ASSERT_TRUE(file.openMemory(scrambled.data(), scrambled.size()));
    std::vector<char> pcm(ZK::SoundResourceOal::kDecodeBufferBytes);
    for (std::uint32_t first = 0; first < file.getTotalFrames(); first += 8192)
        EXPECT_LE(file.read(pcm.data(), first, 8192), ZK::SoundResourceOal::kDecodeBufferBytes);
}
