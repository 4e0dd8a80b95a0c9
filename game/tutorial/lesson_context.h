#pragma once
#include "vector2.h"

#include <string>

namespace ZK {
class LuaScript;
}
class GameLevel;
class MainMode;
class Profile;

// What the lessons know of the game around them: the level being played, the
// mode that plays it and the player's profile, each reached through its owner
// at the moment of asking (null when there is none), and the readers of the
// keys their data tables share. Main thread only.
namespace tutorial {

// The level state registered with the game-state manager, or null.
GameLevel* getLevel();
// The level's mode when it is the main mode, or null.
MainMode* getMainMode();
// The box round what the panel the mode places at the level's layout anchor
// `slot` shows, in design space, for a panel that measures it (the goals:
// their icons and counts); false otherwise.
bool slotBox(const std::string& slot, ZK::Vector2& topLeft, ZK::Vector2& bottomRight);
// The level's field turns a point in cell units into a design-space point;
// (0, 0) without a loaded field.
ZK::Vector2 cellToScreen(const ZK::Vector2& cell);
// The id under which the main mode knows the level it plays (empty without one).
std::string getCurrentLevelId();
// The player has won the main mode's current level before.
bool isCurrentLevelPassed();
// A lesson belongs to a level id when its own level is empty or that id.
bool matchesLevel(const std::string& lessonLevel, const std::string& levelId);
// The player's profile, or null before the game properties exist.
Profile* getProfile();
// Writes the profile file (nothing without the game properties).
void saveProfile();
// The orientation the game shows: 1 upright, else 0 (also without a
// game-state manager).
int shownOrientation();

// The string under `key` of the current table; empty when missing.
std::string readString(ZK::LuaScript& data, const char* key);
// The string under `key`, or `fallback` when the key is missing.
std::string readString(ZK::LuaScript& data, const char* key, const char* fallback);
// A pair of numbers under `key`; (0, 0) when missing.
ZK::Vector2 readVector(ZK::LuaScript& data, const char* key);
// The hole's offsets for landscape and portrait: "maskOffset" for both, else
// "horMaskOffset" and "verMaskOffset".
void readMaskOffsets(ZK::LuaScript& data, ZK::Vector2 offsets[2]);
// From the point a window shows to its arrow's tip, for landscape and
// portrait: "arrowOffset" for both, else "horArrowOffset" and
// "verArrowOffset".
void readArrowOffsets(ZK::LuaScript& data, ZK::Vector2 offsets[2]);
// Offsets for landscape and portrait: `both` for both, else `landscape` and
// `portrait`; (0, 0) when missing.
void readOrientedOffsets(ZK::LuaScript& data, const char* both, const char* landscape, const char* portrait,
                         ZK::Vector2 offsets[2]);

// The default arrow marker of a lesson's window.
inline constexpr const char* kDefaultArrowMarker = "90";

} // namespace tutorial
