/*
 * Shows one textured rectangle per node. Tracks are bound to the node's members; updateDerived
 * turns frame index and texture offset into the current source rectangle, and render passes that
 * to the sprite with the world matrix. The frame table is a second animation whose keys hold
 * source rectangles, filled by loadFrames, load, setData or cloning. A node in stencil mode 1 is a
 * mask: it is drawn into the stencil when a masked node below it renders, and one shared pointer
 * remembers whose shape is there. Descriptions come from cached XML twins or from Lua.
 */
#include "animationeditor/spritescenenode.h"

#include "alloc_operators.h"
#include "animation.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/vector_stream.h"
#include "config_manager.h"
#include "file_system.h"
#include "lua_script_2.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "xml_data_reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace AE {

namespace {

// Square pixels below which a sprite's drawn box has no area.
constexpr float kFlatArea = 0.00001f;

// The mask whose shape the stencil holds. Atomic: scenes are also deleted on
// loading jobs (a sprite node replaced while a scene is built), whose
// destructors look at it while the main thread's frames set it.
std::atomic<SpriteSceneNode*> gStencilOwner{nullptr};

// Left, right, top, bottom: the order of SpriteTracks::clip, which readKey and writeClip rely on.
// It differs from the left, top, right, bottom of the stream operators below.
const char* const kClipNames[4] = {"clipRectL", "clipRectR", "clipRectT", "clipRectB"};

ZK::SpriteManager<ZK::Sprite>* spriteManager()
{
    return ZK::SpriteManager<ZK::Sprite>::getInstance();
}

void releaseSprite(ZK::Sprite* sprite)
{
    // Takes null, and does nothing once the manager is gone, so late destructors can call it.
    if (sprite != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        spriteManager()->release(sprite);
}

std::string currentLanguage()
{
    // The result serves as a package name, and "default" is also the package that the loaders fall
    // back to.
    if (ZK::ConfigManager::hasInstance())
        return ZK::ConfigManager::getInstance()->getCurrentLanguage();
    return "default";
}

// One key's values copied out of all tracks. Being a copy, it stays valid when a new key moves the
// tracks' storage.
struct SpriteKey
{
    ZK::Vector2 position;
    float posZ = 0.0f;
    float rotation = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    ZK::Color color;
    int blendMode = 0;
    ZK::Vector2 pivot;
    int frameIndex = 0;
    ZK::Vector2 texPos;
    Matrix3 shear;
    bool animFrameIndex = false;
    bool clipEnabled = false;
    ZK::Rect clip;
};

template <class T>
T& valueIn(SceneNodeAnimation::Container<T>* track, unsigned k)
{
    // Goes straight to the key through the typed track, without a lookup by name. The index must
    // be one the animation has just reported.
    return SceneNodeAnimation::keyOf(track, k).value;
}

SpriteKey readKey(const ISceneNode::BaseTracks& b, const SpriteSceneNode::SpriteTracks& s, unsigned k)
{
    // One index serves both track sets because the tracks of an animation share their keys. Only
    // the upper 2x2 part of the shear is animated; the rest keeps its default.
    SpriteKey key;
    key.position.set(valueIn(b.posX, k), valueIn(b.posY, k));
    key.posZ = valueIn(b.posZ, k);
    key.rotation = valueIn(b.rotation, k);
    key.scaleX = valueIn(b.scaleX, k);
    key.scaleY = valueIn(b.scaleY, k);
    key.color = valueIn(b.color, k);
    key.blendMode = valueIn(s.blendMode, k);
    key.pivot = valueIn(b.pivot, k);
    key.frameIndex = valueIn(s.frameIndex, k);
    key.texPos = valueIn(s.texPos, k);
    key.shear.m[0][0] = valueIn(b.shear[0][0], k);
    key.shear.m[0][1] = valueIn(b.shear[0][1], k);
    key.shear.m[1][0] = valueIn(b.shear[1][0], k);
    key.shear.m[1][1] = valueIn(b.shear[1][1], k);
    key.animFrameIndex = valueIn(s.animFrameIndex, k);
    key.clipEnabled = valueIn(s.clipEnabled, k);
    key.clip.left = valueIn(s.clip[0], k);
    key.clip.right = valueIn(s.clip[1], k);
    key.clip.top = valueIn(s.clip[2], k);
    key.clip.bottom = valueIn(s.clip[3], k);
    return key;
}

void writeClip(const SpriteSceneNode::SpriteTracks& s, unsigned k, const ZK::Rect& clip)
{
    valueIn(s.clip[0], k) = clip.left;
    valueIn(s.clip[1], k) = clip.right;
    valueIn(s.clip[2], k) = clip.top;
    valueIn(s.clip[3], k) = clip.bottom;
}

// The rectangles of `table`'s Animation Frames, one per entry; false when the
// table has no such list.
bool readXmlFrames(ZK::XmlDataReader& reader, const char* table, std::vector<ZK::Rect>& rects)
{
    if (!reader.openNode(table))
        return false;
    // Every early exit closes just the nodes opened so far, which leaves the reader where it was
    // for its next use.
    if (!reader.openNode("Animation")) {
        reader.closeNode();
        return false;
    }
    if (!reader.openNode("Frames")) {
        reader.closeNode();
        reader.closeNode();
        return false;
    }
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        ZK::Rect rect;
        float duration = 0.0f;
        reader.getFloat("duration", &duration);
        // An entry without a rectangle still adds an empty one, so positions in the list match
        // positions in the file: entry 3 stays at index 3.
        if (!reader.getRect("SrcRect0", &rect))
            rect = ZK::Rect();
        rects.push_back(rect);
    }
    reader.closeNode();
    reader.closeNode();
    reader.closeNode();
    return true;
}

} // namespace

