-- 25 moves: crack the strong walls and lift the sprouts out; a wave of the
-- floor row reaches both walls.
GameField = {
  stars = { 450, 800, 1150 },
  LevelLimit = 25,
  LevelGoals = { 5, 6 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "StrongWall", PosX = 3, PosY = 12 }, { Type = "StrongWall", PosX = 8, PosY = 12 },
    { Type = "WaveHor_B", PosX = 2, PosY = 12 }, { Type = "WaveHor_R", PosX = 5, PosY = 12 },
    { Type = "ChipUp", PosX = 1, PosY = 12 }, { Type = "ChipUp", PosX = 6, PosY = 12 },
    { Type = "ChipUp", PosX = 10, PosY = 12 },
  },
}
