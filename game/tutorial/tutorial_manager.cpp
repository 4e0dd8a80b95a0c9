/*
 * Passes events, clicks, updates and resets along an ordered list of lesson sequences, and saves
 * and restores their progress by name. Sequences have to be added before load is called, since it
 * fills in those already listed and creates none. Finished sequences are passed over for events
 * and clicks but still get updates and resets.
 */
#include "tutorial/tutorial_manager.h"

#include "alloc_operators.h"
#include "animationeditor/vector_stream.h"
#include "modes/game_event.h"
#include "save_file.h"
#include "tutorial/tutorial_sequence.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
    // Clearing the pointer lets a later getInstance build a fresh, empty manager.
    sInstance = nullptr;
}

TutorialManager::~TutorialManager() = default;

void TutorialManager::addSequence(TutorialSequence* sequence)
{
    if (sequence == nullptr)
        return;
    // The check compares pointers, not names. Listing one pointer twice would give it two owners
    // and delete it twice.
    const bool listed = std::any_of(mSequences.begin(), mSequences.end(),
                                    [sequence](const auto& owned) { return owned.get() == sequence; });
    if (!listed)
        mSequences.emplace_back(sequence);
}

bool TutorialManager::onGameEvent(std::unique_ptr<GameEvent> event)
{
    // No event counts as nothing refused.
    if (!event)
        return true;
    for (const std::unique_ptr<TutorialSequence>& sequence : mSequences) {
        if (sequence->isFinished())
            continue;
        sequence->onGameEvent(*event);
        // If the second of three sequences handles the event, the third does not see it.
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

void TutorialManager::save(AE::DataStream& stream) const
{
    stream << static_cast<int32_t>(mSequences.size());
    for (const auto& sequence : mSequences) {
        // Each sequence writes into its own blob, so load can read past an entry whose name it
        // does not know.
        std::vector<char> blob;
        AE::VectorStream blobStream(blob);
        sequence->save(blobStream);
        stream << sequence->getName();
        writeSaveBlob(stream, blob);
    }
}

bool TutorialManager::load(AE::DataStream& stream)
{
    // Everything is read before anything is applied.
    int32_t count = 0;
    stream >> count;
    // Without this a count of -1 would skip the loop and load would report success.
    if (count < 0)
        stream.markFailed();
    std::map<std::string, std::vector<char>> saved;
    // A damaged count cannot keep the loop going, because it stops as soon as the stream has
    // failed.
    for (int32_t i = 0; i < count && !stream.isFailed(); ++i) {
        std::string name;
        std::vector<char> blob;
        stream >> name;
        if (readSaveBlob(stream, blob))
            saved[name] = std::move(blob);
    }
    if (stream.isFailed())
        return false;
    for (const auto& sequence : mSequences) {
        auto found = saved.find(sequence->getName());
        if (found == saved.end() || found->second.size() != 4)
            continue;
        AE::VectorStream blobStream(found->second);
        sequence->load(blobStream);
    }
    return true;
}