int SpriteSceneNodeData::getSize() const
{
    // A fixed figure: the rectangles held by mFrameRects are not part of it.
    return static_cast<int>(sizeof(SpriteSceneNodeData) - sizeof(void*));
}

// ---- construction ----

namespace {
// The tracks bindSpriteParameters adds.
constexpr std::size_t kSpriteTrackBytes =
    2 * SceneNodeAnimation::trackBytes<int>() + 2 * SceneNodeAnimation::trackBytes<bool>() +
    SceneNodeAnimation::trackBytes<ZK::Vector2>() + 4 * SceneNodeAnimation::trackBytes<float>();
} // namespace

// The byte count covers nine tracks: two int, two bool, one vector and four float. It has to
// follow any change in bindSpriteParameters.
SpriteSceneNode::SpriteSceneNode() : ISceneNode(kSpriteTrackBytes)
{
    mSprite = spriteManager()->createFromTexture(nullptr);
    bindSpriteParameters(false);
    createFrameTable();
}

// Makes a node without a sprite. updateDerived and render do nothing of their own until setSprite,
// setTexture, loadSprite or load provides one.
SpriteSceneNode::SpriteSceneNode(std::nullptr_t) : ISceneNode(kSpriteTrackBytes)
{
    bindSpriteParameters(false);
    createFrameTable();
}

SpriteSceneNode::SpriteSceneNode(const SpriteSceneNode& source, ISceneNode* parent)
    : ISceneNode(source, parent)
{
    // A source without a sprite has nothing to copy: the clone has none either.
    if (source.mSprite != nullptr)
        mSprite = spriteManager()->clone(*source.mSprite);
    mBlendMode = source.mBlendMode;
    mStencilMode = source.mStencilMode;
    mDistortion = source.mDistortion;
    mClipEnabled = source.mClipEnabled;
    mClipRect = source.mClipRect;
    mSrcRect = source.mSrcRect;
    mAnimFrameIndex = source.mAnimFrameIndex;
    // The clone starts on frame 0 without a texture offset, whatever the source is showing.
    mFrameIndex = 0;
    mTexPos = ZK::Vector2();
    // Binds the clone's own members, so its tracks never write into the source.
    bindSpriteParameters(source.mAnimFrameIndex);
    createFrameTable();
    // Rectangles are copied one by one into a table of the clone's own. The id list is checked
    // separately because load reads it with its own count, so it may be shorter than the table.
    const int count = source.getFramesCount();
    for (int i = 0; i < count; ++i) {
        appendFrame(source.getFrameRect(i));
        if (static_cast<size_t>(i) < source.mFrameIds.size())
            mFrameIds.push_back(source.mFrameIds[static_cast<size_t>(i)]);
    }
}

SpriteSceneNode::~SpriteSceneNode()
{
    // The node owns the frame table outright, while the sprite goes back to its manager.
    delete mFrames;
    mFrames = nullptr;
    mFrameIds.clear();
    releaseSprite(mSprite);
    mSprite = nullptr;
    // Forgotten only when it is this node, without a window between the look and the write.
    SpriteSceneNode* self = this;
    gStencilOwner.compare_exchange_strong(self, nullptr);
}

void SpriteSceneNode::bindSpriteParameters(bool animFrameIndexSwitch)
{
    // The animation keeps the members' addresses, and the returned track pointers let the key
    // methods skip lookups by name.
    SpriteTracks& t = mSpriteTracks;
    t.blendMode = mAnimation->addParameter<int>("blendMode", &mBlendMode, false);
    t.frameIndex = mAnimation->addParameter<int>("frameIndex", &mFrameIndex, animFrameIndexSwitch);
    t.animFrameIndex = mAnimation->addParameter<bool>("animFrameIndex", &mAnimFrameIndex, false);
    t.texPos = mAnimation->addParameter<ZK::Vector2>("texPos", &mTexPos, true);
    t.clipEnabled = mAnimation->addParameter<bool>("clipEnabled", &mClipEnabled, false);
    t.clip[0] = mAnimation->addParameter<float>(kClipNames[0], &mClipRect.left, true);
    t.clip[1] = mAnimation->addParameter<float>(kClipNames[1], &mClipRect.right, true);
    t.clip[2] = mAnimation->addParameter<float>(kClipNames[2], &mClipRect.top, true);
    t.clip[3] = mAnimation->addParameter<float>(kClipNames[3], &mClipRect.bottom, true);
    // Points at the flag that decides whether frameIndex steps or blends. updateDerived rewrites
    // it, so the mode can change while the animation runs.
    mFrameIndexSwitch = &mAnimation->getInterpolateFlag("frameIndex");
}

