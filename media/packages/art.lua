-- The game's pictures and their sprite tables with the XML twins, in
-- package "default" (made by tools/art_maker).
name = "default"
filelist = {
  { name = "other_sprites", filename = "/art/other_sprites.lua" },
  { name = "other_sxml", filename = "/art/other_sprites.xml" },
  { name = "ui_sprites", filename = "/art/ui_sprites.lua" },
  { name = "ui_sxml", filename = "/art/ui_sprites.xml" },
  { name = "loading_sprites", filename = "/art/loading_sprites.lua" },
  { name = "loading_sxml", filename = "/art/loading_sprites.xml" },
  { name = "chips_sprites", filename = "/art/chips_sprites.lua" },
  { name = "chips_sxml", filename = "/art/chips_sprites.xml" },
  { name = "game_field_sprites", filename = "/art/game_field_sprites.lua" },
  { name = "game_field_sxml", filename = "/art/game_field_sprites.xml" },
  { name = "normalmaps_sprites", filename = "/art/normalmaps_sprites.lua" },
  { name = "normalmaps_sxml", filename = "/art/normalmaps_sprites.xml" },
  { name = "cursor_image", filename = "/art/cursor.png" },
  { name = "buster_gefest_image", filename = "/art/buster_gefest.png" },
  { name = "buster_afrod_image", filename = "/art/buster_afrod.png" },
  { name = "buster_zeus_image", filename = "/art/buster_zeus.png" },
  { name = "buster_artem_image", filename = "/art/buster_artem.png" },
  { name = "buster_ares_image", filename = "/art/buster_ares.png" },
  { name = "loading_back_image", filename = "/art/loading_back.png" },
  { name = "loading_spinner_image", filename = "/art/loading_spinner.png" },
  { name = "chips_image", filename = "/art/chips.png" },
  { name = "game_field_image", filename = "/art/game_field.png" },
  { name = "normalmaps_image", filename = "/art/normalmaps.png" },
  { name = "cells_lua", filename = "/art/cells.lua" },
}
