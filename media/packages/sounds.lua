-- The game's sounds and their table, in package "default".
name = "default"
filelist = {
  { name = "sound_resources_lua", filename = "/sounds/sound_resources.lua" },
  { name = "button_clicked_sound", filename = "/sounds/button_clicked.ogg" },
  { name = "wrong_click_sound", filename = "/sounds/wrong_click.ogg" },
  { name = "click_miss_sound", filename = "/sounds/click_miss.ogg" },
  { name = "tile_destroy_sound", filename = "/sounds/tile_destroy.ogg" },
  { name = "combo3_sound", filename = "/sounds/combo3.ogg" },
  { name = "combo4_sound", filename = "/sounds/combo4.ogg" },
  { name = "combo5_sound", filename = "/sounds/combo5.ogg" },
  { name = "combo6_sound", filename = "/sounds/combo6.ogg" },
  { name = "combo7_sound", filename = "/sounds/combo7.ogg" },
  { name = "combo8_sound", filename = "/sounds/combo8.ogg" },
  { name = "combo9_sound", filename = "/sounds/combo9.ogg" },
  { name = "combo10_sound", filename = "/sounds/combo10.ogg" },
  { name = "combo11_sound", filename = "/sounds/combo11.ogg" },
  { name = "game_level_ambient_sound_1_sound", filename = "/sounds/game_level_ambient_sound_1.ogg" },
  { name = "flight_silver_star_the_level_sound", filename = "/sounds/flight_silver_star_the_level.ogg" },
  { name = "fusion_chip_effect_sound", filename = "/sounds/fusion_chip_effect.ogg" },
  { name = "comet_bonus_sound", filename = "/sounds/comet_bonus.ogg" },
  { name = "light_bonus_sound", filename = "/sounds/light_bonus.ogg" },
}
