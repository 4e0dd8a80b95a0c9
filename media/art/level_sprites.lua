-- Sprites of "level_sprites" (made by tools/art_maker).
s_level_back = { Image0 = "level_back_image", SrcRect0 = { 0, 0, 64, 64 } }
s_field_frame = { Image0 = "field_frame_image", SrcRect0 = { 0, 0, 540, 540 } }
s_score_bar_back = { Image0 = "score_bar_back_image", SrcRect0 = { 0, 0, 256, 24 } }
s_score_bar_fill = { Image0 = "score_bar_fill_image", SrcRect0 = { 0, 0, 240, 16 } }
s_score_knob = { Image0 = "score_knob_image", SrcRect0 = { 0, 0, 24, 24 } }
s_score_star = { Image0 = "score_star_image", SrcRect0 = { 0, 0, 32, 32 } }
s_effect_band = { Image0 = "effect_band_image", SrcRect0 = { 0, 0, 64, 64 } }
