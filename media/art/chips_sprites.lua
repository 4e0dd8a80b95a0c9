-- Sprites of "chips_sprites" (made by tools/art_maker).
s_chip_R = { Image0 = "chips_image", SrcRect0 = { 0, 0, 48, 48 } }
s_chip_select_R = { Image0 = "chips_image", SrcRect0 = { 48, 0, 96, 48 } }
s_chip_group_R = { Image0 = "chips_image", SrcRect0 = { 96, 0, 144, 48 } }
s_chip_hot_R = { Image0 = "chips_image", SrcRect0 = { 144, 0, 192, 48 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 144, 0, 192, 48 } }, { duration = 0, SrcRect0 = { 144, 0, 192, 48 } },
    { duration = 0.1, SrcRect0 = { 192, 0, 240, 48 } }, { duration = 0, SrcRect0 = { 192, 0, 240, 48 } },
    { duration = 0.1, SrcRect0 = { 240, 0, 288, 48 } }, { duration = 0, SrcRect0 = { 240, 0, 288, 48 } },
    { duration = 0.1, SrcRect0 = { 288, 0, 336, 48 } }, { duration = 0, SrcRect0 = { 288, 0, 336, 48 } },
  } } }
s_chip_G = { Image0 = "chips_image", SrcRect0 = { 336, 0, 384, 48 } }
s_chip_select_G = { Image0 = "chips_image", SrcRect0 = { 384, 0, 432, 48 } }
s_chip_group_G = { Image0 = "chips_image", SrcRect0 = { 432, 0, 480, 48 } }
s_chip_hot_G = { Image0 = "chips_image", SrcRect0 = { 0, 48, 48, 96 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 0, 48, 48, 96 } }, { duration = 0, SrcRect0 = { 0, 48, 48, 96 } },
    { duration = 0.1, SrcRect0 = { 48, 48, 96, 96 } }, { duration = 0, SrcRect0 = { 48, 48, 96, 96 } },
    { duration = 0.1, SrcRect0 = { 96, 48, 144, 96 } }, { duration = 0, SrcRect0 = { 96, 48, 144, 96 } },
    { duration = 0.1, SrcRect0 = { 144, 48, 192, 96 } }, { duration = 0, SrcRect0 = { 144, 48, 192, 96 } },
  } } }
s_chip_B = { Image0 = "chips_image", SrcRect0 = { 192, 48, 240, 96 } }
s_chip_select_B = { Image0 = "chips_image", SrcRect0 = { 240, 48, 288, 96 } }
s_chip_group_B = { Image0 = "chips_image", SrcRect0 = { 288, 48, 336, 96 } }
s_chip_hot_B = { Image0 = "chips_image", SrcRect0 = { 336, 48, 384, 96 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 336, 48, 384, 96 } }, { duration = 0, SrcRect0 = { 336, 48, 384, 96 } },
    { duration = 0.1, SrcRect0 = { 384, 48, 432, 96 } }, { duration = 0, SrcRect0 = { 384, 48, 432, 96 } },
    { duration = 0.1, SrcRect0 = { 432, 48, 480, 96 } }, { duration = 0, SrcRect0 = { 432, 48, 480, 96 } },
    { duration = 0.1, SrcRect0 = { 0, 96, 48, 144 } }, { duration = 0, SrcRect0 = { 0, 96, 48, 144 } },
  } } }
s_chip_M = { Image0 = "chips_image", SrcRect0 = { 48, 96, 96, 144 } }
s_chip_select_M = { Image0 = "chips_image", SrcRect0 = { 96, 96, 144, 144 } }
s_chip_group_M = { Image0 = "chips_image", SrcRect0 = { 144, 96, 192, 144 } }
s_chip_hot_M = { Image0 = "chips_image", SrcRect0 = { 192, 96, 240, 144 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 192, 96, 240, 144 } }, { duration = 0, SrcRect0 = { 192, 96, 240, 144 } },
    { duration = 0.1, SrcRect0 = { 240, 96, 288, 144 } }, { duration = 0, SrcRect0 = { 240, 96, 288, 144 } },
    { duration = 0.1, SrcRect0 = { 288, 96, 336, 144 } }, { duration = 0, SrcRect0 = { 288, 96, 336, 144 } },
    { duration = 0.1, SrcRect0 = { 336, 96, 384, 144 } }, { duration = 0, SrcRect0 = { 336, 96, 384, 144 } },
  } } }
s_chip_Y = { Image0 = "chips_image", SrcRect0 = { 384, 96, 432, 144 } }
s_chip_select_Y = { Image0 = "chips_image", SrcRect0 = { 432, 96, 480, 144 } }
s_chip_group_Y = { Image0 = "chips_image", SrcRect0 = { 0, 144, 48, 192 } }
s_chip_hot_Y = { Image0 = "chips_image", SrcRect0 = { 48, 144, 96, 192 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 48, 144, 96, 192 } }, { duration = 0, SrcRect0 = { 48, 144, 96, 192 } },
    { duration = 0.1, SrcRect0 = { 96, 144, 144, 192 } }, { duration = 0, SrcRect0 = { 96, 144, 144, 192 } },
    { duration = 0.1, SrcRect0 = { 144, 144, 192, 192 } }, { duration = 0, SrcRect0 = { 144, 144, 192, 192 } },
    { duration = 0.1, SrcRect0 = { 192, 144, 240, 192 } }, { duration = 0, SrcRect0 = { 192, 144, 240, 192 } },
  } } }
