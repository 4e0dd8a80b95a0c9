/*
 * Answers the lessons' questions about the running game and reads the keys their tables share.
 * Each query walks down from a singleton, through the level to its mode or field or through the
 * properties to the profile, and gives null, false, zero or an empty string when a link is
 * missing. Nothing is cached here, so an answer holds for the moment of the call.
 */
#include "tutorial/lesson_context.h"

#include "game_field.h"
#include "game_helpers/goals_helper.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"

namespace tutorial {

GameLevel* getLevel()
{
    if (!GameStateManager::hasInstance())
        return nullptr;
    // The cast gives null both when no such state is found and when the state found is of another
    // type.
    return dynamic_cast<GameLevel*>(GameStateManager::getInstance()->findState("GameLevel"));
}

MainMode* getMainMode()
{
    GameLevel* level = getLevel();
    return level != nullptr ? dynamic_cast<MainMode*>(level->getMode()) : nullptr;
}

bool slotBox(const std::string& slot, ZK::Vector2& topLeft, ZK::Vector2& bottomRight)
{
    MainMode* mode = getMainMode();
    // The helper is tested before getShownBox runs, and for a slot other than "goals" both corners
    // stay as the caller left them.
    GoalsHelper* goals = mode != nullptr ? mode->getGoalsHelper() : nullptr;
    // The panel stands at the anchor: the mode lays it out before a turn of
    // the screen reaches the lessons.
    return slot == "goals" && goals != nullptr && goals->getShownBox(topLeft, bottomRight);
}

ZK::Vector2 cellToScreen(const ZK::Vector2& cell)
{
    GameLevel* level = getLevel();
    GameField* field = level != nullptr ? level->getField() : nullptr;
    return field != nullptr ? field->cellToScreen(cell) : ZK::Vector2();
}

std::string getCurrentLevelId()
{
    MainMode* mode = getMainMode();
    return mode != nullptr ? mode->getLevelResourceId() : std::string();
}

bool isCurrentLevelPassed()
{
    MainMode* mode = getMainMode();
    return mode != nullptr && mode->isCurrentLevelPassed();
}

bool matchesLevel(const std::string& lessonLevel, const std::string& levelId)
{
    // With no main mode the id is empty: a lesson without a level still matches, one that names a
    // level does not.
    return lessonLevel.empty() || lessonLevel == levelId;
}

Profile* getProfile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

void saveProfile()
{
    if (GameProperties::hasInstance())
        GameProperties::getInstance()->save();
}

int shownOrientation()
{
    // Lessons index two-element arrays with this result, so any orientation but 1 folds to 0.
    return GameStateManager::hasInstance() && GameStateManager::getInstance()->getOrientation() == 1 ? 1 : 0;
}

std::string readString(ZK::LuaScript& data, const char* key)
{
    std::string value;
    data.getString(key, &value);
    return value;
}

std::string readString(ZK::LuaScript& data, const char* key, const char* fallback)
{
    std::string value;
    if (!data.getString(key, &value))
        value = fallback;
    return value;
}

ZK::Vector2 readVector(ZK::LuaScript& data, const char* key)
{
    ZK::Vector2 value;
    data.getVector2(key, &value);
    return value;
}

void readMaskOffsets(ZK::LuaScript& data, ZK::Vector2 offsets[2])
{
    readOrientedOffsets(data, "maskOffset", "horMaskOffset", "verMaskOffset", offsets);
}

void readArrowOffsets(ZK::LuaScript& data, ZK::Vector2 offsets[2])
{
    readOrientedOffsets(data, "arrowOffset", "horArrowOffset", "verArrowOffset", offsets);
}

void readOrientedOffsets(ZK::LuaScript& data, const char* both, const char* landscape, const char* portrait,
                         ZK::Vector2 offsets[2])
{
    // The shared key wins: when it is present, the two separate keys are not read.
    if (data.getVector2(both, &offsets[0])) {
        offsets[1] = offsets[0];
        return;
    }
    offsets[0] = readVector(data, landscape);
    offsets[1] = readVector(data, portrait);
}

} // namespace tutorial
