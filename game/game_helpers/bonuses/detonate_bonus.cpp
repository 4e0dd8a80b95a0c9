#include "game_helpers/bonuses/detonate_bonus.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "chip.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_level.h"
#include "modes/main_mode.h"

#include <algorithm>

namespace {

constexpr int kFirstBonusBehavior = 10;
constexpr int kLastBonusBehavior = 21;
constexpr int kEffectOrder = 1000;

// The first live bonus chip, in the chip manager's order, goes off; false
// when none is left. The main mode does it with its own chain of the
// level's end; a level driven by another mode sets the chip off the same
// way here.
bool setOffNextBonusChip(GameLevel& level, GameField& field)
{
    if (auto* mainMode = dynamic_cast<MainMode*>(level.getMode()))
        return mainMode->triggerNextBonusChip();
    for (Chip* chip : field.getChips())
        if (!chip->mDead && hasBonusBehavior(*chip)) {
            field.destroyChip(chip, true, true);
            return true;
        }
    return false;
}

// Places the mark's scene: its root goes to the point and the whole tree's
// drawn positions follow at once (the scene's own step carries them along
// only when it runs).
void placeMark(AE::ISceneNode* node, const ZK::Vector2& point)
{
    if (node != nullptr)
        node->setWorldPosition(point);
}

} // namespace

bool hasBonusBehavior(const Chip& chip)
{
    for (int type = kFirstBonusBehavior; type <= kLastBonusBehavior; ++type)
        if (chip.hasBehavior(type))
            return true;
    return false;
}

DetonateBonus::DetonateBonus()
{
    mScene = AE::ISceneNode::loadScene("bonus_detonate_effect_xml");
}

DetonateBonus::~DetonateBonus()
{
    delete mScene;
}

bool DetonateBonus::activate()
{
    return start(this, true, false);
}

bool DetonateBonus::isAvailable() const
{
    GameField* field = getField();
    if (field == nullptr)
        return false;
    for (const Chip* chip : field->getChips())
        if (!chip->mDead && hasBonusBehavior(*chip))
            return true;
    return false;
}

void DetonateBonus::onSceneEffectFinished(SceneEffect*)
{
    GameField* field = getField();
    if (field == nullptr)
        return;
    const float c = static_cast<float>(field->getCellSize());
    const ZK::Vector2 centre(static_cast<float>(field->getWidth()) * c * 0.5f,
                             static_cast<float>(field->getRowCount()) * c * 0.5f);
    if (GameFieldRenderer* renderer = field->getRenderer())
        for (Chip* chip : field->getChips())
            if (!chip->mDead && hasBonusBehavior(*chip))
                renderer->getEffectList()->add(ZK_NEW ChipSceneEffect(
                    centre, kFlightTime, mScene != nullptr ? mScene->clone(nullptr) : nullptr, chip, c, kEffectOrder));
    field->getTaskManager()->add(ZK_NEW DetonateTask(getPanel(), this));
}

ChipSceneEffect::ChipSceneEffect(const ZK::Vector2& start, float duration, AE::ISceneNode* node, Chip* chip,
                                 float cellSize, int order)
    : GameFieldEffect(order), mDuration(duration), mTimeLeft(duration), mStart(start), mNode(node), mChip(chip),
      mSerial(chip != nullptr ? chip->getSerial() : 0), mCellSize(cellSize)
{
    if (mNode != nullptr) {
        placeMark(mNode, start);
        mNode->playMarkerIfExists("init", true);
    }
}

ChipSceneEffect::~ChipSceneEffect()
{
    delete mNode;
}

void ChipSceneEffect::update(float dt)
{
    if (isFinished())
        return;
    if (mChip == nullptr || mChip->mDead || mChip->getSerial() != mSerial) {
        markFinished();
        return;
    }
    const ZK::Vector2 target = mChip->mPosition * mCellSize;
    if (mArrived) {
        placeMark(mNode, target);
    } else {
        mTimeLeft = std::max(0.0f, mTimeLeft - dt);
        const float k = mDuration > 0.0f ? mTimeLeft / mDuration : 0.0f;
        placeMark(mNode, target - (target - mStart) * k);
        if (mTimeLeft <= 0.0f)
            mArrived = true;
    }
    // Its "init" settles the mark, centred on the point, as it sets off.
    if (mNode != nullptr)
        mNode->update(dt);
}

void ChipSceneEffect::render()
{
    if (mNode != nullptr && !isFinished())
        mNode->renderTree();
}

DetonateTask::DetonateTask(BonusPanel* panel, DetonateBonus* bonus) : mPanel(panel), mBonus(bonus)
{
    mDelay = kDelay;
    mBlocksWhileRunning = false;
    mBlocksWhileWaiting = false;
}

bool DetonateTask::run(float)
{
    GameLevel* level = mBonus != nullptr ? mBonus->getLevel() : nullptr;
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (field == nullptr)
        return true;
    if (field->isFalling() || field->hasEmptyOrFallingCells())
        return false;
    if (setOffNextBonusChip(*level, *field))
        return false;
    level->unlock();
    if (mPanel != nullptr) {
        mPanel->setEnabled(true);
        mPanel->refreshButtons();
    }
    return true;
}
