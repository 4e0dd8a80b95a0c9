#pragma once
#include "animationeditor/scene_node_animation.h"
#include "color.h"
#include "matrix3.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace AE {

class DataStream;
class IFrameData;
class ISceneNode;
class ISceneNodeData;
class Marker;
class MovieCamera;

// Told about each scene root the scene loader produced, in registration order.
class ISceneLoadListener
{
public:
    virtual ~ISceneLoadListener() = default;
    virtual void onSceneLoaded(ISceneNode* root) = 0;
};

// The node of every scene tree: a 2-D transform (position, rotation in
// degrees, pivot, scale, shear), a depth that orders drawing and drives
// parallax, an own colour multiplied down the tree, a key-frame animation of
// its parameters, named markers that play parts of the timeline, and an
// optional active camera. A plain node is a group: it draws nothing and is hit
// only through its children. Kinds: 0 plain, 1 sprite, 2 particle, 3 sound,
// 4 text, 5 camera.
class ISceneNode
{
public:
    // The tracks of the 12 base parameters, found once when they are bound:
    // the key operations write keys without looking tracks up by name.
    struct BaseTracks
    {
        SceneNodeAnimation::Container<float>* posX = nullptr;
        SceneNodeAnimation::Container<float>* posY = nullptr;
        SceneNodeAnimation::Container<float>* rotation = nullptr;
        SceneNodeAnimation::Container<float>* scaleX = nullptr;
        SceneNodeAnimation::Container<float>* scaleY = nullptr;
        SceneNodeAnimation::Container<ZK::Vector2>* pivot = nullptr;
        SceneNodeAnimation::Container<float>* posZ = nullptr;
        SceneNodeAnimation::Container<ZK::Color>* color = nullptr;
        SceneNodeAnimation::Container<float>* shear[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    };

    // Named "default" in table "default", with the 12 base parameters bound.
    ISceneNode();
    // The copy that clone() makes: the fields, a clone of the animation bound
    // to this node, the children cloned in order and the markers cloned
    // against the copy; attached under `parent` keeping its local values.
    // Its active camera is the copy of the source's when that camera lies in
    // the copied subtree, else none until an update selects one.
    ISceneNode(const ISceneNode& source, ISceneNode* parent);
    ISceneNode(const ISceneNode&) = delete;
    ISceneNode& operator=(const ISceneNode&) = delete;

    // Deletes the children (last first), the markers and the animation, then
    // detaches from the parent and leaves the loaded-scene list.
    virtual ~ISceneNode();
    virtual int getType() const { return 0; }
    virtual void reservedA() {}
    // Effective colour, then every marker's update.
    virtual void updateDerived(float dt);
    // Runs in the frame update in place of updateDerived while the node is
    // hidden; nothing for most kinds (a sound node ends its voice here).
    virtual void updateHidden() {}
    // The world translation of the first child, else of this node.
    virtual ZK::Vector2 getWorldOrigin() const;
    virtual void setRotation(float degrees);
    virtual void setScaleX(float x);
    virtual void setScaleY(float y);
    // Stores the flag and sets the animation running (even when stopping).
    virtual void setPlaying(bool playing, bool recursive);
    virtual bool moveKeyFrame(int from, int to);
    virtual bool hitTest(int x, int y, bool checkAlpha);
    // (64 x scaleX, 64 x scaleY) under a parent, (0, 0) for a root.
    virtual ZK::Vector2 getSize();
    // Width and height of the axis-aligned box around the world quads (the
    // world origin plus the world-matrix rows times getSize) of this node and
    // its descendants that draw (sprite and text nodes); (0, 0) without any.
    virtual ZK::Vector2 getBoundingSize();
    virtual void setSize(const ZK::Vector2& size) { (void)size; }
    // Stores the current parameter values as the key at `frame`.
    virtual void captureKeyFrame(int frame);
    // Makes sure a key exists at `frame` and copies the record into it.
    virtual void setKeyFrameData(int frame, IFrameData* data);
    virtual void removeKeyFrame(int frame);
    virtual void setFrame(int frame);
    // Stores the local position; the next transform pass picks it up.
    virtual void setPosition(const ZK::Vector2& position);
    // The animation's time and values at `seconds`, then this node's own
    // update(0); with `recursive` the same for every child.
    virtual void setTime(float seconds, bool recursive);
    virtual void reservedB() {}
    virtual ISceneNode* clone(ISceneNode* parent);
    virtual void copyKeyFrame(int from, int to);
    virtual void insertKeyFrame(int frame);
    // Owned by the caller.
    virtual IFrameData* createFrameData(int frame, bool worldSpace);
    virtual void setData(const ISceneNodeData* data);
    // Owned by the caller.
    virtual ISceneNodeData* createData(bool worldSpace);
    virtual void getData(ISceneNodeData* data, bool worldSpace);
    virtual void stopDerived() {}
    virtual void save(DataStream& stream, bool worldSpace);
    virtual void load(DataStream& stream);
    // Draws this node alone; nothing for a plain node.
    virtual void render() {}
    virtual void reservedC() {}
    virtual void reservedD() {}

