/*
 * Tests the emitter's life cycle: how owed time turns into particles, how slots are taken, freed
 * and resized, and when an emitter or a whole effect counts as finished. Each update adds to an
 * accumulator, pays for births in whole emission intervals from a linked list of free slots, and
 * then ages the live particles, so a newborn is already one step old when update returns. The
 * fixture keeps one effect as the owner of the emitters that add creates, and tests then call
 * update, or a single stage of it, on one emitter. The shape tests at the end skip emission and
 * place slot 0 directly, with seeds chosen to force particular random draws.
 */
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "random.h"

#include "support/fatal_answer.h"
#include "support/particle_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Config = ZKTest::EmitterSetup;
using ZKTest::configure;

// Live particles born in the last update of dt (aged exactly dt since).
int bornInLastUpdate(const ZK::ParticleEmitter& e, float dt)
{
    int n = 0;
    // Comparing floats with == works here because an age starts at 0, and 0 + dt is exactly dt. A
    // particle that was born and died in the same update is not counted.
    for (int i = 0; i < e.mCapacity; ++i)
        n += !e.mParticles[i].mDead && e.mParticles[i].mAge == dt ? 1 : 0;
    return n;
}

int alive(const ZK::ParticleEmitter& e)
{
    // Counts the slots themselves and not mAliveCount, so tests can hold the emitter's own count
    // against it.
    int n = 0;
    for (int i = 0; i < e.mCapacity; ++i)
        n += e.mParticles[i].mDead ? 0 : 1;
    return n;
}

// The engine's generator steps a 32-bit state s -> s * 214013 + 2531011 and
// gives bits 16..30. This finds a seed whose first two draws are the given
// values (searching the states whose first output is `first`).
unsigned seedFor(int first, int second)
{
    const uint32_t a = 214013u;
    const uint32_t c = 2531011u;
    uint32_t inverse = 1;  // a^-1 mod 2^32 by Newton's iteration
    // The multiplier is odd, so 1 is its inverse in the lowest bit, and each round doubles the
    // number of correct bits: 1, 2, 4, 8, 16, 32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    // Bit 31 and the low 16 bits do not show in the first draw, which leaves 2 * 65536 states to
    // try. Each second draw is one of 32768 values, so about four of these states fit.
    for (uint32_t high = 0; high < 2; ++high) {
        for (uint32_t low = 0; low < 65536u; ++low) {
            const uint32_t s1 = (high << 31) | (static_cast<uint32_t>(first) << 16) | low;
            const uint32_t s2 = s1 * a + c;
            if (static_cast<int>((s2 >> 16) & 0x7FFFu) == second)
                return (s1 - c) * inverse;
        }
    }
    ADD_FAILURE() << "no seed gives " << first << ", " << second;
    // ADD_FAILURE does not end the test, so a seed is still returned and the test goes on, already
    // marked as failed.
    return 0;
}

class ParticleEmitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFactory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
    }

    // An effect holding one emitter of class E, initialised as the effect does.
    template <class E = ZK::ParticleEmitter>
    E* add(const Config& s)
    {
        E* e = configure(new E(), s);
        mFx.mParticleEmitters.push_back(e);
        // Sets the owner and starts this emitter alone. Running the effect's init would start the
        // emitters added earlier once more.
        e->mOwner = &mFx;
        e->init();
        return e;
    }

    std::unique_ptr<ZK::ObjectFactory> mFactory;
    ZK::ParticleFX mFx;
};

// Counts the particles each update brings.
std::vector<int> emittedPerUpdate(ZK::ParticleEmitter& e, float dt, int updates)
{
    std::vector<int> counts;
    for (int i = 0; i < updates; ++i) {
        // The difference equals the births as long as nothing dies in the same update, so the
        // caller has to choose a life long enough for that.
        const int before = alive(e);
        e.update(dt);
        counts.push_back(alive(e) - before);
    }
    return counts;
}