void SpriteSceneNode::createFrameTable()
{
    // Deleting the old table leaves mFrameRects pointing at freed memory, so both pointers have to
    // be renewed together, as is done here.
    delete mFrames;
    mFrames = ZK_NEW ZK::Animation;
    mFrames->addParameter<ZK::Rect>("srcRect", &mSrcRect, false);
    // The typed container is looked up once, because updateDerived reads it on each update.
    mFrameRects = dynamic_cast<ZK::Animation::Container<ZK::Rect>*>(mFrames->findParameter("srcRect"));
}

void SpriteSceneNode::appendFrame(const ZK::Rect& rect)
{
    // Position -1 appends, so the new frame is the last one: in a table of three frames the
    // rectangle goes to index 3.
    mFrames->insertFrame(0.0f, -1);
    ZK::Animation::getKeyValue(*mFrameRects, mFrames->getFramesCount() - 1) = rect;
}

int SpriteSceneNode::getFramesCount() const
{
    return mFrames->getFramesCount();
}

ZK::Rect SpriteSceneNode::getFrameRect(int index) const
{
    // An index outside the table gives an empty rectangle and not an error.
    if (index < 0 || index >= mFrames->getFramesCount())
        return ZK::Rect();
    return ZK::Animation::getKeyValue(*mFrameRects, index);
}

ISceneNode* SpriteSceneNode::clone(ISceneNode* parent)
{
    return new SpriteSceneNode(*this, parent);
}

// ---- per frame ----

void SpriteSceneNode::updateDerived(float dt)
{
    ISceneNode::updateDerived(dt);
    if (mSprite == nullptr)
        return;
    // An index outside the table leaves mSrcRect alone, so a node without frames keeps the
    // rectangle of its texture or sprite.
    if (mFrameIndex >= 0 && mFrameIndex < mFrames->getFramesCount())
        mSrcRect = ZK::Animation::getKeyValue(*mFrameRects, mFrameIndex);
    // The offset shifts the window without resizing it: (0, 0, 64, 64) with offset (16, 0) becomes
    // (16, 0, 80, 64).
    mCurrentRect = ZK::Rect(mSrcRect.left + mTexPos.x, mSrcRect.top + mTexPos.y, mSrcRect.right + mTexPos.x,
                            mSrcRect.bottom + mTexPos.y);
    mSprite->setBlendMode(mBlendMode);
    // True lets frameIndex blend between its keys, so two keys can run through a range of frames;
    // false holds each key's frame until the next.
    if (mFrameIndexSwitch != nullptr)
        *mFrameIndexSwitch = mAnimFrameIndex;
}

ZK::Vector2 SpriteSceneNode::getWorldOrigin() const
{
    return mWorldMatrix.getTranslation();
}

void SpriteSceneNode::render()
{
    if (mSprite == nullptr || !mVisible)
        return;
    const unsigned char alpha = mEffectiveColor.getAlphaByte();
    // An alpha of 1 in 255 cannot be seen either, so such a sprite skips all renderer work,
    // including the drawing of its mask.
    if (alpha == 0 || alpha == 1)
        return;
    // Uses the shifted rectangle from the last updateDerived, so changes to frame or offset show
    // only after an update.
    mSprite->setSrcRect(mCurrentRect, 0, true);
    mSprite->setRotCenter(ZK::Vector2(0.0f, 0.0f));
    mSprite->setClipEnabled(mClipEnabled);
    if (mClipEnabled) {
        // Only these two corners are mapped: under a turn the clip stays
        // axis-aligned between them.
        const ZK::Vector2 p = mWorldMatrix.transformPoint(ZK::Vector2(mClipRect.left, mClipRect.top));
        const ZK::Vector2 q = mWorldMatrix.transformPoint(ZK::Vector2(mClipRect.right, mClipRect.bottom));
        mSprite->setClipRect(ZK::Rect(p.x, p.y, q.x, q.y));
    }
    applyCamera();
    mSprite->setColor(mEffectiveColor);
    if (mBlendMode >= 0 && mBlendMode <= 3)
        mSprite->setBlendMode(mBlendMode);
    ZK::RenderSystem* renderer = ZK::RenderSystem::hasInstance() ? ZK::RenderSystem::getInstance() : nullptr;
    // The search starts at the parent, so a node is never its own mask.
    if (mStencilMode == 2 && renderer != nullptr)
        beginMaskedDraw(mParent, renderer);
    if (mDistortion && renderer != nullptr)
        renderer->beginDistortion();
    // A mask's shape goes only into the stencil, through drawStencilMask, and never onto the
    // screen from here.
    if (mStencilMode != 1)
        mSprite->render(mWorldMatrix);
    if (mStencilMode == 2 && renderer != nullptr)
        renderer->endStencilTest();
    if (mDistortion && renderer != nullptr)
        renderer->endDistortion();
}

