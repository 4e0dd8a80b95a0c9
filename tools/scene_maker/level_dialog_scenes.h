#pragma once
// The level's start dialog, its win dialog and the passive bonus's
// description, written from code: each a scene and the Lua layout that
// shows it.
#include <string>

namespace ZKScene {

// "win_level_window_scene_xml" and the layout "win_level_window_ui".
std::string winLevelWindowScene();
std::string winLevelWindowLayout();
// "play_level_window_scene_xml" and the layout "play_level_window_ui".
std::string playLevelWindowScene();
std::string playLevelWindowLayout();
// "info_passive_bonus_window_scene_xml" and the layout
// "info_passive_bonus_window_ui".
std::string infoPassiveBonusWindowScene();
std::string infoPassiveBonusWindowLayout();

} // namespace ZKScene
