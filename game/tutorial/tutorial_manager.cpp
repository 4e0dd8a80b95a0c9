#include "tutorial/tutorial_manager.h"

#include "alloc_operators.h"
#include "modes/game_event.h"
#include "tutorial/tutorial_sequence.h"

#include <algorithm>

namespace {

TutorialManager* sInstance = nullptr;

} // namespace

TutorialManager* TutorialManager::getInstance()
{
    if (sInstance == nullptr)
        sInstance = ZK_NEW TutorialManager();
    return sInstance;
}

void TutorialManager::destroyInstance()
{
    delete sInstance;
    sInstance = nullptr;
}

TutorialManager::~TutorialManager() = default;

void TutorialManager::addSequence(TutorialSequence* sequence)
{
    if (sequence == nullptr)
        return;
    const bool listed = std::any_of(mSequences.begin(), mSequences.end(),
                                    [sequence](const auto& owned) { return owned.get() == sequence; });
    if (!listed)
        mSequences.emplace_back(sequence);
}

bool TutorialManager::onGameEvent(std::unique_ptr<GameEvent> event)
{
    if (!event)
        return true;
    for (const std::unique_ptr<TutorialSequence>& sequence : mSequences) {
        if (sequence->isFinished())
            continue;
        sequence->onGameEvent(*event);
        if (event->isHandled())
            break;
    }
    return event->getResult();
}

bool TutorialManager::isClickAllowed(int column, int row)
{
    for (const std::unique_ptr<TutorialSequence>& sequence : mSequences)
        if (!sequence->isFinished() && !sequence->isClickAllowed(column, row))
            return false;
    return true;
}

bool TutorialManager::isBlocking() const
{
    return std::any_of(mSequences.begin(), mSequences.end(),
                       [](const auto& sequence) { return sequence->isBlocking(); });
}

void TutorialManager::update(float dt)
{
    for (const std::unique_ptr<TutorialSequence>& sequence : mSequences)
        sequence->update(dt);
}

void TutorialManager::reset()
{
    for (const std::unique_ptr<TutorialSequence>& sequence : mSequences)
        sequence->reset();
}
