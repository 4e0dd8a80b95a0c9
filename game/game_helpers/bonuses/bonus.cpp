/*
 * Carries an active bonus from the spending of one owned count to the return of play. Bonus::start
 * checks that the bonus can run, queues its announcement, locks the level and spends one; the
 * listener it was given does the actual work later, and an UnlockerTask then reverses the lock and
 * the holds. BonusSound stands apart from this sequence and ties a sound id to the manager that
 * issued it.
 */
#include "game_helpers/bonuses/bonus.h"

#include "alloc_operators.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "modes/mode.h"
#include "game_state_manager.h"
#include "profile.h"
#include "sound_system/sound_manager.h"

namespace {

// Both tables are indexed by BonusId, so their entries must keep the order of that enum.
constexpr const char* kNames[kActiveBonusCount] = {"gefest", "afrodita", "zeus", "artemida", "ares"};
constexpr const char* kMarkers[kActiveBonusCount] = {"meteor", "group", "light", "artem", "ares"};
constexpr const char* kAnnouncementScene = "bonus_effects_scene_xml";
constexpr int kEffectOrder = 1000;

Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

bool validId(int id)
{
    return id >= 0 && id < kActiveBonusCount;
}

} // namespace

BonusPanel* findBoostersPanel(GameLevel* level)
{
    Mode* mode = level != nullptr ? level->getMode() : nullptr;
    // A helper that is not a BonusPanel gives null as well.
    return mode != nullptr ? dynamic_cast<BonusPanel*>(mode->getHelper(4)) : nullptr;
}

const char* getBonusName(int id)
{
    return validId(id) ? kNames[id] : nullptr;
}

const char* Bonus::getAnnouncementMarker(int id)
{
    return validId(id) ? kMarkers[id] : nullptr;
}

ZK::Vector2 Bonus::getAnnouncementPoint(int columns, int rows, int cellSize)
{
    const float c = static_cast<float>(cellSize);
    // For 8 columns and 9 rows of 60 pixels, x is 240 and y is 270 plus one cell for the odd row,
    // 330; with 8 rows y is 240.
    return ZK::Vector2(static_cast<float>(columns) * c * 0.5f,
                       static_cast<float>(rows) * c * 0.5f + static_cast<float>(rows % 2) * c);
}

bool Bonus::activate()
{
    Profile* owner = profile();
    const int id = getId();
    // A count below one is never spent: it would go negative.
    if (owner == nullptr || !validId(id) || owner->getBonusCount(id) < 1)
        return false;
    owner->changeBonusCount(id, false);
    return true;
}

GameLevel* Bonus::getLevel() const
{
    if (mPanel != nullptr && mPanel->getLevel() != nullptr)
        return mPanel->getLevel();
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getLevel() : nullptr;
}

GameField* Bonus::getField() const
{
    GameLevel* level = getLevel();
    return level != nullptr ? level->getField() : nullptr;
}

bool Bonus::start(SceneEffectListener* listener, bool panelOff, bool holdFalling)
{
    // Everything that can refuse the bonus is looked up and tested before the first change, so a
    // false answer from the test leaves no lock or effect behind.
    GameLevel* level = getLevel();
    GameField* field = level != nullptr ? level->getField() : nullptr;
    Profile* owner = profile();
    const int id = getId();
    // Nothing is announced, locked or spent for a bonus the player lacks.
    if (field == nullptr || field->getRenderer() == nullptr || owner == nullptr || !validId(id) ||
        owner->getBonusCount(id) < 1)
        return false;

    auto* effect = ZK_NEW SceneEffect(
        kEffectOrder, kAnnouncementScene,
        getAnnouncementPoint(field->getWidth(), field->getRowCount(), field->getCellSize()), 0.0f, kMarkers[id]);
    effect->addListener(listener);
    field->getRenderer()->getEffectList()->add(effect);
    if (panelOff && mPanel != nullptr)
        mPanel->setEnabled(false);
    // Paired with the unlock in UnlockerTask::run, so a bonus that has started must get such a
    // task queued on the field.
    level->lock();
    if (holdFalling) {
        field->setRefillEnabled(false);
        field->setFallingEnabled(false);
    }
    // The call is qualified because an override such as ArrowBonus::activate calls start itself: a
    // virtual call here would recurse.
    return Bonus::activate();
}

UnlockerTask::UnlockerTask(float delay, BonusPanel* panel, Bonus* bonus) : mPanel(panel), mBonus(bonus)
{
    mDelay = delay;
}

bool UnlockerTask::run(float)
{
    // The level is looked up when the task is due, through the bonus, so the bonus and the panel
    // must both still exist then.
    GameLevel* level = mBonus != nullptr ? mBonus->getLevel() : nullptr;
    if (level != nullptr) {
        level->unlock();
        if (GameField* field = level->getField()) {
            // Both are switched on whether or not start was asked to hold them.
            field->setRefillEnabled(true);
            field->setFallingEnabled(true);
        }
    }
    if (mPanel != nullptr) {
        mPanel->setEnabled(true);
        mPanel->refreshButtons();
    }
    return true;
}

void BonusSound::acquire()
{
    if (!ZK::SoundManager::hasInstance())
        return;
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    const SoundDescription description(mSoundId, 0, 1.0f, false, 1000);
    if (mOwner == sounds && mId != 0) {
        // A manager made where an old one lay may hold other sounds under the
        // remembered id: ask it for the name's id without keeping a reference.
        const unsigned current = sounds->retainResource(description);
        if (current != 0)
            sounds->releaseResource(current);
        // The same id means the reference taken earlier still stands, so no second one is added.
        if (current == mId)
            return;
    }
    mOwner = sounds;
    mId = sounds->retainResource(description);
    // Retaining gives 0 for a sound not loaded yet. If loading gives 0 too, mId stays 0 and the
    // next acquire tries again.
    if (mId == 0)
        mId = sounds->loadResource(description);
}

unsigned BonusSound::getId() const
{
    // An id from an earlier manager could name another sound in the current one, so it reads as 0
    // and play stays silent until acquire is called again.
    if (!ZK::SoundManager::hasInstance() || ZK::SoundManager::getInstance() != mOwner)
        return 0;
    return mId;
}

void BonusSound::play()
{
    const unsigned id = getId();
    if (id != 0)
        ZK::SoundManager::getInstance()->createAndPlay(id);
}
