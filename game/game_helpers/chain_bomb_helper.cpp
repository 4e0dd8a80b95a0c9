#include "game_helpers/chain_bomb_helper.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "chip.h"
#include "chip_info.h"
#include "chip_manager.h"
#include "drawable.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/chip_up_helper.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "random.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kChainBomb = 28;
constexpr int kChain = 2;
constexpr int kSimple = 1;
constexpr int kTextNodeType = 4;
const char* const kChainScene = "chain_twining_scene_xml";

int readData(const Chip* chip, const char* key)
{
    // A key the level left out reads as 0 (the holder is empty).
    return chip->getData(key).getInt();
}

} // namespace

void showChainBombCount(Chip* chip, int count)
{
    if (chip == nullptr)
        return;
    Behavior* bomb = chip->mBehaviors.findBehavior(kChainBomb);
    if (bomb == nullptr || bomb->getOnIdleDrawables().isEmpty())
        return;
    auto* scene = dynamic_cast<SceneDrawable*>(bomb->getOnIdleDrawables().getObjects().front());
    if (scene == nullptr || scene->getScene() == nullptr)
        return;
    AE::ISceneNode* node = scene->getScene()->findChild("#limit");
    if (node != nullptr && node->getType() == kTextNodeType)
        static_cast<AE::TextSceneNode*>(node)->setText(std::to_string(count));
}

GameLevel* ChainBombHelper::level() const
{
    if (getLevel() != nullptr)
        return getLevel();
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getLevel() : nullptr;
}

GameField* ChainBombHelper::field() const
{
    GameLevel* owner = level();
    return owner != nullptr ? owner->getField() : nullptr;
}

void ChainBombHelper::reset()
{
    mBombs.clear();
    mFlights.clear();
}

void ChainBombHelper::startLevel()
{
    reset();
    if (!ChipManager::hasInstance())
        return;
    for (Chip* chip : ChipManager::getInstance()->getChips()) {
        if (chip->mDead || !chip->hasBehavior(kChainBomb))
            continue;
        mBombs.push_back(Target{chip, chip->getSerial()});
        const int limit = readData(chip, "limit");
        chip->setData("left", DataHolder(limit));
        showChainBombCount(chip, limit);
    }
}

void ChainBombHelper::onMove()
{
    GameField* board = field();
    if (mBombs.empty() || !ChipManager::hasInstance())
        return;
    // Plain chips not chained yet; shared by every bomb of the step, so no
    // chip is chained twice in one step.
    std::vector<Chip*> targets;
    for (Chip* chip : ChipManager::getInstance()->getChips())
        if (!chip->mDead && chip->mBehaviors.getCount() <= 1 && chip->hasBehavior(kSimple))
            targets.push_back(chip);
    const float cellSize = board != nullptr ? static_cast<float>(board->getCellSize()) : 0.0f;
    // A bomb ended without a word (a popped behaviour) leaves the list: its
    // slot is the pool's, and may hold another chip by now.
    std::erase_if(mBombs, [](const Target& bomb) { return bomb.chip->mDead || bomb.chip->getSerial() != bomb.serial; });
    for (const Target& entry : mBombs) {
        Chip* bomb = entry.chip;
        // A bomb that lost its bomb layer counts no more.
        if (!bomb->hasBehavior(kChainBomb))
            continue;
        int left = readData(bomb, "left") - 1;
        if (left == 0) {
            throwChains(readData(bomb, "chains"), bomb->mPosition * cellSize, targets);
            left = readData(bomb, "limit");
        }
        showChainBombCount(bomb, left);
        bomb->setData("left", DataHolder(left));
    }
}

void ChainBombHelper::throwChains(int count, const ZK::Vector2& from, std::vector<Chip*>& targets)
{
    GameLevel* owner = level();
    GameField* board = field();
    if (board == nullptr || board->getRenderer() == nullptr)
        return;
    const float cellSize = static_cast<float>(board->getCellSize());
    const int n = std::min<int>(std::max(count, 0), static_cast<int>(targets.size()));
    for (int i = 0; i < n; ++i) {
        const std::size_t index = static_cast<std::size_t>(ZK::rand()) % targets.size();
        Chip* target = targets[index];
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(index));
        auto* flight = ZK_NEW SceneFlyingEffect(kFlightOrder, kChainScene, from, target->mPosition * cellSize, "init");
        flight->addListener(this);
        mFlights[flight] = Target{target, target->getSerial()};
        board->getRenderer()->getEffectList()->add(flight);
        if (owner != nullptr)
            owner->lock();
    }
    // Only chains in flight hold the field: a throw without a target leaves
    // it as it is, so a rising chip's swap under way keeps its hold.
    if (!mFlights.empty()) {
        board->setFallingEnabled(false);
        board->setRefillEnabled(false);
    }
}

void ChainBombHelper::onSceneFlyingEffectFinished(SceneFlyingEffect* effect)
{
    const auto it = mFlights.find(effect);
    if (it == mFlights.end())
        return;
    const Target target = it->second;
    mFlights.erase(it);
    if (GameLevel* owner = level())
        owner->unlock();
    // A target destroyed during the flight (or whose pool slot now holds
    // another chip) gains nothing: a dead or foreign chip must not be chained.
    Chip* chip = target.chip;
    if (chip != nullptr && !chip->mDead && chip->getSerial() == target.serial)
        chip->mBehaviors.addBehavior(createBehavior(kChain, chip->mColor));
    // A rising chip's swap still under way gives the field back when it ends.
    if (mFlights.empty() && SwapChipsTask::getRunningCount() == 0) {
        if (GameField* board = field()) {
            board->setFallingEnabled(true);
            board->setRefillEnabled(true);
        }
    }
}

void ChainBombHelper::onChipDestroyed(const ChipInfo& info)
{
    const auto it =
        std::find_if(mBombs.begin(), mBombs.end(), [&](const Target& bomb) { return bomb.chip == info.mChip; });
    if (it != mBombs.end())
        mBombs.erase(it);
}

std::vector<Chip*> ChainBombHelper::getBombs() const
{
    std::vector<Chip*> bombs;
    for (const Target& bomb : mBombs)
        bombs.push_back(bomb.chip);
    return bombs;
}