void SpriteSceneNode::drawStencilMask()
{
    // Alpha and visibility are not looked at, so a fully transparent mask still cuts its shape.
    if (mStencilMode != 1 || mSprite == nullptr || !ZK::RenderSystem::hasInstance())
        return;
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    renderer->beginStencilWrite();
    mSprite->render(mWorldMatrix);
    renderer->endStencilWrite();
    // Recorded after the shape is written, so that later nodes under the same mask can reuse it.
    gStencilOwner = this;
}

SpriteSceneNode* SpriteSceneNode::findMask(ISceneNode* from)
{
    // Walks upwards and stops at the first mask, so the inner one of two nested masks wins. The
    // start node itself is a candidate.
    for (ISceneNode* node = from; node != nullptr; node = node->getParent()) {
        // The type number spares most nodes the dynamic_cast.
        if (node->getType() != 1)
            continue;
        auto* sprite = dynamic_cast<SpriteSceneNode*>(node);
        if (sprite != nullptr && sprite->getStencilMode() == 1)
            return sprite;
    }
    return nullptr;
}

void SpriteSceneNode::beginMaskedDraw(ISceneNode* from, ZK::RenderSystem* renderer)
{
    SpriteSceneNode* owner = findMask(from);
    if (owner == nullptr)
        return;
    // Two siblings under one mask share its shape: the first clears the stencil and draws the
    // mask, the second goes straight to the test. A node under another mask then replaces the
    // shape, and the first mask must be drawn again when next needed.
    if (owner != gStencilOwner) {
        renderer->clearStencil();
        owner->drawStencilMask();
    }
    renderer->beginStencilTest();
}

SpriteSceneNode* SpriteSceneNode::getStencilOwner()
{
    return gStencilOwner;
}

void SpriteSceneNode::resetStencilOwner()
{
    // Makes the next masked draw clear the stencil and draw its mask anew, even for the same mask.
    // The pointer tells only whose shape was drawn, not where the mask stood at that time.
    gStencilOwner = nullptr;
}

void SpriteSceneNode::clearXmlCache()
{
    SpriteXmlCache::purge();
}

bool SpriteSceneNode::hitTest(int x, int y, bool checkAlpha)
{
    if (checkAlpha && mEffectiveColor.getAlphaByte() == 0)
        return false;
    if (mSprite == nullptr)
        return false;
    // Scales below 0.0001, negative ones included, end the test here, before the base class is
    // asked.
    if (mScaleX < 0.0001f || mScaleY < 0.0001f)
        return false;
    const ZK::Vector2 size = mSprite->getSize();
    const ZK::Vector2 u = mWorldMatrix.getRow0() * size.x;
    const ZK::Vector2 v = mWorldMatrix.getRow1() * size.y;
    const ZK::Vector2 w = ZK::Vector2(static_cast<float>(x), static_cast<float>(y)) - mWorldMatrix.getTranslation();
    // Expresses the point in the sprite's own edges, so turns and shears need no special case. For
    // a 100 by 50 sprite at (10, 20), unturned and unscaled, the point (60, 45) gives w = (50, 25)
    // and coordinates (0.5, 0.5), which is the middle.
    const ZK::Vector2 st = ZK::basisCoordinates(u, v, w);
    // A sprite squeezed flat (by a zero scale of an ancestor, as a layout
    // hides a panel) covers no point: its corners' coordinates of any point
    // would come out 0.
    const bool flat = std::fabs(u.x * v.y - u.y * v.x) < kFlatArea;
    // The four borders count as inside. A point that misses the box is left to the base class
    // test.
    if (!flat && st.x >= 0.0f && st.x <= 1.0f && st.y >= 0.0f && st.y <= 1.0f)
        return true;
    return ISceneNode::hitTest(x, y, checkAlpha);
}

ZK::Vector2 SpriteSceneNode::getSize()
{
    if (mSprite == nullptr)
        return ZK::Vector2();
    // The size is the sprite's own, without the node's scale.
    return mSprite->getSize();
}

void SpriteSceneNode::setSize(const ZK::Vector2& size)
{
    if (mSprite != nullptr)
        mSprite->setSize(size);
}

// ---- key frames ----

