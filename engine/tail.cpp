/*
 * Draws a textured trail behind a moving point as a chain of quads kept in a ring of segments.
 * Each update() stretches the newest segments to the point, eats length from the far end, spreads
 * the texture over what remains and, once the point is far enough from the last anchor, starts
 * another segment. mHead is the newest segment and mCount the number in use, so the oldest sits
 * mCount - 1 places behind the head. init() must come before the rest; render() then draws the
 * stored corners from oldest to newest through one shared sprite.
 */
#include "tail.h"

#include "alloc_operators.h"
#include "sprite.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace ZK {

namespace {

// Closer to the anchor than this, the direction to the point is not defined.
constexpr float kMinFollowDistance = 1e-6f;

Vector2 normalized(Vector2 v)
{
    v.normalize();
    return v;
}

} // namespace

int TailSettings::ringSizeFor(int maxSegments)
{
    // Computed in 64 bits so that a huge maxSegments cannot overflow before the clamp: 20 gives
    // 27, -10 gives 3.
    const int64_t ring = static_cast<int64_t>(maxSegments) + 7;
    if (ring < 3)
        return 3;
    return ring > INT_MAX ? INT_MAX : static_cast<int>(ring);
}

void TailSegment::computeFrame(float w)
{
    mDelta = mEnd - mStart;
    mLength = mDelta.length();
    // Written as a negated range so that NaN fails it too. The length becomes 1, which keeps the
    // division below finite for a segment of no extent.
    if (!(mLength >= 0.0001f && mLength <= 10000000.0f))
        mLength = 1.0f;
    mUnitDirection = mDelta / mLength;
    mNormal = Vector2(-mUnitDirection.y, mUnitDirection.x) * w;
}

// Joins the segment to its neighbours by using the direction midway between both normals at each
// joint, so adjacent quads share an edge direction. The normals of all segments involved must
// already be set by computeFrame(). Corners 0 and 1 lie on the normal's side, 3 and 2 opposite.
void TailSegment::computeCorners(const TailSegment& prev, const TailSegment& next, float w)
{
    const Vector2 nS = normalized(prev.mNormal + mNormal) * w;
    const Vector2 nE = normalized(next.mNormal + mNormal) * w;
    const Vector2 start = mStart + mUnitDirection * 0.1f;
    mCorners[0] = start + nS;
    mCorners[3] = start - nS;
    mCorners[1] = mEnd + nE;
    mCorners[2] = mEnd - nE;
    fixFold();
}

void TailSegment::computeEndCorners(const TailSegment& next, float w)
{
    const Vector2 nE = normalized(next.mNormal + mNormal) * w;
    mCorners[1] = mEnd + nE;
    mCorners[2] = mEnd - nE;
    fixFold();
}

// Keeps a quad from turning inside out in a sharp bend. p is the start edge turned to face
// forward: for a segment along +x the edge is (0, 2w) and p is (2w, 0). An end corner behind that
// edge pulls the start corner onto itself, collapsing that side.
void TailSegment::fixFold()
{
    const Vector2 s = mCorners[0] - mCorners[3];
    const Vector2 p(s.y, -s.x);
    if ((mCorners[1] - mCorners[0]).dot(p) < 0.0f)
        mCorners[0] = mCorners[1];
    if ((mCorners[2] - mCorners[3]).dot(p) < 0.0f)
        mCorners[3] = mCorners[2];
    mSide = p;
}

Tail::~Tail()
{
    delete[] mSegments;
}

void Tail::init(Sprite* sprite, const TailSettings* settings)
{
    mSprite = sprite;
    delete[] mSegments;
    mSegments = nullptr;
    // Only the pointer is kept, and update() and render() read through it, so the settings must
    // outlive their use here.
    mSettings = settings;
    // The ring alone: the indices never reach past it.
    mRing = settings->mRingSize < 3 ? 3 : settings->mRingSize;
    mSegments = ZK_NEW TailSegment[static_cast<size_t>(mRing)];
    mCount = 0;
    mHead = 0;
}

void Tail::reset()
{
    mCount = 0;
    mHead = 0;
}

// Places the head centred on the point, stretches the segment behind it from the anchor to the
// head's start, and rejoins the one before that. The frames of all three are computed before any
// corners, since corners blend neighbouring normals.
void Tail::followHead(const Vector2& point, const Vector2& u, const Vector2& h)
{
    const float texWidth = mSettings->mTexSize.x;
    const float headTex = static_cast<float>(mSettings->mHeadSizeTex);
    const float headSize = static_cast<float>(mSettings->mHeadSize);
    TailSegment& head = mSegments[mHead];
    const int a = wrap(mHead - 1);
    TailSegment& growing = mSegments[a];
    TailSegment& before = mSegments[wrap(a - 1)];

    head.mStart = point - h;
    head.mEnd = point + h;
    head.mTexStart = texWidth - headTex;
    head.mTexEnd = texWidth;

    growing.mStart = mLastPoint - u * 0.1f;
    growing.mEnd = head.mStart;
    growing.mTexStart = texWidth - headTex - 10.0f;
    growing.mTexEnd = texWidth - headSize;

    growing.computeFrame(mHeadWidth);
    before.computeFrame(mHeadWidth);
    head.computeFrame(mHeadWidth);

    head.computeCorners(head, head, mHeadWidth);
    growing.computeCorners(before, growing, mHeadWidth);
    before.computeEndCorners(growing, mHeadWidth);
}

