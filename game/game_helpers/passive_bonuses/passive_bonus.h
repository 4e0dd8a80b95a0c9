#pragma once
#include "game_level/game_helper.h"
#include "vector2.h"

class GameField;
class PassiveBonusHelper;

// The passive bonuses, by the index the profile keeps their flags under.
enum PassiveBonusId : int
{
    ColorPassiveBonusId = 0,
    MovesPassiveBonusId = 1,
    BoomPassiveBonusId = 2,
};

// One passive bonus bought before a level: it fires by itself when the level
// begins, announces itself with a marker of "bonus_effects_scene_xml" over
// the field, works when the announcement is over and then consumes its
// purchase. The bonuses of a level run one at a time: a running one blocks
// the others, which wait (pending) until it has finished and the field has
// settled. Main thread only.
class PassiveBonus
{
public:
    PassiveBonus() = default;
    // The helper deletes its bonuses through this base: without a virtual
    // destructor the derived parts would never be destroyed.
    virtual ~PassiveBonus() = default;
    PassiveBonus(const PassiveBonus&) = delete;
    PassiveBonus& operator=(const PassiveBonus&) = delete;

    virtual void update(float dt) { (void)dt; }
    virtual void render() {}
    virtual ZK::Vector2 getSize() const { return ZK::Vector2(0.0f, 0.0f); }
    virtual int getType() const = 0;
    // Locks the level and starts the bonus, or leaves it pending while
    // another bonus runs.
    virtual void activate() {}
    // Told after every destroyed group; the bonuses ignore it.
    virtual void onLevelEvent() {}

    // The purchase is consumed: the profile's flag is cleared, the bonus is
    // used and no longer running, and the others may start.
    void finish();

    void setOwner(PassiveBonusHelper* owner) { mOwner = owner; }
    PassiveBonusHelper* getOwner() const { return mOwner; }
    void setBlocked(bool blocked) { mBlocked = blocked; }
    bool isBlocked() const { return mBlocked; }
    bool isUsed() const { return mUsed; }
    bool isRunning() const { return mRunning; }
    bool isPending() const { return mPending; }
    void setPosition(const ZK::Vector2& position) { mPosition = position; }
    const ZK::Vector2& getPosition() const { return mPosition; }

    // The level and field the bonus plays in: its helper's level, else the
    // game-state manager's current one; null when there is none.
    class GameLevel* getLevel() const;
    GameField* getField() const;

    // No playable cell is empty or holds a moving chip, and no chip moved in
    // the field's last update.
    static bool isFieldSettled(GameField& field);
    // Where every passive bonus announces itself: the middle of the field
    // (spawn row counted), lowered by a cell when the row count is odd, in
    // field pixels.
    static ZK::Vector2 getAnnouncementPoint(const GameField& field);

protected:
    // The shared activation: lock the level, then start at once, or wait
    // while another bonus runs.
    void activateLocked();
    // Starts a pending bonus once nothing blocks it and the field has
    // settled; called from the bonuses' updates.
    void startWhenReady();
    // Blocks the others and plays the announcement; false when there is no
    // field to play it on.
    bool announce(class SceneEffectListener* listener, const char* marker);
    // The bonus's own start (step after activation or a pending wait).
    virtual void start() = 0;

    PassiveBonusHelper* mOwner = nullptr;
    bool mBlocked = false;
    bool mUsed = false;
    bool mRunning = false;
    ZK::Vector2 mPosition;
    bool mPending = false;
};

// The level helper that holds the level's passive bonuses (at most one of
// each kind), lays them out in a row around its position, runs them and
// tells the mode whether one is still running. Owns its bonuses.
class PassiveBonusHelper : public GameHelper
{
public:
    static constexpr int kMaxBonuses = 3;
    static constexpr float kSpacing = 10.0f;

    PassiveBonusHelper() = default;
    ~PassiveBonusHelper() override;

    // Enabled again, every bonus deleted.
    void reset() override;
    int getType() const override { return 6; }
    void update(float dt) override;
    void drawOverField() override;

    // Takes the bonus over, sets its owner and lays the row out again. A
    // fourth bonus (or null) is refused and deleted: the row holds three.
    void addBonus(PassiveBonus* bonus);
    void setPosition(const ZK::Vector2& position);
    const ZK::Vector2& getPosition() const { return mPosition; }

    // While enabled: activates every bonus not used yet.
    void activateAll();
    // While enabled: tells every bonus not used yet of the level event.
    void notifyAll();
    // Some bonus is running: the level does not end meanwhile.
    bool isBusy() const;
    // Sets, respectively clears, the blocked flag of every other bonus.
    void disableOthers(PassiveBonus* bonus);
    void enableOthers(PassiveBonus* bonus);

    // A disabled helper neither activates nor notifies its bonuses (the
    // level's end switches it off).
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }

    int getCount() const { return mCount; }
    PassiveBonus* getBonus(int index) const { return index >= 0 && index < mCount ? mBonuses[index] : nullptr; }

private:
    void layout();

    PassiveBonus* mBonuses[kMaxBonuses] = {};
    int mCount = 0;
    bool mEnabled = true;
    ZK::Vector2 mPosition;
};
