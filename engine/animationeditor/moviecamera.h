#pragma once
#include "animationeditor/scenenode.h"
#include "matrix3.h"

#include <vector>

namespace AE {

// A scene node whose position, rotation and scale become the view of the
// scene: its Transform2D is what applyCamera hands to the render system while
// the nodes of the scene draw. The root of a scene makes the most recently
// activated playing camera among its children its active camera.
class MovieCamera : public ISceneNode
{
public:
    // A camera's own parallax flag starts off.
    MovieCamera();
    ~MovieCamera() override = default;

    int getType() const override { return 5; }

    // Makes this camera the active camera of its parent.
    void setActive();
    Transform2D getCameraTransform() const { return mTransform; }
    // Seconds of the last activation passed: the camera's priority when the
    // root picks its active camera.
    float getLastActivationTime() const { return mLastActivationTime; }
    float getParallaxCoefficient() const { return mParallaxCoefficient; }
    void setParallaxCoefficient(float coefficient) { mParallaxCoefficient = coefficient; }
    std::vector<int> getActivationFrames() const { return mActivationFrames; }

protected:
    Transform2D mTransform;
    float mCameraTime = 0.0f;
    float mNextActivationTime = 0.0f;
    float mNextActivationIndex = 0.0f;
    float mLastActivationTime = 0.0f;
    std::vector<int> mActivationFrames;
    float mParallaxCoefficient = 1.0f;
};

} // namespace AE
