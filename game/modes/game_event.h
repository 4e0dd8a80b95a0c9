#pragma once
#include "chip_info.h"

#include <string>
#include <utility>

class PlayLevelWindow;

// What the player is doing, told to the tutorial. The poster creates the event,
// hands it to TutorialManager::onGameEvent (which owns it from then on and
// returns its result) and never touches it again. Lessons read the payload of
// the kind that the type names; a lesson that sets the handled flag keeps the
// event from later sequences.
class GameEvent
{
public:
    enum Type : int
    {
        BeginLevel = 0,            // BeginLevelGameEvent
        DestroyChip = 1,           // DestroyChipGameEvent
        OrientationChanged = 2,    // GameEvent itself: the screen turned
        PlayLevelWindowShown = 3,  // PlayLevelWindowGameEvent
        Bonus = 4,                 // BonusEvent
        LevelFinished = 5,         // LevelFinishedEvent
    };

    explicit GameEvent(int type) : mType(type) {}
    virtual ~GameEvent() = default;
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    int getType() const { return mType; }
    bool isHandled() const { return mHandled; }
    void setHandled(bool handled) { mHandled = handled; }
    // True unless a lesson says otherwise.
    bool getResult() const { return mResult; }
    void setResult(bool result) { mResult = result; }

private:
    int mType;
    bool mHandled = false;
    bool mResult = true;
};

// Play of a level began; the level's resource id (file + suffix + "_lua").
class BeginLevelGameEvent : public GameEvent
{
public:
    explicit BeginLevelGameEvent(std::string levelId) : GameEvent(BeginLevel), mLevelId(std::move(levelId)) {}
    const std::string& getLevelId() const { return mLevelId; }

private:
    std::string mLevelId;
};

// A chip with behaviours was destroyed; a copy of its snapshot.
class DestroyChipGameEvent : public GameEvent
{
public:
    explicit DestroyChipGameEvent(const ChipInfo& info) : GameEvent(DestroyChip), mInfo(info) {}
    const ChipInfo& getChipInfo() const { return mInfo; }

private:
    ChipInfo mInfo;
};

// The level start dialog finished opening; the dialog itself (not owned).
class PlayLevelWindowGameEvent : public GameEvent
{
public:
    explicit PlayLevelWindowGameEvent(PlayLevelWindow* window) : GameEvent(PlayLevelWindowShown), mWindow(window) {}
    PlayLevelWindow* getWindow() const { return mWindow; }

private:
    PlayLevelWindow* mWindow;
};

// A booster button was used: the bonus id (0 to 4) and what happened.
class BonusEvent : public GameEvent
{
public:
    enum Action : int
    {
        PressedWithoutBonus = 0,   // pressed while the player owned none
        Bought = 1,                // bought in the buy window
        PressedWithBonus = 2,      // pressed with an owned bonus
    };

    BonusEvent(int bonusId, int action) : GameEvent(Bonus), mBonusId(bonusId), mAction(action) {}
    int getBonusId() const { return mBonusId; }
    int getAction() const { return mAction; }

private:
    int mBonusId;
    int mAction;
};

// The progress merge found a level newly passed; its resource id.
class LevelFinishedEvent : public GameEvent
{
public:
    explicit LevelFinishedEvent(std::string levelId) : GameEvent(LevelFinished), mLevelId(std::move(levelId)) {}
    const std::string& getLevelId() const { return mLevelId; }

private:
    std::string mLevelId;
};
