-- The game's particle effects, their sprite table and textures, in package
-- "default" (made by tools/particle_maker).
name = "default"
filelist = {
  { name = "hint_fx", filename = "/particles/hint_fx.xml" },
  { name = "explosion_orange_tile_fx", filename = "/particles/explosion_orange_tile_fx.xml" },
  { name = "wave_hor_fx", filename = "/particles/wave_hor_fx.xml" },
  { name = "wave_ver_fx", filename = "/particles/wave_ver_fx.xml" },
  { name = "wave_tl_fx", filename = "/particles/wave_tl_fx.xml" },
  { name = "wave_tr_fx", filename = "/particles/wave_tr_fx.xml" },
  { name = "light_fx", filename = "/particles/light_fx.xml" },
  { name = "meteorite_fx", filename = "/particles/meteorite_fx.xml" },
  { name = "chip_pop_fx", filename = "/particles/chip_pop_fx.xml" },
  { name = "bonus_blast_fx", filename = "/particles/bonus_blast_fx.xml" },
  { name = "remove_mark_effect_fx", filename = "/particles/remove_mark_effect_fx.xml" },
  { name = "particles_lua", filename = "/particles/particles.lua" },
  { name = "particle_sheet_image", filename = "/particles/particles.png" },
}
