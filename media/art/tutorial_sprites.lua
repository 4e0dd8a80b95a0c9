-- Sprites of "tutorial_sprites" (made by tools/art_maker).
s_tutorial_panel = { Image0 = "tutorial_panel_image", SrcRect0 = { 0, 0, 360, 140 } }
s_tutorial_close = { Image0 = "tutorial_close_image", SrcRect0 = { 0, 0, 40, 40 } }
s_tutorial_arrow_0 = { Image0 = "tutorial_arrow_0_image", SrcRect0 = { 0, 0, 64, 64 } }
s_tutorial_arrow_90 = { Image0 = "tutorial_arrow_90_image", SrcRect0 = { 0, 0, 64, 64 } }
s_tutorial_arrow_180 = { Image0 = "tutorial_arrow_180_image", SrcRect0 = { 0, 0, 64, 64 } }
s_tutorial_arrow_270 = { Image0 = "tutorial_arrow_270_image", SrcRect0 = { 0, 0, 64, 64 } }
s_tutorial_aura = { Image0 = "tutorial_aura_image", SrcRect0 = { 0, 0, 96, 96 } }
s_mask_1x1 = { Image0 = "tutorial_mask_1x1_image", SrcRect0 = { 0, 0, 75, 75 } }
s_mask_2x1 = { Image0 = "tutorial_mask_2x1_image", SrcRect0 = { 0, 0, 118, 75 } }
s_mask_1x2 = { Image0 = "tutorial_mask_1x2_image", SrcRect0 = { 0, 0, 75, 118 } }
s_mask_3x1 = { Image0 = "tutorial_mask_3x1_image", SrcRect0 = { 0, 0, 161, 75 } }
s_mask_1x3 = { Image0 = "tutorial_mask_1x3_image", SrcRect0 = { 0, 0, 75, 161 } }
s_mask_2x2 = { Image0 = "tutorial_mask_2x2_image", SrcRect0 = { 0, 0, 118, 118 } }
s_mask_round = { Image0 = "tutorial_mask_round_image", SrcRect0 = { 0, 0, 112, 112 } }
