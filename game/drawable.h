#pragma once
#include "objects_group.h"

#include <string>
#include <vector>

class Chip;
class GameField;

namespace AE {
class ISceneNode;
}
namespace ZK {
class Animation;
class LuaScript;
class Sprite;
}

// What drawing in field pixels takes from the field being drawn. The field
// renderer fills it from its own field and level each frame and passes it to
// every behaviour and drawable it draws, so nothing is read from whichever
// game state happens to be current; tests and screens outside a level fill
// it with values of their own.
struct FieldDrawContext
{
    // The field drawn, or null outside a level.
    const GameField* field = nullptr;
    // Pixels per cell: sprites are drawn this size.
    int cellSize = 43;
    // The level's opacity, given to every drawable drawn.
    float alpha = 1.0f;
    // The hotspot wave that sweeps the chips: each chip is lit for
    // `hotspotSpeed` seconds of the wave's timer, later the further it lies
    // from the top-left corner (scaled by `hotspotDelayCoeff`).
    float hotspotSpeed = 1.0f;
    float hotspotTimer = 0.0f;
    float hotspotDelayCoeff = 1.0f;
    // Marked chips show their select look; otherwise they look unmarked.
    bool marksLit = true;
};

class Drawable;

// Where the drawables of one frame are queued for the field's sorted pass
// (the field renderer); the queue does not own them.
class DrawableQueue
{
public:
    virtual ~DrawableQueue() = default;
    virtual void addDrawable(Drawable* drawable, float x, float y) = 0;
};

// One visual of the field (a sprite, an animated sprite, a particle effect or
// an animation-editor scene), drawn at a pixel position of the field. Behaviours
// hold their drawables in one group per visual state and switch the groups'
// visibility every frame; the field keeps clones as short-lived field effects.
// Prototype drawables are built once while the chip manager loads and are only
// cloned afterwards. Main thread, or a loading job building a level before the
// main thread uses it.
class Drawable
{
public:
    explicit Drawable(int layer) : mLayer(layer) {}
    virtual ~Drawable() = default;

    // Draws at field pixel (x, y); `context` gives the cell size (a null
    // context leaves sprites their own size).
    virtual void draw(const FieldDrawContext* context, int x, int y) = 0;
    // A new drawable of the same kind, owned by the caller.
    virtual Drawable* clone() const = 0;
    // False once a one-shot drawable has finished; the field then drops it.
    virtual bool isAlive() const = 0;
    virtual void update(float dt) = 0;

    // Remembers the previous visibility, so a kind can react to a change.
    void setVisible(bool visible)
    {
        mWasVisible = mVisible;
        mVisible = visible;
    }
    bool isVisible() const { return mVisible; }
    bool wasVisible() const { return mWasVisible; }
    // Opacity of the next draws; values above 1 are taken as 1.
    void setAlpha(float alpha) { mAlpha = alpha < 1.0f ? alpha : 1.0f; }
    float getAlpha() const { return mAlpha; }
    int getLayer() const { return mLayer; }
    void setRestartOnShow(bool restart) { mRestartOnShow = restart; }
    bool isRestartOnShow() const { return mRestartOnShow; }

protected:
    bool mVisible = false;
    bool mWasVisible = false;
    // Order in the renderer's sorted pass and among the field effects.
    int mLayer;
    // An animated kind restarts when it becomes visible.
    bool mRestartOnShow = true;
    float mAlpha = 1.0f;
};

// The drawables of one visual state of a behaviour; owns them.
class DrawablesGroup : public ObjectsGroup<Drawable>
{
public:
    DrawablesGroup() = default;
    ~DrawablesGroup() override;

    // Deletes every drawable and empties the group.
    void clear() override;

    // The same operation on every drawable of the group.
    void setVisible(bool visible);
    void setAlpha(float alpha);
    void setRestartOnShow(bool restart);
    void update(float dt);
    // Queues every drawable, in order, at field pixel (x, y); the chip is not used.
    virtual void draw(DrawableQueue* queue, Chip* chip, int x, int y);

    // Appends the drawable of every entry of the list the script is positioned
    // on that gives one (createDrawableFromLua with `suffix`).
    void load(ZK::LuaScript& script, const std::string& suffix);
};

// The drawable of the entry the script is positioned on (positional values:
// type name, file, table, layer, and a nonzero fifth value to leave the
// colour suffix off), or null. Owned by the caller.
Drawable* createDrawableFromLua(ZK::LuaScript& script, const std::string& suffix);

