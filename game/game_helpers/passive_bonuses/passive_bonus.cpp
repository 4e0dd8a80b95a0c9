/*
 * Holds the steps common to the passive bonuses and the helper that runs them in turn. Activation
 * locks the level, then starts the bonus or leaves it pending. A start announces the bonus, which
 * blocks the others, and the listener does the work when the scene effect ends. Finishing unblocks
 * the others, and a pending one then starts from its own update once the field has settled.
 */
#include "game_helpers/passive_bonuses/passive_bonus.h"

#include "alloc_operators.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "profile.h"

#include <algorithm>

namespace {

constexpr const char* kAnnouncementScene = "bonus_effects_scene_xml";
constexpr int kEffectOrder = 1000;

} // namespace

void PassiveBonus::finish()
{
    if (GameProperties::hasInstance()) {
        const int type = getType();
        // Only a type inside the profile's range of flags is written.
        if (type >= 0 && type < Profile::kPassiveBonusCount)
            GameProperties::getInstance()->getProfile()->setPassiveBonusActive(type, false, false);
    }
    // A used bonus is passed over by activateAll, notifyAll and startWhenReady, so it cannot fire
    // twice.
    mUsed = true;
    mRunning = false;
    if (mOwner != nullptr)
        mOwner->enableOthers(this);
}

GameLevel* PassiveBonus::getLevel() const
{
    if (mOwner != nullptr && mOwner->getLevel() != nullptr)
        return mOwner->getLevel();
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getLevel() : nullptr;
}

GameField* PassiveBonus::getField() const
{
    GameLevel* level = getLevel();
    return level != nullptr ? level->getField() : nullptr;
}

bool PassiveBonus::isFieldSettled(GameField& field)
{
    return !field.hasEmptyOrFallingCells() && !field.isFalling();
}

ZK::Vector2 PassiveBonus::getAnnouncementPoint(const GameField& field)
{
    const float c = static_cast<float>(field.getCellSize());
    const int rows = field.getRowCount();
    // With 8 columns, 9 rows and 60-pixel cells the point is (240, 270 + 60 = 330); with 8 rows it
    // is (240, 240).
    return ZK::Vector2(static_cast<float>(field.getWidth()) * c * 0.5f,
                       static_cast<float>(rows) * c * 0.5f + static_cast<float>(rows % 2) * c);
}

void PassiveBonus::activateLocked()
{
    // The lock is taken even when the bonus has to wait. The later start must not lock again,
    // because each bonus unlocks once when its work is done.
    if (GameLevel* level = getLevel())
        level->lock();
    if (mBlocked)
        mPending = true;
    else
        start();
}

void PassiveBonus::startWhenReady()
{
    if (mUsed || mBlocked || !mPending)
        return;
    GameField* field = getField();
    if (field == nullptr || !isFieldSettled(*field))
        return;
    // Cleared before the start, because start may set it again when it has to wait.
    mPending = false;
    start();
}

bool PassiveBonus::announce(SceneEffectListener* listener, const char* marker)
{
    GameField* field = getField();
    // The others are blocked even when there is no field or renderer and the result is false.
    if (mOwner != nullptr)
        mOwner->disableOthers(this);
    if (field == nullptr || field->getRenderer() == nullptr)
        return false;
    auto* effect = ZK_NEW SceneEffect(kEffectOrder, kAnnouncementScene, getAnnouncementPoint(*field), 0.0f, marker);
    effect->addListener(listener);
    field->getRenderer()->getEffectList()->add(effect);
    return true;
}

PassiveBonusHelper::~PassiveBonusHelper()
{
    for (int i = 0; i < mCount; ++i)
        delete mBonuses[i];
}

void PassiveBonusHelper::reset()
{
    mEnabled = true;
    for (int i = 0; i < mCount; ++i) {
        delete mBonuses[i];
        mBonuses[i] = nullptr;
    }
    mCount = 0;
}

void PassiveBonusHelper::update(float dt)
{
    // When several bonuses are pending, the first to start blocks the rest through announce, so
    // those after it in this pass keep waiting.
    for (int i = 0; i < mCount; ++i)
        mBonuses[i]->update(dt);
}

void PassiveBonusHelper::drawOverField()
{
    for (int i = 0; i < mCount; ++i)
        mBonuses[i]->render();
}

void PassiveBonusHelper::addBonus(PassiveBonus* bonus)
{
    // A fourth bonus would be written past the row's three places.
    if (bonus == nullptr || mCount >= kMaxBonuses) {
        // The helper takes ownership even when it refuses, so the caller must not use the pointer
        // afterwards.
        delete bonus;
        return;
    }
    mBonuses[mCount++] = bonus;
    bonus->setOwner(this);
    layout();
}

void PassiveBonusHelper::setPosition(const ZK::Vector2& position)
{
    mPosition = position;
    layout();
}

void PassiveBonusHelper::layout()
{
    // With no bonuses, max keeps the spacing at 0 instead of -10. Widths 40 and 60 make a total of
    // 110, so the offsets are -55 and -5.
    float total = kSpacing * static_cast<float>(std::max(mCount - 1, 0));
    for (int i = 0; i < mCount; ++i)
        total += mBonuses[i]->getSize().x;
    float x = -total / 2.0f;
    for (int i = 0; i < mCount; ++i) {
        mBonuses[i]->setPosition(mPosition + ZK::Vector2(x, 0.0f));
        x += mBonuses[i]->getSize().x + kSpacing;
    }
}

void PassiveBonusHelper::activateAll()
{
    if (!mEnabled)
        return;
    for (int i = 0; i < mCount; ++i)
        if (!mBonuses[i]->isUsed())
            mBonuses[i]->activate();
}

void PassiveBonusHelper::notifyAll()
{
    if (!mEnabled)
        return;
    for (int i = 0; i < mCount; ++i)
        if (!mBonuses[i]->isUsed())
            mBonuses[i]->onLevelEvent();
}

bool PassiveBonusHelper::isBusy() const
{
    // A bonus that is merely pending does not count as running.
    for (int i = 0; i < mCount; ++i)
        if (mBonuses[i]->isRunning())
            return true;
    return false;
}

void PassiveBonusHelper::disableOthers(PassiveBonus* bonus)
{
    for (int i = 0; i < mCount; ++i)
        if (mBonuses[i] != bonus)
            mBonuses[i]->setBlocked(true);
}

void PassiveBonusHelper::enableOthers(PassiveBonus* bonus)
{
    // The flag is a plain bool, not a count: one call clears it whoever set it. Nothing starts
    // here; pending bonuses notice in their next update.
    for (int i = 0; i < mCount; ++i)
        if (mBonuses[i] != bonus)
            mBonuses[i]->setBlocked(false);
}
