-- 35 moves: crack the strong walls and break the walls beside them; the
-- super cross, the super star and the super diagonal wave help.
GameField = {
  stars = { 700, 1200, 1800 },
  LevelLimit = 35,
  LevelGoals = { 5, 1 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "StrongWall", PosX = 2, PosY = 11 }, { Type = "StrongWall", PosX = 9, PosY = 11 },
    { Type = "Wall", PosX = 4, PosY = 11 }, { Type = "Wall", PosX = 7, PosY = 11 },
    { Type = "SuperCross_Y", PosX = 5, PosY = 10 }, { Type = "SuperStar_M", PosX = 6, PosY = 10 },
    { Type = "SuperWaveDSide_R", PosX = 1, PosY = 12 },
  },
}
