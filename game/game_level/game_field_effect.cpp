/*
 * Runs short-lived effects over the game field: a list owns them, updates and draws them by order,
 * and deletes those that have marked themselves finished. Scene effects end when a marker ends,
 * flights and particles when their time is out, the frost ring when it has fully spread, and a
 * sound once it is started. Effects never delete themselves; they only set a flag during update()
 * or a marker callback, and the list's pass deletes them after its walk. Listeners are therefore
 * called while the effect still exists.
 */
#include "game_level/game_field_effect.h"

#include "animationeditor/scenenode.h"
#include "chip.h"
#include "color.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "log_system.h"
#include "orientation_layout.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "rect.h"
#include "sound_system/sound_manager.h"
#include "sprite.h"
#include "sprite_manager.h"

#include <algorithm>
#include <cstring>

GameFieldEffectList::~GameFieldEffectList()
{
    clear();
}

void GameFieldEffectList::add(GameFieldEffect* effect)
{
    // A second entry for the same effect would get it deleted twice.
    if (effect == nullptr || std::find(mEffects.begin(), mEffects.end(), effect) != mEffects.end())
        return;
    mEffects.push_back(effect);
    std::sort(mEffects.begin(), mEffects.end(),
              [](const GameFieldEffect* a, const GameFieldEffect* b) { return a->getOrder() > b->getOrder(); });
}

// Works in three steps: update a snapshot, delete what clear() set aside, then remove and delete
// the finished effects. Nothing is deleted while an effect of the pass may still be inside its own
// update().
void GameFieldEffectList::update(float dt)
{
    // A nested call returns at once; otherwise it would delete effects the outer pass still has to
    // visit.
    if (!mEnabled || mUpdating)
        return;
    mUpdating = true;
    // The pass walks a copy: effects may add effects while they update.
    const std::vector<GameFieldEffect*> pass = mEffects;
    for (GameFieldEffect* effect : pass) {
        // An effect cleared earlier in this pass (by another effect or a
        // listener) is still alive but no longer the list's to update.
        if (!mCleared.empty() && std::find(mCleared.begin(), mCleared.end(), effect) != mCleared.end())
            continue;
        effect->update(dt);
    }
    // Lowered before the deletions, so a clear() called from a destructor does not add to mCleared
    // while it is being walked.
    mUpdating = false;

    for (GameFieldEffect* effect : mCleared)
        delete effect;
    mCleared.clear();
    std::vector<GameFieldEffect*> finished;
    // Finished effects leave the list first and are deleted afterwards, so a destructor that
    // reaches back into the list finds no half-removed entries.
    std::erase_if(mEffects, [&finished](GameFieldEffect* effect) {
        if (!effect->isFinished())
            return false;
        finished.push_back(effect);
        return true;
    });
    for (GameFieldEffect* effect : finished)
        delete effect;
}

void GameFieldEffectList::render()
{
    if (!mEnabled)
        return;
    // By index: an effect that adds one while it draws leaves the walk valid.
    for (size_t i = 0; i < mEffects.size(); ++i)
        mEffects[i]->render();
}

void GameFieldEffectList::clear()
{
    // mEffects is emptied at once even during a pass; only the deletion waits. The pass skips
    // effects found in mCleared, although its snapshot still holds them.
    if (mUpdating) {
        // Deleting now would pull effects out from under the update that
        // asked for the clear, possibly the very effect telling its listeners.
        mCleared.insert(mCleared.end(), mEffects.begin(), mEffects.end());
        mEffects.clear();
        return;
    }
    // The swap empties the list before the first destructor runs, so none of them can meet a
    // deleted neighbour through it.
    std::vector<GameFieldEffect*> effects;
    effects.swap(mEffects);
    for (GameFieldEffect* effect : effects)
        delete effect;
}

