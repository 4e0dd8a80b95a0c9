#include "animation.h"
#include "animationeditor/particlescenenode.h"
#include "file_system.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "pool_poison.h"
#include "sprite_manager.h"
#include "timer_manager.h"

#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using ZK::ParticleFX;
using ZK::Vector2;

// A looped point emitter at rate 10 that lives for ever.
const char* const kLoopedFx = R"(<root><ParticleFX>
<mPosition x="0" y="0"/>
<mParticleEmitters sz="2">
 <e0 class_name="ParticlePointEmitter">
  <mMaxParticlesCount v="8"/>
  <mEmitRate><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="10"/></e0></e0></mValues><mLinesCount v="1"/></mEmitRate>
  <mInitialLifeTime><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="5"/></e0></e0></mValues><mLinesCount v="1"/></mInitialLifeTime>
  <mEmitterLifeTime v="1"/><mLooped v="1"/>
 </e0>
 <e1 class_name="ParticleCircleEmitter"><mRadius v="4"/><mMaxParticlesCount v="2"/></e1>
</mParticleEmitters>
<mLoopedAnimation v="1"/>
</ParticleFX></root>)";

// An emitter of one 0.2 s burst that does not loop.
const char* const kShortFx = R"(<root><ParticleFX>
<mParticleEmitters sz="1">
 <e0 class_name="ParticlePointEmitter">
  <mMaxParticlesCount v="4"/>
  <mEmitRate><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="20"/></e0></e0></mValues><mLinesCount v="1"/></mEmitRate>
  <mInitialLifeTime><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="0.1"/></e0></e0></mValues><mLinesCount v="1"/></mInitialLifeTime>
  <mEmitterLifeTime v="0.2"/>
 </e0>
</mParticleEmitters>
<mDestroyIfDead v="%DEAD%"/>
</ParticleFX></root>)";

const char* const kEmptyFx = "<root><ParticleFX><mPosition x=\"1\" y=\"2\"/></ParticleFX></root>";

// A two-frame "pos" path of one second per frame.
const char* const kPath = "Animation = { Frames = { { duration = 1, pos = {0, 0} }, "
                          "{ duration = 1, pos = {10, 20} } } }\n";

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    text.replace(text.find(key), key.size(), value);
    return text;
}

int64_t gTicks = 0;
int64_t ticks()
{
    return gTicks;
}

class ParticleSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZK::setClockSource(&ticks, 1000);
        mFactory = std::make_unique<ZK::ObjectFactory>();
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mTimer = std::make_unique<ZK::TimerManager>();
        mSystem = std::make_unique<ZK::ParticleSystem>();
        addFile("looped_fx", kLoopedFx);
        addFile("short_fx", replaced(kShortFx, "%DEAD%", "0"));
        addFile("dying_fx", replaced(kShortFx, "%DEAD%", "1"));
        addFile("empty_fx", kEmptyFx);
    }
    void TearDown() override
    {
        mSystem.reset();
        mTimer.reset();
        mFileSystem.reset();
        mFactory.reset();
        ZK::setClockSource(nullptr, 0);
    }

    void addFile(const std::string& id, const std::string& text, const std::string& ext = ".xml")
    {
        mRoot.write(id + ext, text);
        mFileSystem->setFileLocation(id, "/" + id + ext, "default");
    }

    // One frame of the timer of `seconds`, then the system's update.
    void frame(float seconds)
    {
        gTicks += static_cast<int64_t>(seconds * 1000.0f + 0.5f);
        mTimer->update();
        mSystem->update();
    }

    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::ObjectFactory> mFactory;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    std::unique_ptr<ZK::TimerManager> mTimer;
    std::unique_ptr<ZK::ParticleSystem> mSystem;
};

// Effect --------------------------------------------------------------------

TEST_F(ParticleSystemTest, EffectWithoutEmittersIsFinishedAtOnce)
{
    ParticleFX* fx = mSystem->createParticleFX("empty_fx", true);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->isFinished());
    EXPECT_EQ(fx->mPosition, Vector2(1, 2));
    EXPECT_EQ(fx->mName, "empty_fx");
}

