/*
 * Drives the particle affectors one at a time and compares where particles end up, and how they
 * are turned, with values worked out by hand. A test sets up an affector, attach puts it on an
 * emitter with a rate of zero, spawn revives a slot and lets the affector fill its entry for it,
 * and then the affector's own update moves time on. Settings that initParticle reads must
 * therefore be in place before spawn. The effect and emitter are shared through the fixture, so
 * tests that loop over cases take the emitter down after each one. Two further tests cover the
 * random draw and the clamped arc cosine that the engine offers.
 */
#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_graphic_move_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_gravity_point_affector.h"
#include "particle_affectors/particle_linear_movement_affector.h"
#include "particle_affectors/particle_rotate_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "random.h"

#include "support/particle_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using ZK::Vector2;
using ZKTest::setConstant;

// One effect with one emitter that emits nothing by itself: the tests revive
// slots by hand and drive the affector directly.
class ParticleAffectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to exist first: registerFactories is handed none, yet the clone test
        // later finds the affector classes in this one.
        mFactory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
    }

    template <class A>
    A* attach(A* affector, int slots = 8, bool global = false)
    {
        // The order matters: the affector joins the emitter and the emitter joins the effect
        // before init, which is what gives the affector one entry per slot.
        ZKTest::EmitterSetup setup;
        setup.rate = 0.0f;
        setup.maxParticles = slots;
        setup.globalCoords = global;
        mEmitter = ZKTest::configure(new ZK::ParticlePointEmitter(), setup);
        mEmitter->mParticleAffectors.push_back(affector);
        mFx.mParticleEmitters.push_back(mEmitter);
        mFx.init();
        return affector;
    }

    // Revives a slot at a position (as the emitter would, before its world
    // offset) and lets every affector prepare it.
    ZK::Particle& spawn(int index, Vector2 position)
    {
        // Writes the slot directly and leaves the emitter's live count and free list as they were.
        // That does no harm while only the affector is updated, but a test that also runs the
        // emitter must not rely on it.
        ZK::Particle& p = mEmitter->mParticles[index];
        p.mDead = false;
        p.mPosition = position;
        p.mAngle = 0.0f;
        p.mLife = 100.0f;
        p.mAge = 0.0f;
        // Comes last because affectors read or overwrite what was just set: the sprite affector
        // replaces the angle, and the gravity point may record where the emitter stands now.
        for (ZK::ParticleAffector* a : mEmitter->mParticleAffectors)
            a->initParticle(index);
        return p;
    }

    std::unique_ptr<ZK::ObjectFactory> mFactory;
    ZK::ParticleFX mFx;
    ZK::ParticleEmitter* mEmitter = nullptr;
};

void expectNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(ParticleAffectorTest, GravityIsExactForAnySplitOfTheTime)
{
    struct Case
    {
        Vector2 direction;
        std::vector<float> steps;
        Vector2 expected;
    };
    // With force 10 the fall after one second is 10 * 1 / 2 = 5, however the second is cut. Adding
    // speed first and then moving would give 2.5 + 5 = 7.5 for two halves, so that shortcut fails
    // here. A direction of length 2 doubles the result to 10, so the direction is not normalised.
    const Case cases[] = {
        {{0, 1}, {1.0f}, {0, 5}},
        {{0, 1}, {0.5f, 0.5f}, {0, 5}},
        {{0, 1}, {0.3f, 0.7f}, {0, 5}},
        {{0, 1}, std::vector<float>(10, 0.1f), {0, 5}},
        {{0, 2}, {0.25f, 0.25f, 0.5f}, {0, 10}},
        {{-1, 0}, std::vector<float>(4, 0.25f), {-5, 0}},
    };
    for (const Case& c : cases) {
        auto* gravity = new ZK::ParticleGravityAffector();
        setConstant(gravity->mForce, 10.0f);
        gravity->mDirection = c.direction;
        attach(gravity);
        ZK::Particle& p = spawn(0, Vector2());
        for (float dt : c.steps)
            gravity->update(dt);
        expectNear(p.mPosition, c.expected);
        // The effect must let go of the emitter before it is deleted, or the next attach would run
        // init over a dangling pointer.
        mFx.mParticleEmitters.clear();
        delete mEmitter;
    }
}

