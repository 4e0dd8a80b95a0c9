#pragma once
#include "game_level/game_helper.h"
#include "task_manager.h"
#include "vector2.h"

#include <string>

namespace ZK {
class SoundManager;
}
class GameField;
class GameLevel;

// The active bonuses, by the id the profile, the store and the panel know
// them by.
enum BonusId : int
{
    CometBonusId = 0,    // "gefest"
    GroupBonusId = 1,    // "afrodita"
    LightBonusId = 2,    // "zeus"
    ArrowBonusId = 3,    // "artemida"
    DetonateBonusId = 4, // "ares"
};
constexpr int kActiveBonusCount = 5;

// The name a bonus goes by in content ("gefest_bonus_button_xml", text keys);
// null for an id that names none.
const char* getBonusName(int id);

// The boosters panel as its bonuses see it: a level helper they switch off
// while they work and on again afterwards, and that shows the counts again
// once a bonus is spent. The panel owns its bonuses; the bonuses play on the
// field of the panel's level.
class BonusPanel : public GameHelper
{
public:
    virtual void setEnabled(bool enabled) = 0;
    virtual void refreshButtons() = 0;
};

// The boosters panel of the level's mode (kind 4), or null.
BonusPanel* findBoostersPanel(GameLevel* level);

// One active bonus that the player owns a count of and spends from the
// boosters panel. Activating it announces it with a marker of
// "bonus_effects_scene_xml" over the middle of the field, locks the level
// and switches the panel off; when the announcement has played, the bonus
// works on the field and a field task gives play back. Main thread only.
class Bonus
{
public:
    Bonus() = default;
    virtual ~Bonus() = default;
    Bonus(const Bonus&) = delete;
    Bonus& operator=(const Bonus&) = delete;

    // Spends one owned bonus of this id from the profile. With fewer than one
    // owned nothing changes and the answer is false.
    virtual bool activate();
    virtual int getId() const = 0;
    // Whether the bonus could work on the field as it lies now.
    virtual bool isAvailable() const { return true; }

    // The panel that holds the bonus (not owned); it stores itself here.
    void setPanel(BonusPanel* panel) { mPanel = panel; }
    BonusPanel* getPanel() const { return mPanel; }

    // The level the bonus plays in: the panel's, or else the current level of
    // the game-state manager; null when there is none.
    GameLevel* getLevel() const;
    // That level's field; null without one.
    GameField* getField() const;

    // The bonus's announcement: the middle of a field of `columns` x `rows`
    // (rows counting the spawn row) of `cellSize` pixels, lowered by a cell
    // when the rows are odd, in field pixels.
    static ZK::Vector2 getAnnouncementPoint(int columns, int rows, int cellSize);
    // The marker of "bonus_effects_scene_xml" that announces the bonus of
    // that id; null for an id that names none.
    static const char* getAnnouncementMarker(int id);

protected:
    // The shared start of every bonus: with at least one owned and a field to
    // work on, plays the announcement (telling `listener` when it is over),
    // switches the panel off when asked, locks the level, holds falling and
    // refill when asked, and spends one. False, with nothing changed,
    // otherwise.
    bool start(class SceneEffectListener* listener, bool panelOff, bool holdFalling);

private:
    BonusPanel* mPanel = nullptr;
};

// The field task that gives play back after a bonus has done its work: when
// due it unlocks the level, lets the field fall and refill again, and
// switches the panel on with its counts refreshed.
class UnlockerTask : public Task
{
public:
    UnlockerTask(float delay, BonusPanel* panel, Bonus* bonus);
    bool run(float dt) override;

    Bonus* getBonus() const { return mBonus; }

private:
    BonusPanel* mPanel;
    Bonus* mBonus;
};

// A sound that a whole class of bonuses shares: loaded (or retained when
// loaded already) by the first instance made, and kept by the class. An id
// belongs to the sound manager that gave it, so a new manager is asked again.
class BonusSound
{
public:
    explicit BonusSound(const char* soundId) : mSoundId(soundId) {}

    // Makes sure the sound is held by the current sound manager.
    void acquire();
    // The id with the current manager; 0 without one or when loading failed.
    unsigned getId() const;
    const char* getName() const { return mSoundId; }
    // Plays it once at once.
    void play();

private:
    const char* mSoundId;
    const ZK::SoundManager* mOwner = nullptr;
    unsigned mId = 0;
};