TEST_F(ParticleSystemTest, CopyHasFreshEmittersOfTheSameClassesAndIsOut)
{
    ParticleFX* first = mSystem->createParticleFX("looped_fx", true);
    first->update(0.5f);
    first->setPlaying(false);
    ParticleFX* copy = mSystem->cloneParticleFX(first);
    ASSERT_EQ(copy->mParticleEmitters.size(), 2u);
    EXPECT_EQ(typeid(*copy->mParticleEmitters[0]), typeid(ZK::ParticlePointEmitter));
    EXPECT_EQ(typeid(*copy->mParticleEmitters[1]), typeid(ZK::ParticleCircleEmitter));
    for (ZK::ParticleEmitter* e : copy->mParticleEmitters) {
        EXPECT_EQ(e->mTime, 0.0f);
        EXPECT_EQ(e->mOwner, copy);
        EXPECT_EQ(e->mAliveCount, 0);
    }
    EXPECT_TRUE(copy->mPlaying);
    EXPECT_EQ(copy->mName, "looped_fx");
    EXPECT_TRUE(mSystem->isActive(copy));
    EXPECT_NE(copy->mParticleEmitters[0], first->mParticleEmitters[0]);
    EXPECT_EQ(copy->setAlpha(0.5f), copy);
    EXPECT_EQ(copy->setPosition(Vector2(3, 4)), copy);
    EXPECT_EQ(copy->mParticleEmitters[1]->mAlpha, 0.5f);
}

TEST_F(ParticleSystemTest, PausedEffectStandsStillButKeepsTheLoopFlag)
{
    addFile("path_anim", kPath, ".lua");
    std::string text = replaced(kLoopedFx, "<mLoopedAnimation v=\"1\"/>",
                                "<mAnimationFilename v=\"path_anim\"/><mLoopedAnimation v=\"0\"/>");
    addFile("walking_fx", text);
    ParticleFX* fx = mSystem->createParticleFX("walking_fx", true);
    ASSERT_NE(fx->mAnimation, nullptr);  // the copy took over the file name
    fx->mAnimation->setLoop(true);
    fx->setPlaying(false);
    fx->update(1.0f);
    EXPECT_FALSE(fx->mAnimation->isLooped());
    EXPECT_EQ(fx->mAnimation->getTime(), 0.0f);
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, 0.0f);
    fx->reset();
    EXPECT_TRUE(fx->mPlaying);
}

TEST_F(ParticleSystemTest, PositionAnimationMovesACopyAndItsEndFinishesTheEffect)
{
    addFile("path_anim", kPath, ".lua");
    std::string text = replaced(kLoopedFx, "<mLoopedAnimation v=\"1\"/>",
                                "<mAnimationFilename v=\"path_anim\"/><mLoopedAnimation v=\"0\"/>");
    addFile("walking_fx", text);
    ParticleFX* fx = mSystem->createParticleFX("walking_fx", true);
    fx->update(0.5f);
    EXPECT_NEAR(fx->mPosition.x, 5.0f, 1e-4f);
    EXPECT_NEAR(fx->mPosition.y, 10.0f, 1e-4f);
    EXPECT_FALSE(fx->isFinished());
    for (int i = 0; i < 4; ++i)
        fx->update(0.5f);
    EXPECT_GT(fx->mParticleEmitters[0]->mAliveCount, 0);
    EXPECT_TRUE(fx->isFinished());
    // A restart plays again and is not finished before its animation ends.
    fx->reset();
    EXPECT_FALSE(fx->isFinished());
    EXPECT_EQ(fx->mAnimation->getTime(), 0.0f);
}

TEST_F(ParticleSystemTest, MissingAnimationLeavesNone)
{
    std::string text = replaced(kLoopedFx, "<mLoopedAnimation v=\"1\"/>", "<mAnimationFilename v=\"nothing_anim\"/>");
    addFile("lost_fx", text);
    ParticleFX* fx = mSystem->createParticleFX("lost_fx", true);
    EXPECT_EQ(fx->mAnimation, nullptr);
    fx->mAnimationFilename.clear();
    fx->loadAnimation();
    EXPECT_EQ(fx->mAnimation, nullptr);
}

// System ----------------------------------------------------------------------

TEST_F(ParticleSystemTest, ReleasedEffectsComeBackInOrderAndReset)
{
    ParticleFX* a = mSystem->createParticleFX("looped_fx", true);
    ParticleFX* b = mSystem->createParticleFX("looped_fx", true);
    EXPECT_NE(a, b);
    a->update(0.5f);
    EXPECT_GT(a->mParticleEmitters[0]->mAliveCount, 0);
    mSystem->releaseParticleFX(a);
    mSystem->releaseParticleFX(b);
    EXPECT_FALSE(mSystem->isActive(a));
    EXPECT_EQ(mSystem->getReleasedCount(), 2u);
    EXPECT_EQ(mSystem->createParticleFX("looped_fx", true), a);
    EXPECT_EQ(a->mParticleEmitters[0]->mTime, 0.0f);
    EXPECT_EQ(a->mParticleEmitters[0]->mAliveCount, 0);
    EXPECT_TRUE(mSystem->isActive(a));
    EXPECT_EQ(mSystem->createParticleFX("looped_fx", true), b);
    mSystem->releaseParticleFX(nullptr);
}

