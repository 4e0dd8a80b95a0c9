-- The dialogs' layouts made by tools/scene_maker, in package "default".
name = "default"
filelist = {
  { name = "confirm_exit_level_window_ui", filename = "/ui/confirm_exit_level_window.lua" },
  { name = "exit_question_window_ui", filename = "/ui/exit_question_window.lua" },
  { name = "help_window_ui", filename = "/ui/help_window.lua" },
  { name = "authors_window_ui", filename = "/ui/authors_window.lua" },
  { name = "ingame_menu_ui", filename = "/ui/ingame_menu.lua" },
  { name = "fail_level_window_ui", filename = "/ui/fail_level_window.lua" },
  { name = "nomoves_level_window_ui", filename = "/ui/nomoves_level_window.lua" },
}
