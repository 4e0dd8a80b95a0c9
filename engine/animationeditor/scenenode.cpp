/*
 * Implements the base node of an animated scene tree. A node owns its children, its markers and a
 * keyed animation whose tracks write straight into the node's pose fields. A frame runs in a fixed
 * order: update moves the animations on, turns poses into local and world matrices from parent to
 * child, derives colours and markers, then picks a camera; renderTree draws the nodes sorted by
 * depth. Attaching, cloning and destruction go through setParent and removeChild, which also cut
 * marker and camera links. Frame records, snapshots and streams carry poses and keys in and out,
 * and a mutex-guarded registry holds loaded scenes and their listeners.
 */
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"

#include "animationeditor/color_bytes.h"
#include "animationeditor/frame_data.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/moviecamera.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/vector_stream.h"
#include "log_system.h"
#include "render_system.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace AE {

namespace {

// One tolerance serves positions, degrees, scales, pivots and shear alike when updateOwnTransform
// looks for changes.
constexpr float kMoveThreshold = 0.001f;
// Below this a parent's world matrix has no usable inverse.
constexpr double kSingularDeterminant = 1e-12;

Matrix3 composeLocalMatrix(const ZK::Vector2& position, float rotationDegrees, float scaleX, float scaleY,
                           const ZK::Vector2& pivot, const Matrix3& shear)
{
    return Matrix3::composeLocal(position, rotationDegrees, ZK::Vector2(scaleX, scaleY), pivot, shear);
}

// Position, rotation (degrees, in the turn of `currentDegrees`), scale and
// shear of `m` for the given pivot.
void decomposeMatrix(const Matrix3& m, float currentDegrees, const ZK::Vector2& pivot, ZK::Vector2& position,
                     float& degrees, ZK::Vector2& scale, Matrix3& shear)
{
    float radians = currentDegrees;
    Matrix3::decompose(m, position, radians, scale, pivot, shear);
    degrees = radians * ZK::RAD_TO_DEG;
}

bool isSingular(const Matrix3& m) { return std::fabs(static_cast<double>(m.determinant())) < kSingularDeterminant; }

bool movedFar(float a, float b) { return std::fabs(a - b) > kMoveThreshold; }

// One mutex guards both the scene list and the listener list. It is not recursive, so code holding
// it must not delete a node or call a listener that registers or unregisters something.
std::mutex& loadedScenesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Function-local statics are built on first use, so other static objects may register scenes
// during start-up whatever the initialisation order. The pointers are not owned here.
std::vector<ISceneNode*>& loadedScenes()
{
    static std::vector<ISceneNode*> scenes;
    return scenes;
}

std::vector<ISceneLoadListener*>& sceneLoadListeners()
{
    static std::vector<ISceneLoadListener*> listeners;
    return listeners;
}

// Indexed as [row][column]. Binding and the by-name lookups in copyKeyFrame and IFrameData::read
// share this table, so a shear track has the same name in all of them.
const char* const kShearNames[2][2] = {{"shear00", "shear01"}, {"shear10", "shear11"}};

// The child indices leading from `from` down to `target`. Pointers are only
// compared, so `target` may already be gone.
bool pathTo(const ISceneNode* from, const ISceneNode* target, std::vector<int>& path)
{
    // A match at the start adds nothing, so an empty path means that `from` is the target itself.
    if (from == target)
        return true;
    for (int i = 0; i < from->getChildrenCount(); ++i) {
        // The index goes on before the descent and comes off again if that branch fails, so on
        // success the path holds the one matching route, and on failure it is as it came in. For
        // the first child of the third child it ends as 2, 0.
        path.push_back(i);
        if (pathTo(from->getChild(i), target, path))
            return true;
        path.pop_back();
    }
    return false;
}

// True also when the subtree's own top node is the target.
bool holds(const ISceneNode* subtree, const ISceneNode* target)
{
    std::vector<int> path;
    return pathTo(subtree, target, path);
}

// Key `k` of a bound track (a bad index is the animation's fatal error).
template <class T>
SceneNodeAnimation::KeyFrame<T>& keyIn(SceneNodeAnimation::Container<T>* track, unsigned k)
{
    return SceneNodeAnimation::keyOf(track, k);
}

} // namespace

// ---- construction ----

ISceneNode::ISceneNode() : ISceneNode(std::size_t{0}) {}

// The animation has to exist before its tracks can be bound, and the first updateTransform gives
// the node matrices that match its starting pose. Subclasses can ask for extra track space through
// `extraTrackBytes`.
ISceneNode::ISceneNode(std::size_t extraTrackBytes)
{
    mAnimation = SceneNodeAnimation::create(extraTrackBytes);
    bindParameters();
    updateTransform();
}

// Copies the whole subtree and hangs it under `parent`, which may be null. The play state is not
// in the list, so a copy of a playing node starts with the member's default.
ISceneNode::ISceneNode(const ISceneNode& source, ISceneNode* parent)
    : mFileName(source.mFileName)
    , mName(source.mName)
    , mTableName(source.mTableName)
    , mPosZ(source.mPosZ)
    , mPosition(source.mPosition)
    , mWorldPosition(source.mWorldPosition)
    , mRotation(source.mRotation)
    , mPivot(source.mPivot)
    , mScaleX(source.mScaleX)
    , mScaleY(source.mScaleY)
    , mColor(source.mColor)
    , mEffectiveColor(source.mEffectiveColor)
    , mVisible(source.mVisible)
    , mLooped(source.mLooped)
    , mReversed(source.mReversed)
    , mRangeFrom(source.mRangeFrom)
    , mRangeTo(source.mRangeTo)
    , mCameraAutoSelect(source.mCameraAutoSelect)
    , mWorldMatrix(source.mWorldMatrix)
    , mShear(source.mShear)
    , mParallax(source.mParallax)
{
    mReservedFlags[3] = source.mReservedFlags[3];
    mAnimation = source.mAnimation->clone();
    // Binding goes by address, so the cloned animation must be bound to this object's fields;
    // otherwise its tracks would not drive the copy.
    bindParameters();
    updateTransform();
    // The local pose is kept as copied, so the copy sits relative to its new parent as the source
    // did to its own.
    setParent(parent, true);
    // Each child's copy attaches itself through its own setParent call, in the source's order. The
    // camera lookup below relies on that order, since it finds the copy by child index.
    for (ISceneNode* child : source.mChildren)
        child->clone(this);
    for (const Marker* marker : source.mMarkers)
        addMarker(marker->clone(this));
    // The copy's camera is the copy of the source's when that lies in the
    // copied subtree; a camera elsewhere belongs to a tree the copy may
    // outlive. A node that is its own camera is left to the camera's copy.
    std::vector<int> path;
    // An empty path means the source is its own camera. This constructor cannot handle that case:
    // while a base constructor runs, the object is not yet a MovieCamera, and the dynamic_cast
    // would give null.
    if (source.mActiveCamera != nullptr && pathTo(&source, source.mActiveCamera, path) && !path.empty()) {
        // Replays the recorded indices in the copy: with the path 2, 0 it takes child 2, then that
        // node's child 0. A missing child turns the result to null and leaves the copy without a
        // camera.
        ISceneNode* node = this;
        for (int index : path)
            node = node != nullptr ? node->getChild(index) : nullptr;
        if (node != nullptr && node->getType() == 5)
            mActiveCamera = dynamic_cast<MovieCamera*>(node);
    }
}