    // Once per frame on a root: play windows, transforms, derived updates
    // and the active camera over the subtree.
    void update(float dt);

    // Tree.
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getFileName() const { return mFileName; }
    void setFileName(const std::string& name) { mFileName = name; }
    const std::string& getTableName() const { return mTableName; }
    void setTableName(const std::string& name) { mTableName = name; }
    ISceneNode* getParent() const { return mParent; }
    ISceneNode* getRoot();
    int getChildrenCount() const { return static_cast<int>(mChildren.size()); }
    // Null when out of range.
    ISceneNode* getChild(int index) const;
    void addChild(ISceneNode* child, bool keepLocal);
    void removeChild(ISceneNode* child, bool keepLocal);
    void setParent(ISceneNode* parent, bool keepLocal);
    // Breadth-first over this node and its subtree; null when none.
    ISceneNode* findChild(const char* name);
    // '/'-separated names starting with this node's own; each segment matches
    // every name that begins with it (a node named ab matches the segment a).
    ISceneNode* findByPath(const char* path);
    // Every node below this one, breadth-first.
    std::vector<ISceneNode*> getDescendants();
    // This node and its whole subtree.
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }

    // Transform.
    const ZK::Vector2& getPosition() const { return mPosition; }
    void setWorldPosition(const ZK::Vector2& world);
    const ZK::Vector2& getWorldPosition() const { return mWorldPosition; }
    float getWorldPosX() const { return mWorldPosition.x; }
    float getWorldPosY() const { return mWorldPosition.y; }
    void setWorldPosX(float x);
    void setWorldPosY(float y);
    float getRotation() const { return mRotation; }
    // The sum of the rotations of this node and its ancestors.
    float getWorldRotation() const;
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    const ZK::Vector2& getPivotPoint() const { return mPivot; }
    void setPivotPoint(float x, float y) { mPivot.set(x, y); }
    float getPosZ() const { return mPosZ; }
    void setPosZ(float z) { mPosZ = z; }
    bool getParallax() const { return mParallax; }
    void setParallax(bool parallax) { mParallax = parallax; }
    const Matrix3& getShear() const { return mShear; }
    void setShear(const Matrix3& shear) { mShear = shear; }
    const Matrix3& getLocalMatrix() const { return mLocalMatrix; }
    const Matrix3& getWorldMatrix() const { return mWorldMatrix; }
    bool isTransformDirty() const { return mTransformDirty; }
    // The transform pass over the subtree.
    void updateTransform();
    // The world matrix built from the keys of this node and its ancestors at
    // `frame` (the key at or before it, else the first).
    Matrix3 getWorldMatrixAtFrame(int frame);

    // Colour.
    void setColor(float r, float g, float b, float a);
    // Own colour, and the effective colour at once.
    void setColor(const ZK::Color& color);
    const ZK::Color& getColor() const { return mColor; }
    const ZK::Color& getEffectiveColor() const { return mEffectiveColor; }

    // Timeline.
    void play(bool recursive);
    void playDirected(bool reverse, bool recursive);
    void stop(bool recursive);
    // Keeps the time; with `recursive` the descendants are stopped.
    void pause(bool recursive);
    void setLooped(bool loop, bool recursive);
    void setFps(float fps, bool recursive);
    bool isPlaying() const { return mPlaying; }
    bool isLooped() const { return mLooped; }
    bool isReversed() const { return mReversed; }
    int getRangeFrom() const { return mRangeFrom; }
    int getRangeTo() const { return mRangeTo; }
    SceneNodeAnimation* getAnimation() const { return mAnimation; }

    // Key frames.
    // Makes sure the animation has a key at `frame` and writes the 12 base
    // parameter values into it.
    void addKeyFrame(int frame, const ZK::Vector2& position, float posZ, float rotation, float scaleX, float scaleY,
                     const ZK::Color& color, const ZK::Vector2& pivot, const Matrix3& shear);
    bool isKeyFrame(int frame) const;
    // The frame of key `index`, 0 when out of range.
    int getKeyFrame(int index) const;
    int getKeyFramesCount() const;
    const std::vector<int>& getKeyFrames() const;
    // Values at the current key (key 0 before the first key).
    template <class T>
    T getCurrentKeyValue(const std::string& name) const;
    // Values at key `index`.
    template <class T>
    T getKeyValue(int index, const std::string& name) const;
    float getFloatKey(int index, const std::string& name) const;

