-- The sprites the particle effects draw with (made by tools/particle_maker).
spark = { Image0 = "particle_sheet_image", SrcRect0 = { 64, 0, 16, 16 } }
glow = { Image0 = "particle_sheet_image", SrcRect0 = { 0, 0, 64, 64 } }
