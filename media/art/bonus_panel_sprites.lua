-- Sprites of "bonus_panel_sprites" (made by tools/art_maker).
s_bonus_panel_back = { Image0 = "bonus_panel_back_image", SrcRect0 = { 0, 0, 408, 88 } }
s_bonus_slot = { Image0 = "bonus_slot_image", SrcRect0 = { 0, 0, 72, 72 } }
s_bonus_lock = { Image0 = "bonus_lock_image", SrcRect0 = { 0, 0, 40, 40 } }
s_bonus_plus = { Image0 = "bonus_plus_image", SrcRect0 = { 0, 0, 28, 28 } }
s_bonus_buy = { Image0 = "bonus_buy_image", SrcRect0 = { 0, 0, 44, 22 } }
s_bonus_count = { Image0 = "bonus_count_image", SrcRect0 = { 0, 0, 28, 28 } }
s_bonus_shade = { Image0 = "bonus_shade_image", SrcRect0 = { 0, 0, 64, 64 } }
s_bonus_glow = { Image0 = "bonus_glow_image", SrcRect0 = { 0, 0, 80, 80 } }
