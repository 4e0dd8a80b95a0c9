/*
 * Turns a node's position, rotation and scale into the view of a scene and decides which camera
 * child is the active one. The setters and updateDerived write mTransform. Key edits carry
 * mActivationFrames along with the key frames, as an ascending list without duplicates. setTime
 * and updateDerived compare that list with mCameraTime to know the last activation passed and the
 * one awaited, while selectCamera compares the lists of the sibling cameras and hands the winner
 * to the parent.
 */
#include "animationeditor/moviecamera.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/vector_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace AE {

namespace {

const char* const kShearNames[2][2] = {{"shear00", "shear01"}, {"shear10", "shear11"}};

// The three bytes after the flag in a saved view carry nothing.
constexpr int kTransformFlagPadding = 3;

void writeTransform(DataStream& stream, const Transform2D& t)
{
    // readTransform takes the fields in this same order, so a change here needs the same change
    // there.
    stream << t.offset.x << t.offset.y << t.scale.x << t.scale.y << t.angle << t.useMatrix;
    for (int i = 0; i < kTransformFlagPadding; ++i)
        stream << '\0';
    stream << t.matrix;
}

void readTransform(DataStream& stream, Transform2D& t)
{
    // The padding after useMatrix has to be consumed, or the matrix would be read three bytes too
    // early.
    stream >> t.offset.x >> t.offset.y >> t.scale.x >> t.scale.y >> t.angle >> t.useMatrix;
    char padding = 0;
    for (int i = 0; i < kTransformFlagPadding; ++i)
        stream >> padding;
    stream >> t.matrix;
}

} // namespace

int CameraData::getSize() const
{
    // Counts the vector object and not its elements, so the answer is the same for any number of
    // activation frames.
    return static_cast<int>(sizeof(CameraData) - sizeof(void*));
}

MovieCamera::MovieCamera()
{
    mParallax = false;
}

// mNextActivationIndex points into mActivationFrames, so both are copied together and the copy
// goes on from the same activation.
MovieCamera::MovieCamera(const MovieCamera& source, ISceneNode* parent)
    : ISceneNode(source, parent)
    , mTransform(source.mTransform)
    , mCameraTime(source.mCameraTime)
    , mNextActivationTime(source.mNextActivationTime)
    , mNextActivationIndex(source.mNextActivationIndex)
    , mLastActivationTime(source.mLastActivationTime)
    , mActivationFrames(source.mActivationFrames)
    , mParallaxCoefficient(source.mParallaxCoefficient)
{
    // A camera that is its own tree's camera stays so in the copy.
    if (source.mActiveCamera == &source)
        mActiveCamera = this;
}

ISceneNode* MovieCamera::clone(ISceneNode* parent)
{
    return new MovieCamera(*this, parent);
}

float MovieCamera::activationTime(size_t index) const
{
    // Frame 45 at 30 frames per second gives 1.5 seconds. The index is not checked here; callers
    // keep it below the size of the list.
    return static_cast<float>(mActivationFrames[index]) / mAnimation->getFps();
}

bool MovieCamera::isActiveInScene()
{
    return mParent != nullptr && getActiveCamera() == this;
}

void MovieCamera::updateDerived(float dt)
{
    // The offset is the negated position, because the scene shifts against the camera: a camera at
    // (100, 20) gives (-100, -20). This part runs for a stopped camera too; only the clock below
    // depends on playing.
    mTransform.offset = -mPosition;
    mTransform.angle = mRotation;
    mTransform.scale.set(mScaleX, mScaleY);
    if (!mPlaying || mParent == nullptr || !mParent->getRoot()->getCameraAutoSelect())
        return;
    mCameraTime += dt;
    // A snapshot may carry any number here; only a whole index inside the
    // list names an activation still to come.
    if (!(mNextActivationIndex >= 0.0f) || mNextActivationIndex >= static_cast<float>(mActivationFrames.size()))
        return;
    // The cast is in range after the test above, whose negated comparison also turns away a NaN. A
    // fraction such as 2.7 names entry 2.
    const size_t index = static_cast<size_t>(mNextActivationIndex);
    const float time = activationTime(index);
    // The comparison is strict, as in setTime: an activation exactly at the clock is still to
    // come. With activations at 1.0 and 1.1, a step from 0.9 to 1.2 passes the first and the next
    // update passes the second.
    if (!(mCameraTime > time))
        return;
    // The activation just passed becomes the last one and the next entry is
    // waited for: each activation, the last one included, counts once.
    mLastActivationTime = time;
    // After the last entry the index equals the size of the list, so the range test above ends
    // later updates early.
    mNextActivationIndex = static_cast<float>(index + 1);
    if (index + 1 < mActivationFrames.size())
        mNextActivationTime = activationTime(index + 1);
}

