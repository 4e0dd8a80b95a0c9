-- Sprites of "other_sprites" (made by tools/art_maker).
s_cursor = { Image0 = "cursor_image", SrcRect0 = { 0, 0, 32, 32 } }
