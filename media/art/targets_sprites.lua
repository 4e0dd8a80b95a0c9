-- Sprites of "targets_sprites" (made by tools/art_maker).
s_walls_ui_p_psd = { Image0 = "target_walls_image", SrcRect0 = { 0, 0, 48, 48 } }
s_tiles_ui_p_psd = { Image0 = "target_tiles_image", SrcRect0 = { 0, 0, 48, 48 } }
s_falling_ui_p_psd = { Image0 = "target_falling_image", SrcRect0 = { 0, 0, 48, 48 } }
s_strong_wall_ui_p_psd = { Image0 = "target_strong_wall_image", SrcRect0 = { 0, 0, 48, 48 } }
s_chip_up_ui_p_psd = { Image0 = "target_chip_up_image", SrcRect0 = { 0, 0, 48, 48 } }
s_Layer_4_panel_valuta_psd = { Image0 = "price_mark_silver_image", SrcRect0 = { 0, 0, 28, 28 } }
s_Layer_3_panel_valuta_psd = { Image0 = "price_mark_gold_image", SrcRect0 = { 0, 0, 28, 28 } }
s_Layer_5_panel_valuta_psd = { Image0 = "price_mark_star_image", SrcRect0 = { 0, 0, 28, 28 } }
