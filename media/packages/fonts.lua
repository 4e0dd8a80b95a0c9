-- The game's fonts and font presets, in package "default" (made by
-- tools/font_maker; the presets are written by hand).
name = "default"
filelist = {
  { name = "font2_image", filename = "/fonts/font2.png" },
  { name = "font2_fnt", filename = "/fonts/font2.lua" },
  { name = "system_font_fnt", filename = "/fonts/system_font.lua" },
  { name = "small_font_image", filename = "/fonts/small_font.png" },
  { name = "small_font_2x_image", filename = "/fonts/small_font_2x.png" },
  { name = "small_font_fnt", filename = "/fonts/small_font.lua" },
  { name = "font_presets_lua", filename = "/fonts/font_presets.lua" },
}
