-- Sprites of "logo_sprites" (made by tools/art_maker).
s_logo_studio = { Image0 = "logo_studio_image", SrcRect0 = { 0, 0, 480, 270 } }