void MovieCamera::setRotation(float degrees)
{
    ISceneNode::setRotation(degrees);
    mTransform.angle = degrees;
}

void MovieCamera::setScaleX(float x)
{
    ISceneNode::setScaleX(x);
    mTransform.scale.x = x;
}

void MovieCamera::setScaleY(float y)
{
    ISceneNode::setScaleY(y);
    mTransform.scale.y = y;
}

void MovieCamera::setPosition(const ZK::Vector2& position)
{
    ISceneNode::setPosition(position);
    mTransform.offset = -mWorldPosition;
}

bool MovieCamera::moveKeyFrame(int from, int to)
{
    const bool moved = ISceneNode::moveKeyFrame(from, to);
    auto it = std::find(mActivationFrames.begin(), mActivationFrames.end(), from);
    if (it != mActivationFrames.end()) {
        *it = to;
        // The moved entry may be out of order or equal to another one. Moving 10 to 30 in {10, 20,
        // 30} sorts to {20, 30, 30} and ends as {20, 30}; unique drops only neighbours, so the
        // sort comes first.
        std::sort(mActivationFrames.begin(), mActivationFrames.end());
        mActivationFrames.erase(std::unique(mActivationFrames.begin(), mActivationFrames.end()),
                                mActivationFrames.end());
    }
    return moved;
}

void MovieCamera::removeKeyFrame(int frame)
{
    ISceneNode::removeKeyFrame(frame);
    auto it = std::find(mActivationFrames.begin(), mActivationFrames.end(), frame);
    if (it != mActivationFrames.end())
        mActivationFrames.erase(it);
}

void MovieCamera::addKeyFrame(const ZK::Vector2& position, float rotation, const ZK::Vector2& scale, int frame)
{
    // The references may point at storage that adding a key moves, so the values are copied first.
    const ZK::Vector2 p = position;
    const ZK::Vector2 s = scale;
    int index = 0;
    // A key already at the frame is overwritten. A new one is looked up again, because sorting
    // decides its index: 15 added to keys 10 and 20 lands at index 1.
    if (!mAnimation->findKeyFrame(frame, &index)) {
        mAnimation->addKeyFrame(frame);
        mAnimation->findKeyFrame(frame, &index);
    }
    const unsigned k = static_cast<unsigned>(index);
    SceneNodeAnimation& a = *mAnimation;
    a.getValue<float>("posX", k) = p.x;
    a.getValue<float>("posY", k) = p.y;
    a.getValue<float>("rotation", k) = rotation;
    a.getValue<float>("scaleX", k) = s.x;
    a.getValue<float>("scaleY", k) = s.y;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            a.getValue<float>(kShearNames[r][c], k) = mShear.m[r][c];
    // This comes after the key exists, since addActivationFrame refuses a frame that is not a key
    // frame.
    if (isActiveInScene())
        addActivationFrame(frame);
}

void MovieCamera::captureKeyFrame(int frame)
{
    addKeyFrame(mPosition, mRotation, ZK::Vector2(mScaleX, mScaleY), frame);
}

void MovieCamera::setActive()
{
    if (mParent != nullptr)
        mParent->setActiveCamera(this);
}

void MovieCamera::addActivationFrame(int frame)
{
    if (!isKeyFrame(frame))
        return;
    if (std::find(mActivationFrames.begin(), mActivationFrames.end(), frame) != mActivationFrames.end())
        return;
    // selectCamera takes the front as the earliest activation and setTime stops at the first later
    // one, so both need ascending order.
    mActivationFrames.push_back(frame);
    std::sort(mActivationFrames.begin(), mActivationFrames.end());
}

