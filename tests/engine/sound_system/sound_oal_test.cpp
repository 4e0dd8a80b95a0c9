/*
 * Plays short generated Ogg tones through OpenAL and checks when chunks of a sound are decoded,
 * shared between voices and freed. A SoundResourceOal owns the chunks; each SoundOal voice built
 * on it takes a use of the chunks it queues and gives it back when they are done with. The tests
 * watch that through use counts, OpenAL buffer names and the index of the last queued chunk.
 * Playback is moved on by calling update(), mostly from pollUntil. A resource is declared before
 * its voices, so it outlives them.
 */
#include "sound_test_support.h"

#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_oal.h"
#include "sound_system/sound_resource_oal.h"

#include <memory>

using ZKTest::makeOgg;
using ZKTest::pollUntil;

namespace {

class SoundOalTest : public ZKTest::MediaSoundFixture
{
protected:
    // The resource gets only a pointer and a size, so the encoded bytes are kept in the fixture
    // and not in a local. A second call overwrites them: be done with the earlier resource first,
    // as the loops below are by letting it go out of scope each round.
    std::unique_ptr<ZK::SoundResourceOal> makeResource(int frames, int channels, bool looped = false)
    {
        mBytes = makeOgg(frames, channels);
        SoundDescription description("test_sound", 0, 1.0f, looped, 0);
        return std::make_unique<ZK::SoundResourceOal>(description, mBytes.data(), mBytes.size());
    }
    std::string mBytes;
};

// The -1 stays in place if OpenAL rejects the query, and no expected value below equals it.
ALint bufferProperty(ALuint buffer, ALenum property)
{
    ALint value = -1;
    alGetBufferi(buffer, property, &value);
    return value;
}

} // namespace

TEST_F(SoundOalTest, BuffersAreSixteenBitMonoOrStereoAtTheFileRate)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " channel(s)");
        // One frame more than a chunk of 8192, so the loop sees both a full chunk and the shortest
        // possible one.
        auto resource = makeResource(8193, channels);
        ASSERT_EQ(resource->getChunkCount(), 2);
        for (int i = 0; i < 2; ++i) {
            ZK::SoundBufferOal* chunk = resource->getChunk(i);
            EXPECT_FALSE(chunk->isCreated()); // nothing decoded before a voice needs it
            chunk->acquire();
            ASSERT_TRUE(chunk->isCreated());
            EXPECT_EQ(bufferProperty(chunk->getName(), AL_CHANNELS), channels);
            EXPECT_EQ(bufferProperty(chunk->getName(), AL_BITS), 16);
            EXPECT_EQ(bufferProperty(chunk->getName(), AL_FREQUENCY), ZKTest::kTestRate);
            // Two bytes per sample: 8192 stereo frames make 32768 bytes, a single mono frame makes
            // 2.
            EXPECT_EQ(chunk->getDataSize(), static_cast<int>(chunk->getFrameCount()) * channels * 2);
            EXPECT_EQ(bufferProperty(chunk->getName(), AL_SIZE), chunk->getDataSize());
            // Copied while the buffer exists, because the chunk gives it up on release and OpenAL
            // must be asked about the old name.
            const ALuint name = chunk->getName();
            chunk->release();
            EXPECT_FALSE(chunk->isCreated());
            EXPECT_FALSE(alIsBuffer(name));
            chunk->release(); // one release too many changes nothing
            EXPECT_EQ(chunk->getUseCount(), 0);
        }
    }
}

// Two voices of one sound share the decoded chunks they have queued; a chunk's
// buffer goes when the second voice gives it back.
TEST_F(SoundOalTest, VoicesOfOneSoundShareDecodedChunks)
{
    // Three chunks, because play() queues two: the third shows that nothing is decoded further
    // ahead.
    auto resource = makeResource(3 * 8192, 2);
    ZK::SoundOal first(resource.get());
    ZK::SoundOal second(resource.get());
    first.play();
    ZK::SoundBufferOal* chunk0 = resource->getChunk(0);
    ZK::SoundBufferOal* chunk1 = resource->getChunk(1);
    const ALuint name0 = chunk0->getName();
    const ALuint name1 = chunk1->getName();
    // Takes each count from 1 to 2. A second decode would show as a changed buffer name.
    second.play();
    EXPECT_EQ(chunk0->getName(), name0) << "chunk 0 decoded a second time";
    EXPECT_EQ(chunk1->getName(), name1) << "chunk 1 decoded a second time";
    EXPECT_EQ(chunk0->getUseCount(), 2);
    EXPECT_EQ(chunk1->getUseCount(), 2);
    EXPECT_FALSE(resource->getChunk(2)->isCreated());
    EXPECT_EQ(first.getLastQueuedChunk(), 1);

    // The counts drop from 2 to 1, and the buffers must survive because the second voice still has
    // them queued.
    first.stop();
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(chunk0->getUseCount(), 1);
    EXPECT_TRUE(alIsBuffer(name0));
    second.stop();
    EXPECT_EQ(chunk0->getUseCount(), 0);
    EXPECT_EQ(chunk1->getUseCount(), 0);
    EXPECT_FALSE(alIsBuffer(name0));
    EXPECT_FALSE(alIsBuffer(name1));
}