// The order matters. A child being deleted detaches through removeChild, which still walks this
// node's markers and its ancestors' markers, so the children go before the markers, and this node
// leaves its parent only after its own content is gone.
ISceneNode::~ISceneNode()
{
    // Works from the back and tests the list afresh each time, because deleting a child changes
    // the list.
    while (!mChildren.empty()) {
        ISceneNode* child = mChildren.back();
        delete child;
        // A child detaches itself; make sure the loop moves on regardless.
        if (!mChildren.empty() && mChildren.back() == child)
            mChildren.pop_back();
    }
    for (Marker* marker : mMarkers)
        delete marker;
    // Emptied so that nothing reached from setParent below can walk deleted markers.
    mMarkers.clear();
    delete mAnimation;
    mAnimation = nullptr;
    setParent(nullptr, true);
    // Does nothing for a node that was never registered, so it can run for every node and not just
    // for roots.
    removeLoadedScene(this);
}

// Hands the animation the addresses of this object's fields, so an animation update changes the
// pose without going through the setters. The returned track pointers are kept so that key writes
// need no lookup by name. Both constructors must call it after setting mAnimation.
void ISceneNode::bindParameters()
{
    mTracks.posX = mAnimation->addParameter<float>("posX", &mPosition.x, true);
    mTracks.posY = mAnimation->addParameter<float>("posY", &mPosition.y, true);
    mTracks.rotation = mAnimation->addParameter<float>("rotation", &mRotation, true);
    mTracks.scaleX = mAnimation->addParameter<float>("scaleX", &mScaleX, true);
    mTracks.scaleY = mAnimation->addParameter<float>("scaleY", &mScaleY, true);
    mTracks.pivot = mAnimation->addParameter<ZK::Vector2>("pivotPoint", &mPivot, true);
    mTracks.posZ = mAnimation->addParameter<float>("posZ", &mPosZ, true);
    mTracks.color = mAnimation->addParameter<ZK::Color>("color", &mColor, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            mTracks.shear[r][c] = mAnimation->addParameter<float>(kShearNames[r][c], &mShear.m[r][c], true);
}

ISceneNode* ISceneNode::clone(ISceneNode* parent)
{
    return new ISceneNode(*this, parent);
}

// ---- tree ----

ISceneNode* ISceneNode::getRoot()
{
    ISceneNode* node = this;
    while (node->mParent != nullptr)
        node = node->mParent;
    return node;
}

// An index outside the list gives null, which the camera lookup in the copy constructor depends
// on.
ISceneNode* ISceneNode::getChild(int index) const
{
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

// Works together with setParent, and either may be called first. addChild calls setParent, which
// sets the parent link and calls addChild again; that inner call finds the link in place and
// appends. The search before push_back keeps the outer call from adding a second entry.
void ISceneNode::addChild(ISceneNode* child, bool keepLocal)
{
    if (child == nullptr || child == this)
        return;
    if (child->mParent != this)
        child->setParent(this, keepLocal);
    if (child->mParent == this && std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end())
        mChildren.push_back(child);
}

// Unlinks the child without deleting it, so ownership passes to the caller. Transforms are left
// alone here: the next updateTransform on the child sees that its parent has changed and rebuilds.
void ISceneNode::removeChild(ISceneNode* child, bool keepLocal)
{
    (void)keepLocal;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    mChildren.erase(it);
    // Must run while this node's chain of parents can still be walked, as markers on any ancestor
    // may refer to the child.
    removeTracksFromAncestors(child);
    dropCamerasAcross(child);
    child->mParent = nullptr;
}

void ISceneNode::dropCamerasAcross(ISceneNode* child)
{
    // Neither tree keeps a camera of the other: either may be deleted first.
    const ISceneNode* checked = nullptr;
    // The answer for the last camera seen is kept, because ancestors often share one camera and
    // searching the child's subtree for each of them would repeat the same walk.
    bool inside = false;
    for (ISceneNode* node = this; node != nullptr; node = node->mParent) {
        if (node->mActiveCamera == nullptr)
            continue;
        if (node->mActiveCamera != checked) {
            checked = node->mActiveCamera;
            inside = holds(child, checked);
        }
        if (inside)
            node->mActiveCamera = nullptr;
    }
    // The opposite direction: the detached top node lets go of a camera that lies outside its own
    // subtree.
    if (child->mActiveCamera != nullptr && !holds(child, child->mActiveCamera))
        child->mActiveCamera = nullptr;
}

// Covers this node and all nodes above it. Only `child` itself is passed on, not its descendants.
void ISceneNode::removeTracksFromAncestors(ISceneNode* child)
{
    for (ISceneNode* node = this; node != nullptr; node = node->mParent)
        for (Marker* marker : node->mMarkers)
            marker->removeNode(child);
}

// With keepLocal the pose values stay and the node may jump on screen. Without it the pose is
// recomputed so that the world matrix stays the same under the new parent; this reads both stored
// world matrices, so they must be up to date.
void ISceneNode::setParent(ISceneNode* parent, bool keepLocal)
{
    if (parent == mParent)
        return;
    // removeChild also sets mParent to null, so the link to the new parent has to be made after
    // it.
    if (mParent != nullptr)
        mParent->removeChild(this, keepLocal);
    mParent = parent;
    if (parent == nullptr)
        return;
    if (!keepLocal) {
        ZK::Vector2 position;
        float rotation = 0.0f;
        float scaleX = 0.0f;
        float scaleY = 0.0f;
        Matrix3 shear;
        // All results go into locals first, since setRotation and the scale setters already run
        // updateTransform, which overwrites the world matrix the results come from. If the
        // parent's matrix is singular, the local values stay as they are.
        if (localFromWorld(mWorldMatrix, parent->mWorldMatrix, position, rotation, scaleX, scaleY, shear)) {
            setRotation(rotation);
            setScaleX(scaleX);
            setScaleY(scaleY);
            setPosition(position);
            mShear = shear;
            // Needed because setPosition and the plain write to mShear do not refresh the
            // matrices.
            updateTransform();
        }
    }
    // mParent is already set, so addChild only appends this node and does not call back.
    parent->addChild(this, keepLocal);
}

// Since world = local * parentWorld, the local matrix is world * inverse(parentWorld). A false
// result leaves the outputs untouched; save and getData rely on this by filling them with the
// plain local values beforehand.
bool ISceneNode::localFromWorld(const Matrix3& world, const Matrix3& parentWorld, ZK::Vector2& position,
                                float& rotation, float& scaleX, float& scaleY, Matrix3& shear) const
{
    if (isSingular(parentWorld))
        return false;
    ZK::Vector2 scale;
    decomposeMatrix(world * parentWorld.inverse(), mRotation, mPivot, position, rotation, scale, shear);
    scaleX = scale.x;
    scaleY = scale.y;
    return true;
}

// Searches breadth first and starts with this node itself, so of several equal names the one
// nearest the top wins.
ISceneNode* ISceneNode::findChild(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The queue stays on the stack for subtrees of up to 32 nodes.
    InlineList<ISceneNode*, 32> queue;
    queue.push_back(this);
    // Entries are read by index and not removed, so the list can grow during the loop.
    for (size_t head = 0; head < queue.size(); ++head) {
        ISceneNode* node = queue[head];
        if (node->mName == name)
            return node;
        for (ISceneNode* child : node->mChildren)
            queue.push_back(child);
    }
    return nullptr;
}

// The first path part has to match this node and the rest is looked up among its children: for
// "body/arm", node "body" eats its name and asks its children for "arm". An empty path gives this
// node.
ISceneNode* ISceneNode::findByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* name = mName.c_str();
    const char* p = path;
    while (*name != '\0' && *p != '\0' && *name == *p) {
        ++name;
        ++p;
    }
    if (*p == '/' && p[1] != '\0') {
        // If one matching child has nothing below it that fits the rest of the path, the next
        // sibling is tried.
        for (ISceneNode* child : mChildren)
            if (ISceneNode* found = child->findByPath(p + 1))
                return found;
        return nullptr;
    }
    // A trailing slash with nothing after it still means this node.
    if (*p == '/' || *p == '\0')
        return this;
    return nullptr;
}

std::vector<ISceneNode*> ISceneNode::getDescendants()
{
    std::vector<ISceneNode*> list(mChildren.begin(), mChildren.end());
    // Breadth first, with the list serving as its own queue. The inserted range belongs to the
    // child's vector, so regrowth of `list` does not disturb it.
    for (size_t head = 0; head < list.size(); ++head)
        list.insert(list.end(), list[head]->mChildren.begin(), list[head]->mChildren.end());
    return list;
}

// Overwrites the flag of every descendant, so a child hidden on its own before does not stay
// hidden when its parent is shown again.
void ISceneNode::setVisible(bool visible)
{
    mVisible = visible;
    for (ISceneNode* child : mChildren)
        child->setVisible(visible);
}

// ---- transform ----

void ISceneNode::rebuildLocalMatrix()
{
    mLocalMatrix = composeLocalMatrix(mPosition, mRotation, mScaleX, mScaleY, mPivot, mShear);
}

// Rebuilds only what has moved and records in mTransformDirty whether the world matrix was
// renewed. The parent must be handled first, since its flag and matrix are read here.
void ISceneNode::updateOwnTransform()
{
    // Compares with the values of the last rebuild, not with the last frame, so slow drift adds up
    // until it counts: from 10 degrees, 10.0006 is ignored, but 10.0012 on a later frame triggers
    // a rebuild.
    const bool changed = movedFar(mPosition.x, mLastPosition.x) || movedFar(mPosition.y, mLastPosition.y) ||
                         movedFar(mRotation, mLastRotation) || movedFar(mScaleX, mLastScaleX) ||
                         movedFar(mScaleY, mLastScaleY) || movedFar(mPivot.x, mLastPivot.x) ||
                         movedFar(mPivot.y, mLastPivot.y) || movedFar(mShear[0][0], mLastShear[0][0]) ||
                         movedFar(mShear[0][1], mLastShear[0][1]) || movedFar(mShear[1][0], mLastShear[1][0]) ||
                         movedFar(mShear[1][1], mLastShear[1][1]) || mParent != mLastParent;
    // Cleared when nothing moved; otherwise a child would go on rebuilding because of an old
    // change.
    mTransformDirty = changed;
    if (changed) {
        rebuildLocalMatrix();
        mLastPosition = mPosition;
        mLastRotation = mRotation;
        mLastScaleX = mScaleX;
        mLastScaleY = mScaleY;
        mLastPivot = mPivot;
        mLastShear = mShear;
        mLastParent = mParent;
    }
    if (changed || (mParent != nullptr && mParent->mTransformDirty)) {
        if (mParent != nullptr) {
            // Vectors are rows here, so the local matrix stands on the left and the translation
            // sits in row 2.
            mWorldMatrix = mLocalMatrix * mParent->mWorldMatrix;
            mWorldPosition = mParent->mWorldMatrix.transformPoint(mPosition);
        } else {
            mWorldMatrix = mLocalMatrix;
            mWorldPosition = mPosition;
        }
        // Set for an inherited change as well, so that it reaches the grandchildren.
        mTransformDirty = true;
    }
}

void ISceneNode::updateTransform()
{
    updateOwnTransform();
    for (ISceneNode* child : mChildren)
        child->updateTransform();
}

void ISceneNode::setRotation(float degrees)
{
    mRotation = degrees;
    updateTransform();
}

void ISceneNode::setScaleX(float x)
{
    mScaleX = x;
    updateTransform();
}

void ISceneNode::setScaleY(float y)
{
    mScaleY = y;
    updateTransform();
}

// Only stores the value. The matrices follow at the next updateTransform or update, unlike with
// setRotation and the scale setters.
void ISceneNode::setPosition(const ZK::Vector2& position)
{
    mPosition = position;
}

// Converts the point into the parent's space. A parent with a singular matrix has no inverse, so
// the node then stays where it is.
void ISceneNode::setWorldPosition(const ZK::Vector2& world)
{
    if (mParent != nullptr) {
        if (isSingular(mParent->mWorldMatrix))
            return;
        mPosition = mParent->mWorldMatrix.inverse().transformPoint(world);
    } else {
        mPosition = world;
    }
    updateTransform();
}

void ISceneNode::setWorldPosX(float x)
{
    // The other coordinate comes from the stored world matrix, so that matrix must be current or
    // the node shifts on both axes.
    setWorldPosition(ZK::Vector2(x, mWorldMatrix[2][1]));
}

void ISceneNode::setWorldPosY(float y)
{
    setWorldPosition(ZK::Vector2(mWorldMatrix[2][0], y));
}

// Adds up degrees along the parent chain without wrapping: 200 under 200 gives 400. Scale and
// shear have no part in it.
float ISceneNode::getWorldRotation() const
{
    float sum = 0.0f;
    for (const ISceneNode* node = this; node != nullptr; node = node->mParent)
        sum += node->mRotation;
    return sum;
}

ZK::Vector2 ISceneNode::getWorldOrigin() const
{
    if (!mChildren.empty())
        return mChildren.front()->mWorldMatrix.getTranslation();
    return mWorldMatrix.getTranslation();
}

// Walks up the parent chain, with each ancestor taken at the same frame. A node without a key
// index for the frame contributes its present pose instead. Nothing stored in the nodes is
// changed.
Matrix3 ISceneNode::getWorldMatrixAtFrame(int frame)
{
    Matrix3 local;
    const int key = mAnimation->getKeyIndexAtFrame(frame);
    if (key < 0) {
        local = composeLocalMatrix(mPosition, mRotation, mScaleX, mScaleY, mPivot, mShear);
    } else {
        const unsigned k = static_cast<unsigned>(key);
        const ZK::Vector2 position(mAnimation->getValue<float>("posX", k), mAnimation->getValue<float>("posY", k));
        local = composeLocalMatrix(position, mAnimation->getValue<float>("rotation", k),
                                   mAnimation->getValue<float>("scaleX", k), mAnimation->getValue<float>("scaleY", k),
                                   ZK::Vector2(), Matrix3());
    }
    if (mParent != nullptr)
        return local * mParent->getWorldMatrixAtFrame(frame);
    return local;
}

// ---- colour ----

void ISceneNode::setColor(float r, float g, float b, float a)
{
    // mEffectiveColor is left for the next updateDerived to work out; the overload below refreshes
    // it at once for this node, but not for its children.
    mColor = colorFromFloats(r, g, b, a);
}

void ISceneNode::setColor(const ZK::Color& color)
{
    mColor = color;
    mEffectiveColor = mParent != nullptr ? color * mParent->mEffectiveColor : color;
}

// ---- frame update ----

void ISceneNode::update(float dt)
{
    // updateOwnPlayWindow advances visible nodes alone, so the clock of a hidden node is moved on
    // here. This applies just to the node update was called on, not to hidden descendants.
    if (!mVisible)
        mAnimation->setTime(mAnimation->getTime() + dt);
    // Without a callback on any track an animation update changes its own
    // node alone, so each node's transform can follow its play window at
    // once: one walk over the tree instead of two, with the same results.
    if (!SceneNodeAnimation::anyTrackHasCallbacks()) {
        updatePlayWindowsAndTransforms(dt);
    } else {
        // A track callback may change other nodes, so all animations must have run before any
        // matrix is built from the poses.
        updatePlayWindows(dt);
        updateTransform();
    }
    updateDerivedTree(dt);
    updateActiveCamera();
}

// Tells whether updateOwnPlayWindow will, for a step of zero, itself call update with zero. The
// caller then skips its own zero update, which would do the same work twice.
bool ISceneNode::playWindowRepeatsZeroUpdate() const
{
    if (!mPlaying || !mVisible || !mAnimation->zeroUpdateRepeats())
        return false;
    if (mRangeFrom == 0 && mRangeTo == 0)
        return true;
    // Only a window not yet at its bound updates at the same time; at the
    // bound the time moves first.
    const float frameTime = mAnimation->getFrameTime();
    const float time = mAnimation->getTime();
    // The same bound tests as in updateOwnPlayWindow with dt set to 0. The two places must change
    // together, or a zero update is lost or doubled.
    if (!mReversed)
        return !(static_cast<float>(mRangeTo) * frameTime <= time + 0.0f);
    return !(static_cast<float>(mRangeFrom) * frameTime >= time - 0.0f);
}

void ISceneNode::updatePlayWindowsAndTransforms(float dt)
{
    updateOwnPlayWindow(dt);
    updateOwnTransform();
    // Indexing with a fresh size on each pass tolerates children appended during the walk, where
    // an iterator could become invalid.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->updatePlayWindowsAndTransforms(dt);
}

void ISceneNode::updatePlayWindows(float dt)
{
    updateOwnPlayWindow(dt);
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->updatePlayWindows(dt);
}

// Moves one node's animation. A range of 0 to 0 means no window, and the animation plays its full
// length; otherwise playback is held between two frames.
void ISceneNode::updateOwnPlayWindow(float dt)
{
    // The play window below would repeat this update exactly.
    if (dt == 0.0f && !playWindowRepeatsZeroUpdate())
        mAnimation->update(0.0f);
    if (mPlaying && mVisible) {
        // Sent again on every update, so a loop setting made only on the animation is overwritten
        // by the node's own flag.
        mAnimation->setLoop(mLooped);
        if (mRangeFrom == 0 && mRangeTo == 0) {
            mAnimation->update(mReversed ? -dt : dt);
        } else {
            const float frameTime = mAnimation->getFrameTime();
            const float fromSeconds = static_cast<float>(mRangeFrom) * frameTime;
            const float toSeconds = static_cast<float>(mRangeTo) * frameTime;
            const float time = mAnimation->getTime();
            bool reached = false;
            if (!mReversed) {
                // The bound counts as reached by the step about to be made, so time does not run
                // past it. With frames 10 to 20 at 0.04 s per frame the window is 0.4 to 0.8; at
                // 0.79 a step of 0.016 would give 0.806, so the end is reached.
                if (toSeconds <= time + dt)
                    reached = true;
                else
                    mAnimation->update(dt);
            } else {
                if (fromSeconds >= time - dt)
                    reached = true;
                else
                    mAnimation->update(-dt);
            }
            if (reached) {
                if (mAnimation->isLooped() && gSpriteXmlCacheMode > 0) {
                    // Jumps to the opposite end of the window and drops the overshoot: in the
                    // example above playback resumes at 0.4, not 0.406.
                    mAnimation->setTime(mReversed ? toSeconds : fromSeconds);
                    mAnimation->update(0.0f);
                } else {
                    mPlaying = false;
                    mAnimation->setTime(mReversed ? fromSeconds : toSeconds);
                    // The zero update comes before setRunning(false), so the pose of the bound
                    // frame is asked for while the animation still runs.
                    mAnimation->update(0.0f);
                    mAnimation->setRunning(false);
                }
            }
        }
    }
}

// Children are visited even below a hidden node, each choosing by its own flag. The parent comes
// first because updateDerived multiplies by the parent's finished colour.
void ISceneNode::updateDerivedTree(float dt)
{
    if (mVisible)
        updateDerived(dt);
    else
        updateHidden();
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->updateDerivedTree(dt);
}

void ISceneNode::updateDerived(float dt)
{
    mEffectiveColor = mParent != nullptr ? mColor * mParent->mEffectiveColor : mColor;
    for (size_t i = 0; i < mMarkers.size(); ++i)
        mMarkers[i]->update(dt);
}

// The zero-length update brings matrices, colours and markers of the subtree in line with the new
// time. With `recursive`, each child then gets the same time and refreshes its own subtree again.
void ISceneNode::setTime(float seconds, bool recursive)
{
    mAnimation->setTime(seconds);
    mAnimation->update(0.0f);
    update(0.0f);
    if (recursive)
        for (size_t i = 0; i < mChildren.size(); ++i)
            mChildren[i]->setTime(seconds, true);
}

// Children keep their own times. At 0.04 s per frame, frame 30 becomes 1.2 s.
void ISceneNode::setFrame(int frame)
{
    setTime(static_cast<float>(frame) * mAnimation->getFrameTime(), false);
}

// ---- timeline ----

void ISceneNode::play(bool recursive)
{
    playDirected(false, recursive);
}

// Clears the frame range, so an earlier play window no longer limits playback. The current time is
// kept: playback goes on from where it stands.
void ISceneNode::playDirected(bool reverse, bool recursive)
{
    mPlaying = true;
    mAnimation->setRunning(true);
    mRangeFrom = 0;
    mRangeTo = 0;
    mReversed = reverse;
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->playDirected(reverse, true);
}

void ISceneNode::stop(bool recursive)
{
    mPlaying = false;
    mAnimation->setRunning(false);
    mAnimation->setTime(0.0f);
    stopDerived();
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->stop(true);
}

void ISceneNode::pause(bool recursive)
{
    mPlaying = false;
    mAnimation->setRunning(false);
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->stop(true);
}

void ISceneNode::setPlaying(bool playing, bool recursive)
{
    mPlaying = playing;
    mAnimation->setRunning(true);
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->setPlaying(playing, true);
}

// Kept in the node as well as in the animation, because updateOwnPlayWindow copies mLooped to the
// animation while the node plays.
void ISceneNode::setLooped(bool loop, bool recursive)
{
    mLooped = loop;
    mAnimation->setLoop(loop);
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->setLooped(loop, true);
}

void ISceneNode::setFps(float fps, bool recursive)
{
    mAnimation->setFps(fps);
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->setFps(fps, true);
}

// ---- key frames ----

void ISceneNode::addKeyFrame(int frame, const ZK::Vector2& position, float posZ, float rotation, float scaleX,
                             float scaleY, const ZK::Color& color, const ZK::Vector2& pivot, const Matrix3& shear)
{
    // The values may live in this animation's keys, which adding a key moves.
    const ZK::Vector2 p = position;
    const ZK::Color c = color;
    const ZK::Vector2 v = pivot;
    const Matrix3 s = shear;
    // The new key may land between existing ones, so its index is looked up again after adding. An
    // existing key at the frame is overwritten. Only values are written here, not tangents,
    // coefficients or bezier flags.
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index)) {
        mAnimation->addKeyFrame(frame);
        mAnimation->findKeyFrame(frame, &index);
    }
    const unsigned k = static_cast<unsigned>(index);
    keyIn(mTracks.posX, k).value = p.x;
    keyIn(mTracks.posY, k).value = p.y;
    keyIn(mTracks.rotation, k).value = rotation;
    keyIn(mTracks.scaleX, k).value = scaleX;
    keyIn(mTracks.scaleY, k).value = scaleY;
    keyIn(mTracks.pivot, k).value = v;
    keyIn(mTracks.posZ, k).value = posZ;
    keyIn(mTracks.color, k).value = c;
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col)
            keyIn(mTracks.shear[r][col], k).value = s.m[r][col];
}

