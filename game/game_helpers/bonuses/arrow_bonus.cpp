/*
 * Sends arrows at up to five chips, one arrow each. Activation runs the shared start with this
 * object as listener, so targets are chosen only in onSceneEffectFinished, from the field as it
 * lies once the announcement has played. That method schedules each chip's destruction and its
 * arrow effect, then queues the UnlockerTask that ends the lock and lets chips fall again.
 */
#include "game_helpers/bonuses/arrow_bonus.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "chip.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "random.h"

namespace {

constexpr int kEffectOrder = 1000;
constexpr float kArrowStep = 0.3f;
constexpr float kHitDelay = 0.6f;
constexpr float kUnlockMargin = 0.1f;

// The list must not be empty, as the index is taken modulo its size. The chip leaves the list, so
// a later draw cannot pick it again.
Chip* takeRandom(std::vector<Chip*>& list)
{
    const size_t index = static_cast<size_t>(ZK::rand()) % list.size();
    Chip* chip = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return chip;
}

} // namespace

ArrowBonus::ArrowBonus(int32_t goalKind0, int32_t goalKind1) : mGoalKinds{goalKind0, goalKind1}
{
    mArrowScene = AE::ISceneNode::loadScene("bonus_arrow_effect_xml");
}

ArrowBonus::~ArrowBonus()
{
    delete mArrowScene;
}

bool ArrowBonus::activate()
{
    // Falling is held because the hits are scheduled by cell, not by chip: a chip that fell
    // meanwhile would leave its cell to another.
    return start(this, true, true);
}

const char* ArrowBonus::getArrowMarker(float y)
{
    // Each bound belongs to the next band: 2.9 gives init_0, 3.0 gives init_1 and 6.0 gives
    // init_2.
    if (y < 3.0f)
        return "init_0";
    return y < 6.0f ? "init_1" : "init_2";
}

void ArrowBonus::sortTargets(GameField& field, std::vector<Chip*>& preferred, std::vector<Chip*>& ordinary) const
{
    auto wants = [this](int kind) { return mGoalKinds[0] == kind || mGoalKinds[1] == kind; };
    for (Chip* chip : field.getChips()) {
        if (chip->mDead)
            continue;
        const bool chipUp = chip->hasBehavior(9);
        const bool fallingGoal = chip->hasBehavior(8);
        const Cell* cell = field.getCell(chip->mPosition.x, chip->mPosition.y);
        if ((wants(6) && chipUp) ||
            (wants(1) && (chip->hasBehavior(4) || chip->hasBehavior(5) || chip->hasBehavior(6))) ||
            (wants(5) && chip->hasBehavior(7)) ||
            (wants(2) && cell != nullptr && cell->mSolidity >= 2 && !chipUp && !fallingGoal))
            preferred.push_back(chip);
        else if (!fallingGoal && !chipUp && !chip->hasBehavior(29))
            ordinary.push_back(chip);
    }
}

void ArrowBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    std::vector<Chip*> preferred;
    std::vector<Chip*> ordinary;
    sortTargets(*field, preferred, ordinary);
    std::vector<Chip*> targets;
    // With 2 preferred and 10 ordinary chips, both preferred ones are taken and 3 ordinary ones
    // fill up the five.
    while (targets.size() < kMaxArrows && !preferred.empty())
        targets.push_back(takeRandom(preferred));
    while (targets.size() < kMaxArrows && !ordinary.empty())
        targets.push_back(takeRandom(ordinary));

    const float c = static_cast<float>(field->getCellSize());
    GameFieldEffectList* effects = field->getRenderer() != nullptr ? field->getRenderer()->getEffectList() : nullptr;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Chip* chip = targets[i];
        // The arrow at index 2 starts at 0.6 and its chip is due for destruction at 1.2.
        const float t = kArrowStep * static_cast<float>(i);
        field->destroyChipInCellDelayed(t + kHitDelay, static_cast<int>(chip->mPosition.x),
                                        static_cast<int>(chip->mPosition.y));
        if (effects != nullptr)
            effects->add(ZK_NEW SceneEffect(kEffectOrder, mArrowScene != nullptr ? mArrowScene->clone(nullptr) : nullptr,
                                            chip->mPosition * c, t, getArrowMarker(chip->mPosition.y)));
    }
    // Queued even with no targets, when it is due after 0.1: without it the level would stay
    // locked.
    field->getTaskManager()->add(
        ZK_NEW UnlockerTask(kArrowStep * static_cast<float>(targets.size()) + kUnlockMargin, getPanel(), this));
}
