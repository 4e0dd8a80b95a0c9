#pragma once
#include "animation.h"
#include "animationeditor/frame_data.h"
#include "animationeditor/scenenode.h"
#include "rect.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZK {
class LuaScript;
class RenderSystem;
class Sprite;
class XmlDataReader;
} // namespace ZK

namespace AE {

// Which entries of a description's "Frames" list a sprite node takes: from
// `first` to `last` (0: the last entry) every `step`-th one. `duration` is
// kept for the callers that pass one; it changes nothing.
struct FrameRange
{
    int first = 0;
    int last = 0;
    float duration = 0.0f;
    int step = 1;
};

// The sprite node's snapshot.
class SpriteSceneNodeData : public ISceneNodeData
{
public:
    int getSize() const override;

    int mBlendMode = 0;
    int mFrameIndex = 0;
    ZK::Vector2 mTexPos;
    ZK::Rect mSrcRect;
    ZK::Rect mCurrentRect;
    int mFramesCount = 0;
    bool mDistortion = false;
    int mStencilMode = 0;
    // One source rectangle per frame.
    std::vector<ZK::Rect> mFrameRects;
    bool mClipEnabled = false;
    ZK::Rect mClipRect;
};

// A scene node (kind 1) that draws one sprite through its world matrix: a
// frame table of source rectangles picked by an animated index, a texture
// offset added to the rectangle, a blend mode, a clip rectangle in node
// space, drawing into the distortion target, and a stencil mode: 0 plain,
// 1 a mask (drawn only into the stencil buffer when a masked node below it
// draws), 2 masked (drawn only where the nearest masking ancestor drew).
// The node owns its sprite and gives it back to the sprite manager.
class SpriteSceneNode : public ISceneNode
{
public:
    SpriteSceneNode();
    // A node whose sprite comes next from loadSprite or setTexture (the scene
    // loader): no placeholder sprite is made only to be given back.
    explicit SpriteSceneNode(std::nullptr_t);
    // The copy clone() makes; a source without a sprite gives a clone without one.
    SpriteSceneNode(const SpriteSceneNode& source, ISceneNode* parent);
    ~SpriteSceneNode() override;

    int getType() const override { return 1; }
    void updateDerived(float dt) override;
    // The translation of this node's own world matrix.
    ZK::Vector2 getWorldOrigin() const override;
    // The quad spanned from the world origin along the world matrix rows
    // times the sprite's size, else the children.
    bool hitTest(int x, int y, bool checkAlpha) override;
    ZK::Vector2 getSize() override;
    void setSize(const ZK::Vector2& size) override;
    void captureKeyFrame(int frame) override;
    // The base values, then blend mode, frame index, texture offset and clip
    // from a sprite record, else from the key before, else from the node.
    void setKeyFrameData(int frame, IFrameData* data) override;
    ISceneNode* clone(ISceneNode* parent) override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    IFrameData* createFrameData(int frame, bool worldSpace) override;
    void setData(const ISceneNodeData* data) override;
    ISceneNodeData* createData(bool worldSpace) override;
    void getData(ISceneNodeData* data, bool worldSpace) override;
    void save(DataStream& stream, bool worldSpace) override;
    void load(DataStream& stream) override;
    void render() override;

    using ISceneNode::addKeyFrame;
    // Makes sure a key exists at `frame` and writes the 21 parameter values
    // (not the Bezier settings) into it.
    void addKeyFrame(float posX, float posY, float posZ, float rotation, float scaleX, float scaleY,
                     const ZK::Color& color, int blendMode, const ZK::Vector2& pivot, int frameIndex,
                     const ZK::Vector2& texPos, const Matrix3* shear, bool animFrameIndex, bool clipEnabled,
                     const ZK::Rect* clipRect, int frame);

    // Takes ownership of a sprite of SpriteManager<Sprite>; the old one goes
    // back at once.
    void setSprite(ZK::Sprite* sprite);
    ZK::Sprite* getSprite() const { return mSprite; }
    // A texture of the current language when that package lists it, else of
    // "default"; a texture that cannot be loaded is fatal.
    void setTexture(const char* name);
    // Table `table` of the description `file`, from its cached XML twin when
    // the cache is on, else (or when the twin lacks it) from Lua. Without
    // such a table the node is left without a sprite.
    void loadSprite(const char* file, const char* table);
    // The frame table and frame ids from the "Animation" of the table of the
    // node's description.
    void loadFrames(const char* table, int startFrame, const FrameRange& range);
    // Turns the description's "Animation"/"Frames" list into frames of the
    // frame table; an empty list, or a first index past it, adds none and
    // keeps the current rectangle.
    void readFrameList(ZK::LuaScript& script, const char* table, int startFrame, const FrameRange& range);
    void readFrameList(ZK::XmlDataReader& reader, const char* table, int startFrame, const FrameRange& range);