void ISceneNode::captureKeyFrame(int frame)
{
    addKeyFrame(frame, mPosition, mPosZ, mRotation, mScaleX, mScaleY, mColor, mPivot, mShear);
}

bool ISceneNode::isKeyFrame(int frame) const
{
    return mAnimation->findKeyFrame(frame, nullptr);
}

// Returns 0 for a bad index, which is also a valid frame number; check against getKeyFramesCount
// first.
int ISceneNode::getKeyFrame(int index) const
{
    int frame = 0;
    if (index < 0 || !mAnimation->getKeyFrame(static_cast<unsigned>(index), &frame))
        return 0;
    return frame;
}

int ISceneNode::getKeyFramesCount() const
{
    return mAnimation->getKeyFramesCount();
}

const std::vector<int>& ISceneNode::getKeyFrames() const
{
    return mAnimation->getKeyFrames();
}

// Does nothing when no key sits exactly on the frame.
void ISceneNode::removeKeyFrame(int frame)
{
    int index = 0;
    if (mAnimation->findKeyFrame(frame, &index))
        mAnimation->removeKeyFrame(static_cast<unsigned>(index));
}

bool ISceneNode::moveKeyFrame(int from, int to)
{
    return mAnimation->moveKeyFrame(from, to);
}

template <class T>
T ISceneNode::getCurrentKeyValue(const std::string& name) const
{
    return mAnimation->getCurrentValue<T>(name);
}

