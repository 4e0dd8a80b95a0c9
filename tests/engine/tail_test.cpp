#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "tail.h"

#include "support/particle_setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

bool finite(const ZK::Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Every segment in use has finite corners and texture coordinates.
void expectFinite(const ZK::Tail& tail)
{
    for (int i = 0; i < tail.mCount; ++i) {
        const ZK::TailSegment& s = tail.mSegments[tail.wrap(tail.mHead - i)];
        for (const ZK::Vector2& c : s.mCorners)
            EXPECT_TRUE(finite(c)) << "segment " << i << " corner " << c.x << ", " << c.y;
        EXPECT_TRUE(std::isfinite(s.mTexStart) && std::isfinite(s.mTexEnd)) << "segment " << i;
    }
    EXPECT_TRUE(std::isfinite(tail.mBodyLength));
}

class TailTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSettings.mHeadSize = 8;
        mSettings.mHeadSizeTex = 16;
        mSettings.mMinDistSegments = 10.0f;
        mSettings.mMaxSegments = 4;
        mSettings.mRingSize = ZK::TailSettings::ringSizeFor(mSettings.mMaxSegments);
        mSettings.mTexSize = ZK::Vector2(64.0f, 16.0f);
        mTail.init(nullptr, &mSettings);
        mTail.setHeadWidth(8.0f);
    }

    // Lays the trail at `at` (the first point away from (0, 0)).
    void lay(const ZK::Vector2& at)
    {
        mTail.update(0.1f, at);
        ASSERT_EQ(mTail.mCount, 3);
    }

    ZK::TailSettings mSettings;
    ZK::Tail mTail;
};

TEST_F(TailTest, LaidOnlyOnceThePointHasMoved)
{
    EXPECT_EQ(mTail.mRing, 11);
    mTail.update(0.1f, ZK::Vector2(0.05f, -0.1f));
    EXPECT_EQ(mTail.mCount, 0);
    EXPECT_FALSE(mTail.mMoving);
    mTail.update(0.1f, ZK::Vector2(5.0f, 0.0f));
    EXPECT_EQ(mTail.mCount, 3);
    EXPECT_EQ(mTail.mHead, 2);
    EXPECT_TRUE(mTail.mMoving);
    EXPECT_EQ(mTail.mLastPoint, ZK::Vector2(5.0f, 0.0f));
    EXPECT_EQ(mTail.mPrevPosition, ZK::Vector2(5.0f, 0.0f));
    EXPECT_EQ(mTail.mBodyLength, 0.0f);

    // reset empties it but keeps the previous point: the next particle of the
    // slot is laid once it is more than 0.1 away from there.
    mTail.reset();
    EXPECT_EQ(mTail.mCount, 0);
    mTail.update(0.1f, ZK::Vector2(5.05f, 0.0f));
    EXPECT_EQ(mTail.mCount, 0);
    mTail.update(0.1f, ZK::Vector2(9.0f, 0.0f));
    EXPECT_EQ(mTail.mCount, 3);
}

TEST_F(TailTest, SegmentAddedPastHalfTheHeadAndTheMinimumDistanceFromTheAnchor)
{
    lay(ZK::Vector2(5.0f, 0.0f));
    // H / 2 + 10 + 1 = 15 from the anchor (5, 0).
    for (float x = 6.0f; x <= 20.0f; x += 1.0f) {
        mTail.update(0.1f, ZK::Vector2(x, 0.0f));
        EXPECT_EQ(mTail.mCount, 3) << x;
    }
    mTail.update(0.1f, ZK::Vector2(21.0f, 0.0f));
    EXPECT_EQ(mTail.mCount, 4);
    // The head's back end is the new anchor.
    EXPECT_EQ(mTail.mLastPoint, ZK::Vector2(17.0f, 0.0f));

    // The head is H long and centred on the point.
    const ZK::TailSegment& head = mTail.mSegments[mTail.mHead];
    EXPECT_EQ(head.mStart, ZK::Vector2(17.0f, 0.0f));
    EXPECT_EQ(head.mEnd, ZK::Vector2(25.0f, 0.0f));
    EXPECT_FLOAT_EQ(head.mLength, 8.0f);
    EXPECT_EQ(head.mTexStart, 48.0f);  // TW - HT
    EXPECT_EQ(head.mTexEnd, 64.0f);
    // Its corners lie half a width to either side.
    EXPECT_NEAR(head.mCorners[1].y, 8.0f, 1e-5f);
    EXPECT_NEAR(head.mCorners[2].y, -8.0f, 1e-5f);
    expectFinite(mTail);
}