// Clones never come out of the cache, so without a bound every clone given
// back would stay there until shutdown.
TEST_F(ParticleSystemTest, CacheKeepsNoMoreOfANameThanWereEverOutAtOnce)
{
    ParticleFX* source = mSystem->createParticleFX("looped_fx", true);
    std::vector<ParticleFX*> clones;
    for (int i = 0; i < 3; ++i)
        clones.push_back(mSystem->cloneParticleFX(source));
    for (ParticleFX* clone : clones)
        mSystem->releaseParticleFX(clone);
    EXPECT_EQ(mSystem->getReleasedCount("looped_fx"), 3u);
    // Four were out at once: the cache fills up to four and stays there.
    for (int i = 0; i < 50; ++i)
        mSystem->releaseParticleFX(mSystem->cloneParticleFX(source));
    EXPECT_EQ(mSystem->getReleasedCount("looped_fx"), 4u);
    // The earliest given back still come out first.
    EXPECT_EQ(mSystem->createParticleFX("looped_fx", true), clones[0]);
    EXPECT_EQ(mSystem->createParticleFX("looped_fx", true), clones[1]);
    EXPECT_EQ(mSystem->getReleasedCount("looped_fx"), 2u);

    // Other names keep their own count; an effect that was never out is
    // still kept when its name has none cached.
    ParticleFX* empty = mSystem->createParticleFX("empty_fx", true);
    mSystem->releaseParticleFX(empty);
    auto* handMade = new ParticleFX();
    handMade->mName = "hand_made";
    mSystem->releaseParticleFX(handMade);
    EXPECT_EQ(mSystem->getReleasedCount("empty_fx"), 1u);
    EXPECT_EQ(mSystem->getReleasedCount("hand_made"), 1u);
    EXPECT_EQ(mSystem->getReleasedCount("looped_fx"), 2u);
}

TEST_F(ParticleSystemTest, PrototypeCopyIsNotResetButACloneIs)
{
    ParticleFX* fx = mSystem->createParticleFX("looped_fx", true);
    const ParticleFX* prototype = mSystem->getPrototype("looped_fx");
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(mSystem->isActive(prototype));
    // A copy starts from the prototype's state, which init left at time 0.
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, 0.0f);
    fx->update(0.3f);
    fx->setPlaying(false);
    ParticleFX* clone = mSystem->cloneParticleFX(fx);
    EXPECT_TRUE(clone->mPlaying);
    EXPECT_EQ(clone->mParticleEmitters[0]->mTime, 0.0f);
}

TEST_F(ParticleSystemTest, EachFileIsReadOnce)
{
    ParticleFX* a = mSystem->createParticleFX("looped_fx", true);
    // Without the file, every further effect comes from the prototype or the cache.
    std::filesystem::remove(mRoot.path() / "looped_fx.xml");
    std::vector<ParticleFX*> out;
    for (int i = 0; i < 5; ++i)
        out.push_back(mSystem->createParticleFX("looped_fx", true));
    out.push_back(mSystem->cloneParticleFX(a));
    for (ParticleFX* fx : out)
        mSystem->releaseParticleFX(fx);
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(mSystem->createParticleFX("looped_fx", true), nullptr);
}

TEST_F(ParticleSystemTest, MissingFileGivesNullAndIsTriedAgain)
{
    EXPECT_EQ(mSystem->createParticleFX("late_fx", false), nullptr);
    EXPECT_EQ(mSystem->getPrototype("late_fx"), nullptr);
    addFile("late_fx", kEmptyFx);
    EXPECT_NE(mSystem->createParticleFX("late_fx", false), nullptr);
}

using ParticleSystemDeathTest = ParticleSystemTest;

TEST_F(ParticleSystemDeathTest, MissingFileIsFatalWhenAsked)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            mSystem->createParticleFX("absent_fx", true);
        },
        testing::ExitedWithCode(255), "Failed to open file to load xml_iarchive: absent_fx");
}