TEST_F(ParticleEmitterTest, EmissionFollowsRateAndCoefficient)
{
    struct Case
    {
        float coef;
        std::vector<int> expected;
    };
    // The counts fit an interval of 0.5 s at coefficient 1. The first update owes 0.5, which is
    // not above the interval, so nothing comes; the next owes 1.0, pays one and keeps 0.5. At
    // coefficient 2 the interval is 0.25: 0.5 pays one, then 0.75 pays two.
    const Case cases[] = {
        {1.0f, {0, 1, 1, 1, 1}},
        {2.0f, {1, 2, 2, 2, 2}},
        {0.0f, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZK::ParticleEmitter* e = add(Config{});
        e->setEmitCoef(c.coef);
        EXPECT_EQ(emittedPerUpdate(*e, 0.5f, 5), c.expected) << "coef " << c.coef;
        if (c.coef == 0.0f) {
            EXPECT_FLOAT_EQ(e->mEmitAccumulator, 2.5f);  // owed, never paid
        }
    }
}

TEST_F(ParticleEmitterTest, NeverMoreThanTheSlotCount)
{
    Config s;
    // Each update asks for about ten particles against five slots, so the limit is reached at
    // once.
    s.rate = 100.0f;
    s.maxParticles = 5;
    ZK::ParticleEmitter* e = add(s);
    for (int i = 0; i < 20; ++i) {
        e->update(0.1f);
        EXPECT_LE(alive(*e), 5);
        EXPECT_EQ(e->mAliveCount, alive(*e));
    }
    // All five alive when the update starts: nothing emitted, nothing owed.
    ASSERT_EQ(e->mAliveCount, 5);
    // Calls the emission stage alone, so no ageing pass can free a slot in between.
    e->emitParticles(0.5f);
    EXPECT_EQ(e->mEmitAccumulator, 0.0f);
    EXPECT_EQ(alive(*e), 5);
}

TEST_F(ParticleEmitterTest, ShortLivedParticleDiesInItsOwnUpdateAndItsSlotComesNext)
{
    Config s;
    s.rate = 10.0f;  // one particle per update of 0.1 s from the second on
    s.life = 0.1f;
    s.maxParticles = 3;
    ZK::ParticleEmitter* e = add(s);
    // The first update owes 0.1 s, exactly one interval, and emits nothing because the owed time
    // has to exceed the interval. From then on one interval stays owed, and each update adds one
    // and pays one.
    e->update(0.1f);
    for (int i = 0; i < 5; ++i) {
        const float accumulator = e->mEmitAccumulator;
        e->update(0.1f);
        EXPECT_FLOAT_EQ(e->mEmitAccumulator, accumulator) << "one interval owed and paid";
        EXPECT_EQ(e->mAliveCount, 0) << i;
        // A life of 0.1 s is used up by the ageing in the same update. The slot goes back to the
        // front of the free list, so slot 0 is used over and over and slots 1 and 2 stay
        // untouched.
        EXPECT_TRUE(e->mParticles[0].mDead);
        EXPECT_EQ(e->mFreeHead, 0) << "the freed slot is the next one used";
        EXPECT_FLOAT_EQ(e->mParticles[0].mAge, 0.1f) << "aged in the update that emitted it";
    }
    // The other slots were never used.
    EXPECT_EQ(e->mParticles[1].mAge, 0.0f);
    EXPECT_EQ(e->mParticles[2].mAge, 0.0f);
}

TEST_F(ParticleEmitterTest, LoopedLifeWithDelayPausesEveryLoopAndNeverFinishes)
{
    Config s;
    s.rate = 10.0f;
    s.emitterLife = 2.0f;
    s.delay = 0.5f;
    // Plenty of slots, so a pause in emission can come from the delay alone and not from a full
    // emitter.
    s.maxParticles = 200;
    ZK::ParticleEmitter* e = add(s);
    int loops = 0;
    int emittedThisLoop = 0;
    for (int i = 0; i < 130; ++i) {
        const float before = e->mTime;
        const int count = alive(*e);
        e->update(0.05f);
        // Time running backwards is the sign of a new loop. The delay is part of the 2 s life,
        // which leaves 1.5 s at 10 per second, or about 15 particles a loop; the check asks for
        // more than 10.
        if (e->mTime < before) {
            // A new loop: its first update (time 0) emits nothing.
            EXPECT_GT(emittedThisLoop, 10) << "loop " << loops;
            ++loops;
            emittedThisLoop = 0;
        }
        const int emitted = alive(*e) - count;
        if (e->mTime <= 0.5f) {
            EXPECT_EQ(emitted, 0) << "emitted during the delay, loop " << loops << " time " << e->mTime;
        }
        emittedThisLoop += emitted;
        EXPECT_FALSE(e->isFinished());
    }
    // 130 updates of 0.05 s make 6.5 s, enough for three restarts of a 2 s life.
    EXPECT_EQ(loops, 3);
    EXPECT_FALSE(mFx.isFinished());
}

TEST_F(ParticleEmitterTest, UnloopedEmitterFinishesWhenItsLastParticleDies)
{
    Config s;
    s.rate = 10.0f;
    s.life = 0.3f;
    s.emitterLife = 2.0f;
    s.looped = false;
    ZK::ParticleEmitter* e = add(s);
    // The test keeps its own clock, and -1 stands for "has not happened". The cap of 60 updates
    // ends the loop if the emitter never finishes, and the check on finishedAt then fails.
    float clock = 0.0f;
    float lastEmission = -1.0f;
    float finishedAt = -1.0f;
    for (int i = 0; i < 60 && finishedAt < 0.0f; ++i) {
        e->update(0.1f);
        clock += 0.1f;
        if (bornInLastUpdate(*e, 0.1f) > 0)
            lastEmission = clock;
        if (e->isFinished())
            finishedAt = clock;
        else
            EXPECT_TRUE(e->mTime < 2.0f || alive(*e) > 0);
    }
    EXPECT_LT(lastEmission, 2.0f);
    EXPECT_GT(lastEmission, 1.7f);
    // The last particle lives 0.3 s and its death is noticed at the end of an update, so one step
    // of 0.1 s, plus a little for rounding, is allowed.
    EXPECT_NEAR(finishedAt, lastEmission + 0.3f, 0.101f);
    EXPECT_TRUE(mFx.isFinished());
}

TEST_F(ParticleEmitterTest, NoLifeTimeNeverEmits)
{
    for (bool looped : {false, true}) {
        Config s;
        s.rate = 100.0f;
        s.emitterLife = 0.0f;  // what a file without the element gives
        s.looped = looped;
        ZK::ParticleFX fx;
        auto* e = configure(new ZK::ParticleEmitter(), s);
        fx.mParticleEmitters.push_back(e);
        fx.init();
        // Checked before the first update: without a life time an unlooped emitter is finished
        // from the start, while a looped one never is, though neither emits.
        EXPECT_EQ(e->isFinished(), !looped);
        for (int i = 0; i < 10; ++i)
            e->update(0.1f);
        EXPECT_EQ(e->mAliveCount, 0);
        EXPECT_EQ(e->isFinished(), !looped);
    }
}

TEST_F(ParticleEmitterTest, TimePercent)
{
    struct Case
    {
        float life;
        float time;
        int percent;
    };
    // With a life of zero or less the time is measured against 10 s: 3.55 gives 35.5, cut to 35.
    // Otherwise it is measured against the life, 1.5 of 2 giving 75. The last case overflows a
    // float, and as converting such a value to int is undefined, the largest int is expected.
    const Case cases[] = {{-1.0f, 3.55f, 35}, {2.0f, 1.5f, 75}, {0.0f, 9.6f, 96}, {1e-30f, 1e10f, INT32_MAX}};
    for (const Case& c : cases) {
        ZK::ParticleEmitter e;
        e.mEmitterLifeTime = c.life;
        e.mTime = c.time;
        EXPECT_EQ(e.getTimePercent(), c.percent) << c.life << " " << c.time;
    }
}

TEST_F(ParticleEmitterTest, ResizeKeepsTheCommonSlots)
{
    Config s;
    s.rate = 100.0f;
    s.maxParticles = 4;
    ZK::ParticleEmitter* e = add(s);
    e->update(0.1f);
    ASSERT_EQ(e->mAliveCount, 4);
    std::vector<float> ages;
    for (int i = 0; i < 4; ++i) {
        // Positions that tell the slots apart, so a resize that mixes them up is noticed.
        e->mParticles[i].mPosition = ZK::Vector2(static_cast<float>(i), 1.0f);
        ages.push_back(e->mParticles[i].mAge);
    }

    e->mMaxParticlesCount = 8;
    // A step of zero applies the new count without ageing anything, so ages and the free list can
    // be compared directly.
    e->updateParticles(0.0f);
    EXPECT_EQ(e->mCapacity, 8);
    EXPECT_EQ(e->mAliveCount, 4);
    EXPECT_EQ(e->mFreeHead, 4);  // the new slots are free, lowest first
    e->update(0.1f);
    EXPECT_EQ(e->mAliveCount, 8);

    e->mMaxParticlesCount = 4;
    e->updateParticles(0.0f);
    EXPECT_EQ(e->mCapacity, 4);
    // Slots 4 to 7 are dropped with their live particles. The four that remain are all alive, so
    // the free list is empty, which -1 marks.
    EXPECT_EQ(e->mFreeHead, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(e->mParticles[i].mDead);
        EXPECT_EQ(e->mParticles[i].mPosition, ZK::Vector2(static_cast<float>(i), 1.0f));
        // The one update of 0.1 s between the two resizes is all that may have been added.
        EXPECT_FLOAT_EQ(e->mParticles[i].mAge, ages[static_cast<size_t>(i)] + 0.1f);
    }

    // A negative count is taken back to the slots there are.
    e->mMaxParticlesCount = -3;
    e->updateParticles(0.0f);
    EXPECT_EQ(e->mMaxParticlesCount, 4);
    EXPECT_EQ(e->mCapacity, 4);
}

TEST_F(ParticleEmitterTest, HugeOwedEmissionEndsAtOnce)
{
    struct Case
    {
        float rate;
        float dt;
    };
    // A rate from a file that makes the interval vanish next to the owed
    // time, a scene's 3 s jump, and a rate that overflows to infinity.
    const Case cases[] = {{1e9f, 0.1f}, {1e9f, 3.0f}, {1000.0f, 1e9f}, {3e38f, 0.1f}};
    // At a rate of 1e9 the interval is 1e-9, less than half the spacing of floats near 0.1. Taking
    // it off leaves the owed time unchanged, so a loop that just subtracts would never end.
    for (const Case& c : cases) {
        Config s;
        s.rate = c.rate;
        // Long enough to outlast even the step of 1e9 s, so all five particles are still alive
        // when the second update starts.
        s.life = 1e30f;
        s.maxParticles = 5;
        ZK::ParticleEmitter* e = add(s);
        // 3e38 * 10 is beyond the largest float, so the rate becomes infinite and its interval
        // zero.
        e->setEmitCoef(c.rate > 1e38f ? 10.0f : 1.0f);
        e->update(c.dt);
        EXPECT_EQ(e->mAliveCount, 5);
        EXPECT_TRUE(std::isfinite(e->mEmitAccumulator));
        e->update(c.dt);  // all alive: the accumulator is zeroed
        EXPECT_EQ(e->mEmitAccumulator, 0.0f);
    }
}

TEST_F(ParticleEmitterTest, FullFreeListUsesUpTheOwedWholeIntervals)
{
    // mAliveCount is the count of the last ageing pass: with two slots and
    // none alive, one update takes both slots and then finds the free list
    // empty while it still owes 2.25 intervals.
    Config s;
    s.rate = 1.0f;
    s.maxParticles = 2;
    ZK::ParticleEmitter* e = add(s);
    // The interval is 1 s. After two births 2.25 is owed, then 1.25, which is still above the
    // interval, and so 0.25 remains.
    e->update(4.25f);
    EXPECT_EQ(e->mAliveCount, 2);
    // 4.25 - 2 emitted = 2.25 owed; whole intervals go until no more than one is left.
    EXPECT_FLOAT_EQ(e->mEmitAccumulator, 0.25f);

    Config exact = s;
    ZK::ParticleEmitter* f = add(exact);
    f->update(5.0f);
    EXPECT_FLOAT_EQ(f->mEmitAccumulator, 1.0f);  // 3 owed: 2, then 1 is not above the interval
}

TEST_F(ParticleEmitterTest, WorldPositionAndGlobalBirth)
{
    mFx.mPosition = ZK::Vector2(100.0f, 50.0f);
    Config s;
    s.rate = 20.0f;
    s.globalCoords = true;
    auto* point = add<ZK::ParticlePointEmitter>(s);
    // Set after init on purpose of the check: the position is read when a particle is born, as
    // effect (100, 50) plus emitter (3, 4).
    point->mPosition = ZK::Vector2(3.0f, 4.0f);
    EXPECT_EQ(point->getWorldPosition(), ZK::Vector2(103.0f, 54.0f));
    point->update(0.1f);
    ASSERT_GE(point->mAliveCount, 1);
    EXPECT_EQ(point->mParticles[0].mPosition, ZK::Vector2(103.0f, 54.0f));

    s.globalCoords = false;
    auto* local = add<ZK::ParticlePointEmitter>(s);
    local->mPosition = ZK::Vector2(3.0f, 4.0f);
    local->update(0.1f);
    ASSERT_GE(local->mAliveCount, 1);
    // In local coordinates a particle is stored relative to its emitter, so the emitter's own (3,
    // 4) must not appear in it.
    EXPECT_EQ(local->mParticles[0].mPosition, ZK::Vector2());
}

TEST_F(ParticleEmitterTest, ParticleTakesItsLifeColourAndScaleFromTheCurves)
{
    Config s;
    s.rate = 20.0f;
    s.emitterLife = 10.0f;
    ZK::ParticleEmitter* e = add(s);
    // Life over the emitter's time; colour and scale over the particle's life.
    e->mInitialLifeTime.clear();
    e->mInitialLifeTime.addValue(0, 0, 1.0f);
    e->mInitialLifeTime.addValue(0, 100, 11.0f);
    e->mInitialLifeTime.mCacheDirty = true;
    e->mInitialScaleX.clear();
    e->mInitialScaleX.addValue(0, 0, 0.0f);
    e->mInitialScaleX.addValue(0, 100, 100.0f);
    e->mInitialScaleX.mCacheDirty = true;
    // The update brings the time to 5.0 of 10 s, half way along the life curve: 1 + (11 - 1) * 0.5
    // = 6.
    e->mTime = 4.9f;
    e->update(0.1f);  // born at 50 %: life 6
    ASSERT_EQ(e->mAliveCount, 1);
    const ZK::Particle& p = e->mParticles[0];
    // mLife runs down while mAge runs up, so their sum is the life the particle was given at
    // birth, whatever its age.
    EXPECT_FLOAT_EQ(p.mLife + p.mAge, 6.0f);
    // Ages without emitting: 0.1 s from its first update plus 29 * 0.1 s makes 3 s. The scale runs
    // from 0 to 100 over the life, so half of it gives 50; y has no new curve and stays 1.
    for (int i = 0; i < 29; ++i)
        e->updateParticles(0.1f);
    // Age 3 of 6: half its life.
    EXPECT_NEAR(p.mScale.x, 50.0f, 1.5f);
    EXPECT_EQ(p.mScale.y, 1.0f);
}

TEST_F(ParticleEmitterTest, ResetStartsOverWithNoParticles)
{
    Config s;
    s.rate = 100.0f;
    ZK::ParticleEmitter* e = add(s);
    e->update(0.5f);
    ASSERT_GT(e->mAliveCount, 0);
    mFx.mParticleEmitters.front()->reset();
    EXPECT_EQ(e->mTime, 0.0f);
    EXPECT_EQ(e->mEmitAccumulator, 0.0f);
    EXPECT_EQ(e->mAliveCount, 0);
    EXPECT_EQ(alive(*e), 0);
    EXPECT_EQ(e->mFreeHead, 0);
    // Reset links the free slots again in rising order, ending in -1, whatever order deaths had
    // left them in, so the next births take slots 0, 1, 2 and so on.
    for (int i = 0; i + 1 < e->mCapacity; ++i)
        EXPECT_EQ(e->mParticles[i].mNextFree, i + 1);
    EXPECT_EQ(e->mParticles[e->mCapacity - 1].mNextFree, -1);
}

TEST_F(ParticleEmitterTest, EffectIsFinishedWhenEveryEmitterIs)
{
    // An effect without emitters has nothing left to wait for, so it counts as finished.
    ZK::ParticleFX empty;
    EXPECT_TRUE(empty.isFinished());

    Config looped;
    Config done;
    done.emitterLife = 0.0f;
    done.looped = false;
    add(done);
    EXPECT_TRUE(mFx.isFinished());
    add(looped);
    EXPECT_FALSE(mFx.isFinished());
    // The effect's own flag overrides its emitters, even a looped one that would never finish by
    // itself.
    mFx.mAnimationFinished = true;
    EXPECT_TRUE(mFx.isFinished());
}

TEST_F(ParticleEmitterTest, FinishedOwnerStopsEmission)
{
    Config s;
    s.rate = 100.0f;
    ZK::ParticleEmitter* e = add(s);
    mFx.mAnimationFinished = true;
    e->update(0.5f);
    EXPECT_EQ(e->mAliveCount, 0);
    // The flag holds emission back without ending the emitter: once it is cleared, particles come
    // again with no reset.
    mFx.mAnimationFinished = false;
    e->update(0.5f);
    EXPECT_GT(e->mAliveCount, 0);
}

using ParticleEmitterDeathTest = ParticleEmitterTest;

// The suite name ends in DeathTest, which googletest runs ahead of the other suites. One count
// lies below and one above the allowed range. At init a negative count is fatal, whereas one set
// later is put back to the slots there are.
TEST_F(ParticleEmitterDeathTest, SlotCountOutsideTheLimitsIsFatalAndNamesTheEffect)
{
    for (int count : {-1, ZK::ParticleEmitter::kMaxParticlesLimit + 1}) {
        // The block runs in a child process, so its exit does not end the test program, and the
        // effect is built inside it. Both the exit code and the text written to stderr have to
        // match.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZK::ParticleFX fx;
                fx.mName = "sparks_fx";
                auto* e = new ZK::ParticleEmitter();
                e->mMaxParticlesCount = count;
                fx.mParticleEmitters.push_back(e);
                fx.init();
            },
            testing::ExitedWithCode(255), "sparks_fx.*mMaxParticlesCount " + std::to_string(count))
            << count;
    }
}