void SpriteSceneNode::addKeyFrame(float posX, float posY, float posZ, float rotation, float scaleX, float scaleY,
                                  const ZK::Color& color, int blendMode, const ZK::Vector2& pivot, int frameIndex,
                                  const ZK::Vector2& texPos, const Matrix3* shear, bool animFrameIndex,
                                  bool clipEnabled, const ZK::Rect* clipRect, int frame)
{
    // The values may live in this animation's keys, which adding a key moves.
    const ZK::Color c = color;
    const ZK::Vector2 v = pivot;
    const ZK::Vector2 t = texPos;
    // Without a shear the key gets the default matrix, and without a clip an empty rectangle.
    const Matrix3 s = shear != nullptr ? *shear : Matrix3();
    const ZK::Rect clip = clipRect != nullptr ? *clipRect : ZK::Rect();
    int index = 0;
    // An existing key is overwritten in place. For a new one the index is looked up after the
    // insertion, since keys are addressed by index and not by frame.
    if (!mAnimation->findKeyFrame(frame, &index)) {
        mAnimation->addKeyFrame(frame);
        mAnimation->findKeyFrame(frame, &index);
    }
    const unsigned k = static_cast<unsigned>(index);
    const BaseTracks& b = mTracks;
    const SpriteTracks& st = mSpriteTracks;
    valueIn(b.posX, k) = posX;
    valueIn(b.posY, k) = posY;
    valueIn(b.rotation, k) = rotation;
    valueIn(b.scaleX, k) = scaleX;
    valueIn(b.scaleY, k) = scaleY;
    valueIn(b.color, k) = c;
    valueIn(st.blendMode, k) = blendMode;
    valueIn(b.pivot, k) = v;
    valueIn(b.posZ, k) = posZ;
    valueIn(st.frameIndex, k) = frameIndex;
    valueIn(st.texPos, k) = t;
    valueIn(st.animFrameIndex, k) = animFrameIndex;
    valueIn(b.shear[0][0], k) = s.m[0][0];
    valueIn(b.shear[0][1], k) = s.m[0][1];
    valueIn(b.shear[1][0], k) = s.m[1][0];
    valueIn(b.shear[1][1], k) = s.m[1][1];
    valueIn(st.clipEnabled, k) = clipEnabled;
    writeClip(st, k, clip);
}

void SpriteSceneNode::captureKeyFrame(int frame)
{
    // Passes members by reference, which is fine because addKeyFrame copies them before it touches
    // the animation.
    addKeyFrame(mPosition.x, mPosition.y, mPosZ, mRotation, mScaleX, mScaleY, mColor, mBlendMode, mPivot,
                mFrameIndex, mTexPos, &mShear, mAnimFrameIndex, mClipEnabled, &mClipRect, frame);
}

void SpriteSceneNode::setKeyFrameData(int frame, IFrameData* data)
{
    if (data == nullptr)
        return;
    ISceneNode::setKeyFrameData(frame, data);
    // The base call comes first, and the index is looked up only afterwards, so it fits the keys
    // as they are now.
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    // The node's own values are the last resort, used when the record is not a sprite record and
    // the key is the first one.
    int blendMode = mBlendMode;
    int frameIndex = mFrameIndex;
    ZK::Vector2 texPos = mTexPos;
    bool clipEnabled = mClipEnabled;
    ZK::Rect clip = mClipRect;
    if (const auto* sprite = dynamic_cast<const SpriteFrameData*>(data)) {
        blendMode = sprite->mBlendMode;
        frameIndex = sprite->mFrameIndex;
        texPos = sprite->mTexPos;
        clipEnabled = sprite->mClipEnabled;
        clip = sprite->mClipRect;
    } else if (index > 0) {
        // A base record at key 2 takes the sprite values of key 1, so the picture does not change
        // there.
        const SpriteKey before = readKey(mTracks, mSpriteTracks, k - 1);
        blendMode = before.blendMode;
        frameIndex = before.frameIndex;
        texPos = before.texPos;
        clipEnabled = before.clipEnabled;
        clip = before.clip;
    }
    valueIn(mSpriteTracks.blendMode, k) = blendMode;
    valueIn(mSpriteTracks.frameIndex, k) = frameIndex;
    valueIn(mSpriteTracks.texPos, k) = texPos;
    valueIn(mSpriteTracks.clipEnabled, k) = clipEnabled;
    writeClip(mSpriteTracks, k, clip);
}

void SpriteSceneNode::copyKeyFrame(int from, int to)
{
    int index = 0;
    // A key already at the target is kept, so copying never overwrites.
    if (isKeyFrame(to) || !mAnimation->findKeyFrame(from, &index))
        return;
    // The whole key is read into a local copy before addKeyFrame changes the tracks.
    const SpriteKey key = readKey(mTracks, mSpriteTracks, static_cast<unsigned>(index));
    addKeyFrame(key.position.x, key.position.y, key.posZ, key.rotation, key.scaleX, key.scaleY, key.color,
                key.blendMode, key.pivot, key.frameIndex, key.texPos, &key.shear, key.animFrameIndex,
                key.clipEnabled, &key.clip, to);
}

