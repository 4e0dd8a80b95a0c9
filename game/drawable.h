#pragma once
#include "objects_group.h"

#include <string>

namespace ZK {
class LuaScript;
}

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

    // Draws at field pixel (x, y); `context` is not used (null from the renderer).
    virtual void draw(void* context, int x, int y) = 0;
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

// A drawable placed in field pixels with the layer it had when placed: an
// entry of the field's effects (which own their drawables) or of the
// renderer's draw queue (which does not).
struct PlacedDrawable
{
    Drawable* drawable = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    int layer = 0;
};