TEST_F(TailTest, BodyTextureRunsFromTheHeadDownToZero)
{
    lay(ZK::Vector2(5.0f, 0.0f));
    for (int i = 1; i <= 30; ++i)
        mTail.update(0.1f, ZK::Vector2(5.0f + 3.0f * static_cast<float>(i), 0.0f));
    // One short step that adds no segment: a newly added growing segment
    // keeps its own coordinates until the next update maps the body.
    mTail.update(0.1f, ZK::Vector2(95.5f, 0.0f));
    ASSERT_GT(mTail.mCount, 4);
    const float base = 64.0f - 16.0f;
    float previous = base;
    float length = 0.0f;
    for (int k = 1; k < mTail.mCount; ++k) {
        const ZK::TailSegment& s = mTail.mSegments[mTail.wrap(mTail.mHead - k)];
        EXPECT_FLOAT_EQ(s.mTexEnd, previous) << k;
        EXPECT_LE(s.mTexStart, s.mTexEnd) << k;
        previous = s.mTexStart;
        length += s.mLength;
    }
    EXPECT_FLOAT_EQ(length, mTail.mBodyLength);
    EXPECT_NEAR(previous, 0.0f, 1e-3f);
}

TEST_F(TailTest, CountNeverExceedsTheRing)
{
    mSettings.mMaxSegments = 2;
    mSettings.mRingSize = ZK::TailSettings::ringSizeFor(2);
    mTail.init(nullptr, &mSettings);
    mTail.setHeadWidth(4.0f);
    int most = 0;
    for (int i = 1; i <= 400; ++i) {
        // Fast along a zigzag: a segment nearly every update.
        const float x = 20.0f * static_cast<float>(i);
        const float y = (i % 2 == 0) ? 0.0f : 30.0f;
        mTail.update(0.05f, ZK::Vector2(x, y));
        EXPECT_LE(mTail.mCount, 9) << i;
        most = std::max(most, mTail.mCount);
        expectFinite(mTail);
    }
    EXPECT_GT(most, 2);

    // Standing still: the far end follows at the fade speed (0) only.
    const int count = mTail.mCount;
    for (int i = 0; i < 5; ++i)
        mTail.update(0.05f, ZK::Vector2(8000.0f, 0.0f));
    EXPECT_LE(mTail.mCount, count);
}

TEST_F(TailTest, FarEndEatenAtTheFadeSpeed)
{
    mSettings.mFadeSpeed = 100.0f;
    lay(ZK::Vector2(5.0f, 0.0f));
    for (int i = 1; i <= 10; ++i)
        mTail.update(0.1f, ZK::Vector2(5.0f + 10.0f * static_cast<float>(i), 0.0f));
    ASSERT_GE(mTail.mCount, 2);
    // Standing still for long enough, everything but the head and the
    // newest segment is eaten.
    for (int i = 0; i < 50; ++i)
        mTail.update(0.1f, ZK::Vector2(105.0f, 0.0f));
    EXPECT_LE(mTail.mCount, 2);
}

TEST_F(TailTest, PointOnTheAnchorWhileMovingKeepsTheHead)
{
    lay(ZK::Vector2(5.0f, 0.0f));
    // The update right after the lay, at the anchor itself.
    mTail.update(0.1f, ZK::Vector2(5.0f, 0.0f));
    expectFinite(mTail);

    lay(ZK::Vector2(50.0f, 0.0f));
    for (int i = 1; i <= 6; ++i)
        mTail.update(0.1f, ZK::Vector2(50.0f + 4.0f * static_cast<float>(i), 0.0f));
    ASSERT_GE(mTail.mCount, 4);
    ASSERT_TRUE(mTail.mMoving);
    const ZK::TailSegment head = mTail.mSegments[mTail.mHead];
    const ZK::Vector2 anchor = mTail.mLastPoint;
    mTail.update(0.1f, anchor);
    expectFinite(mTail);
    EXPECT_EQ(mTail.mSegments[mTail.mHead].mStart, head.mStart);
    EXPECT_EQ(mTail.mSegments[mTail.mHead].mEnd, head.mEnd);
}