    // Masks: in mode 1 draws the sprite into the stencil buffer and becomes
    // the current stencil owner.
    void drawStencilMask();
    // The nearest sprite node in mask mode from `from` up, or null.
    static SpriteSceneNode* findMask(ISceneNode* from);
    // Starts a masked draw for a node below `from`: the nearest mask from
    // `from` up is drawn into a cleared stencil buffer unless it is already
    // the current owner, then the stencil test begins. Nothing without a
    // mask; the caller ends the test either way.
    static void beginMaskedDraw(ISceneNode* from, ZK::RenderSystem* renderer);
    static SpriteSceneNode* getStencilOwner();
    static void resetStencilOwner();
    // Drops every cached sprite description that is not in use.
    static void clearXmlCache();

    int getBlendMode() const { return mBlendMode; }
    void setBlendMode(int mode) { mBlendMode = mode; }
    bool isDistortion() const { return mDistortion; }
    void setDistortion(bool on) { mDistortion = on; }
    int getStencilMode() const { return mStencilMode; }
    void setStencilMode(int mode) { mStencilMode = mode; }
    bool isClipEnabled() const { return mClipEnabled; }
    void setClipEnabled(bool on) { mClipEnabled = on; }
    const ZK::Rect& getClipRect() const { return mClipRect; }
    void setClipRect(const ZK::Rect& rect) { mClipRect = rect; }
    bool hasSprite() const { return mSprite != nullptr; }
    int getFrameIdsCount() const { return static_cast<int>(mFrameIds.size()); }
    const std::vector<int>& getFrameIds() const { return mFrameIds; }
    int getFramesCount() const;
    // The source rectangle of frame `index` of the frame table.
    ZK::Rect getFrameRect(int index) const;
    int getFrameIndex() const { return mFrameIndex; }
    void setFrameIndex(int index) { mFrameIndex = index; }
    bool getAnimFrameIndex() const { return mAnimFrameIndex; }
    const ZK::Vector2& getTexPos() const { return mTexPos; }
    void setTexPos(const ZK::Vector2& pos) { mTexPos = pos; }
    const ZK::Rect& getSrcRect() const { return mSrcRect; }
    void setSrcRect(const ZK::Rect& rect) { mSrcRect = rect; }
    const ZK::Rect& getCurrentRect() const { return mCurrentRect; }

    // The sprite's own tracks, found once when they are bound.
    struct SpriteTracks
    {
        SceneNodeAnimation::Container<int>* blendMode = nullptr;
        SceneNodeAnimation::Container<int>* frameIndex = nullptr;
        SceneNodeAnimation::Container<bool>* animFrameIndex = nullptr;
        SceneNodeAnimation::Container<ZK::Vector2>* texPos = nullptr;
        SceneNodeAnimation::Container<bool>* clipEnabled = nullptr;
        // Left, right, top, bottom.
        SceneNodeAnimation::Container<float>* clip[4] = {nullptr, nullptr, nullptr, nullptr};
    };

private:
    void bindSpriteParameters(bool animFrameIndexSwitch);
    void createFrameTable();
    // Appends a frame of duration 0 showing `rect`.
    void appendFrame(const ZK::Rect& rect);
    // Frames for the entries `range` picks of `rects`.
    void applyFrameList(const std::vector<ZK::Rect>& rects, const FrameRange& range);

    ZK::Sprite* mSprite = nullptr;
    int mBlendMode = 0;
    bool mDistortion = false;
    ZK::Animation* mFrames = nullptr;
    // The frame table's "srcRect" parameter, found once when the table is made.
    ZK::Animation::Container<ZK::Rect>* mFrameRects = nullptr;
    int mFrameIndex = 0;
    ZK::Vector2 mTexPos;
    ZK::Rect mSrcRect;
    ZK::Rect mCurrentRect;
    std::vector<int> mFrameIds;
    bool mAnimFrameIndex = false;
    bool* mFrameIndexSwitch = nullptr;
    bool mClipEnabled = false;
    ZK::Rect mClipRect;
    int mStencilMode = 0;
    SpriteTracks mSpriteTracks;
};

} // namespace AE