TEST_F(ParticleAffectorTest, DefaultGravityPullsAlongPlusYAtHalfOfFive)
{
    auto* gravity = attach(new ZK::ParticleGravityAffector());
    ZK::Particle& p = spawn(0, Vector2());
    gravity->update(1.0f);
    expectNear(p.mPosition, Vector2(0.0f, 1.25f));  // 2.5 * 1 / 2
}

TEST_F(ParticleAffectorTest, DeadSlotsAreLeftAlone)
{
    auto* gravity = new ZK::ParticleGravityAffector();
    setConstant(gravity->mForce, 10.0f);
    attach(gravity);
    // The live particle sits behind the dead one, so the affector has to skip slot 0 and not stop
    // there.
    ZK::Particle& live = spawn(1, Vector2());
    ZK::Particle& dead = mEmitter->mParticles[0];
    dead.mPosition = Vector2(3, 3);
    gravity->update(1.0f);
    EXPECT_EQ(dead.mPosition, Vector2(3, 3));
    // The dead slot's entry must not gather speed either, not just keep its position.
    EXPECT_EQ(gravity->mEntries[0].speed, 0.0f);
    expectNear(live.mPosition, Vector2(0, 5));
}

TEST_F(ParticleAffectorTest, ResizeKeepsTheCommonEntriesAndStartsTheNew)
{
    auto* rotate = attach(new ZK::ParticleRotateAffector(), 4);
    ASSERT_EQ(rotate->mEntries.size(), 4);
    // The values differ from a new entry's 0, (0, 0) and 1 where it counts, so a kept entry cannot
    // be mistaken for a restarted one.
    for (int i = 0; i < 4; ++i) {
        rotate->mEntries[i].angleVelocity = static_cast<float>(i + 1);
        rotate->mEntries[i].center = Vector2(static_cast<float>(i), 1.0f);
        rotate->mEntries[i].coefficient = 5.0f;
    }
    rotate->resize(8);
    ASSERT_EQ(rotate->mEntries.size(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rotate->mEntries[i].angleVelocity, static_cast<float>(i + 1));
        EXPECT_EQ(rotate->mEntries[i].center, Vector2(static_cast<float>(i), 1.0f));
        EXPECT_EQ(rotate->mEntries[i].coefficient, 5.0f);
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(rotate->mEntries[i].angleVelocity, 0.0f);
        EXPECT_EQ(rotate->mEntries[i].center, Vector2());
        EXPECT_EQ(rotate->mEntries[i].coefficient, 1.0f);
    }
    rotate->resize(4);
    ASSERT_EQ(rotate->mEntries.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rotate->mEntries[i].angleVelocity, static_cast<float>(i + 1));
}

TEST_F(ParticleAffectorTest, EmitterResizesItsAffectorsWithItsSlots)
{
    auto* sprite = attach(new ZK::ParticleRotateSpriteAffector(), 4);
    auto* gravity = new ZK::ParticleGravityAffector();
    mEmitter->mParticleAffectors.push_back(gravity);
    // The emitter's init has already run, so an affector added this late has to be attached by
    // hand.
    gravity->attach(mEmitter);
    mEmitter->mMaxParticlesCount = 12;
    // A step of zero seconds is enough for the emitter to take up the new slot count and pass it
    // on to both affectors.
    mEmitter->update(0.0f);
    EXPECT_EQ(sprite->mEntries.size(), 12);
    EXPECT_EQ(gravity->mEntries.size(), 12);
}