template <class T>
T ISceneNode::getKeyValue(int index, const std::string& name) const
{
    return mAnimation->getValue<T>(name, static_cast<unsigned>(index));
}

float ISceneNode::getFloatKey(int index, const std::string& name) const
{
    return getKeyValue<float>(index, name);
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here. A track of a new value type needs its own pair of lines.
template float ISceneNode::getCurrentKeyValue<float>(const std::string&) const;
template ZK::Vector2 ISceneNode::getCurrentKeyValue<ZK::Vector2>(const std::string&) const;
template ZK::Color ISceneNode::getCurrentKeyValue<ZK::Color>(const std::string&) const;
template int ISceneNode::getCurrentKeyValue<int>(const std::string&) const;
template bool ISceneNode::getCurrentKeyValue<bool>(const std::string&) const;
template float ISceneNode::getKeyValue<float>(int, const std::string&) const;
template ZK::Vector2 ISceneNode::getKeyValue<ZK::Vector2>(int, const std::string&) const;
template ZK::Color ISceneNode::getKeyValue<ZK::Color>(int, const std::string&) const;
template int ISceneNode::getKeyValue<int>(int, const std::string&) const;
template bool ISceneNode::getKeyValue<bool>(int, const std::string&) const;

// Does nothing if the target frame already has a key or the source frame has none. Values alone
// are passed on; the source key's tangents, coefficients and bezier flags are not.
void ISceneNode::copyKeyFrame(int from, int to)
{
    int index = 0;
    if (isKeyFrame(to) || !mAnimation->findKeyFrame(from, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    Matrix3 shear;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            shear.m[r][c] = mAnimation->getValue<float>(kShearNames[r][c], k);
    // Copies first: adding the key moves the key storage.
    const ZK::Vector2 position(mAnimation->getValue<float>("posX", k), mAnimation->getValue<float>("posY", k));
    const float posZ = mAnimation->getValue<float>("posZ", k);
    const float rotation = mAnimation->getValue<float>("rotation", k);
    const float scaleX = mAnimation->getValue<float>("scaleX", k);
    const float scaleY = mAnimation->getValue<float>("scaleY", k);
    const ZK::Color color = mAnimation->getValue<ZK::Color>("color", k);
    const ZK::Vector2 pivot = mAnimation->getValue<ZK::Vector2>("pivotPoint", k);
    addKeyFrame(to, position, posZ, rotation, scaleX, scaleY, color, pivot, shear);
}

void ISceneNode::insertKeyFrame(int frame)
{
    if (isKeyFrame(frame) || mAnimation->getKeyFramesCount() == 0)
        return;
    // The copied key is the one current at the animation's present time, whatever `frame` is. A
    // negative index, meaning no current key, falls back to the first key.
    int index = std::max(0, mAnimation->getCurrentKeyIndex());
    int from = 0;
    mAnimation->getKeyFrame(static_cast<unsigned>(index), &from);
    copyKeyFrame(from, frame);
}

// Writes a whole record into the key at `frame`, creating it if needed. The record stays the
// caller's. Pivot, depth, colour and shear have a value only, while position, rotation and scale
// also take curve data.
void ISceneNode::setKeyFrameData(int frame, IFrameData* data)
{
    if (data == nullptr)
        return;
    mAnimation->addKeyFrame(frame);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    // Each track's key is checked and written in turn, value before tangent,
    // coefficient and flag.
    auto moving = [k](SceneNodeAnimation::Container<float>* track, float value, float tangent, float coeff,
                      bool bezier) {
        SceneNodeAnimation::KeyFrame<float>& key = keyIn(track, k);
        key.value = value;
        key.tangent = tangent;
        key.coeff = coeff;
        key.bezier = bezier;
    };
    // Both axes share one bezier flag for position, and likewise for scale, which matches read,
    // where the flag comes from the x track.
    moving(mTracks.posX, data->mPosition.x, data->mPositionTangent.x, data->mPositionCoeff.x, data->mPositionBezier);
    moving(mTracks.posY, data->mPosition.y, data->mPositionTangent.y, data->mPositionCoeff.y, data->mPositionBezier);
    moving(mTracks.rotation, data->mRotation, data->mRotationTangent, data->mRotationCoeff, data->mRotationBezier);
    moving(mTracks.scaleX, data->mScaleX, data->mScaleTangent.x, data->mScaleCoeff.x, data->mScaleBezier);
    moving(mTracks.scaleY, data->mScaleY, data->mScaleTangent.y, data->mScaleCoeff.y, data->mScaleBezier);
    keyIn(mTracks.pivot, k).value = data->mPivot;
    keyIn(mTracks.posZ, k).value = data->mPosZ;
    keyIn(mTracks.color, k).value = data->mColor;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            keyIn(mTracks.shear[r][c], k).value = data->mShear.m[r][c];
}

// ---- records and snapshots ----

void IFrameData::read(ISceneNode* node, int frame, bool worldSpace)
{
    if (node == nullptr)
        return;
    SceneNodeAnimation& a = *node->getAnimation();
    const int key = a.getKeyIndexAtFrame(frame);
    if (key < 0)
        return;
    const unsigned k = static_cast<unsigned>(key);
    mPosition.set(a.getValue<float>("posX", k), a.getValue<float>("posY", k));
    mPositionTangent.set(a.getTangent("posX", k), a.getTangent("posY", k));
    mPositionCoeff.set(a.getCoefficient("posX", k), a.getCoefficient("posY", k));
    mPositionBezier = a.getBezierFlag("posX", k);
    mRotation = a.getValue<float>("rotation", k);
    mRotationTangent = a.getTangent("rotation", k);
    mRotationCoeff = a.getCoefficient("rotation", k);
    mRotationBezier = a.getBezierFlag("rotation", k);
    mPivot = a.getValue<ZK::Vector2>("pivotPoint", k);
    mScaleX = a.getValue<float>("scaleX", k);
    mScaleY = a.getValue<float>("scaleY", k);
    mScaleTangent.set(a.getTangent("scaleX", k), a.getTangent("scaleY", k));
    mScaleCoeff.set(a.getCoefficient("scaleX", k), a.getCoefficient("scaleY", k));
    mScaleBezier = a.getBezierFlag("scaleX", k);
    mPosZ = a.getValue<float>("posZ", k);
    mColor = a.getValue<ZK::Color>("color", k);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            mShear.m[r][c] = a.getValue<float>(kShearNames[r][c], k);
    // Everything up to here is local to the parent, as setKeyFrameData expects it.
    if (!worldSpace)
        return;
    // The node's matrix is composed from the values just read, and the ancestors' matrices are
    // taken at the same frame and not from their present pose.
    Matrix3 world = composeLocalMatrix(mPosition, mRotation, mScaleX, mScaleY, mPivot, mShear);
    if (node->getParent() != nullptr)
        world = world * node->getParent()->getWorldMatrixAtFrame(frame);
    // A collapsed matrix cannot be split into rotation and scale, so the record then keeps its
    // local values.
    if (isSingular(world))
        return;
    ZK::Vector2 scale;
    Matrix3 shear;
    decomposeMatrix(world, mRotation, mPivot, mPosition, mRotation, scale, shear);
    mScaleX = scale.x;
    mScaleY = scale.y;
}

// Takes the size of one pointer off sizeof, so on a 64-bit build an object of 80 bytes reports 72.
// Padding is included. The derived records repeat this with their own type so that their added
// fields are counted.
int IFrameData::getSize() const
{
    return static_cast<int>(sizeof(IFrameData) - sizeof(void*));
}

int SpriteFrameData::getSize() const
{
    return static_cast<int>(sizeof(SpriteFrameData) - sizeof(void*));
}

int TextFrameData::getSize() const
{
    return static_cast<int>(sizeof(TextFrameData) - sizeof(void*));
}

int ParticleFrameData::getSize() const
{
    return static_cast<int>(sizeof(ParticleFrameData) - sizeof(void*));
}

int SoundFrameData::getSize() const
{
    return static_cast<int>(sizeof(SoundFrameData) - sizeof(void*));
}

int ISceneNodeData::getSize() const
{
    return static_cast<int>(sizeof(ISceneNodeData) - sizeof(void*));
}

int ParticleSceneNodeData::getSize() const
{
    return static_cast<int>(sizeof(ParticleSceneNodeData) - sizeof(void*));
}

int SoundSceneNodeData::getSize() const
{
    return static_cast<int>(sizeof(SoundSceneNodeData) - sizeof(void*));
}

// The caller owns the returned record, and gets one even when the frame has no key.
IFrameData* ISceneNode::createFrameData(int frame, bool worldSpace)
{
    auto* data = new IFrameData;
    data->read(this, frame, worldSpace);
    return data;
}

// The caller owns the returned snapshot.
ISceneNodeData* ISceneNode::createData(bool worldSpace)
{
    auto* data = new ISceneNodeData;
    getData(data, worldSpace);
    return data;
}

void ISceneNode::getData(ISceneNodeData* data, bool worldSpace)
{
    if (data == nullptr)
        return;
    data->mColor = mColor;
    data->mRotation = mRotation;
    data->mPivot = mPivot;
    data->mPosition = mPosition;
    data->mEffectiveColor = mEffectiveColor;
    data->mScaleX = mScaleX;
    data->mScaleY = mScaleY;
    data->mPosZ = mPosZ;
    data->mParallax = mParallax;
    data->mWorldMatrix = mWorldMatrix;
    data->mShear = mShear;
    data->mVisible = mVisible;
    data->mLooped = mLooped;
    // Replaces the copied pose with one derived from the world matrices. If the parent's matrix is
    // singular, the copied values above remain.
    if (worldSpace && mParent != nullptr)
        localFromWorld(mWorldMatrix, mParent->mWorldMatrix, data->mPosition, data->mRotation, data->mScaleX,
                       data->mScaleY, data->mShear);
}

// Writes the fields without refreshing the local matrix. A later updateTransform notices the pose
// change and rebuilds the matrices from it.
void ISceneNode::setData(const ISceneNodeData* data)
{
    if (data == nullptr)
        return;
    mColor = data->mColor;
    mRotation = data->mRotation;
    mPivot = data->mPivot;
    mPosition = data->mPosition;
    mEffectiveColor = data->mEffectiveColor;
    mScaleX = data->mScaleX;
    mScaleY = data->mScaleY;
    mPosZ = data->mPosZ;
    mParallax = data->mParallax;
    mWorldMatrix = data->mWorldMatrix;
    mShear = data->mShear;
    mVisible = data->mVisible;
    mLooped = data->mLooped;
}

// The sequence of writes is the stream layout, so any change here needs the same change in load,
// and streams already written stop matching.
void ISceneNode::save(DataStream& stream, bool worldSpace)
{
    // Works on copies, so saving does not alter the node, and localFromWorld has defaults to fall
    // back on when it fails.
    ZK::Vector2 position = mPosition;
    float rotation = mRotation;
    float scaleX = mScaleX;
    float scaleY = mScaleY;
    Matrix3 shear = mShear;
    const bool world = worldSpace && mParent != nullptr;
    if (world)
        localFromWorld(mWorldMatrix, mParent->mWorldMatrix, position, rotation, scaleX, scaleY, shear);
    stream << mFileName << mName << mTableName;
    stream << position << rotation << mPivot << scaleX << scaleY << shear;
    stream << mPosZ << mReservedPair << mParallax << mColor << mEffectiveColor;
    stream << mPlaying << mVisible << mLooped;
    for (bool flag : mReservedFlags)
        stream << flag;
    // The range is written as 32-bit integers, so the layout does not depend on the width of the
    // member type.
    stream << mReversed << static_cast<int32_t>(mRangeFrom) << static_cast<int32_t>(mRangeTo) << mCameraAutoSelect
           << mWorldMatrix;
    mAnimation->save(stream);
    // Records whether the pose was derived from the world matrices, which needs both the request
    // and a parent.
    stream << world;
}

// Reads in exactly the order save writes. The local matrix is not rebuilt here; that is left to
// the next updateTransform.
void ISceneNode::load(DataStream& stream)
{
    stream >> mFileName >> mName >> mTableName;
    stream >> mPosition >> mRotation >> mPivot >> mScaleX >> mScaleY >> mShear;
    stream >> mPosZ >> mReservedPair >> mParallax >> mColor >> mEffectiveColor;
    stream >> mPlaying >> mVisible >> mLooped;
    for (bool& flag : mReservedFlags)
        stream >> flag;
    int32_t from = 0;
    int32_t to = 0;
    stream >> mReversed >> from >> to >> mCameraAutoSelect >> mWorldMatrix;
    mRangeFrom = from;
    mRangeTo = to;
    mAnimation->load(stream);
    bool worldSpace = false;
    // Read to move the stream past the flag, so that whatever follows this node starts at the
    // right place.
    stream >> worldSpace;
}

// ---- hit test and size ----

bool ISceneNode::hitTest(int x, int y, bool checkAlpha)
{
    if (checkAlpha && mEffectiveColor.getAlphaByte() == 0)
        return false;
    if (mChildren.empty())
        return false;
    // A node shrunk to nothing on either axis cannot be hit.
    if (mScaleX < 0.0001f || mScaleY < 0.0001f)
        return false;
    for (ISceneNode* child : mChildren)
        if (child->hitTest(x, y, checkAlpha))
            return true;
    return false;
}

// A node without a parent has no size; any other measures 64 units per unit of scale, so a scale
// of 0.5 gives 32.
ZK::Vector2 ISceneNode::getSize()
{
    if (mParent == nullptr)
        return ZK::Vector2();
    return ZK::Vector2(64.0f * mScaleX, 64.0f * mScaleY);
}

// Size of the axis-aligned world box around this node and its descendants, counting nodes of type
// 1 and 4. Without any such node the result is zero by zero. It reads the stored world matrices,
// so they must be current.
ZK::Vector2 ISceneNode::getBoundingSize()
{
    bool any = false;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    std::vector<ISceneNode*> nodes = getDescendants();
    nodes.insert(nodes.begin(), this);
    for (ISceneNode* node : nodes) {
        const int type = node->getType();
        if (type != 1 && type != 4)
            continue;
        const ZK::Vector2 size = node->getSize();
        const Matrix3& m = node->mWorldMatrix;
        const ZK::Vector2 origin = m.getTranslation();
        // The matrix rows are the node's axes in world space. A 100 by 50 node turned by 90
        // degrees has edges (0, 100) and (-50, 0), which gives a box of 50 by 100.
        const ZK::Vector2 across = m.getRow0() * size.x;
        const ZK::Vector2 down = m.getRow1() * size.y;
        const ZK::Vector2 corners[4] = {origin, origin + across, origin + down, origin + across + down};
        for (const ZK::Vector2& c : corners) {
            // The first corner sets all four limits; starting from zero would stretch the box to
            // the world origin.
            if (!any) {
                minX = maxX = c.x;
                minY = maxY = c.y;
                any = true;
            }
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
    }
    return ZK::Vector2(maxX - minX, maxY - minY);
}

// ---- markers ----

void ISceneNode::addMarker(Marker* marker)
{
    if (marker != nullptr)
        mMarkers.push_back(marker);
}

Marker* ISceneNode::getMarkerAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mMarkers.size()))
        return nullptr;
    return mMarkers[static_cast<size_t>(index)];
}

// Returns the first match in the order of adding and stays silent when there is none, so it suits
// optional markers; getMarker logs an error as well.
Marker* ISceneNode::findMarker(const std::string& name) const
{
    for (Marker* marker : mMarkers)
        if (marker->getName() == name)
            return marker;
    return nullptr;
}

Marker* ISceneNode::getMarker(const std::string& name) const
{
    Marker* marker = findMarker(name);
    if (marker == nullptr)
        ZK::logMessage("ERROR: Can't find marker '" + name + "' in node '" + mName + "'");
    return marker;
}

void ISceneNode::playMarker(const std::string& name, bool restart)
{
    if (Marker* marker = getMarker(name))
        marker->play(restart);
}

void ISceneNode::playMarkerIfExists(const std::string& name, bool restart)
{
    if (Marker* marker = findMarker(name))
        marker->play(restart);
}

void ISceneNode::stopMarker(const std::string& name, bool force)
{
    if (Marker* marker = findMarker(name))
        marker->stop(force);
}

void ISceneNode::stopAllMarkers(bool recursive, bool rewind)
{
    for (Marker* marker : mMarkers) {
        // With `rewind` the marker is restarted first and then stopped at once.
        if (rewind)
            marker->play(true);
        marker->stop(true);
    }
    if (recursive)
        for (ISceneNode* child : mChildren)
            child->stopAllMarkers(true, rewind);
}

// ---- camera and drawing ----

MovieCamera* ISceneNode::getActiveCamera()
{
    // The camera is asked of the root, so all nodes of a tree get the same answer.
    return getRoot()->mActiveCamera;
}

// Looks at direct children that are playing cameras and takes the one activated last. If none
// qualifies, the former camera stays in use.
void ISceneNode::updateActiveCamera()
{
    if (!mCameraAutoSelect)
        return;
    float best = 0.0f;
    MovieCamera* winner = nullptr;
    for (ISceneNode* child : mChildren) {
        if (child->getType() != 5 || !child->isPlaying())
            continue;
        auto* camera = dynamic_cast<MovieCamera*>(child);
        if (camera == nullptr)
            continue;
        const float time = camera->getLastActivationTime();
        // The comparison includes equality, so of two cameras with the same time the later child
        // wins, and a time of 0 can still win against the starting value.
        if (time >= best) {
            best = time;
            winner = camera;
        }
    }
    if (winner != nullptr)
        mActiveCamera = winner;
}

void ISceneNode::applyCamera()
{
    // The root's camera is stored in this node too, which is why detaching has to clear camera
    // pointers on both sides.
    mActiveCamera = getActiveCamera();
    if (mActiveCamera == nullptr)
        return;
    Transform2D transform = mActiveCamera->getCameraTransform();
    if (mParallax && mActiveCamera->getParallax()) {
        // A depth of 0 counts as 1, which avoids a division by zero, and the sign is ignored. With
        // depth -4, coefficient 0.5 and an offset of 100, the divisor is 2 and the offset becomes
        // 50.
        const float depth = mPosZ == 0.0f ? 1.0f : std::fabs(mPosZ);
        transform.offset /= depth * mActiveCamera->getParallaxCoefficient();
    }
    if (ZK::RenderSystem::hasInstance())
        ZK::RenderSystem::getInstance()->setTransform(transform);
}

void ISceneNode::renderTree()
{
    // Every tree draws its first mask again.
    SpriteSceneNode::resetStencilOwner();
    // One list reused from frame to frame; a draw that itself draws a tree
    // takes it out meanwhile and gets a fresh one. Each entry carries its
    // node's depth, so the sort reads no node.
    struct Entry
    {
        float z;
        ISceneNode* node;
    };
    // Shared by all trees without a lock, so trees must be drawn from one thread at a time.
    static std::vector<Entry> sDrawList;
    std::vector<Entry> list;
    list.swap(sDrawList);
    list.clear();
    if (list.capacity() < 1024)
        list.reserve(1024);
    // Pre-order: the node, then each child's subtree in child order. The
    // stack of pending subtrees stays small: siblings along one path.
    InlineList<ISceneNode*, 64> stack;
    stack.push_back(this);
    while (!stack.empty()) {
        ISceneNode* node = stack.back();
        stack.pop_back();
        list.push_back(Entry{node->mPosZ, node});
        // Pushed in reverse because the stack hands out the last entry first; the first child is
        // thus listed first.
        for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it)
            stack.push_back(*it);
    }
    ZK::RenderSystem* renderer = ZK::RenderSystem::hasInstance() ? ZK::RenderSystem::getInstance() : nullptr;
    Transform2D saved;
    // Nodes may change the renderer's transform while drawing, as applyCamera does, so it is saved
    // here and put back after the loop.
    if (renderer != nullptr)
        saved = renderer->getTransform();
    // Lower depth is drawn first. The sort must be stable so that equal depths keep tree order: a
    // parent at 0 with children at 0 and -1 is drawn after the child at -1 and before the child at
    // 0.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
    for (const Entry& entry : list)
        entry.node->render();
    if (renderer != nullptr)
        renderer->setTransform(saved);
    // Gives the buffer back with its capacity, so the next draw need not allocate. The old entries
    // are cleared before they are used again.
    list.swap(sDrawList);
}