void SpriteSceneNode::insertKeyFrame(int frame)
{
    // With no keys there is nothing to repeat, so nothing is inserted; captureKeyFrame can make
    // the first key.
    if (isKeyFrame(frame) || mAnimation->getKeyFramesCount() == 0)
        return;
    // A negative index, given when no key is current, is raised to 0, so the first key is used.
    // The new key repeats the current key's stored values and not blended ones.
    const int current = std::max(0, mAnimation->getCurrentKeyIndex());
    const SpriteKey key = readKey(mTracks, mSpriteTracks, static_cast<unsigned>(current));
    addKeyFrame(key.position.x, key.position.y, key.posZ, key.rotation, key.scaleX, key.scaleY, key.color,
                key.blendMode, key.pivot, key.frameIndex, key.texPos, &key.shear, key.animFrameIndex,
                key.clipEnabled, &key.clip, frame);
}

IFrameData* SpriteSceneNode::createFrameData(int frame, bool worldSpace)
{
    auto* data = new SpriteFrameData;
    data->read(this, frame, worldSpace);
    const int key = mAnimation->getKeyIndexAtFrame(frame);
    // Without a key for the frame the record keeps what read() and its defaults gave it.
    if (key >= 0) {
        const SpriteKey values = readKey(mTracks, mSpriteTracks, static_cast<unsigned>(key));
        data->mBlendMode = values.blendMode;
        data->mFrameIndex = values.frameIndex;
        data->mAnimFrameIndex = values.animFrameIndex;
        data->mTexPos = values.texPos;
        data->mClipEnabled = values.clipEnabled;
        data->mClipRect = values.clip;
    }
    return data;
}

// ---- snapshots ----

ISceneNodeData* SpriteSceneNode::createData(bool worldSpace)
{
    auto* data = new SpriteSceneNodeData;
    getData(data, worldSpace);
    return data;
}

void SpriteSceneNode::getData(ISceneNodeData* data, bool worldSpace)
{
    ISceneNode::getData(data, worldSpace);
    auto* sprite = dynamic_cast<SpriteSceneNodeData*>(data);
    // A plain base record is accepted and gets only the base fields.
    if (sprite == nullptr)
        return;
    sprite->mBlendMode = mBlendMode;
    sprite->mFrameIndex = mFrameIndex;
    sprite->mTexPos = mTexPos;
    sprite->mSrcRect = mSrcRect;
    sprite->mCurrentRect = mCurrentRect;
    sprite->mFramesCount = getFramesCount();
    sprite->mStencilMode = mStencilMode;
    sprite->mDistortion = mDistortion;
    sprite->mClipEnabled = mClipEnabled;
    sprite->mClipRect = mClipRect;
    // The record may be used a second time, and without this the old rectangles would stay in
    // front of the new ones.
    sprite->mFrameRects.clear();
    for (int i = 0; i < sprite->mFramesCount; ++i)
        sprite->mFrameRects.push_back(getFrameRect(i));
}

void SpriteSceneNode::setData(const ISceneNodeData* data)
{
    ISceneNode::setData(data);
    const auto* sprite = dynamic_cast<const SpriteSceneNodeData*>(data);
    if (sprite == nullptr)
        return;
    mBlendMode = sprite->mBlendMode;
    mFrameIndex = sprite->mFrameIndex;
    mTexPos = sprite->mTexPos;
    mSrcRect = sprite->mSrcRect;
    mCurrentRect = sprite->mCurrentRect;
    mStencilMode = sprite->mStencilMode;
    mDistortion = sprite->mDistortion;
    mClipEnabled = sprite->mClipEnabled;
    mClipRect = sprite->mClipRect;
    // The frame table is replaced and not extended. The record carries no ids, so they are
    // numbered afresh: three frames that had the ids 4, 6 and 8 get 0, 1 and 2.
    mFrames->clearFrames();
    mFrameIds.clear();
    for (size_t i = 0; i < sprite->mFrameRects.size(); ++i) {
        appendFrame(sprite->mFrameRects[i]);
        mFrameIds.push_back(static_cast<int>(i));
    }
}

namespace {

DataStream& operator<<(DataStream& s, const ZK::Rect& r)
{
    // Left, top, right, bottom is part of the stored format, and the reading operator below must
    // match it.
    return s << r.left << r.top << r.right << r.bottom;
}

DataStream& operator>>(DataStream& s, ZK::Rect& r)
{
    return s >> r.left >> r.top >> r.right >> r.bottom;
}

} // namespace

