/*
 * Strikes the odd rows from the middle column outwards. When the announcement ends,
 * onSceneEffectFinished() queues a delayed destruction for the chips of those rows and, given a
 * renderer, two bolts and a sound per row. Bolts and hits share the same row and cell steps, which
 * keeps them together. A last task gives play back.
 */
#include "game_helpers/bonuses/light_bonus.h"

#include "alloc_operators.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "particle_system.h"

namespace {

constexpr int kEffectOrder = 1000;
constexpr float kRowStep = 0.125f;
constexpr float kCellStep = 0.05f;

ZK::ParticleFX* lightning()
{
    return ZK::ParticleSystem::hasInstance() ? ZK::ParticleSystem::getInstance()->createParticleFX("light_fx", false)
                                             : nullptr;
}

void destroyIn(GameField& field, float delay, int x, int y)
{
    // The column may lie outside the field: a width of 8 gives middle 4 and a reach up to column
    // 8, which the null check drops.
    const Cell* cell = field.getCell(x, y);
    if (cell != nullptr && cell->mChip != nullptr)
        field.destroyChipInCellDelayed(delay, x, y);
}

} // namespace

LightBonus::LightBonus()
{
    sound().acquire();
}

BonusSound& LightBonus::sound()
{
    static BonusSound light("light_bonus_sound");
    return light;
}

bool LightBonus::activate()
{
    return start(this, true, true);
}

void LightBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    const int width = field->getWidth();
    const int middle = width / 2;
    const float c = static_cast<float>(field->getCellSize());
    GameFieldEffectList* effects = field->getRenderer() != nullptr ? field->getRenderer()->getEffectList() : nullptr;

    for (int y = 1; y < field->getRowCount(); y += 2) {
        const float rowDelay = static_cast<float>(y) * kRowStep;
        for (int d = 0; d <= middle; ++d) {
            // In a field 9 wide, row 3 is hit in column 4 at 0.375 s and in columns 2 and 6 at
            // 0.475 s.
            const float delay = rowDelay + static_cast<float>(d) * kCellStep;
            destroyIn(*field, delay, middle - d, y);
            // At d = 0 both sides are the same cell, which is to be queued once.
            if (d != 0)
                destroyIn(*field, delay, middle + d, y);
        }
        if (effects == nullptr)
            continue;
        const float rowCentre = (static_cast<float>(y) + 0.5f) * c;
        const ZK::Vector2 from((static_cast<float>(middle) + 0.5f) * c, rowCentre);
        const float flight = static_cast<float>(middle) * kCellStep;
        effects->add(ZK_NEW FlyingEffect(lightning(), from, ZK::Vector2(0.0f, rowCentre), flight, rowDelay, kEffectOrder));
        effects->add(ZK_NEW FlyingEffect(lightning(), from, ZK::Vector2(static_cast<float>(width - 1) * c, rowCentre),
                                         flight, rowDelay, kEffectOrder));
        effects->add(ZK_NEW SoundEffect(sound().getName(), rowDelay));
    }
    // The wait is one bolt's flight plus one row step, 0.2 + 0.125 = 0.325 s at width 9, whatever
    // the number of rows.
    field->getTaskManager()->add(
        ZK_NEW UnlockerTask(static_cast<float>(middle) * kCellStep + kRowStep, getPanel(), this));
}
