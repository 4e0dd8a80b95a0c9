-- The sounds loaded with the chips: { filename = sound resource id, volume,
-- group (0 effects, 1 music, 2 follows the music option), looped (1 or 0),
-- priority (higher ranks first among the effects) }.
SoundResources = {
  { filename = "button_clicked_sound", volume = 0.8, group = 0, looped = 0, priority = 20 },
  { filename = "wrong_click_sound", volume = 1.0, group = 0, looped = 0, priority = 0 },
  { filename = "click_miss_sound", volume = 0.8, group = 0, looped = 0, priority = 1 },
  { filename = "tile_destroy_sound", volume = 1.0, group = 0, looped = 0, priority = 11 },
  { filename = "combo3_sound", volume = 0.9, group = 0, looped = 0, priority = 12 },
  { filename = "combo4_sound", volume = 0.9, group = 0, looped = 0, priority = 13 },
  { filename = "combo5_sound", volume = 0.9, group = 0, looped = 0, priority = 14 },
  { filename = "combo6_sound", volume = 0.9, group = 0, looped = 0, priority = 15 },
  { filename = "combo7_sound", volume = 0.9, group = 0, looped = 0, priority = 16 },
  { filename = "combo8_sound", volume = 0.9, group = 0, looped = 0, priority = 17 },
  { filename = "combo9_sound", volume = 0.9, group = 0, looped = 0, priority = 18 },
  { filename = "combo10_sound", volume = 0.9, group = 0, looped = 0, priority = 19 },
  { filename = "combo11_sound", volume = 0.9, group = 0, looped = 0, priority = 20 },
}
