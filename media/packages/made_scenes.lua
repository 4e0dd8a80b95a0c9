-- The scenes and layouts made by tools/scene_maker, in package "default".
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
  { name = "win_level_window_scene_xml", filename = "/scenes/win_level_window_scene.xml" },
  { name = "play_level_window_scene_xml", filename = "/scenes/play_level_window_scene.xml" },
  { name = "info_passive_bonus_window_scene_xml", filename = "/scenes/info_passive_bonus_window_scene.xml" },
  { name = "win_level_window_ui", filename = "/ui/win_level_window.lua" },
  { name = "play_level_window_ui", filename = "/ui/play_level_window.lua" },
  { name = "info_passive_bonus_window_ui", filename = "/ui/info_passive_bonus_window.lua" },
}