// A non-looped stream plays each chunk once, in order, and ends after its last
// chunk; lengths on and off the chunk boundary.
TEST_F(SoundOalTest, NonLoopedStreamEndsAfterItsLastChunk)
{
    // These lengths give 1, 1, 3 and 4 chunks; 2 * 8192 + 100 leaves a last chunk of 100 frames.
    // The longer two need update() to queue what play() did not.
    for (int frames : {1, 8192, 2 * 8192 + 100, 4 * 8192}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        auto resource = makeResource(frames, 1);
        const int chunks = resource->getChunkCount();
        ZK::SoundOal voice(resource.get());
        voice.play();
        // play() has already queued something, so the highest index starts there and not at 0.
        int highest = voice.getLastQueuedChunk();
        bool inOrder = true;
        const bool ended = pollUntil([&] { return !voice.isPlaying(); },
                                     [&] {
                                         // Each step may queue one chunk at most for this check to
                                         // pass: going from 1 to 2 is in order, from 1 to 3 is
                                         // not. A chunk lasts about 186 ms and the steps are some
                                         // 5 ms apart.
                                         const int before = voice.getLastQueuedChunk();
                                         voice.update();
                                         const int after = voice.getLastQueuedChunk();
                                         if (after != before && after != before + 1)
                                             inOrder = false;
                                         highest = std::max(highest, after);
                                     });
        EXPECT_TRUE(ended) << "the stream never ended";
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(highest, chunks - 1);
        EXPECT_EQ(voice.getLastQueuedChunk(), chunks - 1) << "queued past the end";
        // No stop() was called, so the voice itself must have handed back each chunk on reaching
        // the end.
        for (int i = 0; i < chunks; ++i) {
            EXPECT_EQ(resource->getChunk(i)->getUseCount(), 0) << "chunk " << i;
            EXPECT_FALSE(resource->getChunk(i)->isCreated()) << "chunk " << i;
        }
    }
}

// A looped sound wraps to chunk 0 after its last chunk and plays until stopped;
// a one-chunk loop queues chunk 0 again and again.
TEST_F(SoundOalTest, LoopedStreamWrapsToTheFirstChunkUntilStopped)
{
    // One chunk, then two: the two cases show a wrap in different ways.
    for (int frames : {2000, 8192 + 2000}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        auto resource = makeResource(frames, 2, true);
        const int chunks = resource->getChunkCount();
        ZK::SoundOal voice(resource.get());
        voice.play();
        int wraps = 0;
        int previous = voice.getLastQueuedChunk();
        // Each wrap is one play of the whole sound (under 0.25 s): three wraps
        // show the loop goes on.
        const bool looped = pollUntil([&] { return wraps >= 3; },
                                      [&] {
                                          voice.update();
                                          const int now = voice.getLastQueuedChunk();
                                          // With two chunks the index goes 1, 0, 1, 0, and each
                                          // change to 0 is a wrap.
                                          if (now != previous && now == 0)
                                              ++wraps;
                                          // With one chunk the index stays at 0 and the test above
                                          // cannot fire, so a use count of 2 is looked for
                                          // instead.
                                          if (chunks == 1 && resource->getChunk(0)->getUseCount() == 2)
                                              ++wraps; // chunk 0 queued behind itself
                                          previous = now;
                                      });
        EXPECT_TRUE(looped);
        EXPECT_TRUE(voice.isPlaying());
        voice.stop();
        EXPECT_FALSE(voice.isPlaying());
        for (int i = 0; i < chunks; ++i)
            EXPECT_EQ(resource->getChunk(i)->getUseCount(), 0);
    }
}

// Covers two ways to have no chunks: a valid Ogg stream of zero frames, and bytes that are no Ogg
// at all. Neither may fail in construction, play() or update(), and the voice must not report that
// it is playing.
TEST_F(SoundOalTest, SoundWithoutChunksEndsAtOnce)
{
    const std::string empty = makeOgg(0, 1);
    SoundDescription description("silence", 0, 1.0f, false, 0);
    ZK::SoundResourceOal resource(description, empty.data(), empty.size());
    // 11 is the length of the text without its terminating zero.
    ZK::SoundResourceOal damaged(description, "not a sound", 11);
    for (ZK::SoundResourceOal* r : {&resource, &damaged}) {
        ZK::SoundOal voice(r);
        voice.play();
        voice.update();
        EXPECT_FALSE(voice.isPlaying());
    }
}

TEST_F(SoundOalTest, ReleasedSourceFallsSilent)
{
    // About 0.56 s of sound, long enough for the voice to be still playing when its source is
    // taken away.
    auto resource = makeResource(3 * 8192, 2);
    ZK::SoundOal voice(resource.get());
    voice.play();
    EXPECT_TRUE(voice.isPlaying());
    // Must also return the queued chunks, or their use counts would stay up with no source left to
    // finish them.
    voice.releaseSource();
    EXPECT_FALSE(voice.isCreated());
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(resource->getChunk(0)->getUseCount(), 0);
    voice.update(); // nothing to do, no OpenAL call on a deleted source
    voice.setVolume(0.5f);
    EXPECT_FALSE(voice.isPlaying());
}
