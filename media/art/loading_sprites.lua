-- Sprites of "loading_sprites" (made by tools/art_maker).
s_loading_back = { Image0 = "loading_back_image", SrcRect0 = { 0, 0, 64, 64 } }
s_loading_spinner = { Image0 = "loading_spinner_image", SrcRect0 = { 0, 0, 64, 64 } }