    // Markers.
    void addMarker(Marker* marker);
    int getMarkersCount() const { return static_cast<int>(mMarkers.size()); }
    Marker* getMarkerAt(int index) const;
    Marker* findMarker(const std::string& name) const;
    // As findMarker, and logs the miss.
    Marker* getMarker(const std::string& name) const;
    void playMarker(const std::string& name, bool restart);
    void playMarkerIfExists(const std::string& name, bool restart);
    void stopMarker(const std::string& name, bool force);
    void stopAllMarkers(bool recursive, bool rewind);

    // Camera.
    // The active camera of the root of this node's tree.
    MovieCamera* getActiveCamera();
    void setActiveCamera(MovieCamera* camera) { mActiveCamera = camera; }
    bool getCameraAutoSelect() const { return mCameraAutoSelect; }
    void setCameraAutoSelect(bool autoSelect) { mCameraAutoSelect = autoSelect; }
    void updateActiveCamera();
    // Hands the root's active camera, with parallax, to the render system.
    void applyCamera();

    // Draws the subtree sorted by depth (equal depths in tree order) and
    // restores the render system's camera afterwards.
    void renderTree();

    // A scene file of the animation editor (a resource of "default", else a
    // path on disk) as a new tree owned by the caller; null when the file is
    // missing or does not parse. The root is listed among the loaded scenes
    // and handed to the scene-load listeners.
    static ISceneNode* loadScene(const char* resourceName);

    // Loaded scene roots (guarded: loading jobs add, deletions remove).
    static void addLoadedScene(ISceneNode* root);
    static void removeLoadedScene(ISceneNode* root);
    static std::vector<ISceneNode*> getLoadedScenes();
    // Listeners told about each loaded scene root.
    static void addSceneLoadListener(ISceneLoadListener* listener);
    static void removeSceneLoadListener(ISceneLoadListener* listener);
    static void notifySceneLoaded(ISceneNode* root);
    // A debug listing of the loaded scenes; does nothing.
    static void dumpTree() {}

protected:
    // A node whose kind binds tracks of its own, `extraTrackBytes` of them
    // (SceneNodeAnimation::trackBytes), kept with the node's other tracks.
    explicit ISceneNode(std::size_t extraTrackBytes);

    // Binds the 12 base parameters to this node's fields.
    void bindParameters();
    void rebuildLocalMatrix();
    // The transform pass of this node alone; true when the world changed.
    void updateOwnTransform();
    // The local values that keep `world` under a parent whose world matrix is
    // `parentWorld`; false (nothing written) when that matrix is singular.
    bool localFromWorld(const Matrix3& world, const Matrix3& parentWorld, ZK::Vector2& position, float& rotation,
                        float& scaleX, float& scaleY, Matrix3& shear) const;
    void updatePlayWindows(float dt);
    // The play window of this node alone.
    void updateOwnPlayWindow(float dt);
    // Each node's play window, then its own transform, down the tree.
    void updatePlayWindowsAndTransforms(float dt);
    // Whether, at an update of 0 s, the play window's own update of the
    // animation repeats the one at 0 s that comes before it.
    bool playWindowRepeatsZeroUpdate() const;
    void updateDerivedTree(float dt);
    void removeTracksFromAncestors(ISceneNode* child);
    // `child` is leaving this tree: the nodes from here up drop a camera of
    // the child's subtree, and the child drops one from outside it.
    void dropCamerasAcross(ISceneNode* child);

    std::string mFileName;
    std::string mName = "default";
    std::string mTableName = "default";
    std::vector<ISceneNode*> mChildren;
    ISceneNode* mParent = nullptr;
    float mPosZ = 0.0f;
    ZK::Vector2 mPosition;
    ZK::Vector2 mWorldPosition;
    float mRotation = 0.0f;
    ZK::Vector2 mPivot;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    ZK::Vector2 mLastPosition;
    float mLastRotation = 0.0f;
    ZK::Vector2 mLastPivot;
    float mLastScaleX = 0.0f;
    float mLastScaleY = 0.0f;
    Matrix3 mLastShear;
    bool mTransformDirty = true;
    ISceneNode* mLastParent = nullptr;
    Matrix3 mLocalMatrix;
    ZK::Vector2 mReservedPair;
    ZK::Color mColor = ZK::Color::fromValue(0xFFFFFFFFu);
    ZK::Color mEffectiveColor = ZK::Color::fromValue(0xFFFFFFFFu);
    MovieCamera* mActiveCamera = nullptr;
    bool mPlaying = false;
    bool mVisible = true;
    SceneNodeAnimation* mAnimation = nullptr;
    bool mLooped = false;
    bool mReservedFlags[5] = {false, false, false, true, false};
    bool mReversed = false;
    int mRangeFrom = 0;
    int mRangeTo = 0;
    bool mCameraAutoSelect = true;
    Matrix3 mWorldMatrix;
    Matrix3 mShear;
    std::vector<Marker*> mMarkers;
    bool mParallax = true;
    BaseTracks mTracks;
};

} // namespace AE