void Tail::update(float dt, Vector2 point)
{
    // A point that is not finite (a particle flung out of range) leaves the
    // trail as it is, so no vertex is ever computed from it.
    if (mSegments == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const TailSettings& settings = *mSettings;
    const float headSize = static_cast<float>(settings.mHeadSize);

    const Vector2 toPoint = point - mLastPoint;
    const float dist = toPoint.length();
    // On the anchor the direction is not defined: the head and the growing
    // segment stay as they are.
    const bool hasDirection = dist >= kMinFollowDistance && std::isfinite(dist);
    const Vector2 u = hasDirection ? toPoint / dist : Vector2();
    const Vector2 h = u * (headSize * 0.5f);

    mHead = wrap(mHead);
    bool newSegment = false;

    // A full ring stops following until the far end has dropped a segment. With a head size of 20
    // and a minimum distance of 10, a segment is finished once the point is more than 21 from the
    // anchor.
    if (mCount < mRing && mMoving && hasDirection) {
        followHead(point, u, h);
        if (dist > headSize * 0.5f + settings.mMinDistSegments + 1.0f)
            newSegment = true;
    }

    // Speed of the far end.
    float speed = settings.mFadeSpeed;
    if (mCount > settings.mMaxSegments && dt > 0.0f) {
        // Past the segment limit the far end keeps up with 0.9 of the point's speed: a move of 10
        // in 0.1 seconds gives 90, a budget of 9 for this update.
        const float follow = 0.9f * point.distance(mPrevPosition) / dt;
        if (!std::isnan(follow) && follow > speed)
            speed = follow;
    }

    if (mCount > 0) {
        float budget = speed * dt;
        if (std::isnan(budget))
            budget = 0.0f;
        // Whole segments are dropped while the budget covers them, and the rest shortens the next
        // one. A budget of 15 against lengths 10 and 8 drops the first and moves the second's
        // start by 5.
        for (int k = 1;; ++k) {
            const TailSegment& oldest = mSegments[wrap(mHead - mCount + 1)];
            if (budget < oldest.mLength || k > mCount)
                break;
            --mCount;
            budget -= oldest.mLength;
        }
        if (mCount > 0) {
            const int o = wrap(mHead - mCount + 1);
            TailSegment& oldest = mSegments[o];
            oldest.mStart += oldest.mUnitDirection * budget;
            oldest.computeFrame(mHeadWidth);
            oldest.computeCorners(oldest, mSegments[wrap(o + 1)], mHeadWidth);
        }

        mBodyLength = 0.0f;
        // k starts at 1 to leave out the head, which has its own fixed part of the texture.
        for (int k = 1; k < mCount; ++k)
            mBodyLength += mSegments[wrap(mHead - k)].mLength;

        // The body maps the texture from the head's start down to 0 at the
        // far end, in proportion to length. A body without length shows the
        // head's coordinate all along.
        const float base = settings.mTexSize.x - static_cast<float>(settings.mHeadSizeTex);
        const bool hasLength = mBodyLength > 0.0f && std::isfinite(mBodyLength);
        const float inverse = hasLength ? 1.0f / mBodyLength : 0.0f;
        float acc = 0.0f;
        float t = base;
        for (int k = 1; k < mCount; ++k) {
            TailSegment& s = mSegments[wrap(mHead - k)];
            s.mTexEnd = t;
            acc += s.mLength;
            // With base 100 and lengths 30 and 20, the newest body segment spans 100 to 40 and the
            // next 40 to 0; each starts where its neighbour ended, so no seam shows.
            t = base - acc * inverse * base;
            s.mTexStart = t;
        }
    }

    if (newSegment) {
        // Stepping the head leaves the stretched segment finished. The anchor moves to the head's
        // start, and the old head's slot becomes the next segment to stretch, so followHead() must
        // run again.
        ++mCount;
        ++mHead;
        mLastPoint = point - h;
        if (mHead >= mRing)
            mHead = 0;
        followHead(point, u, h);
    }

    mMoving = true;
    // mPrevPosition is not updated here, so a slow drift adds up until it passes 0.1 on one axis.
    // Clearing mMoving makes the next update skip followHead().
    if (std::fabs(mPrevPosition.x - point.x) <= 0.1f && std::fabs(mPrevPosition.y - point.y) <= 0.1f) {
        mMoving = false;
        return;
    }
    mPrevPosition = point;

    // A trail this short restarts as three segments collapsed on the point, because followHead()
    // needs a head and two segments behind it. This is why the ring has at least three slots.
    if (mCount < 2) {
        mHead = 2;
        for (int i = 0; i < 3; ++i)
            mSegments[i] = TailSegment(point, point, 0.0f, 0.0f);
        mLastPoint = point;
        mCount = 3;
        mBodyLength = 0.0f;
    }
}

void Tail::render()
{
    if (mCount < 2 || mSprite == nullptr || mSegments == nullptr)
        return;
    const float left = mSettings->mTexOrigin.x;
    const float top = mSettings->mTexOrigin.y;
    const float bottom = top + mSettings->mTexSize.y;
    for (int i = 0; i < mCount; ++i) {
        const TailSegment& s = mSegments[wrap(mHead - mCount + 1 + i)];
        mSprite->setVertexPos(s.mCorners[0], 0, 0).setVertexUV(Vector2(s.mTexStart + left, top), 0, 0);
        mSprite->setVertexPos(s.mCorners[1], 1, 0).setVertexUV(Vector2(s.mTexEnd + left, top), 1, 0);
        mSprite->setVertexPos(s.mCorners[2], 1, 1).setVertexUV(Vector2(s.mTexEnd + left, bottom), 1, 1);
        mSprite->setVertexPos(s.mCorners[3], 0, 1).setVertexUV(Vector2(s.mTexStart + left, bottom), 0, 1);
        // The sprite holds one quad at a time, so it must be drawn before the next segment
        // overwrites its corners.
        mSprite->render();
    }
}

} // namespace ZK
