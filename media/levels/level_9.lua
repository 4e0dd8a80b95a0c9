-- 30 moves: break every wall, the plain ones, the double ones that crack
-- first and the crossed ones, on a field with its corners cut away. A bomb
-- and a horizontal wave wait on the bottom row.
GameField = {
  stars = { 500, 900, 1350 },
  LevelLimit = 30,
  LevelLimitType = 0,
  LevelGoals = { 1 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 0, PosY = 1, Solidity = 0 }, { PosX = 1, PosY = 1, Solidity = 0 },
      { PosX = 0, PosY = 2, Solidity = 0 },
      { PosX = 10, PosY = 1, Solidity = 0 }, { PosX = 11, PosY = 1, Solidity = 0 },
      { PosX = 11, PosY = 2, Solidity = 0 },
    },
  },
  Chips = {
    { Type = "Wall", PosX = 1, PosY = 7 }, { Type = "Wall", PosX = 10, PosY = 7 },
    { Type = "DWall", PosX = 3, PosY = 7 }, { Type = "DWall", PosX = 8, PosY = 7 },
    { Type = "CWall", PosX = 5, PosY = 7 }, { Type = "CWall", PosX = 6, PosY = 7 },
    { Type = "Bomb_R", PosX = 4, PosY = 12 }, { Type = "WaveHor_G", PosX = 7, PosY = 12 },
  },
}
