-- Sprites of "freezing_ring_sprites" (made by tools/art_maker).
s_freezing_ring = { Image0 = "freezing_ring_image", SrcRect0 = { 0, 0, 128, 128 } }