// Shapes ------------------------------------------------------------------

class ParticleShapeTest : public ParticleEmitterTest
{
protected:
    template <class E>
    E* shape()
    {
        Config s;
        s.maxParticles = 1;
        return add<E>(s);
    }

    template <class E>
    ZK::Vector2 place(E* e)
    {
        // Runs just the placement step on slot 0. Nothing is emitted, so the same slot can be
        // placed as often as a test likes.
        e->initParticlePosition(0);
        return e->mParticles[0].mPosition;
    }
};

TEST_F(ParticleShapeTest, BoxTurnsAboutTheOrigin)
{
    ZK::srand(7);
    auto* box = shape<ZK::ParticleBoxEmitter>();
    // A rectangle without height is a line from (0, 0) to (10, 0); turned by 90 degrees about the
    // origin it runs along +y. The wide spread asked of 200 draws shows that the whole line is
    // used.
    box->mRect = ZK::Rect(0.0f, 0.0f, 10.0f, 0.0f);
    box->mRectAngle = 90.0f;
    float lowest = 10.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const ZK::Vector2 p = place(box);
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        EXPECT_LE(p.y, 10.0f + 1e-5f);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    EXPECT_LT(lowest, 1.0f);
    EXPECT_GT(highest, 9.0f);

    // The four numbers are edges and not a size, so this is the single point (5, 5). Half a turn
    // about the origin, not about its own centre, takes it to (-5, -5).
    box->mRect = ZK::Rect(5.0f, 5.0f, 5.0f, 5.0f);
    box->mRectAngle = 180.0f;
    const ZK::Vector2 p = place(box);
    EXPECT_NEAR(p.x, -5.0f, 1e-5f);
    EXPECT_NEAR(p.y, -5.0f, 1e-5f);
}

