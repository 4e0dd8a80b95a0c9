/*
 * Clears one colour from the field in two steps. When the announcement ends, a colour is chosen,
 * its chips are marked and a delayed task is queued with the list. The task later checks each
 * listed chip again, destroys those that still qualify and undoes the level lock, the panel switch
 * and the freeze. The bonus must outlive the task, which reaches the level and field through it.
 */
#include "game_helpers/passive_bonuses/color_passive_bonus.h"

#include "alloc_operators.h"
#include "chip.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_level.h"
#include "modes/mode.h"
#include "particle_system.h"

namespace {

constexpr int kColorCount = 6;
constexpr int kWall = 4;
constexpr int kDWall = 5;
constexpr int kCWall = 6;
constexpr int kFallingLevelGoal = 8;
constexpr int kMarkOrder = 1500;
constexpr const char* kMarkEffect = "remove_mark_effect_fx";

} // namespace

void ColorPassiveBonus::update(float)
{
    startWhenReady();
}

void ColorPassiveBonus::activate()
{
    activateLocked();
}

void ColorPassiveBonus::start()
{
    // The level begins before its first fill: started then, the bonus froze
    // the refill and took the colour off a field that was nearly empty, so
    // every colour stood on the field after it. It waits for a settled field,
    // and the bonuses after it wait for it.
    GameField* field = getField();
    if (field == nullptr || !isFieldSettled(*field)) {
        // Blocking the others already while waiting makes bonuses activated later go pending
        // instead of starting first.
        if (mOwner != nullptr)
            mOwner->disableOthers(this);
        mPending = true;
        return;
    }
    announce(this, "color");
    field->setFallingEnabled(false);
    field->setRefillEnabled(false);
    mRunning = true;
}

int ColorPassiveBonus::chooseColor(GameField& field)
{
    // Colours form the outer loop, so the lowest index wins whatever the chip order: with chips of
    // colours 3 and 1, the result is 1.
    for (int color = 0; color < kColorCount; ++color)
        for (const Chip* chip : field.getChips())
            if (!chip->mDead && chip->mColor == color && chip->mBehaviors.hasSimpleOrBombBehavior())
                return color;
    return -1;
}

void ColorPassiveBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    const int color = chooseColor(*field);
    std::vector<Chip*> chips;
    const float cellSize = static_cast<float>(field->getCellSize());
    for (Chip* chip : field->getChips()) {
        // With no colour found (-1) every chip is skipped. The task is still queued with an empty
        // list, because it alone gives play back.
        if (chip->mDead || color < 0 || chip->mColor != color || chip->hasBehavior(kWall) ||
            chip->hasBehavior(kDWall) || chip->hasBehavior(kFallingLevelGoal))
            continue;
        chips.push_back(chip);
        if (field->getRenderer() != nullptr && ZK::ParticleSystem::hasInstance()) {
            ZK::ParticleFX* mark = ZK::ParticleSystem::getInstance()->createParticleFX(kMarkEffect, false);
            // Chip positions are cell centres, so half a cell is taken off to get the corner:
            // (3.5, 5.5) with 60-pixel cells gives (180, 300). The mark gets the same delay as the
            // task.
            field->getRenderer()->getEffectList()->add(ZK_NEW ParticleEffect(
                kMarkOrder, mark, RemoveColorTask::kDelay, (chip->mPosition - ZK::Vector2(0.5f, 0.5f)) * cellSize));
        }
    }
    field->getTaskManager()->add(ZK_NEW RemoveColorTask(chips, this));
    if (BonusPanel* panel = findBoostersPanel(getLevel()))
        panel->setEnabled(false);
}

RemoveColorTask::RemoveColorTask(const std::vector<Chip*>& chips, ColorPassiveBonus* bonus)
    : mChips(chips), mBonus(bonus)
{
    mDelay = kDelay;
    // Serials run parallel to mChips, so index i must mean the same chip in both.
    for (const Chip* chip : mChips)
        mSerials.push_back(chip->getSerial());
}

bool RemoveColorTask::run(float)
{
    GameLevel* level = mBonus != nullptr ? mBonus->getLevel() : nullptr;
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (field != nullptr) {
        for (size_t i = 0; i < mChips.size(); ++i) {
            Chip* chip = mChips[i];
            // The list is 1.5 seconds old, and an earlier destruction in this loop may also have
            // reached a later chip.
            if (chip->mDead || chip->getSerial() != mSerials[i] || chip->mHitThisUpdate)
                continue;
            // A marked chip that is neither a simple chip or bomb nor a coloured wall stays on the
            // field.
            if (chip->mBehaviors.hasSimpleOrBombBehavior() || chip->hasBehavior(kCWall))
                field->destroyChip(chip, false, false);
        }
    }
    if (level != nullptr)
        level->unlock();
    if (BonusPanel* panel = findBoostersPanel(level))
        panel->setEnabled(true);
    if (field != nullptr) {
        field->setFallingEnabled(true);
        field->setRefillEnabled(true);
    }
    // Finishing comes last, since it lets the other bonuses start.
    if (mBonus != nullptr)
        mBonus->finish();
    return true;
}