void SpriteSceneNode::save(DataStream& stream, bool worldSpace)
{
    ISceneNode::save(stream, worldSpace);
    stream << static_cast<int32_t>(mBlendMode) << mDistortion;
    const int count = getFramesCount();
    // Each list is preceded by its length, which load needs to know where the list ends.
    stream << static_cast<int32_t>(count);
    for (int i = 0; i < count; ++i)
        stream << getFrameRect(i);
    stream << static_cast<int32_t>(mFrameIndex) << mTexPos << mSrcRect << mCurrentRect;
    stream << static_cast<int32_t>(mFrameIds.size());
    for (int id : mFrameIds)
        stream << static_cast<int32_t>(id);
    stream << static_cast<int32_t>(mStencilMode) << mAnimFrameIndex << mClipEnabled;
    // The clip is written as left, right, top, bottom, unlike the other rectangles, so the
    // operator above cannot replace this line.
    stream << mClipRect.left << mClipRect.right << mClipRect.top << mClipRect.bottom;
}

void SpriteSceneNode::load(DataStream& stream)
{
    // Reads field by field in the order of save; a field added there must be added here at the
    // same place.
    ISceneNode::load(stream);
    int32_t blendMode = 0;
    stream >> blendMode >> mDistortion;
    mBlendMode = blendMode;
    int32_t count = 0;
    stream >> count;
    // Frames are appended below, so those of an earlier content have to go first.
    mFrames->clearFrames();
    // A broken stream ends the lists early instead of reading past its end.
    for (int32_t i = 0; i < count && !stream.isFailed(); ++i) {
        ZK::Rect rect;
        stream >> rect;
        // Tested again after the read, so a rectangle that was only partly read is not added.
        if (stream.isFailed())
            break;
        appendFrame(rect);
    }
    int32_t frameIndex = 0;
    stream >> frameIndex >> mTexPos >> mSrcRect >> mCurrentRect;
    mFrameIndex = frameIndex;
    int32_t ids = 0;
    stream >> ids;
    mFrameIds.clear();
    for (int32_t i = 0; i < ids && !stream.isFailed(); ++i) {
        int32_t id = 0;
        stream >> id;
        if (stream.isFailed())
            break;
        mFrameIds.push_back(id);
    }
    int32_t stencil = 0;
    stream >> stencil >> mAnimFrameIndex >> mClipEnabled;
    mStencilMode = stencil;
    stream >> mClipRect.left >> mClipRect.right >> mClipRect.top >> mClipRect.bottom;

    // The old sprite is given back before the new one is made, since the pointer is about to be
    // overwritten.
    releaseSprite(mSprite);
    mSprite = nullptr;
    // The table name "default" stands for a bare texture without a description. Any other name is
    // looked up in the description, and if that yields no sprite the node draws nothing.
    if (mTableName == "default") {
        mSprite = spriteManager()->createFromTexture(nullptr);
        mSprite->loadTexture(mFileName, "default");
    } else {
        mSprite = spriteManager()->tryCreate(mFileName, mTableName, "default");
    }
}

// ---- content ----

void SpriteSceneNode::setSprite(ZK::Sprite* sprite)
{
    // Without this test, setting the same sprite again would release it and then keep using it.
    if (sprite == mSprite)
        return;
    releaseSprite(mSprite);
    // The node takes the sprite over and will release it later, so the caller must not do so too.
    // Setting null keeps the old source rectangle.
    mSprite = sprite;
    if (mSprite != nullptr)
        mSrcRect = mSprite->getSrcRect(0);
}

void SpriteSceneNode::setTexture(const char* name)
{
    const std::string language = currentLanguage();
    std::string package = "default";
    // The package of the current language wins when it has the file; otherwise the texture comes
    // from "default".
    if (ZK::FileSystem::hasInstance() && ZK::FileSystem::getInstance()->hasFile(language, name))
        package = language;
    if (mSprite == nullptr)
        mSprite = spriteManager()->createFromTexture(nullptr);
    mSprite->loadTexture(name, package);
    mFileName = name;
    // Read after loading, because the source rectangle is to span the size of the new texture.
    const ZK::Vector2 size = mSprite->getSize();
    mSrcRect = ZK::Rect(0.0f, 0.0f, size.x, size.y);
}

void SpriteSceneNode::loadSprite(const char* file, const char* table)
{
    // Released before the new one is tried, so a failed load leaves the node without a sprite but
    // with its old file and table names.
    releaseSprite(mSprite);
    mSprite = nullptr;
    if (gSpriteXmlCacheMode > 0) {
        ZK::XmlDataReader* reader = SpriteXmlCache::acquire(file, currentLanguage());
        // Fails when the twin does not exist or lacks the table; either way the Lua description is
        // used instead.
        if (reader->openNode(table)) {
            mSprite = spriteManager()->createFromXml(*reader);
            reader->closeNode();
        } else {
            mSprite = spriteManager()->tryCreate(file, table, "default");
        }
        // Both branches reach this line. An entry that is not given back stays held, and later
        // users of the name would each parse a copy of their own.
        SpriteXmlCache::release(reader);
    } else {
        mSprite = spriteManager()->tryCreate(file, table, "default");
    }
    if (mSprite == nullptr)
        return;
    // loadFrames reads its description from mFileName, so a successful loadSprite has to come
    // before it.
    mFileName = file;
    mTableName = table;
    mSrcRect = mSprite->getSrcRect(0);
}