// The drawable of a type name ("Sprite", "AnimSprite", "ParticleFX", "Scene"),
// or null for a type this game does not draw. Owned by the caller.
Drawable* createDrawable(const std::string& type, const std::string& file, const std::string& table,
                         const std::string& suffix, int layer);

// A sprite of a sprite table, drawn one cell large with the drawable's alpha.
// The sprite is the sprite manager's, given back by the destructor.
class SpriteDrawable : public Drawable
{
public:
    // The table of the sprite file read through the chip manager's script
    // cache; a missing table is a fatal error.
    SpriteDrawable(const std::string& file, const std::string& table, int layer);
    ~SpriteDrawable() override;
    SpriteDrawable(const SpriteDrawable&) = delete;
    SpriteDrawable& operator=(const SpriteDrawable&) = delete;

    void draw(const FieldDrawContext* context, int x, int y) override;
    // A copy of the sprite with the same layer and restart flag; hidden, alpha 1.
    Drawable* clone() const override;
    bool isAlive() const override { return true; }
    void update(float) override {}

    ZK::Sprite* getSprite() const { return mSprite; }

protected:
    explicit SpriteDrawable(int layer) : Drawable(layer) {}
    // Unclipped, white with the drawable's alpha, one cell large, at (x, y).
    void drawSprite(const FieldDrawContext* context, int x, int y);

    ZK::Sprite* mSprite = nullptr;
};

// A sprite with the looping animation of its table. It advances while
// hidden too; with the restart flag it starts over in the first frame it is
// shown again after having been hidden.
class AnimSpriteDrawable : public SpriteDrawable
{
public:
    AnimSpriteDrawable(const std::string& file, const std::string& table, int layer);
    ~AnimSpriteDrawable() override;

    void draw(const FieldDrawContext* context, int x, int y) override;
    // Copies of the sprite and of the animation (bound to the copy), looping
    // and playing; the same layer and restart flag.
    Drawable* clone() const override;
    void update(float dt) override;

    ZK::Animation* getAnimation() const { return mAnimation; }

private:
    explicit AnimSpriteDrawable(int layer) : SpriteDrawable(layer) {}

    ZK::Animation* mAnimation = nullptr;  // owned
};

// An animation-editor scene that plays a list of markers on a clock of its
// own, each once, at the times of its event text:
//   "marker[(seconds)];marker[(seconds)];..."
// Each "%s" of a marker name stands for the colour suffix; no other "%" has
// a meaning. The clock stops once it has passed the last event.
class SceneDrawable : public Drawable
{
public:
    struct Event
    {
        std::string marker;
        float time = 0.0f;
        bool fired = false;
    };

    // Event texts longer than these are content errors: the event is left
    // out (logged).
    static constexpr std::size_t kMaxTemplate = 31;
    static constexpr std::size_t kMaxMarkerName = 71;
    static constexpr std::size_t kMaxTimeText = 31;

    // Loads the scene (a scene that does not load is a fatal error) and reads
    // the event text with the colour suffix.
    SceneDrawable(const std::string& scene, const std::string& events, const std::string& suffix, int layer);
    ~SceneDrawable() override;
    SceneDrawable(const SceneDrawable&) = delete;
    SceneDrawable& operator=(const SceneDrawable&) = delete;

    void draw(const FieldDrawContext* context, int x, int y) override;
    // A copy of the tree with the same visibility, layer, restart flag, alpha
    // and events, its clock at 0; it plays its time-0 events at once.
    Drawable* clone() const override;
    bool isAlive() const override { return true; }
    // Advances the clock (until it passes the last event), plays the markers
    // that have come due, then the scene.
    void update(float dt) override;

    AE::ISceneNode* getScene() const { return mScene; }
    const std::vector<Event>& getEvents() const { return mEvents; }
    float getTime() const { return mTime; }

    // The events of an event text with the colour suffix; over-long parts
    // leave their event out (logged).
    static std::vector<Event> parseEvents(const std::string& text, const std::string& suffix);

private:
    explicit SceneDrawable(int layer) : Drawable(layer) {}

    AE::ISceneNode* mScene = nullptr;  // owned
    float mTime = 0.0f;
    float mLastEventTime = 0.0f;
    std::vector<Event> mEvents;
};

// A drawable placed in field pixels with the layer it had when placed: an
// entry of the field's effects (which own their drawables) or of the
// renderer's draw queue (which does not).
struct PlacedDrawable
{
    Drawable* drawable = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    int layer = 0;
    // Drawn only below the top edge of the field's playable rows (a chip's
    // looks, which come in from behind the frame's top).
    bool belowTopEdge = false;
};