void MovieCamera::selectCamera()
{
    // The frame of the clock, held inside the range of frame numbers.
    const double clock = std::trunc(static_cast<double>(mAnimation->getFps()) * mCameraTime);
    // Converting a NaN or an out-of-range double to int is undefined, hence the 0 and the clamp.
    // At 30 frames per second, 1.99 seconds is 59.7 and gives frame 59.
    const int frame = std::isnan(clock) ? 0 : static_cast<int>(std::clamp(clock, -2147483648.0, 2147483647.0));
    MovieCamera* winner = nullptr;
    long long nearest = 0;
    for (int i = 0; i < mParent->getChildrenCount(); ++i) {
        ISceneNode* child = mParent->getChild(i);
        if (child->getType() != 5)
            continue;
        auto* camera = dynamic_cast<MovieCamera*>(child);
        if (camera == nullptr || camera->mActivationFrames.empty() || camera->mActivationFrames.front() > frame)
            continue;
        // The test above ensured that the front is not after `frame`. The list ascends, so the
        // last match of the loop is the latest activation.
        int latest = camera->mActivationFrames.front();
        for (int a : camera->mActivationFrames)
            if (a <= frame)
                latest = a;
        // In 64 bits, since 2147483647 minus a negative frame would overflow an int.
        const long long distance = static_cast<long long>(frame) - latest;
        // Ties go to the later child.
        if (winner == nullptr || distance <= nearest) {
            // At frame 50, a camera with {0, 40} is 10 frames away and one with {10, 45} is 5
            // away, so the second wins.
            winner = camera;
            nearest = distance;
        }
    }
    // The winner is null when no camera has an activation at or before the frame.
    mParent->setActiveCamera(winner);
}

void MovieCamera::setTime(float seconds, bool recursive)
{
    // The clock is set first because selectCamera and the search below read it.
    mCameraTime = seconds;
    ISceneNode::setTime(seconds, recursive);
    if (mParent != nullptr && mParent->getRoot()->getCameraAutoSelect())
        selectCamera();
    mLastActivationTime = 0.0f;
    mNextActivationIndex = 0.0f;
    // With activations at 1, 2 and 4 seconds and the clock at 2.5, the search ends at index 2 with
    // 2 as the last time and 4 as the next.
    size_t index = 0;
    for (; index < mActivationFrames.size(); ++index) {
        const float time = activationTime(index);
        if (mCameraTime <= time) {
            mNextActivationTime = time;
            break;
        }
        mLastActivationTime = time;
    }
    // Past every activation nothing is left to wait for.
    mNextActivationIndex = static_cast<float>(index);
}

void MovieCamera::setData(const ISceneNodeData* data)
{
    ISceneNode::setData(data);
    // Data of another kind, or null, leaves the camera's own fields as they are.
    const auto* camera = dynamic_cast<const CameraData*>(data);
    if (camera == nullptr)
        return;
    mTransform = camera->mTransform;
    mCameraTime = camera->mCameraTime;
    mParallaxCoefficient = camera->mParallaxCoefficient;
    mActivationFrames = camera->mActivationFrames;
}

ISceneNodeData* MovieCamera::createData(bool worldSpace)
{
    auto* data = new CameraData;
    getData(data, worldSpace);
    return data;
}

void MovieCamera::getData(ISceneNodeData* data, bool worldSpace)
{
    ISceneNode::getData(data, worldSpace);
    auto* camera = dynamic_cast<CameraData*>(data);
    if (camera == nullptr)
        return;
    camera->mTransform = mTransform;
    camera->mCameraTime = mCameraTime;
    camera->mParallaxCoefficient = mParallaxCoefficient;
    camera->mActivationFrames = mActivationFrames;
}

void MovieCamera::save(DataStream& stream, bool worldSpace)
{
    ISceneNode::save(stream, worldSpace);
    writeTransform(stream, mTransform);
    stream << mCameraTime << mNextActivationTime << mNextActivationIndex << mLastActivationTime;
    // Fixed 32-bit elements keep the stream independent of the size of int.
    std::vector<int32_t> frames(mActivationFrames.begin(), mActivationFrames.end());
    stream << frames << mParallaxCoefficient;
}

void MovieCamera::load(DataStream& stream)
{
    // The base part comes first and the rest follows in the order that save wrote.
    ISceneNode::load(stream);
    readTransform(stream, mTransform);
    stream >> mCameraTime >> mNextActivationTime >> mNextActivationIndex >> mLastActivationTime;
    std::vector<int32_t> frames;
    stream >> frames >> mParallaxCoefficient;
    mActivationFrames.assign(frames.begin(), frames.end());
}

} // namespace AE
