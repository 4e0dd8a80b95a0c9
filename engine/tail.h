#pragma once
#include "vector2.h"

namespace ZK {

class Sprite;

// The trail settings of one emitter, read by all its trails through a pointer.
// The five persistent ones are the emitter's file members of the same names.
struct TailSettings
{
    int mRingSize = 9;     // segments in each trail's ring: mMaxSegments + 7
    int mHeadSizeTex = 0;  // texture width of a trail's head
    int mHeadSize = 0;     // length of a trail's head
    int mMaxSegments = 0;  // segment count above which a trail's end follows its head
    float mFadeSpeed = 0.0f;
    float mMinDistSegments = 0.0f;
    Vector2 mTexSize;      // size of the sprite's first source rectangle
    Vector2 mTexOrigin;    // its left and top

    // maxSegments + 7, computed without overflow and never below 3 (the ring
    // indices need three places: the head, the growing segment and the one
    // before it).
    static int ringSizeFor(int maxSegments);
};

// The quad between two points of a trail.
struct TailSegment
{
    TailSegment() = default;
    TailSegment(const Vector2& start, const Vector2& end, float texStart, float texEnd)
        : mStart(start)
        , mEnd(end)
        , mTexStart(texStart)
        , mTexEnd(texEnd)
    {
    }

    // Delta, length (1 when shorter than 0.0001 or longer than 1e7, so the
    // direction stays defined), unit direction and the normal scaled to w.
    void computeFrame(float w);
    // All four corners, joined to the neighbours along the bisectors of the
    // normals; the start edge sits 0.1 ahead of the start point.
    void computeCorners(const TailSegment& prev, const TailSegment& next, float w);
    // Only the end corners (1 and 2).
    void computeEndCorners(const TailSegment& next, float w);
    // A quad whose end edge would lie behind its start edge after a sharp
    // turn collapses on that side instead of crossing over.
    void fixFold();

    Vector2 mSide;        // perpendicular of the start edge
    Vector2 mStart;       // the older end
    Vector2 mEnd;         // toward the head
    Vector2 mCorners[4];  // start+normal, end+normal, end-normal, start-normal
    float mTexStart = 0.0f;
    float mTexEnd = 0.0f;
    Vector2 mNormal;      // unit normal times the half width
    Vector2 mDelta;
    Vector2 mUnitDirection;
    float mLength = 0.0f;
};

// The ribbon trail of one particle: a head at the particle's point and a body
// of straight segments along its path, eaten from the far end as time passes.
// The segments live in a ring allocated once by init; update never allocates.
class Tail
{
public:
    Tail() = default;
    Tail(const Tail&) = delete;
    Tail& operator=(const Tail&) = delete;
    ~Tail();

    // Drops every segment and allocates a new ring of the settings' size.
    void init(Sprite* sprite, const TailSettings* settings);
    // Empties the trail; the anchor, the previous point and the moving flag stay.
    void reset();
    void setHeadWidth(float width) { mHeadWidth = width; }
    // Follows the particle to point (world coordinates).
    void update(float dt, Vector2 point);
    // Draws the segments, oldest first, one mesh quad each, with the sprite
    // as its caller placed it.
    void render();

    // The ring index i places after the ring's start, wrapped.
    int wrap(int i) const
    {
        const int r = i % mRing;
        return r < 0 ? r + mRing : r;
    }

    Sprite* mSprite = nullptr;              // not owned
    TailSegment* mSegments = nullptr;       // the ring, owned
    const TailSettings* mSettings = nullptr;
    int mRing = 0;                          // ring size the segments were allocated for
    int mCount = 0;                         // segments in use, the head included
    int mHead = 0;
    float mHeadWidth = 0.0f;                // half the width of the ribbon
    float mBodyLength = 0.0f;
    Vector2 mLastPoint;                     // where the newest fixed segment ends
    Vector2 mPrevPosition;
    bool mMoving = false;

private:
    // Lays the head on P +- h and the growing segment from the anchor to it.
    void followHead(const Vector2& point, const Vector2& u, const Vector2& h);
};

} // namespace ZK
