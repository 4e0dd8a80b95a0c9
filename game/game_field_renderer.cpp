/*
 * Draws one field and runs its visual extras: tile glint, distortions, tile breaks and an effect
 * list. The update step advances timers and drops spent distortions. The render step then works in
 * a fixed back-to-front order: cells, particle layer 1, the sorted queue of chip looks and field
 * effects, the hint, particle layer 0, distortions, effect list. Chips do not draw directly; their
 * behaviours get the renderer and a shared draw context, and addDrawable fills the queue that
 * render sorts, draws and empties. Positions are field pixels, which the renderer's transform
 * moves to the screen.
 */
#include "game_field_renderer.h"

#include "alloc_operators.h"
#include "animation.h"
#include "behavior.h"
#include "chip.h"
#include "game_field.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "hint_finder.h"
#include "lua_script_2.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "string_utils.h"

#include <algorithm>
#include <cmath>

namespace {
// Room that a busy frame is expected to fill without growing.
constexpr size_t kReservedDrawables = 1000;
constexpr size_t kReservedDistortions = 128;
}

// Without a sprite manager no art is loaded and render draws nothing. The particle system, by
// contrast, must already exist. The art loading reads the field's width, so the field must know
// its grid size by now.
GameFieldRenderer::GameFieldRenderer(GameField* field, int cellSize) : mField(field), mCellSize(cellSize)
{
    if (ZK::SpriteManager<ZK::Sprite>::hasInstance())
        loadArt();
    mTileBreakEffect = ZK::ParticleSystem::getInstance()->createParticleFX("explosion_orange_tile_fx", true);
    mEffectList = ZK_NEW GameFieldEffectList();
    mDrawQueue.reserve(kReservedDrawables);
    mDistortions.reserve(kReservedDistortions);
}

