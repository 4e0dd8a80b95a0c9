-- The scenes made by tools/scene_maker, in package "default".
name = "default"
filelist = {
  { name = "level_back_1_scene_xml", filename = "/scenes/level_back_1_scene.xml" },
  { name = "level_field_1_scene_xml", filename = "/scenes/level_field_1_scene.xml" },
  { name = "win_effect_scene_xml", filename = "/scenes/win_effect_scene.xml" },
  { name = "fail_effect_scene_xml", filename = "/scenes/fail_effect_scene.xml" },
  { name = "no_more_moves_effect_xml", filename = "/scenes/no_more_moves_effect.xml" },
  { name = "no_possible_moves_effect_xml", filename = "/scenes/no_possible_moves_effect.xml" },
  { name = "time_up_xml", filename = "/scenes/time_up.xml" },
  { name = "score_scene_xml", filename = "/scenes/score_scene.xml" },
  { name = "score_text_scene_xml", filename = "/scenes/score_text_scene.xml" },
  { name = "limit_helper_scene_xml", filename = "/scenes/limit_helper_scene.xml" },
  { name = "limit_preview_xml", filename = "/scenes/limit_preview.xml" },
  { name = "move_warning_xml", filename = "/scenes/move_warning.xml" },
  { name = "goals_dial_scene_xml", filename = "/scenes/goals_dial_scene.xml" },
  { name = "confirm_exit_level_window_scene_xml", filename = "/scenes/confirm_exit_level_window_scene.xml" },
  { name = "exit_question_window_scene_xml", filename = "/scenes/exit_question_window_scene.xml" },
  { name = "help_window_scene_xml", filename = "/scenes/help_window_scene.xml" },
  { name = "authors_window_scene_xml", filename = "/scenes/authors_window_scene.xml" },
  { name = "ingame_menu_scene_xml", filename = "/scenes/ingame_menu_scene.xml" },
  { name = "fail_level_window_scene_xml", filename = "/scenes/fail_level_window_scene.xml" },
  { name = "nomoves_level_window_scene_xml", filename = "/scenes/nomoves_level_window_scene.xml" },
}
