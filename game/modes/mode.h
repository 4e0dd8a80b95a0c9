#pragma once
#include "vector2.h"

#include <map>
#include <string>
#include <vector>

namespace AE {
class DataStream;
}
namespace ZK {
class LuaState;
}
struct Cell;
class Chip;
struct ChipInfo;
struct BehaviorInfo;
class GameHelper;
// The level's end effects (0 win, 1 fail, 2 no more moves, 3 no possible
// moves, 4 time up), defined with the level state.
enum GameLevelEffect : int;

// A game mode: the rules between the menus and the level (which levels exist,
// which helpers a level gets, when it is won or lost, what is saved). The game
// knows a mode only through these operations; the base does nothing, answers
// false or null, and leaves saving and the level-started question to the mode.
//
// GameProperties creates the modes at start-up from the platform configuration,
// owns them and deletes them when it goes. Everything runs on the main thread.
class Mode
{
public:
    virtual ~Mode() = default;

    // Makes this mode the current one (GameProperties::setCurrentMode).
    virtual void activate();
    // Leaves no current mode.
    virtual void deactivate();
    // Adds the mode's own game states; once, in the application's create step.
    virtual void createStates() {}
    // The level's field has loaded the level.
    virtual void prepareLevel() {}
    // The chips of a newly loaded field have appeared.
    virtual void beginLevel() {}
    virtual void update(float /*dt*/) {}
    // A click selected `group` (the marked chips) at `cell`; true takes the
    // group over, and the field destroys nothing.
    virtual bool onGroupClicked(const Point& /*cell*/, const std::vector<Chip*>& /*group*/) { return false; }
    // After a click the field accepted: the snapshots of the chips it destroyed
    // (empty when the click selected no group) and the clicked cell.
    virtual void onMoveMade(const std::vector<ChipInfo>& /*group*/, const Point& /*cell*/) {}
    // An end effect of the level has finished playing.
    virtual void onEffectPlayed(GameLevelEffect /*effect*/) {}
    virtual void onStateEntered(const std::string& /*stateName*/) {}
    // A state switch left the state named so.
    virtual void onStateLeft(const std::string& /*stateName*/) {}
    // The mode's blob of the profile file.
    virtual void save(AE::DataStream& stream) = 0;
    virtual void load(AE::DataStream& stream) = 0;
    // The level file the field has just read: the mode reads its own keys.
    virtual void loadLevel(ZK::LuaState& /*level*/) {}
    // No group can be clicked any more.
    virtual void checkLevelEnd() {}
    virtual void onChipDestroyed(const ChipInfo& /*info*/) {}
    virtual void addChipScore(const BehaviorInfo& /*info*/, Chip* /*chip*/) {}
    // Places the mode's level interface for the orientation (1 portrait, 0 landscape).
    virtual void layoutInterface(int /*orientation*/) {}
    // A tile layer was taken off the cell.
    virtual void onTileDestroyed(const Cell& /*cell*/) {}
    // Back to the fresh state; true when only the progress is reset.
    virtual void reset(bool /*progressOnly*/) {}
    virtual void returnToLevel() {}
    virtual void showIngameMenu() {}
    // True keeps a destroyed chip from hitting its neighbour.
    virtual bool isChipBlocked(Chip* /*chip*/, Chip* /*neighbour*/) { return false; }
    // The level helper of that kind, or null.
    virtual GameHelper* getHelper(int /*kind*/) { return nullptr; }
    virtual bool isLevelStarted() = 0;
};

// A new mode of the named class, built with its parameters (a class may add
// the keys it looks up, with empty values); null for a name no class has.
Mode* createMode(const std::string& className, std::map<std::string, std::string>& params);
