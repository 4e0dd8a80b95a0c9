#pragma once
#include "animationeditor/markers/marker.h"
#include "game_level/game_helper.h"
#include "game_state_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}
class GameField;
class Mode;

// The game state in which a level is played, registered as "GameLevel". The
// game-state manager owns it. The current mode drives it: the mode sets
// itself before it asks for the level. Helpers, bonuses and effects whose
// animation must end before play goes on lock the level while it runs; the
// field, its helpers and the mode consult the lock. What is here runs on the
// main thread.
class GameLevel : public IGameState, public AE::MarkerListener
{
public:
    GameLevel();
    // Deletes the level scene; the helpers still listed are dropped, not
    // deleted.
    ~GameLevel() override;

    // The level's field; null while the level is not loaded.
    GameField* getField() const { return mField; }

    // The mode that drives the level; not owned, null when none.
    void setMode(Mode* mode) { mMode = mode; }
    Mode* getMode() const { return mMode; }

    // A counter: each lock needs its unlock; unlocking an unlocked level
    // leaves it unlocked (the counter never goes below 0).
    void lock();
    void unlock();
    bool isLocked() const { return mLockCount > 0; }

    // The field's fade-in factor, 0 to 1; 1 until a fade starts.
    float getAlpha() const { return mAlpha; }

    // The helpers, greatest priority first; not owned (the mode owns them).
    // Adding a helper already listed does nothing; a helper listed by
    // another level leaves that list first.
    void addHelper(GameHelper* helper);
    // Drops the helper's entry; the helper is not deleted.
    void removeHelper(GameHelper* helper);
    // Greatest priority first; helpers of equal priority keep their order of
    // addition.
    void sortHelpers();
    const std::vector<GameHelper*>& getHelpers() const { return mHelpers; }

    // Plays the level scene's marker of that name, after stopping the one the
    // level played before, and listens for its end. Nothing without a level
    // scene; a name the scene lacks only stops the marker played before.
    void playMarker(const std::string& name);

    // The end of the level-scene marker: the game-field node goes back to
    // time 0 and no level-scene marker plays any more.
    void onMarkerFinished(AE::Marker* marker) override;

protected:
    // The field the level plays; not owned here.
    void setField(GameField* field) { mField = field; }

    // Empties the helper list; the helpers are not deleted.
    void clearHelpers();

    // The field's fade-in starts: alpha 0, climbing to 1 over two seconds.
    void startFadeIn();
    // Advances a running fade-in by the step. True when a fade-in ran in
    // this step: the level takes no click in such a step.
    bool updateFadeIn(float dt);

private:
    // Owned; null when none.
    std::unique_ptr<AE::ISceneNode> mLevelScene;
    // The level-scene marker the level plays; a marker of the level scene,
    // null when none plays.
    AE::Marker* mLevelSceneMarker = nullptr;
    // The level scene's node "#game_field"; the field is placed on it.
    AE::ISceneNode* mGameFieldNode = nullptr;
    GameField* mField = nullptr;
    Mode* mMode = nullptr;
    // The field's fade-in: while fading, alpha climbs from 0 to 1.
    bool mFading = false;
    float mAlpha = 1.0f;
    int32_t mLockCount = 0;
    std::vector<GameHelper*> mHelpers;
    uint64_t mNextAddition = 0;
};