TEST_F(ParticleShapeTest, RectangleQuadMapsTheDrawsAndFillsEvenly)
{
    auto* quad = shape<ZK::ParticleQuadEmitter>();
    const float w = 40.0f;
    const float h = 20.0f;
    quad->mPointLeftTop = ZK::Vector2(0.0f, 0.0f);
    quad->mPointRightTop = ZK::Vector2(w, 0.0f);
    quad->mPointLeftBottom = ZK::Vector2(0.0f, h);
    quad->mPointRightBottom = ZK::Vector2(w, h);

    // a = 0, b = 1: the left top corner; a = 1, b = 0: the right bottom one.
    ZK::srand(seedFor(0, ZK::RANDOM_MAX));
    EXPECT_EQ(place(quad), ZK::Vector2(0.0f, 0.0f));
    ZK::srand(seedFor(ZK::RANDOM_MAX, 0));
    EXPECT_EQ(place(quad), ZK::Vector2(w, h));

    ZK::srand(11);
    int bins[4][4] = {};
    const int n = 8000;
    for (int i = 0; i < n; ++i) {
        const ZK::Vector2 p = place(quad);
        ASSERT_TRUE(p.x >= -1e-4f && p.x <= w + 1e-4f && p.y >= -1e-4f && p.y <= h + 1e-4f);
        // A point on the far edge would give index 4, so it is put into the last bin.
        ++bins[std::min(3, static_cast<int>(p.x / w * 4))][std::min(3, static_cast<int>(p.y / h * 4))];
    }
    for (auto& column : bins) {
        for (int count : column)
            EXPECT_NEAR(count, n / 16, n / 16 / 4);
    }
}