TEST_F(ParticleAffectorTest, LinearDirectionsLieOnTheSegment)
{
    auto* linear = new ZK::ParticleLinearMovementAffector();
    linear->mInitialDirection = ZK::ValueRange<Vector2>(Vector2(1, 0), Vector2(0, 1));
    setConstant(linear->mInitialVelocity, 2.0f);
    attach(linear, 64);
    ZK::srand(7);
    for (int i = 0; i < 64; ++i) {
        ZK::Particle& p = spawn(i, Vector2());
        // One draw has to serve both components: a point on the way from (1, 0) to (0, 1) has x +
        // y = 1. Separate draws for x and y would leave the line, and a normalised direction such
        // as (0.71, 0.71) would sum to about 1.41.
        const Vector2 w = linear->mEntries[i].direction;
        EXPECT_NEAR(w.x + w.y, 1.0f, 1e-5f);
        EXPECT_FALSE(w.x > 0.5f && w.y > 0.5f);
        EXPECT_EQ(linear->mEntries[i].speed, 2.0f);
        (void)p;
    }
    const Vector2 w0 = linear->mEntries[0].direction;
    linear->update(0.5f);
    expectNear(mEmitter->mParticles[0].mPosition, w0 * 2.0f * 0.5f, 1e-5f);
}

TEST_F(ParticleAffectorTest, GraphicMoveHeadsAlongTheParticleAngle)
{
    auto* move = new ZK::ParticleGraphicMoveAffector();
    setConstant(move->mAngleGraphic, 0.0f);
    setConstant(move->mVelocityGraphic, 10.0f);
    attach(move);
    ZK::Particle& p = spawn(0, Vector2());
    // Set after spawn, which zeroes the angle. A heading of 90 degrees is +y, so speed 10 covers 1
    // in the first 0.1 s and 2 more in the next 0.2 s.
    p.mAngle = 90.0f;
    move->update(0.1f);
    expectNear(p.mPosition, Vector2(0.0f, 1.0f), 1e-4f);
    move->update(0.2f);
    expectNear(p.mPosition, Vector2(0.0f, 3.0f), 1e-4f);
    EXPECT_EQ(p.mAngle, 90.0f);  // turned only at the very end of its life
}

TEST_F(ParticleAffectorTest, GravityPointPullsToTheOriginOrTheBirthPlace)
{
    // Local coordinates: the emitter's origin wherever the effect stands.
    auto* local = new ZK::ParticleGravityPointAffector();
    setConstant(local->mForce, 10.0f);
    attach(local);
    mFx.mPosition = Vector2(100, 100);
    ZK::Particle& p = spawn(0, Vector2(10, 0));
    // From rest, force 10 over 0.5 s moves the particle 10 * 0.25 / 2 = 1.25 towards the origin,
    // and the effect's position of (100, 100) plays no part.
    local->update(0.5f);
    expectNear(p.mPosition, Vector2(10.0f - 1.25f, 0.0f));

    // World coordinates: the emitter's world position when the particle was born.
    ZK::ParticleFX fx;
    auto* global = new ZK::ParticleGravityPointAffector();
    setConstant(global->mForce, 10.0f);
    ZKTest::EmitterSetup setup;
    setup.rate = 0.0f;
    setup.maxParticles = 4;
    setup.globalCoords = true;
    ZK::ParticleEmitter* emitter = ZKTest::configure(new ZK::ParticlePointEmitter(), setup);
    emitter->mPosition = Vector2(5, 0);
    emitter->mParticleAffectors.push_back(global);
    fx.mParticleEmitters.push_back(emitter);
    fx.mPosition = Vector2(20, 20);
    fx.init();
    ZK::Particle& q = emitter->mParticles[0];
    q.mDead = false;
    q.mLife = 10.0f;
    q.mPosition = Vector2(25, 30);
    global->initParticle(0);
    // Effect (20, 20) plus emitter (5, 0), stored by initParticle. The particle starts 10 below
    // that point in y, so the pull later takes 1.25 off its y.
    EXPECT_EQ(global->mEntries[0].point, Vector2(25, 20));
    fx.mPosition = Vector2(500, 500);  // the point stays
    global->update(0.5f);
    expectNear(q.mPosition, Vector2(25.0f, 30.0f - 1.25f));
}

