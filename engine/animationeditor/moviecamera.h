#pragma once
#include "animationeditor/frame_data.h"
#include "animationeditor/scenenode.h"
#include "matrix3.h"

#include <vector>

namespace AE {

// The camera's snapshot: its view, clock, parallax coefficient and
// activation frames.
class CameraData : public ISceneNodeData
{
public:
    int getSize() const override;

    Transform2D mTransform;
    float mCameraTime = 0.0f;
    float mParallaxCoefficient = 1.0f;
    std::vector<int> mActivationFrames;
};

// A scene node whose position, rotation and scale become the view of the
// scene: its Transform2D is what applyCamera hands to the render system while
// the nodes of the scene draw. A scene may hold several cameras as children
// of its root; each carries a sorted list of activation frames (each also one
// of its key frames), and the root makes the most recently activated playing
// camera its active camera. A camera without a parent never steps its clock
// nor selects cameras.
class MovieCamera : public ISceneNode
{
public:
    // A camera's own parallax flag starts off.
    MovieCamera();
    // The copy that clone() makes: the base copy, then the view, clock,
    // activations and parallax coefficient.
    MovieCamera(const MovieCamera& source, ISceneNode* parent);
    ~MovieCamera() override = default;

    int getType() const override { return 5; }
    // Keeps the view in step with position, rotation and scale; while the
    // camera plays under a root that selects cameras, advances its clock and
    // passes at most one activation per update.
    void updateDerived(float dt) override;
    void setRotation(float degrees) override;
    void setScaleX(float x) override;
    void setScaleY(float y) override;
    // The activation at `from`, when there is one, moves along.
    bool moveKeyFrame(int from, int to) override;
    ZK::Vector2 getSize() override { return ZK::Vector2(0.5f, 0.5f); }
    // Position, rotation, scale and shear into the key at `frame`; the frame
    // becomes an activation when this is the active camera of its scene.
    void captureKeyFrame(int frame) override;
    // Also drops the activation at `frame`.
    void removeKeyFrame(int frame) override;
    void setPosition(const ZK::Vector2& position) override;
    // Sets the clock; under a root that selects cameras, the parent's active
    // camera becomes the one whose latest activation at or before this time
    // is nearest; then the last and next activations are found again.
    void setTime(float seconds, bool recursive) override;
    ISceneNode* clone(ISceneNode* parent) override;
    void setData(const ISceneNodeData* data) override;
    ISceneNodeData* createData(bool worldSpace) override;
    void getData(ISceneNodeData* data, bool worldSpace) override;
    void save(DataStream& stream, bool worldSpace) override;
    void load(DataStream& stream) override;

    using ISceneNode::addKeyFrame;
    // The scene loader's key writer: position, rotation, scale and the current
    // shear into the key at `frame`; an activation as in captureKeyFrame.
    void addKeyFrame(const ZK::Vector2& position, float rotation, const ZK::Vector2& scale, int frame);

    // Makes this camera the active camera of its parent.
    void setActive();
    // Adds `frame` when it is one of the camera's key frames and not listed
    // yet; the list stays ascending.
    void addActivationFrame(int frame);
    std::vector<int> getActivationFrames() const { return mActivationFrames; }
    Transform2D getCameraTransform() const { return mTransform; }
    float getCameraTime() const { return mCameraTime; }
    // Seconds of the last activation passed: the camera's priority when the
    // root picks its active camera.
    float getLastActivationTime() const { return mLastActivationTime; }
    float getNextActivationTime() const { return mNextActivationTime; }
    int getNextActivationIndex() const { return static_cast<int>(mNextActivationIndex); }
    float getParallaxCoefficient() const { return mParallaxCoefficient; }
    void setParallaxCoefficient(float coefficient) { mParallaxCoefficient = coefficient; }

protected:
    // Seconds of activation `index` on the camera's animation clock.
    float activationTime(size_t index) const;
    // Whether this camera is the active camera of its scene (never without a
    // parent).
    bool isActiveInScene();
    // Picks the parent's active camera for the frame of the camera clock.
    void selectCamera();

    Transform2D mTransform;
    float mCameraTime = 0.0f;
    float mNextActivationTime = 0.0f;
    // A whole number kept as a float, as in the snapshot bytes.
    float mNextActivationIndex = 0.0f;
    float mLastActivationTime = 0.0f;
    std::vector<int> mActivationFrames;
    float mParallaxCoefficient = 1.0f;
};

} // namespace AE
