-- Sprites of "ui_sprites" (made by tools/art_maker).
s_buster_gefest_busters_psd = { Image0 = "buster_gefest_image", SrcRect0 = { 0, 0, 64, 64 } }
s_buster_afrod_busters_psd = { Image0 = "buster_afrod_image", SrcRect0 = { 0, 0, 64, 64 } }
s_buster_zeus_busters_psd = { Image0 = "buster_zeus_image", SrcRect0 = { 0, 0, 64, 64 } }
s_buster_artem_busters_psd = { Image0 = "buster_artem_image", SrcRect0 = { 0, 0, 64, 64 } }
s_buster_ares_busters_psd = { Image0 = "buster_ares_image", SrcRect0 = { 0, 0, 64, 64 } }
s_menu_button = { Image0 = "menu_button_image", SrcRect0 = { 0, 0, 64, 64 } }
s_plus_5_icon_ui_p_psd = { Image0 = "plus_moves_image", SrcRect0 = { 0, 0, 64, 64 } }
s_plus_5_time_icon_ui_p_psd = { Image0 = "plus_time_image", SrcRect0 = { 0, 0, 64, 64 } }
s_silver_coin_ui = { Image0 = "silver_coin_image", SrcRect0 = { 0, 0, 32, 32 } }
s_gold_coin_ui = { Image0 = "gold_coin_image", SrcRect0 = { 0, 0, 32, 32 } }
s_goal_check_ui = { Image0 = "goal_check_image", SrcRect0 = { 0, 0, 32, 32 } }
s_goal_uncheck_ui = { Image0 = "goal_uncheck_image", SrcRect0 = { 0, 0, 32, 32 } }
s_dialog_panel = { Image0 = "dialog_panel_image", SrcRect0 = { 0, 0, 480, 360 } }
s_dialog_button = { Image0 = "dialog_button_image", SrcRect0 = { 0, 0, 160, 56 } }
