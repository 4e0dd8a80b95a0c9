-- Sprites of "social_sprites" (made by tools/art_maker).
s_face1 = { Image0 = "face1_image", SrcRect0 = { 0, 0, 64, 64 } }