void SpriteSceneNode::loadFrames(const char* table, int startFrame, const FrameRange& range)
{
    if (gSpriteXmlCacheMode > 0) {
        ZK::XmlDataReader* reader = SpriteXmlCache::acquire(mFileName, currentLanguage());
        // Only asks whether the twin has the table. If it does, Lua is not consulted below, even
        // when the table has no frames.
        const bool found = reader->openNode(table);
        if (found) {
            // Back to the root, because the frame readers open the table themselves.
            reader->closeNode();
            SpriteXmlCache::FrameList* memo = SpriteXmlCache::frameList(reader, table);
            if (memo == nullptr) {
                readFrameList(*reader, table, startFrame, range);
            } else {
                // A table without frames is remembered as well, so it is not searched again for
                // the next node.
                if (!memo->read) {
                    memo->found = readXmlFrames(*reader, table, memo->rects);
                    memo->read = true;
                }
                if (memo->found)
                    applyFrameList(memo->rects, range);
            }
        }
        // Comes after applyFrameList, as the remembered rectangles may be used only while the
        // reader is held.
        SpriteXmlCache::release(reader);
        if (found)
            return;
    }
    ZK::LuaScript script;
    if (script.load(mFileName, "default"))
        readFrameList(script, table, startFrame, range);
}

void SpriteSceneNode::applyFrameList(const std::vector<ZK::Rect>& rects, const FrameRange& range)
{
    const int count = static_cast<int>(rects.size());
    // A negative start counts as 0.
    const int first = std::max(0, range.first);
    // An empty list, or a first entry past it, gives no frames.
    if (first >= count)
        return;
    // A last index of 0 means up to the end. With 10 rectangles, first 2, last 0 and step 3, last
    // becomes 9 and the frames 2, 5 and 8 are taken.
    int last = range.last != 0 ? range.last : count - 1;
    last = std::min(last, count - 1);
    // A step of 0 would keep the loop below from ending.
    const int step = std::max(1, range.step);
    // Shows the first chosen frame at once, before any update has run.
    mSrcRect = rects[static_cast<size_t>(first)];
    // With last before first the count could turn negative and become huge as a size_t: first 5,
    // last 3 and step 1 give -1. In the example above it is (9 - 2) / 3 + 1 = 3.
    if (last >= first) {
        const size_t adding = static_cast<size_t>((last - first) / step + 1);
        mFrames->reserveFrames(static_cast<size_t>(mFrames->getFramesCount()) + adding);
        mFrameIds.reserve(mFrameIds.size() + adding);
    }
    for (int k = first; k <= last; k += step) {
        // Frames are added behind those already in the table, so a second loadFrames extends the
        // animation. The id keeps the position in the description, such as 5 for the second frame
        // of the example.
        appendFrame(rects[static_cast<size_t>(k)]);
        mFrameIds.push_back(k);
    }
}

void SpriteSceneNode::readFrameList(ZK::LuaScript& script, const char* table, int startFrame,
                                    const FrameRange& range)
{
    (void)startFrame;
    if (!script.openTable(table))
        return;
    if (!script.openTable("Animation")) {
        script.closeTable();
        return;
    }
    if (!script.openTable("Frames")) {
        script.closeTable();
        script.closeTable();
        return;
    }
    std::vector<ZK::Rect> rects;
    for (auto it = script.begin(); it != script.end(); ++it) {
        ZK::Rect rect;
        // An entry that is not a table still adds an empty rectangle, which keeps the indices in
        // step with the description.
        if (script.openIteratedTable()) {
            float duration = 0.0f;
            script.getFloat("duration", &duration);
            if (!script.getRect("SrcRect0", &rect))
                rect = ZK::Rect();
            script.closeTable();
        }
        rects.push_back(rect);
    }
    // Closes Frames, Animation and the table itself, so the script is back at its starting level.
    script.closeTable();
    script.closeTable();
    script.closeTable();
    applyFrameList(rects, range);
}

void SpriteSceneNode::readFrameList(ZK::XmlDataReader& reader, const char* table, int startFrame,
                                    const FrameRange& range)
{
    (void)startFrame;
    std::vector<ZK::Rect> rects;
    // Reads the frames without remembering them, and leaves the node unchanged when the table has
    // no frame list.
    if (readXmlFrames(reader, table, rects))
        applyFrameList(rects, range);
}

} // namespace AE
