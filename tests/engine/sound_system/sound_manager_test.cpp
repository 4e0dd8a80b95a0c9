#include "sound_test_support.h"

#include "pool_poison.h"
#include "sound_system/sound_resource_oal.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

using ZK::SoundManager;
using ZKTest::MediaSoundFixture;

namespace {

class SoundManagerTest : public MediaSoundFixture
{
protected:
    std::vector<float> volumesOf(const std::vector<unsigned>& handles)
    {
        std::vector<float> volumes;
        for (unsigned handle : handles) {
            ZK::SoundOal* sound = mSound->findSound(handle);
            volumes.push_back(sound != nullptr && sound->isCreated() ? sound->getVolume() : -1.0f);
        }
        return volumes;
    }
    void updates(int count)
    {
        for (int i = 0; i < count; ++i)
            mSound->update();
    }
};

MATCHER_P(FloatsNear, expected, "")
{
    if (arg.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i] - expected[i]) > 1e-5f)
            return false;
    return true;
}

} // namespace

// Five effects of one priority rank newest first at 1.0, 0.8, 0.6, 0.4, 0.2;
// a sixth that scores higher than the last one pushes the oldest out.
TEST_F(SoundManagerTest, FiveEffectsAreRankedNewestFirstAndTheSixthPushesTheLastOut)
{
    addSound("effect");
    const unsigned effect = load("effect", 0, 1.0f, true, 1);
    ASSERT_NE(effect, 0u);

    std::vector<unsigned> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(mSound->createAndPlay(effect));
    EXPECT_EQ(handles, (std::vector<unsigned>{1, 2, 3, 4, 5}));
    EXPECT_THAT(volumesOf(handles), FloatsNear(std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_NEAR(gainOf(5), 1.0f, 1e-5f);
    EXPECT_NEAR(gainOf(1), 0.2f, 1e-5f);

    const unsigned sixth = mSound->createAndPlay(effect);
    EXPECT_EQ(sixth, 6u);
    handles.push_back(sixth);
    EXPECT_THAT(volumesOf(handles), FloatsNear(std::vector<float>{-1.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_FALSE(mSound->isPlaying(1)) << "the oldest effect should have fallen silent";
    EXPECT_TRUE(mSound->isPlaying(2));
    EXPECT_EQ(mSound->getPrioritySoundCount(), 5u);
}

TEST_F(SoundManagerTest, EffectScoringNoHigherThanTheLastOfFiveIsRefused)
{
    addSound("effect");
    addSound("quiet");
    addSound("louder");
    addSound("music");
    const unsigned effect = load("effect", 0, 1.0f, true, 1);
    const unsigned quiet = load("quiet", 0, 0.2f, true, 1);   // score 0.2 against 0.2
    const unsigned louder = load("louder", 0, 0.3f, true, 1); // score 0.3
    const unsigned music = load("music", 1, 1.0f, true, 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(mSound->createAndPlay(effect), 0u);

    EXPECT_EQ(mSound->createAndPlay(quiet), 0u);
    EXPECT_EQ(mSound->getPrioritySoundCount(), 5u);
    EXPECT_TRUE(mSound->isPlaying(1)) << "a refused effect must not silence anyone";

    // Music is never ranked: it starts and the five effects keep their places.
    const unsigned musicVoice = mSound->createAndPlay(music);
    EXPECT_NE(musicVoice, 0u);
    EXPECT_TRUE(mSound->isPlaying(musicVoice));
    EXPECT_EQ(mSound->getPrioritySoundCount(), 5u);
    EXPECT_THAT(volumesOf({1, 2, 3, 4, 5}), FloatsNear(std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));

    // 0.3 beats the last one's 0.2 x 1: it enters at the front (volume 1.0 then
    // ranks it first by its new score), and handle 1 is pushed out.
    const unsigned entered = mSound->createAndPlay(louder);
    EXPECT_NE(entered, 0u);
    EXPECT_FALSE(mSound->isPlaying(1));
    EXPECT_EQ(mSound->getPrioritySoundCount(), 5u);
}

// With all 63 voices alive nothing more starts, not even an effect that the
// priority rule would let in, and no voice is silenced for it. A stopped voice
// keeps its handle through six updates; the seventh frees it for reuse.
TEST_F(SoundManagerTest, AllVoicesBusyThenAStoppedVoiceIsFreedOnTheSeventhUpdate)
{
    addSound("music");
    addSound("effect");
    addSound("urgent");
    const unsigned music = load("music", 1, 1.0f, true, 0);
    const unsigned effect = load("effect", 0, 1.0f, true, 1);
    const unsigned urgent = load("urgent", 0, 1.0f, false, 100);
    for (unsigned expected = 1; expected <= 5; ++expected)
        ASSERT_EQ(mSound->createAndPlay(effect), expected);
    for (unsigned expected = 6; expected <= 63; ++expected)
        ASSERT_EQ(mSound->createAndPlay(music), expected);

    EXPECT_EQ(mSound->createAndPlay(music), 0u);
    EXPECT_EQ(mSound->createAndPlay(urgent), 0u);
    EXPECT_THAT(volumesOf({1, 2, 3, 4, 5}), FloatsNear(std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    for (unsigned handle = 1; handle <= 63; ++handle)
        EXPECT_TRUE(mSound->isPlaying(handle)) << handle;

    EXPECT_EQ(mSound->stop(40), 0);
    EXPECT_FALSE(mSound->isPlaying(40));
    updates(6);
    EXPECT_NE(mSound->findSound(40), nullptr) << "freed before its sixth update";
    EXPECT_EQ(mSound->createAndPlay(music), 0u);
    updates(1);
    EXPECT_EQ(mSound->findSound(40), nullptr);

    // The search goes on after the last slot given (63), wraps and skips the
    // taken ones: the new voice takes slot 40 under a number of its own.
    const unsigned reused = mSound->createAndPlay(urgent);
    EXPECT_NE(reused, 0u);
    EXPECT_NE(reused, 40u);
    EXPECT_EQ(reused % SoundManager::kMaxSounds, 40u);
    EXPECT_EQ(mSound->getSoundHandles().size(), 63u);
    EXPECT_FALSE(mSound->isPlaying(40));
    EXPECT_EQ(mSound->getPrioritySoundCount(), 5u);
    EXPECT_FALSE(mSound->isPlaying(1)) << "the lowest effect makes room for the urgent one";
}

// A handle names one voice only: once its voice is freed, the number is never
// given to another voice, and calls through it reach no voice, even when a
// new voice took over the slot.
TEST_F(SoundManagerTest, AHandleWhoseVoiceWasFreedReachesNoOtherVoice)
{
    addSound("blip", 256);
    addSound("long");
    const unsigned blip = load("blip", 1, 1.0f, false, 0);
    const unsigned longId = load("long", 1, 1.0f, true, 0);
    const unsigned old = mSound->createAndPlay(blip);
    ASSERT_NE(old, 0u);
    ASSERT_TRUE(ZKTest::pollUntil([&] { return !mSound->isPlaying(old); }, [&] { mSound->update(); }));
    updates(SoundManager::kMinimumAge + 1);
    ASSERT_EQ(mSound->findSound(old), nullptr) << "the ended voice is freed";

    // Every slot busy: one of these voices sits where the ended one was.
    std::vector<unsigned> voices;
    for (unsigned handle; (handle = mSound->createAndPlay(longId)) != 0;) {
        ASSERT_EQ(mSound->setVolume(handle, 0.9f), 0);
        voices.push_back(handle);
    }
    ASSERT_EQ(voices.size(), SoundManager::kMaxSounds - 1);
    std::set<unsigned> distinct(voices.begin(), voices.end());
    EXPECT_EQ(distinct.size(), voices.size());
    EXPECT_EQ(distinct.count(old), 0u) << "the old number is not given out again";

    struct Case {
        const char* call;
        std::function<bool()> answersNoVoice;
    } cases[] = {
        {"isPlaying", [&] { return !mSound->isPlaying(old); }},
        {"findSound", [&] { return mSound->findSound(old) == nullptr; }},
        {"setVolume", [&] { return mSound->setVolume(old, 0.1f) == 1; }},
        {"stop", [&] { return mSound->stop(old) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(c.answersNoVoice());
        for (unsigned handle : voices) {
            EXPECT_TRUE(mSound->isPlaying(handle)) << handle;
            EXPECT_NEAR(volumesOf({handle})[0], 0.9f, 1e-5f) << handle;
        }
    }
}

// Voices started and freed one after the other over many rounds of the slots
// all get numbers of their own.
TEST_F(SoundManagerTest, HandleNumbersAreNotReusedAcrossManyVoices)
{
    addSound("effect");
    const unsigned effect = load("effect", 1, 1.0f, false, 0);
    std::set<unsigned> given;
    for (unsigned round = 0; round < 3 * SoundManager::kMaxSounds; ++round) {
        const unsigned handle = mSound->createAndPlay(effect);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(given.insert(handle).second) << "number " << handle << " given twice, round " << round;
        ASSERT_LE(handle, static_cast<unsigned>(std::numeric_limits<int>::max())) << "holders keep handles as int";
        EXPECT_TRUE(mSound->isPlaying(handle));
        mSound->stop(handle);
        updates(SoundManager::kMinimumAge + 1);
        EXPECT_EQ(mSound->findSound(handle), nullptr);
    }
}

#ifdef ZK_POOL_POISON
namespace {
class SoundManagerDeathTest : public SoundManagerTest
{
};
} // namespace

// A voice the manager freed is reported when a stale pointer still uses it,
// also after later voices were made (and some of them freed): they are made
// elsewhere in the pool, and are usable.
TEST_F(SoundManagerDeathTest, AFreedVoiceUsedThroughAStalePointerIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    addSound("effect");
    const unsigned effect = load("effect", 1, 1.0f, false, 0);
    for (int later : {0, 3, 8}) {
        SCOPED_TRACE(later);
        const unsigned handle = mSound->createAndPlay(effect);
        ZK::SoundOal* voice = mSound->findSound(handle);
        ASSERT_NE(voice, nullptr);
        mSound->stop(handle);
        updates(SoundManager::kMinimumAge + 1);
        ASSERT_EQ(mSound->findSound(handle), nullptr) << "the stopped voice is freed";
        for (int i = 0; i < later; ++i) {
            const unsigned next = mSound->createAndPlay(effect);
            ZK::SoundOal* nextVoice = mSound->findSound(next);
            ASSERT_NE(nextVoice, nullptr);
            EXPECT_NE(nextVoice, voice);
            EXPECT_EQ(mSound->setVolume(next, 0.5f), 0);
            EXPECT_NEAR(nextVoice->getVolume(), 0.5f, 1e-6f);
            if (i % 2 == 1) {
                mSound->stop(next);
                updates(SoundManager::kMinimumAge + 1);
                ASSERT_EQ(mSound->findSound(next), nullptr);
            }
        }
        EXPECT_DEATH(voice->setVolume(0.5f), "use-after-poison");
    }
}
#endif

// gain = master x group volume x resource volume x voice volume, clamped to 0..1.
TEST_F(SoundManagerTest, GroupVolumesScaleEveryVoiceOfTheirGroup)
{
    addSound("effect");
    addSound("music");
    addSound("ambient");
    addSound("loud");
    const unsigned effect = mSound->createAndPlay(load("effect", 0, 0.5f, true, 1));
    const unsigned music = mSound->createAndPlay(load("music", 1, 0.8f, true, 0));
    const unsigned ambient = mSound->createAndPlay(load("ambient", 2, 1.0f, true, 0));
    const unsigned loud = mSound->createAndPlay(load("loud", 2, 3.0f, true, 0));
    ASSERT_TRUE(effect && music && ambient && loud);
    EXPECT_NEAR(gainOf(effect), 0.5f, 1e-5f);
    EXPECT_NEAR(gainOf(music), 0.8f, 1e-5f);
    EXPECT_NEAR(gainOf(loud), 1.0f, 1e-5f) << "not clamped";

    struct Case
    {
        int group;
        float volume;
        float effect, music, ambient, loud;
    };
    const Case cases[] = {
        {0, 0.5f, 0.25f, 0.8f, 1.0f, 1.0f},
        {1, 0.25f, 0.25f, 0.2f, 1.0f, 1.0f},
        {2, 0.1f, 0.25f, 0.2f, 0.1f, 0.3f},
        {7, 0.0f, 0.25f, 0.2f, 0.1f, 0.3f}, // no such group: only reapplies
        {0, 0.0f, 0.0f, 0.2f, 0.1f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " volume " << c.volume);
        mSound->setGroupVolume(c.group, c.volume);
        EXPECT_NEAR(gainOf(effect), c.effect, 1e-5f);
        EXPECT_NEAR(gainOf(music), c.music, 1e-5f);
        EXPECT_NEAR(gainOf(ambient), c.ambient, 1e-5f);
        EXPECT_NEAR(gainOf(loud), c.loud, 1e-5f);
    }
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(7), 1.0f);
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(-1), 1.0f);
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(2), 0.1f);

    mSound->setSoundVolume(1.0f);
    mSound->setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(0), 1.0f);
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(1), 0.5f);
    EXPECT_FLOAT_EQ(mSound->getGroupVolume(2), 0.1f) << "the music volume sets group 1 only";
    EXPECT_NEAR(gainOf(music), 0.4f, 1e-5f);

    EXPECT_EQ(mSound->setVolume(music, 0.5f), 0);
    EXPECT_NEAR(gainOf(music), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(mSound->getMasterVolume(), 1.0f);
}

TEST_F(SoundManagerTest, ResourcesAreCountedSharedByNameAndUnloadedWithTheirVoices)
{
    addSound("a");
    addSound("b");
    addSound("c");
    const unsigned a = load("a", 0, 1.0f, true, 1);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(load("a", 1, 0.5f, false, 3), 0u) << "a second load of one name";
    EXPECT_EQ(mSound->retainResource(SoundDescription("a", 2, 0.1f, false, 9)), a);
    EXPECT_EQ(mSound->findResource(a)->getReferenceCount(), 2);
    EXPECT_EQ(mSound->retainResource(SoundDescription("unknown", 0, 1.0f, false, 0)), 0u);

    const unsigned voice = mSound->createAndPlay(a);
    ASSERT_NE(voice, 0u);
    mSound->releaseResource(a);
    EXPECT_NE(mSound->findResource(a), nullptr);
    EXPECT_TRUE(mSound->isPlaying(voice));
    mSound->releaseResource(a);
    EXPECT_EQ(mSound->findResource(a), nullptr);
    EXPECT_EQ(mSound->findSound(voice), nullptr) << "the voices of an unloaded sound go with it";
    EXPECT_EQ(mSound->getPrioritySoundCount(), 0u);
    EXPECT_EQ(mSound->retainResource(SoundDescription("a", 0, 1.0f, false, 0)), 0u);

    // Ids go round: the freed id 1 comes again only after the others.
    EXPECT_EQ(load("b", 0, 1.0f, false, 0), 2u);
    EXPECT_EQ(load("a", 0, 1.0f, false, 0), 3u);
    EXPECT_EQ(load("c", 0, 1.0f, false, 0), 4u);

    // Playing by name loads the sound once (group 0, volume 1, not looped,
    // priority 0) and keeps it.
    addSound("by_name");
    const unsigned first = mSound->createAndPlay("by_name");
    const unsigned second = mSound->createAndPlay(std::string("by_name"));
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    ZK::SoundOal* voiceByName = mSound->findSound(first);
    ASSERT_NE(voiceByName, nullptr);
    EXPECT_EQ(voiceByName->getResource(), mSound->findSound(second)->getResource());
    EXPECT_EQ(voiceByName->getResource()->getGroup(), 0);
    EXPECT_FALSE(voiceByName->getResource()->isLooped());
    EXPECT_EQ(voiceByName->getResource()->getPriority(), 0u);
    EXPECT_EQ(voiceByName->getResource()->getReferenceCount(), 1);
}

// Ids and handles outside the tables, or naming nothing, are refused.
TEST_F(SoundManagerTest, OutOfRangeAndUnusedIdsAndHandlesAreRefused)
{
    addSound("a");
    const unsigned a = load("a", 0, 1.0f, false, 0);
    for (unsigned id : {0u, 17u, 1023u, 1024u, 5000u, 0xffffffffu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(mSound->createAndPlay(id), 0u);
        mSound->releaseResource(id);
        mSound->setResourceLooped(id, true);
        EXPECT_EQ(mSound->findResource(id), nullptr);
    }
    for (unsigned handle : {0u, 9u, 63u, 64u, 1000u, 0xffffffffu}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(mSound->stop(handle), 1);
        EXPECT_EQ(mSound->setVolume(handle, 0.5f), 1);
        EXPECT_FALSE(mSound->isPlaying(handle));
        EXPECT_EQ(mSound->findSound(handle), nullptr);
    }
    EXPECT_EQ(mSound->findResource(a)->getReferenceCount(), 1);
    EXPECT_EQ(mSound->createAndPlay(static_cast<const char*>(nullptr)), 0u);
}

// A missing or damaged file gives a resource that plays silence: its voices
// end at once and are freed as usual.
TEST_F(SoundManagerTest, MissingAndDamagedFilesLoadAsSilentResources)
{
    addFile("damaged", "OggS but nothing after it");
    addFile("six_channels", ZKTest::makeOgg(9000, 6));
    for (const char* name : {"damaged", "six_channels", "not_listed"}) {
        SCOPED_TRACE(name);
        const unsigned id = load(name, 0, 1.0f, false, 5);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(mSound->findResource(id)->getChunkCount(), 0);
        const unsigned handle = mSound->createAndPlay(id);
        ASSERT_NE(handle, 0u);
        EXPECT_FALSE(mSound->isPlaying(handle));
        updates(7);
        EXPECT_EQ(mSound->findSound(handle), nullptr);
    }
}

TEST_F(SoundManagerTest, StopAllStopsEveryVoiceAndLoopFlagFollowsLaterVoices)
{
    addSound("music");
    addSound("effect");
    const unsigned music = load("music", 1, 1.0f, true, 0);
    const unsigned effect = load("effect", 0, 1.0f, false, 0);
    const unsigned m = mSound->createAndPlay(music);
    const unsigned e = mSound->createAndPlay(effect);
    mSound->stopAll();
    EXPECT_FALSE(mSound->isPlaying(m));
    EXPECT_FALSE(mSound->isPlaying(e));

    mSound->setResourceLooped(effect, true);
    EXPECT_TRUE(mSound->findResource(effect)->isLooped());
    const unsigned looped = mSound->createAndPlay(effect);
    EXPECT_TRUE(mSound->isPlaying(looped));
    mSound->setResourceLooped(effect, false);
    EXPECT_FALSE(mSound->findResource(effect)->isLooped());
}

// The sound table: records { filename, volume, group, looped, priority }.
TEST_F(SoundManagerTest, SoundTableLoadsEveryNamedSound)
{
    for (const char* name : {"one", "two", "three", "four"})
        addSound(name, 1000);
    addFile("sound_table_lua", R"(
SoundResources = {
    { filename = "one", volume = 0.5, group = 1, looped = 1, priority = 7 },
    { filename = "two", looped = true },
    { filename = "three", priority = 4294967295, group = 2, looped = 0 },
    { filename = "", volume = 0.1 },
    "not a record",
    { volume = 0.3 },
    { filename = "one", volume = 0.9 },
    { filename = "four", group = 0, volume = 2.5 },
}
)");
    addFile("no_table_lua", "Other = { { filename = \"one\" } }");
    addFile("broken_lua", "SoundResources = { {");

    EXPECT_FALSE(mSound->loadResourceList("missing_lua", "default"));
    EXPECT_FALSE(mSound->loadResourceList("no_table_lua", "default"));
    EXPECT_FALSE(mSound->loadResourceList("broken_lua", "default"));
    ASSERT_TRUE(mSound->loadResourceList("sound_table_lua", "default"));

    struct Expected
    {
        const char* name;
        float volume;
        int group;
        bool looped;
        unsigned priority;
    };
    const Expected expected[] = {
        {"one", 0.5f, 1, true, 7},
        {"two", 1.0f, 0, false, 0}, // a Lua boolean is not a number: not looped
        {"three", 1.0f, 2, false, 4294967295u},
        {"four", 2.5f, 0, false, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const unsigned id = mSound->retainResource(SoundDescription(e.name, 0, 1.0f, false, 0));
        ASSERT_NE(id, 0u);
        const ZK::SoundResourceOal* resource = mSound->findResource(id);
        EXPECT_FLOAT_EQ(resource->getVolume(), e.volume);
        EXPECT_EQ(resource->getGroup(), e.group);
        EXPECT_EQ(resource->isLooped(), e.looped);
        EXPECT_EQ(resource->getPriority(), e.priority);
        EXPECT_EQ(resource->getReferenceCount(), 2);
        EXPECT_EQ(resource->getChunkCount(), 1);
    }
    // Loading the table again changes nothing: every name is loaded already.
    EXPECT_TRUE(mSound->loadResourceList("sound_table_lua", "default"));
    EXPECT_EQ(mSound->findResource(5), nullptr);
}