GameFieldRenderer::~GameFieldRenderer()
{
    // Without the particle system its effects, the template among them, are gone already.
    if (mTileBreakEffect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(mTileBreakEffect);
    delete mEffectList;
    // The sprites belong to the manager, so they are handed back only while it exists. The glint
    // sprite goes before the animation bound to it.
    if (ZK::SpriteManager<ZK::Sprite>::hasInstance()) {
        ZK::SpriteManager<ZK::Sprite>* sprites = ZK::SpriteManager<ZK::Sprite>::getInstance();
        for (ZK::Sprite* sprite : mCellSprites)
            sprites->destroy(sprite);
        for (ZK::Sprite* shadow : mColumnShadows)
            sprites->destroy(shadow);
        if (mGlintSprite != nullptr)
            sprites->destroy(mGlintSprite);
    }
    delete mGlintAnimation;
}

// Fills the cell looks, the glint with its animation, one shadow sprite per column and both
// distortion strategies. The art flag is set last, once everything that render relies on is there.
void GameFieldRenderer::loadArt()
{
    ZK::SpriteManager<ZK::Sprite>* sprites = ZK::SpriteManager<ZK::Sprite>::getInstance();
    // 1.
    ZK::LuaScript script;
    if (!script.load("cells_lua", "default"))
        ZK_FATAL("Failed to load script\ncells_lua: " + script.getLoadError());
    if (!script.openTable("CellSprites"))
        ZK_FATAL("Failed to open table\ncells_lua has no table 'CellSprites'");
    for (auto it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            ZK_FATAL("Failed to open table\nan entry of 'CellSprites' in cells_lua is not a table");
        std::string file;
        std::string table;
        script.getString("file", &file);
        script.getString("table", &table);
        // Each opened entry must be closed before the iteration goes on, and the outer table is
        // closed only after the loop.
        script.closeTable();
        // The place in this list is what drawCell looks up: the first entry draws solidity 1, the
        // second solidity 2, and so on. Reordering the script's entries changes which look a cell
        // gets.
        mCellSprites.push_back(sprites->create(file, table, "default"));
    }
    script.closeTable();
    // 2.
    mGlintSprite = sprites->create("game_field_sprites", "s_blind_tile", "default");
    mGlintAnimation = ZK_NEW ZK::Animation();
    mGlintSprite->bindAnimation(*mGlintAnimation);
    mGlintAnimation->load("game_field_sprites", "s_blind_tile", "default");
    // 3.
    mGlintTimer = 0.0f;
    // 4.
    const int width = mField != nullptr ? mField->getWidth() : 0;
    for (int column = 0; column < width; ++column)
        mColumnShadows.push_back(
            sprites->create("game_field_sprites", ZK::formatString("s_p_%d_shadows_psd", column), "default"));
    // 6.
    mExplosionStrategy.initialize();
    mTorchStrategy.initialize();
    mHasArt = true;
}

// Callers use the result unchecked, so a kind other than 0 or 1 is fatal here instead of coming
// back as null.
DistortionStrategy* GameFieldRenderer::strategyFor(int kind)
{
    if (kind == 0)
        return &mExplosionStrategy;
    if (kind == 1)
        return &mTorchStrategy;
    ZK_FATAL(ZK::formatString("Bad distortion strategy specified\nkind %i", kind));
    return nullptr;
}

void GameFieldRenderer::update(float dt)
{
    const float period = mField != nullptr ? mField->getCellHotspotPeriod() : 0.0f;
    // 1.
    mGlintTimer += dt;
    // The glint restarts when the timer passes the period, and the timer is zeroed further down,
    // dropping the excess: with a period of 5 and a timer at 5.01, the next count starts from 0,
    // not 0.01.
    if (mGlintTimer > period && mGlintAnimation != nullptr) {
        // Rewinding alone is followed by a zero-length update, so that the animation applies its
        // first frame before it plays on.
        mGlintAnimation->setTime(0.0f);
        mGlintAnimation->update(0.0f);
        mGlintAnimation->play();
    }
    // 2.
    if (mGlintAnimation != nullptr && mGlintAnimation->isPlaying())
        mGlintAnimation->update(dt);
    // 3.
    if (mGlintTimer > period)
        mGlintTimer = 0.0f;
    // 4.
    for (size_t i = 0; i < mDistortions.size();) {
        DistortionItem& item = mDistortions[i];
        item.timeLeft -= dt;
        if (item.timeLeft < 0.0f) {
            // After the erase the next item sits at the same index, so the index stays put;
            // advancing it would skip that item's step for this frame.
            mDistortions.erase(mDistortions.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        strategyFor(item.kind)->update(item, dt);
        ++i;
    }
    // 5.
    mEffectList->update(dt);
}

// Gathers once per frame what the drawables need to know, so that all chips are drawn with the
// same alpha, hotspot timing and group light. Without a level the alpha is 1.
FieldDrawContext GameFieldRenderer::makeDrawContext() const
{
    FieldDrawContext context;
    context.field = mField;
    context.cellSize = mCellSize;
    const GameLevel* level = mField != nullptr ? mField->getLevel() : nullptr;
    context.alpha = level != nullptr ? level->getAlpha() : 1.0f;
    if (mField != nullptr) {
        context.hotspotSpeed = mField->getChipHotspotAnimationSpeed();
        context.hotspotTimer = mField->getChipHotspotTimer();
        context.hotspotDelayCoeff = mField->getChipHotspotDelayCoeff();
        context.marksLit = mField->isGroupLit();
    }
    return context;
}

void GameFieldRenderer::render()
{
    // The early return comes before the transform is changed, so there is nothing to restore on
    // this path.
    if (!mHasArt || mField == nullptr || !ZK::RenderSystem::hasInstance())
        return;
    ZK::RenderSystem* renderSystem = ZK::RenderSystem::getInstance();
    const FieldDrawContext context = makeDrawContext();
    const float alpha = context.alpha;
    // 1.
    const Transform2D remembered = renderSystem->getTransform();
    renderSystem->setTransform(mTransform);
    // 2.
    // A field whose level gave no grid has no cells to draw, whatever size it names.
    for (int y = 1; y <= mField->getHeight(); ++y)
        for (int x = 0; x < mField->getWidth(); ++x)
            if (const Cell* cell = mField->getCell(x, y))
                drawCell(*cell, x * mCellSize, y * mCellSize, alpha);
    // 3.
    ZK::ParticleSystem::getInstance()->renderLayer(1, alpha);
    // 4. The chips' looks are queued first; they are drawn below the top
    // edge of the playable rows only, so that a chip coming in from the
    // hidden row above slides out from behind the frame's top.
    const std::size_t queuedBefore = mDrawQueue.size();
    // A chip's position is its centre in cell units, and the result is its top left corner in
    // pixels. With 43-pixel cells, a chip at x 3.5 gives 150 after truncation, less a half of 21
    // is 129, which is the left edge of column 3 (3 * 43).
    const float cellSize = static_cast<float>(mCellSize);
    const int half = mCellSize / 2;
    for (Chip* chip : mField->getChips()) {
        if (chip->mDead)
            continue;
        const int wobbleX = static_cast<int>(cellSize * chip->mWobbleOffset.x);
        const int wobbleY = static_cast<int>(cellSize * chip->mWobbleOffset.y);
        const int x = static_cast<int>(cellSize * chip->mPosition.x) - half + wobbleX;
        const int y = static_cast<int>(cellSize * chip->mPosition.y) - half + wobbleY;
        if (mField->isDrawBehaviors())
            chip->mBehaviors.render(this, context, chip, x, y);
        else if (!chip->mBehaviors.isEmpty())
            (*chip->mBehaviors.begin())->render(this, context, chip, x, y);
    }
    // Only what the chips have just queued is clipped. This must run before the field effects are
    // added, so that those may still reach above the top edge, as may anything queued before
    // render.
    for (std::size_t i = queuedBefore; i < mDrawQueue.size(); ++i)
        mDrawQueue[i].belowTopEdge = true;
    // 5.
    for (PlacedDrawable& effect : mField->getFieldEffects()) {
        effect.drawable->setAlpha(alpha);
        addDrawable(effect.drawable, effect.x, effect.y);
    }
    // 6.
    std::sort(mDrawQueue.begin(), mDrawQueue.end(),
              [](const PlacedDrawable& a, const PlacedDrawable& b) { return a.layer < b.layer; });
    // Sorting by layer can mix clipped and unclipped entries, so the clip is switched only where
    // the flag changes between neighbours, and cleared after the loop if the last entry left it
    // on.
    bool clipped = false;
    for (const PlacedDrawable& placed : mDrawQueue) {
        if (placed.belowTopEdge != clipped) {
            clipped = placed.belowTopEdge;
            if (clipped)
                renderSystem->setClipRect(getPlayableClip());
            else
                renderSystem->clearClipRect();
        }
        placed.drawable->draw(&context, static_cast<int>(placed.x), static_cast<int>(placed.y));
    }
    if (clipped)
        renderSystem->clearClipRect();
    // The queue holds plain pointers for one frame only; emptying it here keeps the next frame
    // from drawing them again.
    mDrawQueue.clear();
    // 7.
    mField->getHintFinder()->render();
    // 8.
    ZK::ParticleSystem::getInstance()->renderLayer(0, alpha);
    // 9.
    if (renderSystem->areShadersSupported() && renderSystem->isDistortionEnabled() && !mDistortions.empty()) {
        renderSystem->beginDistortion();
        for (const DistortionItem& item : mDistortions)
            strategyFor(item.kind)->draw(item, mDistortionStrength);
        renderSystem->endDistortion();
    }
    // 10.
    mEffectList->render();
    // 11.
    renderSystem->setTransform(remembered);
}

// Draws one cell with its corner at (px, py) in field pixels. A gap shows at most a shadow, a cell
// of solidity 1 to 3 its sprite, and a tile may get the glint on top. The sprites are shared by
// all cells, so position, angle and colour are set anew before each draw.
void GameFieldRenderer::drawCell(const Cell& cell, int px, int py, float alpha)
{
    // 1.
    const int solidity = cell.mSolidity;
    if (solidity < 0)
        return;
    // A level may not ask for more tile layers than there are looks for;
    // stop with a text that names the place instead of drawing past the list.
    if (solidity > static_cast<int>(mCellSprites.size()))
        ZK_FATAL(ZK::formatString("Level '%s': cell (%i, %i) has solidity %i, but cells_lua lists only %i cell "
                                  "sprites",
                                  mField->getLevelName().c_str(), cell.mX, cell.mY, solidity,
                                  static_cast<int>(mCellSprites.size())));
    // 2.
    const bool flying = cell.mAnimation != nullptr && !cell.mAnimation->isFinished();
    // While the cell flies in, the animated position replaces the grid position passed in.
    if (flying) {
        px = static_cast<int>(cell.mPosition.x);
        py = static_cast<int>(cell.mPosition.y);
    }
    // 3.
    const ZK::Color colour(cell.mColor.getRed(), cell.mColor.getGreen(), cell.mColor.getBlue(),
                           static_cast<int>(alpha * 255.0f));
    const float size = static_cast<float>(mCellSize);
    const ZK::Vector2 position(static_cast<float>(px), static_cast<float>(py));
    // 4.
    if (solidity == 0) {
        // Only a gap directly under a solid cell gets a shadow; a gap below another gap stays
        // bare. The sprite is picked by column, and a column without one is skipped.
        if (cell.mY > 1 && mField->getSolidity(cell.mX, cell.mY - 1) > 0 && cell.mX < mColumnShadows.size()) {
            ZK::Sprite* shadow = mColumnShadows[cell.mX];
            shadow->setPos(position);
            shadow->setAngle(cell.mAngle);
            shadow->setColor(colour);
            shadow->render();
        }
        return;
    }
    if (solidity <= 3) {
        // Solidity 1 takes index 0 and solidity 3 index 2; the check against the list's size above
        // keeps the index in range.
        ZK::Sprite* sprite = mCellSprites[static_cast<size_t>(solidity - 1)];
        sprite->setPos(position);
        sprite->setSize(ZK::Vector2(size, size));
        if (solidity == 1)
            sprite->setRotCenter(size / 2.0f, size / 2.0f);
        sprite->setAngle(cell.mAngle);
        sprite->setColor(colour);
        sprite->render();
    }
    // 5.
    if (solidity >= 2 && !flying && mGlintAnimation != nullptr && mGlintAnimation->isPlaying()) {
        // A single animation drives the glint, so all resting tiles shine in step.
        mGlintSprite->setPos(position);
        mGlintSprite->setSize(ZK::Vector2(size, size));
        mGlintSprite->setColor(colour);
        mGlintSprite->render();
    }
}

// Everything from the top of row 1 down, across the full design width. The bottom is kept from
// rising above the top when the field lies below the design height.
ZK::Rect GameFieldRenderer::getPlayableClip() const
{
    int width = 0;
    int height = 0;
    ZK::RenderSystem::getDesignResolution(width, height);
    const float top = mTransform.offset.y + static_cast<float>(mCellSize);
    return ZK::Rect(0.0f, top, static_cast<float>(width), std::max(top, static_cast<float>(height)));
}

void GameFieldRenderer::setPosition(const ZK::Vector2& position)
{
    // The given position is the corner of row 1, so the origin moves one cell up to leave the
    // hidden row above it. With 43-pixel cells and y 100 the origin is 57, and row 1 draws at 57 +
    // 43 = 100.
    mTransform.offset = position - ZK::Vector2(0.0f, static_cast<float>(mCellSize));
}

// The layer is read at queuing time, so a later change to the drawable's layer does not affect
// this frame's order. The drawable must stay alive until render has drawn the queue.
void GameFieldRenderer::addDrawable(Drawable* drawable, float x, float y)
{
    mDrawQueue.push_back({drawable, x, y, drawable->getLayer()});
}

void GameFieldRenderer::clearDrawQueue()
{
    mDrawQueue.clear();
}

void GameFieldRenderer::spawnTileBreak(const ZK::Vector2& position, int /*solidity*/)
{
    if (mTileBreakEffect == nullptr)
        return;
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    // The template itself is never placed in a layer; each break plays its own clone, and the
    // destructor releases the template.
    ZK::ParticleFX* tileBreak = particles->cloneParticleFX(mTileBreakEffect);
    tileBreak->setPosition(position);
    // The layer pass updates it, gives it back once it has played out, and
    // the cache keeps no more of them than ever played at once.
    particles->addToLayer(tileBreak, 1);
}

void GameFieldRenderer::addDistortion(const ZK::Vector2& position, const ZK::Vector2& scale, float duration,
                                      int kind)
{
    // The duration is stored twice: once as the full length and once as the time left, which
    // update counts down.
    mDistortions.push_back({position, scale, duration, duration, kind});
}

void GameFieldRenderer::reset()
{
    mDistortions.clear();
    mEffectList->clear();
}