#ifdef ZK_POOL_POISON
// An effect given back to the cache is poisoned until it comes out again: a
// stale pointer's write is reported, and the effect handed out next in its
// place is usable. The system's end deletes what the cache still holds.
TEST_F(ParticleSystemDeathTest, AWriteToAnEffectGivenBackIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ParticleFX* fx = mSystem->createParticleFX("looped_fx", true);
    ParticleFX* kept = mSystem->createParticleFX("looped_fx", true);
    mSystem->releaseParticleFX(fx);
    mSystem->releaseParticleFX(kept);
    ASSERT_EQ(mSystem->getReleasedCount("looped_fx"), 2u);
    EXPECT_DEATH(fx->setPosition(Vector2(1.0f, 2.0f)), "use-after-poison");
    EXPECT_DEATH(fx->mPlaying = false, "use-after-poison");

    ParticleFX* next = mSystem->createParticleFX("looped_fx", true);
    ASSERT_EQ(next, fx);
    next->setPosition(Vector2(1.0f, 2.0f));
    next->update(0.1f);
}
#endif

TEST(ParticleSystemSingletonDeathTest, SystemNeedsTheObjectFactory)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::ParticleSystem system;
        },
        testing::ExitedWithCode(255), "Singleton not initialized: .*ObjectFactory");
}

TEST_F(ParticleSystemTest, LayerPassUpdatesReleasesAndGoesOn)
{
    mSystem->setUpdateEnabled(false);
    ParticleFX* shortFx = mSystem->createParticleFX("short_fx", true);
    ParticleFX* looped = mSystem->createParticleFX("looped_fx", true);
    ParticleFX* outside = mSystem->createParticleFX("looped_fx", true);
    mSystem->addToLayer(shortFx, 1);
    mSystem->addToLayer(looped, 1);
    mSystem->addToLayer(looped, 0);  // ignored
    EXPECT_EQ(mSystem->getLayerCount(), 2u);
    for (int i = 0; i < 5; ++i)
        frame(0.1f);
    // The short one finished and went back to the cache; the next entry still ran.
    EXPECT_EQ(mSystem->getLayerCount(), 1u);
    EXPECT_FALSE(mSystem->isActive(shortFx));
    EXPECT_EQ(mSystem->getReleasedCount(), 1u);
    EXPECT_NEAR(looped->mParticleEmitters[0]->mTime, 0.5f, 1e-4f);
    // Out of a layer and automatic update off: never advanced.
    EXPECT_EQ(outside->mParticleEmitters[0]->mTime, 0.0f);
    EXPECT_EQ(mSystem->createParticleFX("short_fx", true), shortFx);
}

TEST_F(ParticleSystemTest, LayerEntryWithAFinishedAnimationStopsLooping)
{
    addFile("path_anim", kPath, ".lua");
    addFile("walking_fx", replaced(kLoopedFx, "<mLoopedAnimation v=\"1\"/>",
                                   "<mAnimationFilename v=\"path_anim\"/><mLoopedAnimation v=\"0\"/>"));
    mSystem->setUpdateEnabled(false);
    ParticleFX* fx = mSystem->createParticleFX("walking_fx", true);
    const ZK::ParticleEmitter* emitter = fx->mParticleEmitters[0];
    mSystem->addToLayer(fx, 0);
    for (int i = 0; i < 25; ++i)
        frame(0.1f);
    EXPECT_EQ(mSystem->getLayerCount(), 0u);
    EXPECT_FALSE(emitter->mLooped);
    // The effect waits in the cache, poisoned under AddressSanitizer: the
    // test opens it for its look.
    ASSERT_EQ(mSystem->getReleasedCount("walking_fx"), 1u);
    ZK::unpoisonSlot(fx, sizeof(ParticleFX));
    EXPECT_EQ(fx->mAnimation, nullptr);
    ZK::poisonSlot(fx, sizeof(ParticleFX));
}

TEST_F(ParticleSystemTest, MisusesThatWouldGiveAnEffectTwoOwnersAreRefused)
{
    ParticleFX* fx = mSystem->createParticleFX("looped_fx", true);
    mSystem->releaseParticleFX(fx);
    mSystem->releaseParticleFX(fx);  // already cached
    EXPECT_EQ(mSystem->getReleasedCount(), 1u);
    mSystem->releaseParticleFX(const_cast<ParticleFX*>(mSystem->getPrototype("looped_fx")));
    EXPECT_EQ(mSystem->getReleasedCount(), 1u);
    ParticleFX* layered = mSystem->createParticleFX("looped_fx", true);
    ParticleFX* other = mSystem->createParticleFX("looped_fx", true);
    mSystem->addToLayer(layered, 2);
    mSystem->releaseParticleFX(layered);  // still has its layer entry
    EXPECT_TRUE(mSystem->isActive(layered));
    EXPECT_EQ(mSystem->getReleasedCount(), 0u);
    // Automatic update leaves a layer entry to the layer pass: one update a frame.
    frame(0.1f);
    EXPECT_NEAR(layered->mParticleEmitters[0]->mTime, 0.1f, 1e-4f);
    EXPECT_NEAR(other->mParticleEmitters[0]->mTime, 0.1f, 1e-4f);
}

