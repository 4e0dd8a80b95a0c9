-- Sprites of "main_menu_sprites" (made by tools/art_maker).
s_main_menu_sky = { Image0 = "main_menu_sky_image", SrcRect0 = { 0, 0, 128, 128 } }
s_main_menu_hill = { Image0 = "main_menu_hill_image", SrcRect0 = { 0, 0, 256, 160 } }
s_main_menu_flag = { Image0 = "main_menu_flag_image", SrcRect0 = { 0, 0, 128, 80 } }
s_main_menu_water = { Image0 = "main_menu_water_image", SrcRect0 = { 0, 0, 256, 96 } }
s_main_menu_button = { Image0 = "main_menu_button_image", SrcRect0 = { 0, 0, 256, 60 } }
s_main_menu_social_plate = { Image0 = "main_menu_social_plate_image", SrcRect0 = { 0, 0, 80, 80 } }
s_main_menu_social_button = { Image0 = "main_menu_social_button_image", SrcRect0 = { 0, 0, 64, 64 } }
