/*
 * Drops up to three meteors, one to a column, that destroy the chips they pass. activate()
 * announces and spends the bonus; when the announcement ends, onSceneEffectFinished() calls
 * strike(), which picks columns with chooseColumns(), takes the pace from getTiming() and queues
 * delayed destructions, sounds and flying effects. Picture and hits are queued separately and
 * agree only because both are built from the same steps and offsets. A last task gives play back.
 */
#include "game_helpers/bonuses/comet_bonus.h"

#include "alloc_operators.h"
#include "chip.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_state_manager.h"
#include "particle_system.h"
#include "random.h"

#include <algorithm>

namespace {

constexpr int kTileGoal = 2;
constexpr int kWallGoal = 1;
constexpr int kStrongWallGoal = 5;
constexpr int kChipUpGoal = 6;
constexpr int kEffectOrder = 1000;
// Meteors set out 0.3 s apart and cross a row in 0.125 s. getTiming() has to keep that pace, or
// chips would vanish ahead of or behind their meteor.
constexpr float kColumnStep = 0.3f;
constexpr float kRowStep = 0.125f;
constexpr int kMeteors = 3;

bool columnPlayable(GameField& field, int x)
{
    // Row 0 is the spawn row, so a solid cell there does not make the column playable.
    for (int y = 1; y < field.getRowCount(); ++y) {
        const Cell* cell = field.getCell(x, y);
        if (cell != nullptr && cell->mSolidity >= 1)
            return true;
    }
    return false;
}

} // namespace

CometBonus::CometBonus(int32_t goalKind0, int32_t goalKind1) : mGoalKinds{goalKind0, goalKind1}
{
    sound().acquire();
}

BonusSound& CometBonus::sound()
{
    static BonusSound comet("comet_bonus_sound");
    return comet;
}

bool CometBonus::activate()
{
    return start(this, true, true);
}

CometBonus::Timing CometBonus::getTiming(int rows, int orientation)
{
    // Both orientations fly at 8 cells a second, and the last two values are the time taken to
    // reach row 0. With 9 rows, portrait goes from -9 to 18, 27 cells in 3.375 s, and meets row 0
    // after 1.125 s; landscape goes from -2 to 11, 13 cells in 1.625 s, and meets it after 0.25 s.
    const float r = static_cast<float>(rows);
    if (orientation == 1)
        return {r * 3.0f * kRowStep, -r, 2.0f * r, r * kRowStep, r * kRowStep};
    return {(r + 4.0f) * kRowStep, -2.0f, r + 2.0f, 0.25f, 0.25f};
}

std::vector<int> CometBonus::findGoalColumns(GameField& field) const
{
    auto wants = [this](int kind) { return mGoalKinds[0] == kind || mGoalKinds[1] == kind; };
    std::vector<int> columns;
    for (int x = 0; x < field.getWidth(); ++x) {
        for (int y = 1; y < field.getRowCount(); ++y) {
            const Cell* cell = field.getCell(x, y);
            if (cell == nullptr)
                continue;
            // A tile goal lies in the cell itself and counts without a chip; the other kinds need
            // a live one.
            bool goal = wants(kTileGoal) && cell->mSolidity > 1;
            const Chip* chip = cell->mChip;
            if (!goal && chip != nullptr && !chip->mDead)
                goal = (wants(kWallGoal) && (chip->hasBehavior(4) || chip->hasBehavior(5) || chip->hasBehavior(6))) ||
                       (wants(kStrongWallGoal) && chip->hasBehavior(7)) || (wants(kChipUpGoal) && chip->hasBehavior(9));
            if (goal) {
                columns.push_back(x);
                // One find settles the column, which keeps the list distinct and ascending.
                break;
            }
        }
    }
    return columns;
}

std::vector<int> CometBonus::chooseColumns(GameField& field) const
{
    std::vector<int> chosen;
    const std::vector<int> goals = findGoalColumns(field);
    // The goal column goes in before the random draw, so the draw can only add to it.
    if (!goals.empty())
        chosen.push_back(goals[static_cast<size_t>(ZK::rand()) % goals.size()]);
    int playable = 0;
    for (int x = 0; x < field.getWidth(); ++x)
        playable += columnPlayable(field, x) ? 1 : 0;
    // A field with fewer playable columns than meteors gets one per column:
    // the draw below would otherwise never end.
    const size_t wanted = static_cast<size_t>(std::min(kMeteors, playable));
    while (chosen.size() < wanted) {
        const int x = ZK::rand() % field.getWidth();
        if (std::find(chosen.begin(), chosen.end(), x) != chosen.end())
            continue;
        if (columnPlayable(field, x))
            chosen.push_back(x);
    }
    // strike() delays the meteors by their place in this list, so they fall from left to right.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void CometBonus::onSceneEffectFinished(SceneEffect*)
{
    strike(GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0);
}

void CometBonus::strike(int orientation)
{
    GameField* field = getField();
    if (field == nullptr || field->getWidth() <= 0)
        return;
    const int rows = field->getRowCount();
    const float c = static_cast<float>(field->getCellSize());
    const Timing timing = getTiming(rows, orientation);
    const std::vector<int> columns = chooseColumns(*field);
    GameFieldEffectList* effects = field->getRenderer() != nullptr ? field->getRenderer()->getEffectList() : nullptr;

    for (size_t i = 0; i < columns.size(); ++i) {
        const int x = columns[i];
        const float k = static_cast<float>(i + 1);
        for (int y = 0; y < rows; ++y) {
            const Cell* cell = field->getCell(x, y);
            // With 9 rows in landscape, row 4 of the second column goes at 0.6 + 0.5 + 0.25 = 1.35
            // s.
            if (cell != nullptr && cell->mChip != nullptr)
                field->destroyChipInCellDelayed(k * kColumnStep + static_cast<float>(y) * kRowStep + timing.rowOffset,
                                                x, y);
        }
        // Without a renderer the hits above stay queued; only the sound and the picture drop out.
        if (effects == nullptr)
            continue;
        ZK::ParticleFX* fx =
            ZK::ParticleSystem::hasInstance() ? ZK::ParticleSystem::getInstance()->createParticleFX("meteorite_fx", false)
                                              : nullptr;
        const float centre = (static_cast<float>(x) + 0.5f) * c;
        effects->add(ZK_NEW SoundEffect(sound().getName(), timing.soundOffset + k * kColumnStep));
        effects->add(ZK_NEW FlyingEffect(fx, ZK::Vector2(centre, timing.startRow * c), ZK::Vector2(centre, timing.endRow * c),
                                      timing.flightTime, k * kColumnStep, kEffectOrder));
    }
    // Play comes back after one meteor's flight; in landscape that is about
    // half a second before the last meteor's last hit, which the queued
    // destructions still carry out.
    field->getTaskManager()->add(ZK_NEW UnlockerTask(timing.flightTime, getPanel(), this));
}