TEST_F(ParticleSystemTest, AutomaticUpdateDeletesFinishedEffectsThatAskForIt)
{
    ParticleFX* dying = mSystem->createParticleFX("dying_fx", true);
    ParticleFX* keeping = mSystem->createParticleFX("short_fx", true);
    const size_t before = mSystem->getActiveCount();
    // Both run the same emitter, so they finish in the same frame.
    for (int i = 0; i < 20 && !keeping->isFinished(); ++i) {
        ASSERT_TRUE(mSystem->isActive(dying));
        frame(0.1f);
    }
    EXPECT_TRUE(keeping->isFinished());
    EXPECT_FALSE(mSystem->isActive(dying));
    EXPECT_TRUE(mSystem->isActive(keeping));
    EXPECT_EQ(mSystem->getActiveCount(), before - 1);
}

TEST_F(ParticleSystemTest, DyingEffectInALayerIsLeftToTheLayerPass)
{
    ParticleFX* dying = mSystem->createParticleFX("dying_fx", true);
    mSystem->addToLayer(dying, 1);
    for (int i = 0; i < 6; ++i)
        frame(0.1f);
    // Released into the cache by the layer pass, not deleted under its entry.
    EXPECT_EQ(mSystem->getLayerCount(), 0u);
    EXPECT_EQ(mSystem->getReleasedCount(), 1u);
    EXPECT_EQ(mSystem->createParticleFX("dying_fx", true), dying);
}

} // namespace

namespace {

using ParticleSystemConcurrencyTest = ParticleSystemTest;

// Loading threads create, clone and release effects (two of them read one
// new name at the same moment) and build particle scene nodes while the main
// thread runs the frame.
TEST_F(ParticleSystemConcurrencyTest, JobsCreateCloneAndReleaseWhileTheFrameRuns)
{
    mSystem->setUpdateEnabled(false);
    ParticleFX* layered = mSystem->createParticleFX("looped_fx", true);
    mSystem->addToLayer(layered, 1);
    std::atomic<int> ready{0};
    std::atomic<bool> done{false};
    std::vector<ParticleFX*> loadedNew(2, nullptr);
    auto job = [&](int id) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        loadedNew[static_cast<size_t>(id)] = mSystem->createParticleFX("short_fx", true);
        for (int i = 0; i < 30; ++i) {
            ParticleFX* fx = mSystem->createParticleFX(i % 2 == 0 ? "looped_fx" : "empty_fx", true);
            ParticleFX* clone = mSystem->cloneParticleFX(fx);
            fx->update(0.016f);
            mSystem->releaseParticleFX(fx);
            mSystem->releaseParticleFX(clone);
            // A scene being built: a node, its effect, a copy; then dropped.
            auto* node = new AE::ParticleSceneNode;
            node->setParticleFX(i % 3 == 0 ? "short_fx" : "looped_fx");
            node->play(false);
            node->update(0.016f);
            AE::ISceneNode* copy = node->clone(nullptr);
            delete node;
            delete copy;
        }
        mSystem->setUpdateEnabled(false);
    };
    std::thread a(job, 0);
    std::thread b(job, 1);
    std::thread frames([&] {
        while (!done.load()) {
            mSystem->update();
            mSystem->renderLayer(1, 0.5f);
        }
    });
    a.join();
    b.join();
    done = true;
    frames.join();
    ASSERT_NE(loadedNew[0], nullptr);
    ASSERT_NE(loadedNew[1], nullptr);
    EXPECT_NE(loadedNew[0], loadedNew[1]);
    EXPECT_NE(mSystem->getPrototype("short_fx"), nullptr);
    EXPECT_EQ(loadedNew[0]->mName, "short_fx");
    // Every effect the jobs took went back: out are the layer's and the two new ones.
    EXPECT_EQ(mSystem->getActiveCount(), 3u);
}

} // namespace