// ---- loaded scenes ----

void ISceneNode::addLoadedScene(ISceneNode* root)
{
    std::lock_guard<std::mutex> lock(loadedScenesMutex());
    loadedScenes().push_back(root);
}

void ISceneNode::removeLoadedScene(ISceneNode* root)
{
    std::lock_guard<std::mutex> lock(loadedScenesMutex());
    std::vector<ISceneNode*>& scenes = loadedScenes();
    auto it = std::find(scenes.begin(), scenes.end(), root);
    if (it != scenes.end())
        scenes.erase(it);
}

// Returns a copy made under the lock, so the caller can walk it while other threads register
// scenes. The nodes themselves are not kept alive by it.
std::vector<ISceneNode*> ISceneNode::getLoadedScenes()
{
    std::lock_guard<std::mutex> lock(loadedScenesMutex());
    return loadedScenes();
}

// The listener is not owned and is not checked for duplicates: one added twice is called twice and
// has to be removed twice.
void ISceneNode::addSceneLoadListener(ISceneLoadListener* listener)
{
    std::lock_guard<std::mutex> lock(loadedScenesMutex());
    sceneLoadListeners().push_back(listener);
}

void ISceneNode::removeSceneLoadListener(ISceneLoadListener* listener)
{
    std::lock_guard<std::mutex> lock(loadedScenesMutex());
    std::vector<ISceneLoadListener*>& listeners = sceneLoadListeners();
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

void ISceneNode::notifySceneLoaded(ISceneNode* root)
{
    std::vector<ISceneLoadListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(loadedScenesMutex());
        // The calls are made from a copy with the lock released, so a listener can add or remove
        // listeners or scenes without a deadlock. Such changes take effect from the next
        // notification.
        listeners = sceneLoadListeners();
    }
    for (ISceneLoadListener* listener : listeners)
        listener->onSceneLoaded(root);
}

} // namespace AE
