#pragma once
// The dialogs the level's end and the menus open, and the menus themselves,
// written from code with the dialog-scene writer: each a scene and the Lua
// layout that shows it.
#include <string>

namespace ZKScene {

// "confirm_exit_level_window_scene_xml" and the layout
// "confirm_exit_level_window_ui": the question before a level is left.
std::string confirmExitLevelWindowScene();
std::string confirmExitLevelWindowLayout();
// "exit_question_window_scene_xml" and "exit_question_window_ui": the
// question before the game quits.
std::string exitQuestionWindowScene();
std::string exitQuestionWindowLayout();
// "help_window_scene_xml" and "help_window_ui".
std::string helpWindowScene();
std::string helpWindowLayout();
// "authors_window_scene_xml" and "authors_window_ui": the credits.
std::string authorsWindowScene();
std::string authorsWindowLayout();
// "ingame_menu_scene_xml" and "ingame_menu_ui".
std::string ingameMenuScene();
std::string ingameMenuLayout();
// "map_menu_scene_xml" and "map_menu_ui".
std::string mapMenuScene();
std::string mapMenuLayout();
// "options_window_scene_xml" and "options_window_ui": with the check boxes
// "checkFullScreen" and "checkGameCursor" and the markers "ingame_menu" and
// "main_menu".
std::string optionsWindowScene();
std::string optionsWindowLayout();
// "reset_question_window_scene_xml" and "reset_question_window_ui": the
// scene node "btnAccept" is held, "btnReject" is a button.
std::string resetQuestionWindowScene();
std::string resetQuestionWindowLayout();
// "fail_level_window_scene_xml" and "fail_level_window_ui".
std::string failLevelWindowScene();
std::string failLevelWindowLayout();
// "nomoves_level_window_scene_xml" and "nomoves_level_window_ui".
std::string nomovesLevelWindowScene();
std::string nomovesLevelWindowLayout();
// "short_of_money_window_scene_xml" and "short_of_money_window_ui": the
// message "Not enough silver" (or gold) with "#title", "#text" and
// "btnClose".
std::string shortOfMoneyWindowScene();
std::string shortOfMoneyWindowLayout();

} // namespace ZKScene