TEST_F(ParticleShapeTest, DegenerateQuadsGiveFinitePositions)
{
    auto* quad = shape<ZK::ParticleQuadEmitter>();
    struct Case
    {
        ZK::Vector2 lt, rt, lb, rb;
    };
    // None of these has any area, so a position found by intersecting edges or dividing by a
    // length could come out as NaN or infinity.
    const Case cases[] = {
        {{3, 3}, {3, 3}, {3, 3}, {3, 3}},          // four equal corners (a file without them)
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}},        // top and bottom edges on one line
        {{0, 0}, {5, 5}, {1, 1}, {7, 7}},          // all on one line
    };
    ZK::srand(3);
    for (const Case& c : cases) {
        quad->mPointLeftTop = c.lt;
        quad->mPointRightTop = c.rt;
        quad->mPointLeftBottom = c.lb;
        quad->mPointRightBottom = c.rb;
        for (int i = 0; i < 50; ++i) {
            const ZK::Vector2 p = place(quad);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    quad->mPointLeftTop = quad->mPointRightTop = quad->mPointLeftBottom = quad->mPointRightBottom =
        ZK::Vector2(3.0f, 3.0f);
    EXPECT_EQ(place(quad), ZK::Vector2(3.0f, 3.0f));
}

TEST_F(ParticleShapeTest, CircleOfRadiusZeroIsTheOriginAndOthersStayInTheDisc)
{
    ZK::srand(5);
    auto* circle = shape<ZK::ParticleCircleEmitter>();
    circle->mRadius = 0.0f;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(place(circle), ZK::Vector2(0.0f, 0.0f));
    circle->mRadius = 8.0f;
    for (int i = 0; i < 200; ++i)
        EXPECT_LE(place(circle).length(), 8.0f + 1e-4f);

    // u1 = 0.25 of a turn, u2 = 1: straight down +y at the radius.
    ZK::srand(seedFor(32767 / 4, ZK::RANDOM_MAX));
    const ZK::Vector2 p = place(circle);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 8.0f, 1e-4f);
}