SceneEffect::SceneEffect(int order, const std::string& sceneId, const ZK::Vector2& position, float delay,
                         const std::string& markerName)
    : GameFieldEffect(order), mScene(AE::ISceneNode::loadScene(sceneId.c_str())), mDelay(delay)
{
    if (mScene == nullptr)
        ZK::logMessage("SceneEffect: scene '" + sceneId + "' not found; the effect ends after its delay");
    start(position, markerName);
}

SceneEffect::SceneEffect(int order, AE::ISceneNode* scene, const ZK::Vector2& position, float delay,
                         const std::string& markerName)
    : GameFieldEffect(order), mScene(scene), mDelay(delay)
{
    if (mScene == nullptr)
        ZK::logMessage("SceneEffect: no scene given; the effect ends after its delay");
    start(position, markerName);
}

SceneEffect::~SceneEffect()
{
    delete mScene;
}

// Shared by both constructors. Leaving mMarker null is the signal that tells update() to finish
// once the delay is over.
void SceneEffect::start(const ZK::Vector2& position, const std::string& markerName)
{
    if (mScene == nullptr)
        return;
    mScene->setPosition(position);
    // Drawn in the frame its delay runs out, before its first update: with
    // its transforms current it shows at the position, not at the origin.
    mScene->update(0.0f);
    mMarker = mScene->findMarker(markerName);
    if (mMarker == nullptr) {
        // Without its marker the scene would never end, and whoever waits
        // for it (a bonus holding the level locked) would wait for ever.
        ZK::logMessage("SceneEffect: scene '" + mScene->getName() + "' has no marker '" + markerName +
                       "'; the effect ends after its delay");
        return;
    }
    mMarker->addListener(this);
    // The marker is set playing already here, but it waits with the scene's clock, which update()
    // does not advance during the delay.
    mMarker->play(true);
}