TEST_F(ParticleAffectorTest, GravityPointScattersAParticleOnItsPoint)
{
    auto* point = new ZK::ParticleGravityPointAffector();
    setConstant(point->mForce, 10.0f);
    attach(point);
    ZK::Particle& p = spawn(0, Vector2());
    point->update(1.0f);
    // On the point itself there is no direction to pull in, so just the distance is checked: 10 *
    // 1 / 2 = 5, whichever way the particle goes.
    EXPECT_NEAR(p.mPosition.length(), 5.0f, 1e-3f);
}

TEST_F(ParticleAffectorTest, RotateCirclesTheOriginLocally)
{
    struct Case
    {
        float coefficient;
        Vector2 start;
        Vector2 expected;
    };
    // The speed is in radians: HALF_PI for one second is a quarter turn, from (10, 0) to (0, 10).
    // The coefficient multiplies it, so -1 turns the other way and 2 makes a half turn. A particle
    // on the centre has radius zero and must stay there.
    const Case cases[] = {
        {1.0f, {10, 0}, {0, 10}},
        {-1.0f, {10, 0}, {0, -10}},
        {1.0f, {0, 0}, {0, 0}},
        {2.0f, {10, 0}, {-10, 0}},
    };
    for (const Case& c : cases) {
        auto* rotate = new ZK::ParticleRotateAffector();
        setConstant(rotate->mInitialAngleVelocity, ZK::HALF_PI);
        // Equal bounds pin the random coefficient to one value.
        rotate->mInitialRotateCoeffMin = c.coefficient;
        rotate->mInitialRotateCoeffMax = c.coefficient;
        attach(rotate);
        mFx.mPosition = Vector2(40, 40);  // does not matter locally
        ZK::Particle& p = spawn(0, c.start);
        EXPECT_EQ(rotate->mEntries[0].coefficient, c.coefficient);
        for (int i = 0; i < 10; ++i)
            rotate->update(0.1f);
        expectNear(p.mPosition, c.expected);
        mFx.mParticleEmitters.clear();
        delete mEmitter;
    }
}

TEST_F(ParticleAffectorTest, RotateInWorldCoordinatesCirclesTheBirthPlace)
{
    auto* rotate = new ZK::ParticleRotateAffector();
    setConstant(rotate->mInitialAngleVelocity, ZK::HALF_PI);
    rotate->mInitialRotateCoeffMin = 1.0f;
    rotate->mInitialRotateCoeffMax = 1.0f;
    attach(rotate, 8, true);
    mFx.mPosition = Vector2(100, 50);
    // Born 10 to the right of the emitter at (100, 50). A quarter turn about that stored centre
    // ends at (100, 60), although the effect has moved to (0, 0) by then.
    ZK::Particle& p = spawn(0, Vector2(110, 50));
    mFx.mPosition = Vector2(0, 0);  // the emitter moves on
    rotate->update(1.0f);
    expectNear(p.mPosition, Vector2(100, 60));
}

