#pragma once
#include "distortion_strategy.h"
#include "drawable.h"
#include "matrix3.h"
#include "rect.h"
#include "vector2.h"

#include <vector>

namespace ZK {
class Animation;
class ParticleFX;
class Sprite;
}
struct Cell;
class GameField;
class GameFieldEffectList;

// Draws one game field under its own 2-D transform, whose origin is the
// screen position of row 0 (one cell above the visible field), and keeps what
// the drawing needs from frame to frame: the queue the chips' drawables are
// placed in, the running distortions, the level helpers' field effects and
// the template of the tile-break effect, whose clones it hands to the
// particle system's layer 1 to play and give back on their own. The level
// builds it with its field (on its loading job or the main thread) and uses
// it from the main thread afterwards; the particle system and the sprite
// manager lock themselves.
class GameFieldRenderer : public DrawableQueue
{
public:
    // `cellSize` is the field's cell size in pixels. With the sprite service
    // running, makes the field's art: the cell sprites listed in "cells_lua",
    // the tile glint and its animation and one shadow per column of
    // "game_field_sprites", and the two distortion strategies (a missing file
    // or table is a fatal error). Without it (a field run headless) the
    // renderer keeps its records and draws nothing. Takes the tile-break
    // template from the particle system (fatal when its file is missing)
    // and makes the effect list, enabled.
    GameFieldRenderer(GameField* field, int cellSize);
    // Gives the sprites and the template back and deletes the effect list
    // with its effects. Tile breaks still playing stay with the particle
    // system, which gives them back when they finish.
    virtual ~GameFieldRenderer();

    // Once a frame after the field: the glint restarts once per cell hotspot
    // period, the distortions grow and age (and go when their time is out),
    // the field effects play.
    void update(float dt);
    // Draws the field under the renderer's transform: cells with their tiles
    // and column shadows, particle layer 1, the chips' drawables (only below
    // the top edge of the playable rows) and the field effects sorted by
    // layer, the hint, particle layer 0, the
    // distortions (when the render system bends the picture) and the field
    // effects of the level helpers. The render system's transform is given
    // back afterwards.
    virtual void render();
    GameFieldRenderer(const GameFieldRenderer&) = delete;
    GameFieldRenderer& operator=(const GameFieldRenderer&) = delete;

    // Places the field: row 1 starts at the given screen position, so the
    // origin lies one cell above it.
    void setPosition(const ZK::Vector2& position);
    void setPosition(float x, float y) { setPosition(ZK::Vector2(x, y)); }
    // The screen position of column 0, row 0.
    const ZK::Vector2& getOrigin() const { return mTransform.offset; }
    const Transform2D& getTransform() const { return mTransform; }
    // The workspace the chips are drawn in: everything of the design screen
    // from the top edge of row 1 down.
    ZK::Rect getPlayableClip() const;

    // Queues a drawable (not owned) at field pixel (x, y) on its layer for
    // the sorted pass of the frame being drawn.
    void addDrawable(Drawable* drawable, float x, float y) override;
    // Forgets the queued drawables.
    void clearDrawQueue();
    const std::vector<PlacedDrawable>& getDrawQueue() const { return mDrawQueue; }

    // Plays a clone of the tile-break effect at the position (field pixels)
    // in particle layer 1; nothing without a template. The solidity left on
    // the cell does not change the effect.
    void spawnTileBreak(const ZK::Vector2& position, int solidity);

    // Starts a distortion of the given kind (0 explosion, 1 torch).
    void addDistortion(const ZK::Vector2& position, const ZK::Vector2& scale, float duration, int kind);
    const std::vector<DistortionItem>& getDistortions() const { return mDistortions; }
    float getDistortionStrength() const { return mDistortionStrength; }

    // Drops the running distortions and every field effect (a level loads).
    void reset();

    // The level helpers' field effects, owned by the renderer.
    GameFieldEffectList* getEffectList() const { return mEffectList; }
    // The template the tile breaks are cloned from, or null.
    ZK::ParticleFX* getTileBreakEffect() const { return mTileBreakEffect; }
    GameField* getField() const { return mField; }
    int getCellSize() const { return mCellSize; }
    const std::vector<ZK::Sprite*>& getCellSprites() const { return mCellSprites; }
    ZK::Sprite* getGlintSprite() const { return mGlintSprite; }
    ZK::Animation* getGlintAnimation() const { return mGlintAnimation; }
    float getGlintTimer() const { return mGlintTimer; }
    const std::vector<ZK::Sprite*>& getColumnShadows() const { return mColumnShadows; }

private:
    void loadArt();
    // One cell of the grid at field pixel (px, py).
    void drawCell(const Cell& cell, int px, int py, float alpha);
    DistortionStrategy* strategyFor(int kind);
    // What the drawables drawn this frame read from the field and its level.
    FieldDrawContext makeDrawContext() const;

    GameField* mField;
    int mCellSize;
    // Placed in the current pass; the drawables belong to their behaviours
    // or to the field.
    std::vector<PlacedDrawable> mDrawQueue;
    GameFieldEffectList* mEffectList = nullptr;  // owned
    // From the particle system, or null; given back by the destructor.
    ZK::ParticleFX* mTileBreakEffect = nullptr;
    std::vector<DistortionItem> mDistortions;
    float mDistortionStrength = 1.0f;
    // The sprite manager's; given back by the destructor. Index 0 the plain
    // cell, then the tile looks; empty when the renderer has no art.
    std::vector<ZK::Sprite*> mCellSprites;
    ZK::Sprite* mGlintSprite = nullptr;
    ZK::Animation* mGlintAnimation = nullptr;  // owned, bound to the glint sprite
    // One per column.
    std::vector<ZK::Sprite*> mColumnShadows;
    // Seconds into the current cell hotspot period.
    float mGlintTimer = 0.0f;
    DistortionFromExplosionStrategy mExplosionStrategy;
    DistortionFromTorchStrategy mTorchStrategy;
    // The art and the strategies were made (the sprite service was there).
    bool mHasArt = false;
    // Its offset is the origin; no scale or turn.
    Transform2D mTransform;
};