void SceneEffect::addListener(SceneEffectListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void SceneEffect::update(float dt)
{
    if (isFinished())
        return;
    // The update that uses up the delay does nothing else, and its surplus time is not carried
    // over. A delay of 0.1 with steps of 0.04 takes three updates, and the scene first advances in
    // the fourth.
    if (mDelay > 0.0f) {
        mDelay -= dt;
        return;
    }
    if (mMarker == nullptr) {
        // Nothing to play: the missing scene or marker ends here.
        finish();
        return;
    }
    mScene->update(dt);
}

void SceneEffect::render()
{
    if (mScene != nullptr && mDelay <= 0.0f)
        mScene->renderTree();
}

void SceneEffect::onMarkerFinished(AE::Marker* marker)
{
    if (marker == mMarker)
        finish();
}

void SceneEffect::finish()
{
    if (isFinished())
        return;
    // A copy is walked, so a listener may add another one during the calls; the newcomer is not
    // told. The effect is marked finished only afterwards, so isFinished() is still false inside
    // the callbacks.
    const std::vector<SceneEffectListener*> listeners = mListeners;
    for (SceneEffectListener* listener : listeners)
        listener->onSceneEffectFinished(this);
    markFinished();
}

namespace {

// Called from destructors, which may run when the particle system no longer exists; the effect is
// then left alone.
void giveBack(ZK::ParticleFX* effect)
{
    if (effect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(effect);
}

// The freezer behaviour: the ring never covers a freezer chip.
constexpr int kFreezerBehavior = 24;

} // namespace

// The position begins at the start point, so the effect is drawn there while the delay runs.
FlyingEffect::FlyingEffect(ZK::ParticleFX* effect, const ZK::Vector2& from, const ZK::Vector2& to, float flightTime,
                           float delay, int order)
    : GameFieldEffect(order)
    , mEffect(effect)
    , mFrom(from)
    , mTo(to)
    , mFlightTime(flightTime)
    , mFlightTimeLeft(flightTime)
    , mDelay(delay)
    , mPosition(from)
{
    if (mEffect != nullptr) {
        mEffect->setPosition(from);
        mEffect->reset();
        mEffect->setPlaying(true);
    }
}

FlyingEffect::~FlyingEffect()
{
    giveBack(mEffect);
}

void FlyingEffect::update(float dt)
{
    if (isFinished())
        return;
    if (mDelay > 0.0f) {
        mDelay -= dt;
        return;
    }
    // Clamping at 0 makes the last step land exactly on the target instead of beyond it.
    mFlightTimeLeft = std::max(mFlightTimeLeft - dt, 0.0f);
    // A flight of no time arrives at once rather than dividing by zero.
    const float f = mFlightTime > 0.0f ? mFlightTimeLeft / mFlightTime : 0.0f;
    // Measured back from the target by the share of time left. From x 100 to 300 in 2 s, after 0.5
    // s the share is 0.75 and x is 300 - 150 = 150. The particle effect itself receives the
    // position in render().
    mPosition = mTo - (mTo - mFrom) * f;
    if (mEffect != nullptr)
        mEffect->update(dt);
    if (mFlightTimeLeft <= 0.0f)
        markFinished();
}

void FlyingEffect::render()
{
    if (mEffect == nullptr)
        return;
    mEffect->setPosition(mPosition);
    mEffect->render();
    mEffect->render();
}

FreezingRingEffect::FreezingRingEffect(GameField* field, const ZK::Vector2& centre, float radius)
    : GameFieldEffect(1000), mField(field), mCentre(centre), mRadius(radius)
{
    mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->create("freezing_ring_sprites", "s_freezing_ring", "default");
    // The full width is kept because render() resizes the sprite for every piece it draws.
    if (mSprite != nullptr)
        mSpriteWidth = mSprite->getSize().x;
}

FreezingRingEffect::~FreezingRingEffect()
{
    if (mSprite != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite);
}

void FreezingRingEffect::update(float dt)
{
    // The cap keeps the progress in render() at 1 or below, so the fading alpha cannot turn
    // negative.
    mElapsed = std::min(mElapsed + dt, kDuration);
    if (mElapsed >= kDuration)
        markFinished();
}

// Draws the ring as one sprite piece per cell, which is how single cells can be left out. Each
// piece shows the part of the image that lies over its cell, so together they look like one
// picture.
void FreezingRingEffect::render()
{
    if (mSprite == nullptr || mField == nullptr)
        return;
    const float t = mElapsed / kDuration;
    const float cellSize = static_cast<float>(mField->getCellSize());
    // The radius in pixels at this moment: 3 cells of 64 pixels at half time give 96.
    const float r = cellSize * mRadius * t;
    // A ring of no size (its first frame, or a radius of 0) covers nothing,
    // and its texture scale would divide by zero.
    if (!(r > 0.0f) || cellSize <= 0.0f)
        return;
    const ZK::Vector2 centre = mCentre * cellSize;
    const ZK::Rect ring(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
    // Image units per field pixel: a sprite 256 wide over a ring 192 across gives about 1.33.
    const float scale = mSpriteWidth / (2.0f * r);
    const GameLevel* level = mField->getLevel();
    const float alpha = (1.0f - t) * (level != nullptr ? level->getAlpha() : 1.0f);
    const ZK::Color colour(1.0f, 1.0f, 1.0f, alpha);
    const ZK::Rect source = mSprite->getSrcRect(0);

    const int lastColumn = mField->getWidth() - 1;
    const int lastRow = mField->getHeight() + 1;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const auto clampTo = [](float value, int high) {
        return std::clamp(static_cast<int>(value), 0, std::max(high, 0));
    };
    // The cells under the ring's bounding square: centre 4 with a reach of 1.5 cells gives columns
    // 2 to 5.
    const int x0 = clampTo(mCentre.x - r / cellSize, lastColumn);
    const int x1 = clampTo(mCentre.x + r / cellSize, lastColumn);
    const int y0 = clampTo(mCentre.y - r / cellSize, lastRow);
    const int y1 = clampTo(mCentre.y + r / cellSize, lastRow);

    // The two middle values of the four edges: the overlap on one axis.
    const auto overlap = [](float a0, float a1, float b0, float b1, float& low, float& high) {
        float edges[4] = {a0, a1, b0, b1};
        std::sort(edges, edges + 4);
        low = edges[1];
        high = edges[2];
    };
    for (int y = std::max(y0, 1); y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Cell* cell = mField->getCell(x, y);
            if (cell == nullptr || cell->mSolidity <= 0)
                continue;
            if (cell->mChip != nullptr && cell->mChip->hasBehavior(kFreezerBehavior))
                continue;
            ZK::Rect piece;
            overlap(x * cellSize, (x + 1) * cellSize, ring.left, ring.right, piece.left, piece.right);
            overlap(y * cellSize, (y + 1) * cellSize, ring.top, ring.bottom, piece.top, piece.bottom);
            // A ring edge lying exactly on a cell border gives a piece of no width or height.
            if (piece.right <= piece.left || piece.bottom <= piece.top)
                continue;
            // Offsets from the ring's corner are scaled into the image: a piece from 160 to 192 in
            // a ring starting at 160 takes the image's first 32 * 1.33, about 42.7 units.
            mSprite->setSrcRect(ZK::Rect(source.left + (piece.left - ring.left) * scale,
                                         source.top + (piece.top - ring.top) * scale,
                                         source.left + (piece.right - ring.left) * scale,
                                         source.top + (piece.bottom - ring.top) * scale),
                                0, true);
            mSprite->setSize(ZK::Vector2(piece.right - piece.left, piece.bottom - piece.top));
            mSprite->setPos(piece.left, piece.top);
            mSprite->setColor(colour);
            mSprite->render();
        }
    }
    // The whole image is put back because the next render() reads its source rectangle from the
    // sprite again; a leftover piece would be cut up in its place.
    mSprite->setSrcRect(source, 0, true);
}

// The position is only stored here; update() passes it to the particle effect.
ParticleEffect::ParticleEffect(int order, ZK::ParticleFX* effect, float time, const ZK::Vector2& position)
    : GameFieldEffect(order), mEffect(effect), mTimeLeft(time), mPosition(position)
{
    if (mEffect != nullptr) {
        mEffect->reset();
        mEffect->setPlaying(true);
    }
}

ParticleEffect::~ParticleEffect()
{
    giveBack(mEffect);
}

void ParticleEffect::update(float dt)
{
    // The particle effect still gets its full step in the update that uses up the time. With a
    // time of 0 it gets none, and the first update ends the effect.
    if (mTimeLeft > 0.0f) {
        mTimeLeft -= dt;
        if (mEffect != nullptr) {
            mEffect->setPosition(mPosition);
            mEffect->update(dt);
        }
    }
    // Idle from here on: leaving the list gives the particle effect back now
    // instead of when the level is left.
    if (mTimeLeft <= 0.0f)
        markFinished();
}

void ParticleEffect::render()
{
    if (mEffect != nullptr && mTimeLeft > 0.0f)
        mEffect->render();
}

bool readFlightTime(const std::string& markerName, float& seconds)
{
    static const char kPrefix[] = "#time:";
    // One less than the array's size, to leave out the closing zero: 6 characters. A shorter name
    // simply fails the comparison, so the read below starts inside the name or at its end.
    const size_t prefixSize = sizeof(kPrefix) - 1;
    if (markerName.compare(0, prefixSize, kPrefix) != 0)
        return false;
    seconds = 0.0f;
    parseFloat(markerName.c_str() + prefixSize, seconds);
    return true;
}

SceneFlyingEffect::SceneFlyingEffect(int order, const std::string& sceneId, const ZK::Vector2& from,
                                     const ZK::Vector2& to, const std::string& markerName)
    : GameFieldEffect(order), mScene(AE::ISceneNode::loadScene(sceneId.c_str())), mFrom(from), mTo(to)
{
    if (mScene == nullptr) {
        // The early return leaves the flight time at 0 and the end marker null, so the first
        // update both arrives and finishes.
        ZK::logMessage("SceneFlyingEffect: scene '" + sceneId + "' not found; the flight arrives at once");
        return;
    }
    mScene->setPosition(from);
    if (AE::Marker* marker = mScene->findMarker(markerName))
        marker->play(true);
    bool timed = false;
    // Stops at the first marker that gives a time; later ones are not read.
    for (int i = 0; i < mScene->getMarkersCount() && !timed; ++i)
        timed = readFlightTime(mScene->getMarkerAt(i)->getName(), mFlightTime);
    if (!timed)
        ZK::logMessage("SceneFlyingEffect: scene '" + sceneId + "' has no \"#time:\" marker; it arrives at once");
    // A flight of no time (or a negative one) would divide by zero on the way.
    if (!(mFlightTime > 0.0f))
        mFlightTime = 0.0f;
    mFlightTimeLeft = mFlightTime;
    mEndMarker = mScene->findMarker("end");
}

SceneFlyingEffect::~SceneFlyingEffect()
{
    delete mScene;
}

void SceneFlyingEffect::addListener(SceneFlyingEffectListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

// Flies until the time is out, arrives once, then keeps the scene running until its end marker
// finishes. Arrival is tested in the same update that uses up the time, so no extra frame passes.
void SceneFlyingEffect::update(float dt)
{
    if (isFinished())
        return;
    if (!mArrived) {
        if (mFlightTimeLeft > 0.0f) {
            mFlightTimeLeft = std::max(mFlightTimeLeft - dt, 0.0f);
            // The division is sound because time left above 0 implies a flight time above 0.
            const float f = mFlightTimeLeft / mFlightTime;
            if (mScene != nullptr)
                mScene->setPosition(mTo - (mTo - mFrom) * f);
        }
        if (mFlightTimeLeft <= 0.0f)
            arrive();
    }
    // Tested again because arrive() may have finished the effect just now.
    if (mScene != nullptr && !isFinished())
        mScene->update(dt);
}

void SceneFlyingEffect::render()
{
    if (mScene != nullptr)
        mScene->renderTree();
}

void SceneFlyingEffect::arrive()
{
    // Set once and never cleared: a second arrival would start the end marker over again.
    mArrived = true;
    // Set here too, since a flight of no time never goes through the interpolation.
    if (mScene != nullptr)
        mScene->setPosition(mTo);
    if (mEndMarker == nullptr) {
        finish();
        return;
    }
    mEndMarker->addListener(this);
    mEndMarker->play(true);
}

void SceneFlyingEffect::onMarkerFinished(AE::Marker* marker)
{
    // The null test keeps a null marker from matching an effect that has no end marker.
    if (marker != nullptr && marker == mEndMarker && mArrived)
        finish();
}

void SceneFlyingEffect::finish()
{
    if (isFinished())
        return;
    // As in SceneEffect::finish(), a copy is walked and the finished flag comes last.
    const std::vector<SceneFlyingEffectListener*> listeners = mListeners;
    for (SceneFlyingEffectListener* listener : listeners)
        listener->onSceneFlyingEffectFinished(this);
    markFinished();
}

SoundEffect::SoundEffect(const std::string& soundId, float delay) : GameFieldEffect(0), mSoundId(soundId), mDelay(delay)
{
}

void SoundEffect::update(float dt)
{
    if (isFinished())
        return;
    // Subtracting before the test lets the sound start in the very update that uses up the delay:
    // 0.1 with steps of 0.04 plays in the third.
    mDelay -= dt;
    if (mDelay > 0.0f)
        return;
    // Marked finished whether or not a sound manager exists; without one the effect ends silently
    // instead of staying in the list.
    markFinished();
    if (ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->createAndPlay(mSoundId);
}