TEST_F(TailTest, PausedTrailAboveTheSegmentLimitKeepsItsSegments)
{
    mSettings.mMaxSegments = 1;
    lay(ZK::Vector2(5.0f, 0.0f));
    for (int i = 1; i <= 8; ++i)
        mTail.update(0.1f, ZK::Vector2(5.0f + 20.0f * static_cast<float>(i), 0.0f));
    ASSERT_GT(mTail.mCount, 1);
    const int count = mTail.mCount;
    // dt 0 with a moved point: the speed is the fade speed, nothing is eaten.
    mTail.update(0.0f, ZK::Vector2(180.0f, 0.0f));
    EXPECT_GE(mTail.mCount, count);
    expectFinite(mTail);
}

TEST_F(TailTest, StillTrailWithANegativeFadeSpeedStaysFinite)
{
    // A negative fade speed from a file grows the far end instead of eating
    // it; with the point on the anchor right after the lay, the middle
    // segment has never been framed.
    mSettings.mFadeSpeed = -1.0f;
    lay(ZK::Vector2(5.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
        mTail.update(0.1f, ZK::Vector2(5.0f, 0.0f));
    ASSERT_EQ(mTail.mCount, 3);
    expectFinite(mTail);
    for (int k = 1; k < mTail.mCount; ++k) {
        const ZK::TailSegment& s = mTail.mSegments[mTail.wrap(mTail.mHead - k)];
        EXPECT_GE(s.mTexStart, 0.0f);
        EXPECT_LE(s.mTexEnd, 48.0f);
    }
}

TEST_F(TailTest, RingSizeIsAtLeastThreeAndDoesNotOverflow)
{
    EXPECT_EQ(ZK::TailSettings::ringSizeFor(0), 7);
    EXPECT_EQ(ZK::TailSettings::ringSizeFor(-5), 3);
    EXPECT_EQ(ZK::TailSettings::ringSizeFor(INT_MIN), 3);
    EXPECT_EQ(ZK::TailSettings::ringSizeFor(INT_MAX), INT_MAX);
    EXPECT_EQ(ZK::TailSettings::ringSizeFor(INT_MAX - 7), INT_MAX);

    mSettings.mMaxSegments = -100;
    mSettings.mRingSize = ZK::TailSettings::ringSizeFor(-100);
    mTail.init(nullptr, &mSettings);
    for (int i = 1; i <= 60; ++i) {
        mTail.update(0.1f, ZK::Vector2(7.0f * static_cast<float>(i), 0.0f));
        EXPECT_LE(mTail.mCount, 3);
        EXPECT_GE(mTail.mHead, 0);
        EXPECT_LT(mTail.mHead, 3);
        expectFinite(mTail);
    }
}

TEST_F(TailTest, SegmentGeometry)
{
    ZK::TailSegment s(ZK::Vector2(0.0f, 0.0f), ZK::Vector2(10.0f, 0.0f), 0.0f, 0.0f);
    s.computeFrame(2.0f);
    EXPECT_EQ(s.mLength, 10.0f);
    EXPECT_EQ(s.mNormal, ZK::Vector2(0.0f, 2.0f));
    s.computeCorners(s, s, 2.0f);
    EXPECT_EQ(s.mCorners[0], ZK::Vector2(0.1f, 2.0f));
    EXPECT_EQ(s.mCorners[1], ZK::Vector2(10.0f, 2.0f));
    EXPECT_EQ(s.mCorners[2], ZK::Vector2(10.0f, -2.0f));
    EXPECT_EQ(s.mCorners[3], ZK::Vector2(0.1f, -2.0f));

    // Too short for a direction: length 1, so the normal stays defined.
    ZK::TailSegment point(ZK::Vector2(3.0f, 3.0f), ZK::Vector2(3.0f, 3.00001f), 0.0f, 0.0f);
    point.computeFrame(2.0f);
    EXPECT_EQ(point.mLength, 1.0f);
    EXPECT_TRUE(finite(point.mNormal));

    // A piece shorter than the 0.1 offset of its start edge folds: the
    // start corners collapse onto the end corners instead of crossing.
    ZK::TailSegment shortPiece(ZK::Vector2(0.0f, 0.0f), ZK::Vector2(0.05f, 0.0f), 0.0f, 0.0f);
    shortPiece.computeFrame(2.0f);
    shortPiece.computeCorners(shortPiece, shortPiece, 2.0f);
    EXPECT_EQ(shortPiece.mCorners[0], shortPiece.mCorners[1]);
    EXPECT_EQ(shortPiece.mCorners[3], shortPiece.mCorners[2]);

    // A turn of 90 degrees joins along the bisector of the two normals.
    ZK::TailSegment next(ZK::Vector2(10.0f, 0.0f), ZK::Vector2(10.0f, 10.0f), 0.0f, 0.0f);
    next.computeFrame(2.0f);
    s.computeCorners(s, next, 2.0f);
    const float d = 2.0f / std::sqrt(2.0f);
    EXPECT_NEAR(s.mCorners[1].x, 10.0f - d, 1e-5f);
    EXPECT_NEAR(s.mCorners[1].y, d, 1e-5f);
}

// Trails of an emitter, without a sprite.
class EmitterTailTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFactory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
        ZKTest::EmitterSetup setup;
        setup.rate = 10.0f;
        setup.maxParticles = 4;
        setup.useTails = true;
        setup.scaleY = 0.5f;
        e = ZKTest::configure(new ZK::ParticlePointEmitter(), setup);
        e->mTailSettings.mHeadSize = 8;
        e->mTailSettings.mMinDistSegments = 2.0f;
        e->mTailSettings.mMaxSegments = 5;
        e->mTailSettings.mTexSize = ZK::Vector2(32.0f, 32.0f);
        mFx.mParticleEmitters.push_back(e);
        mFx.init();
    }

    std::unique_ptr<ZK::ObjectFactory> mFactory;
    ZK::ParticleFX mFx;
    ZK::ParticlePointEmitter* e = nullptr;
};

