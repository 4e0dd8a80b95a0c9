#pragma once
#include "color.h"
#include "matrix3.h"
#include "rect.h"
#include "vector2.h"

#include <vector>

namespace AE {

class ISceneNode;

// The values of all animated base parameters of a node at one key frame:
// value, and for the moving ones the Bezier tangent, coefficient and flag.
// The scene loader fills one per key and hands it to setKeyFrameData; a
// node's createFrameData reads one from a stored key.
class IFrameData
{
public:
    virtual ~IFrameData() = default;
    // Fills the record from the node's key at `frame` (the key at or before
    // it, else the first); with worldSpace the position, rotation and scale
    // are those of the node's world transform at that frame.
    virtual void read(ISceneNode* node, int frame, bool worldSpace);
    virtual int getSize() const;

    ZK::Vector2 mPosition;
    ZK::Vector2 mPositionTangent;
    ZK::Vector2 mPositionCoeff;
    bool mPositionBezier = false;
    ZK::Vector2 mPivot;
    float mRotation = 0.0f;
    float mRotationTangent = 0.0f;
    float mRotationCoeff = 0.0f;
    bool mRotationBezier = false;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    ZK::Vector2 mScaleTangent;
    ZK::Vector2 mScaleCoeff;
    bool mScaleBezier = false;
    float mPosZ = 0.0f;
    ZK::Color mColor;
    // Entries (0,0), (0,1), (1,0) and (1,1) are the shear tracks.
    Matrix3 mShear;
};

class SpriteFrameData : public IFrameData
{
public:
    int getSize() const override;

    int mBlendMode = 0;
    int mFrameIndex = 0;
    bool mAnimFrameIndex = false;
    ZK::Vector2 mTexPos;
    bool mClipEnabled = false;
    ZK::Rect mClipRect;
};

class TextFrameData : public IFrameData
{
public:
    int getSize() const override;

    ZK::Vector2 mTextArea;
    ZK::Vector2 mClipLT;
    ZK::Vector2 mClipRB;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    int mHAlign = 0;
    int mVAlign = 0;
    int mMaxChar = 0;
};

class ParticleFrameData : public IFrameData
{
public:
    int getSize() const override;

    float mEmitCoef = 0.0f;
    int mPlay = 0;
};

class SoundFrameData : public IFrameData
{
public:
    int getSize() const override;

    int mPlay = 0;
    float mVolume = 0.0f;
};

// Recognised by the movie camera's setKeyFrameData; adds no values.
class CameraFrameData : public IFrameData
{
};

// A snapshot of a node's current state (not of its keys).
class ISceneNodeData
{
public:
    virtual ~ISceneNodeData() = default;
    virtual int getSize() const;

    ZK::Vector2 mPosition;
    float mRotation = 0.0f; // degrees
    ZK::Vector2 mPivot;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    float mPosZ = 0.0f;
    ZK::Color mColor;
    ZK::Color mEffectiveColor;
    Matrix3 mWorldMatrix;
    Matrix3 mShear;
    bool mParallax = false;
    bool mVisible = false;
    bool mLooped = false;
};

} // namespace AE

namespace AE {

// The particle node's snapshot.
class ParticleSceneNodeData : public ISceneNodeData
{
public:
    int getSize() const override;

    float mEmitCoef = 0.0f;
    int mPlay = 0;
    bool mStencil = false;
    bool mDistortion = false;
};

// The sound node's snapshot.
class SoundSceneNodeData : public ISceneNodeData
{
public:
    int getSize() const override;

    int mPlay = 0;
    float mVolume = 0.0f;
    int mGroup = 0;
};

} // namespace AE
