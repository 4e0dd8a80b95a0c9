-- The field's cell sprites (made by tools/art_maker): a plain cell, then the
-- looks of one and of two tile layers. A level's cells may not be more solid
-- than this list is long.
CellSprites = {
  { file = "game_field_sprites", table = "s_cell" },
  { file = "game_field_sprites", table = "s_tile_1" },
  { file = "game_field_sprites", table = "s_tile_2" },
}
