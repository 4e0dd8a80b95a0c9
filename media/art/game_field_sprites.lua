-- Sprites of "game_field_sprites" (made by tools/art_maker).
s_cell = { Image0 = "game_field_image", SrcRect0 = { 0, 0, 48, 48 } }
s_tile_1 = { Image0 = "game_field_image", SrcRect0 = { 48, 0, 96, 48 } }
s_tile_2 = { Image0 = "game_field_image", SrcRect0 = { 96, 0, 144, 48 } }
s_blind_tile = { Image0 = "game_field_image", SrcRect0 = { 144, 0, 192, 48 },
  Animation = { loop = 0, Frames = {
    { duration = 0.05, SrcRect0 = { 144, 0, 192, 48 } }, { duration = 0, SrcRect0 = { 144, 0, 192, 48 } },
    { duration = 0.05, SrcRect0 = { 0, 48, 48, 96 } }, { duration = 0, SrcRect0 = { 0, 48, 48, 96 } },
    { duration = 0.05, SrcRect0 = { 48, 48, 96, 96 } }, { duration = 0, SrcRect0 = { 48, 48, 96, 96 } },
    { duration = 0.05, SrcRect0 = { 96, 48, 144, 96 } }, { duration = 0, SrcRect0 = { 96, 48, 144, 96 } },
    { duration = 0.05, SrcRect0 = { 144, 48, 192, 96 } }, { duration = 0, SrcRect0 = { 144, 48, 192, 96 } },
    { duration = 0.05, SrcRect0 = { 0, 96, 48, 144 } }, { duration = 0, SrcRect0 = { 0, 96, 48, 144 } },
  } } }
s_p_0_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_1_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_2_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_3_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_4_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_5_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_6_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_7_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_8_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_9_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_10_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_11_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_12_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_13_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_14_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_15_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_16_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_17_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_18_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_19_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_20_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_21_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_22_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_23_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_24_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_25_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_26_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_27_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_28_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_29_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_30_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_p_31_shadows_psd = { Image0 = "game_field_image", SrcRect0 = { 48, 96, 96, 144 }, Size = { 43, 43 } }
s_steps_levels_times_steps_psd = { Image0 = "game_field_image", SrcRect0 = { 96, 96, 144, 144 } }
s_time_levels_times_steps_psd = { Image0 = "game_field_image", SrcRect0 = { 144, 96, 192, 144 } }