TEST_F(ParticleShapeTest, OneEmissionTakesTwoDrawsExceptForThePoint)
{
    struct Case
    {
        ZK::ParticleEmitter* emitter;
        int draws;
    };
    Config s;
    s.rate = 20.0f;  // one emission per update of 0.1 s
    s.maxParticles = 4;
    const Case cases[] = {{add<ZK::ParticlePointEmitter>(s), 0},
                          {add<ZK::ParticleBoxEmitter>(s), 2},
                          {add<ZK::ParticleQuadEmitter>(s), 2},
                          {add<ZK::ParticleCircleEmitter>(s), 2}};
    for (const Case& c : cases) {
        // The sequence is recorded first and then replayed. If the emission used k draws, the next
        // rand returns entry k, so this fixes how many draws a birth takes and thereby what later
        // random values will be.
        ZK::srand(99);
        std::vector<int> sequence;
        for (int i = 0; i < 4; ++i)
            sequence.push_back(ZK::rand());
        ZK::srand(99);
        c.emitter->update(0.1f);
        // Exactly one birth is needed for the count to mean anything; two boxes' worth would
        // already use four draws.
        ASSERT_EQ(c.emitter->mAliveCount, 1) << c.emitter->getClassName();
        EXPECT_EQ(ZK::rand(), sequence[static_cast<size_t>(c.draws)]) << c.emitter->getClassName();
    }
}

} // namespace
