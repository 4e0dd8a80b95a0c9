#pragma once
#include <memory>
#include <vector>

namespace AE {
class DataStream;
}

class GameEvent;
class TutorialSequence;

// The tutorial: the process-wide, ordered list of lesson sequences. The game
// posts its events here, the field asks here whether a click may go through,
// helpers ask whether a lesson blocks play, and the state manager updates it
// every frame. Sequences are offered everything in list order.
//
// The list is made by the first getInstance and deleted, with every sequence,
// by destroyInstance (the application's destroy step). Main thread only; no lock.
class TutorialManager
{
public:
    static TutorialManager* getInstance();
    static void destroyInstance();

    // Appends a sequence, which the list owns from now on; a sequence already
    // in the list is not added again.
    void addSequence(TutorialSequence* sequence);
    const std::vector<std::unique_ptr<TutorialSequence>>& getSequences() const { return mSequences; }

    // Offers the event to every unfinished sequence in order until one marks
    // it handled, then deletes it; returns its result.
    bool onGameEvent(std::unique_ptr<GameEvent> event);
    // The first current lesson that forbids a click on the cell decides; true
    // when none does.
    bool isClickAllowed(int column, int row);
    // Some current lesson is shown.
    bool isBlocking() const;
    void update(float dt);
    // Every sequence starts again at its first lesson.
    void reset();

    // The saved state: the count, then per sequence in list order its name
    // and a 4-byte blob with its index.
    void save(AE::DataStream& stream) const;
    // Restores the sequences named in the saved state (a later entry of the
    // same name wins); others keep their state, and a blob that is not 4
    // bytes long leaves its sequence alone. False, with nothing changed, when
    // the state is cut short or malformed.
    bool load(AE::DataStream& stream);

private:
    TutorialManager() = default;
    ~TutorialManager();
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    std::vector<std::unique_ptr<TutorialSequence>> mSequences;
};
