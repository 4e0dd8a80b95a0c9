-- Resources of package "default": resource id -> path under the media root.
name = "default"
filelist = {
  { name = "platform_config_lua", filename = "/platform_config.lua" },
  { name = "gamefield_lua", filename = "/gamefield.lua" },
  { name = "main_mode_lua", filename = "/main_mode.lua" },
  { name = "main_mode_bonus_lua", filename = "/main_mode_bonus.lua" },
  { name = "logo_xml", filename = "/logo.xml" },
  { name = "level_1_lua", filename = "/levels/level_1.lua" },
  { name = "level_2_lua", filename = "/levels/level_2.lua" },
  { name = "level_3_lua", filename = "/levels/level_3.lua" },
  { name = "level_4_lua", filename = "/levels/level_4.lua" },
  { name = "level_5_lua", filename = "/levels/level_5.lua" },
  { name = "level_6_lua", filename = "/levels/level_6.lua" },
  { name = "level_7_lua", filename = "/levels/level_7.lua" },
  { name = "level_8_lua", filename = "/levels/level_8.lua" },
  { name = "tutorial_lua", filename = "/tutorial/tutorial.lua" },
  { name = "tutorial_basics_lua", filename = "/tutorial/basics.lua" },
  { name = "tutorial_boosters_lua", filename = "/tutorial/boosters.lua" },
  { name = "tutorial_passive_lua", filename = "/tutorial/passive.lua" },
}