s_chip_O = { Image0 = "chips_image", SrcRect0 = { 240, 144, 288, 192 } }
s_chip_select_O = { Image0 = "chips_image", SrcRect0 = { 288, 144, 336, 192 } }
s_chip_group_O = { Image0 = "chips_image", SrcRect0 = { 336, 144, 384, 192 } }
s_chip_hot_O = { Image0 = "chips_image", SrcRect0 = { 384, 144, 432, 192 },
  Animation = { loop = 1, Frames = {
    { duration = 0.1, SrcRect0 = { 384, 144, 432, 192 } }, { duration = 0, SrcRect0 = { 384, 144, 432, 192 } },
    { duration = 0.1, SrcRect0 = { 432, 144, 480, 192 } }, { duration = 0, SrcRect0 = { 432, 144, 480, 192 } },
    { duration = 0.1, SrcRect0 = { 0, 192, 48, 240 } }, { duration = 0, SrcRect0 = { 0, 192, 48, 240 } },
    { duration = 0.1, SrcRect0 = { 48, 192, 96, 240 } }, { duration = 0, SrcRect0 = { 48, 192, 96, 240 } },
  } } }
s_chip_grey = { Image0 = "chips_image", SrcRect0 = { 96, 192, 144, 240 } }
s_chip_select_grey = { Image0 = "chips_image", SrcRect0 = { 144, 192, 192, 240 } }
s_detonate = { Image0 = "chips_image", SrcRect0 = { 192, 192, 240, 240 },
  Animation = { loop = 1, Frames = {
    { duration = 0.15, SrcRect0 = { 192, 192, 240, 240 } }, { duration = 0, SrcRect0 = { 192, 192, 240, 240 } },
    { duration = 0.15, SrcRect0 = { 240, 192, 288, 240 } }, { duration = 0, SrcRect0 = { 240, 192, 288, 240 } },
  } } }
s_mark_bomb = { Image0 = "chips_image", SrcRect0 = { 288, 192, 336, 240 } }
s_mark_wave_hor = { Image0 = "chips_image", SrcRect0 = { 336, 192, 384, 240 } }
s_mark_wave_ver = { Image0 = "chips_image", SrcRect0 = { 384, 192, 432, 240 } }
s_mark_wave_dside = { Image0 = "chips_image", SrcRect0 = { 432, 192, 480, 240 } }
s_mark_cross = { Image0 = "chips_image", SrcRect0 = { 0, 240, 48, 288 } }
s_mark_super = { Image0 = "chips_image", SrcRect0 = { 48, 240, 96, 288 } }
s_mark_star = { Image0 = "chips_image", SrcRect0 = { 96, 240, 144, 288 } }
s_mark_storm = { Image0 = "chips_image", SrcRect0 = { 144, 240, 192, 288 } }
s_mark_chain_bomb = { Image0 = "chips_image", SrcRect0 = { 192, 240, 240, 288 } }
s_mark_any = { Image0 = "chips_image", SrcRect0 = { 240, 240, 288, 288 } }
s_wall = { Image0 = "chips_image", SrcRect0 = { 288, 240, 336, 288 } }
s_wall_crack = { Image0 = "chips_image", SrcRect0 = { 336, 240, 384, 288 } }
s_cwall = { Image0 = "chips_image", SrcRect0 = { 384, 240, 432, 288 } }
s_strong_wall = { Image0 = "chips_image", SrcRect0 = { 432, 240, 480, 288 } }
s_chain = { Image0 = "chips_image", SrcRect0 = { 0, 288, 48, 336 } }
s_dchain = { Image0 = "chips_image", SrcRect0 = { 48, 288, 96, 336 } }
s_chip_up = { Image0 = "chips_image", SrcRect0 = { 96, 288, 144, 336 } }
s_falling_goal = { Image0 = "chips_image", SrcRect0 = { 144, 288, 192, 336 } }
s_ice = { Image0 = "chips_image", SrcRect0 = { 192, 288, 240, 336 } }
s_ice1 = { Image0 = "chips_image", SrcRect0 = { 240, 288, 288, 336 } }
s_ice2 = { Image0 = "chips_image", SrcRect0 = { 288, 288, 336, 336 } }
s_ice3 = { Image0 = "chips_image", SrcRect0 = { 336, 288, 384, 336 } }
s_generator = { Image0 = "chips_image", SrcRect0 = { 384, 288, 432, 336 } }
s_stuff = { Image0 = "chips_image", SrcRect0 = { 432, 288, 480, 336 } }
s_blue_cell = { Image0 = "chips_image", SrcRect0 = { 0, 336, 48, 384 } }
s_orange_cell = { Image0 = "chips_image", SrcRect0 = { 48, 336, 96, 384 } }