TEST_F(ParticleAffectorTest, RotateSpriteStartsAtItsAngleAndSpins)
{
    auto* sprite = new ZK::ParticleRotateSpriteAffector();
    // Degrees here, unlike the radians of the rotate affector: 45 + 90 after one second, then 4 *
    // 90 more makes 495.
    setConstant(sprite->mInitialAngleVelocity, 90.0f);
    sprite->mInitialMinAngle = 45.0f;
    sprite->mInitialMaxAngle = 45.0f;
    sprite->mInitialRotateCoeffMin = 1.0f;
    sprite->mInitialRotateCoeffMax = 1.0f;
    attach(sprite);
    ZK::Particle& p = spawn(0, Vector2());
    EXPECT_EQ(p.mAngle, 45.0f);
    for (int i = 0; i < 4; ++i)
        sprite->update(0.25f);
    EXPECT_NEAR(p.mAngle, 135.0f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        sprite->update(1.0f);
    EXPECT_NEAR(p.mAngle, 495.0f, 1e-3f);  // never wrapped
}

TEST_F(ParticleAffectorTest, UniformDrawsAreTheDoubleFormula)
{
    for (unsigned seed : {1u, 99u, 12345u}) {
        ZK::srand(seed);
        const int r = ZK::rand();
        // Seeding again replays the same draw r inside randomBetween. The ends map exactly, r = 0
        // to -1 and r = 32767 to 3, and the exact comparison demands that rounding to float
        // happens once, at the end.
        ZK::srand(seed);
        const float value = ZK::randomBetween(-1.0f, 3.0f);
        EXPECT_EQ(value, static_cast<float>(-1.0 + r * 4.0 / 32767.0));
    }
}

TEST_F(ParticleAffectorTest, AutoRotateFollowsTheHeading)
{
    struct Case
    {
        float diff;
        Vector2 step;
        float expected;
    };
    // The heading of a step lies from 0 up to 360 degrees, so (0, -1) gives 270 and not -90. The
    // extra angle is added afterwards without wrapping, which is why 270 + 90 is expected as 360.
    const Case cases[] = {
        {0.0f, {0, -1}, 270.0f}, {0.0f, {-1, 0}, 180.0f}, {90.0f, {0, -1}, 360.0f},
        {90.0f, {-1, 0}, 270.0f}, {0.0f, {1, 1}, 45.0f},   {0.0f, {1, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        auto* autoRotate = new ZK::ParticleAutoRotateAffector();
        autoRotate->mDiffAngle = c.diff;
        attach(autoRotate);
        ZK::Particle& p = spawn(0, Vector2(3, 3));
        // Moved by hand after spawn: the affector is told no direction and has to find it from the
        // change in position.
        p.mPosition += c.step;
        autoRotate->update(0.1f);
        EXPECT_NEAR(p.mAngle, c.expected, 1e-3f) << c.step.x << "," << c.step.y << " diff " << c.diff;
        // Still (or nearly): the angle stays.
        p.mPosition += Vector2(0.0001f, -0.0002f);
        // Taken as a heading, this tiny step would point to about 297 degrees, so a missing
        // threshold would show as a jump.
        autoRotate->update(0.1f);
        EXPECT_NEAR(p.mAngle, c.expected, 1e-3f);
        mFx.mParticleEmitters.clear();
        delete mEmitter;
    }
}

// Plain acos gives NaN just outside -1..1, where rounding can put a dot product. Here values
// beyond an end give that end's angle.
TEST(SafeAcosTest, ClampsToItsDomain)
{
    EXPECT_EQ(ZK::safeAcos(-2.0f), ZK::PI);
    EXPECT_EQ(ZK::safeAcos(-1.0f), ZK::PI);
    EXPECT_EQ(ZK::safeAcos(1.0f), 0.0f);
    EXPECT_EQ(ZK::safeAcos(1.5f), 0.0f);
    EXPECT_NEAR(ZK::safeAcos(0.0f), ZK::HALF_PI, 1e-6f);
}

TEST_F(ParticleAffectorTest, CopiesStartWithoutEntriesAndAttachSizesThem)
{
    auto* gravity = new ZK::ParticleGravityAffector();
    setConstant(gravity->mForce, 3.0f);
    gravity->mDirection = Vector2(1, 2);
    attach(gravity, 6);
    // The copy belongs to the test and is not in the emitter's list. It carries the settings but
    // no per-particle entries, as those belong to the slots of one emitter; attach gives it six of
    // its own.
    std::unique_ptr<ZK::ParticleAffector> copy(mFactory->clone<ZK::ParticleAffector>(gravity));
    auto* g = dynamic_cast<ZK::ParticleGravityAffector*>(copy.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mEntries.size(), 0);
    EXPECT_EQ(g->mDirection, Vector2(1, 2));
    g->attach(mEmitter);
    EXPECT_EQ(g->mEntries.size(), 6);
    EXPECT_EQ(g->mEmitter, mEmitter);
}

} // namespace