TEST_F(EmitterTailTest, EverySlotHasATrailFedInWorldCoordinates)
{
    EXPECT_EQ(e->mTailSettings.mRingSize, 12);
    for (int i = 0; i < e->mCapacity; ++i) {
        ASSERT_NE(e->mParticles[i].mTail, nullptr);
        EXPECT_EQ(e->mParticles[i].mTail->mSettings, &e->mTailSettings);
        EXPECT_EQ(e->mParticles[i].mTail->mRing, 12);
    }
    mFx.mPosition = ZK::Vector2(100.0f, 200.0f);
    e->update(0.1f);
    e->update(0.1f);
    ASSERT_EQ(e->mAliveCount, 1);
    ZK::Tail* tail = e->mParticles[0].mTail;
    // The half width is the particle's y scale times the texture height.
    EXPECT_EQ(tail->mHeadWidth, 16.0f);
    // Laid at the particle's world point.
    EXPECT_EQ(tail->mCount, 3);
    EXPECT_EQ(tail->mLastPoint, ZK::Vector2(100.0f, 200.0f));

    // A new particle in the slot empties its trail.
    e->mParticles[0].mLife = 0.0f;
    e->updateParticles(0.0f);
    e->mEmitAccumulator = 0.15f;
    e->emitParticles(0.0f);
    EXPECT_FALSE(e->mParticles[0].mDead);
    EXPECT_EQ(tail->mCount, 0);
}

TEST_F(EmitterTailTest, ResizedSlotsWaitForTheNextResetAndSegmentChangesRebuild)
{
    e->mMaxParticlesCount = 8;
    e->mTailSettings.mMaxSegments = 9;
    e->updateParticles(0.0f);
    EXPECT_EQ(e->mTailSettings.mRingSize, 16);
    EXPECT_EQ(e->mAppliedMaxSegments, 9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e->mParticles[i].mTail->mRing, 16);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(e->mParticles[i].mTail, nullptr);
    for (int i = 0; i < 20; ++i)
        e->update(0.1f);
    EXPECT_EQ(e->mAliveCount, 8);
    e->reset();
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(e->mParticles[i].mTail, nullptr);

    // Trails switched off: reset deletes them.
    e->mUseTails = false;
    e->reset();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(e->mParticles[i].mTail, nullptr);
}

} // namespace
