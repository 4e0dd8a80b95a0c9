-- Sprites of "normalmaps_sprites" (made by tools/art_maker).
explosion_normalmap = { Image0 = "normalmaps_image", SrcRect0 = { 0, 0, 64, 64 } }
fire_normalmap = { Image0 = "normalmaps_image", SrcRect0 = { 64, 0, 128, 64 } }
