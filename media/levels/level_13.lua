-- 30 moves: lift the blue and orange tiles; the storms carry them off.
GameField = {
  stars = { 500, 900, 1300 },
  LevelLimit = 30,
  LevelGoals = { 1 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "BlueCell", PosX = 2, PosY = 5 }, { Type = "BlueCell", PosX = 9, PosY = 5 },
    { Type = "BlueCell", PosX = 4, PosY = 6 }, { Type = "BlueCell", PosX = 7, PosY = 6 },
    { Type = "OrangeCell", PosX = 5, PosY = 4 }, { Type = "OrangeCell", PosX = 6, PosY = 4 },
    { Type = "Storm", PosX = 3, PosY = 11 }, { Type = "Storm_Y", PosX = 8, PosY = 11 },
  },
}
