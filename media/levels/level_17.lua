-- 35 moves: break the walls and clear the tiles around the holes in the
-- middle.
GameField = {
  stars = { 1500, 3000, 4400 },
  LevelLimit = 35,
  LevelGoals = { 1, 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 5, PosY = 6, Solidity = 0 }, { PosX = 6, PosY = 6, Solidity = 0 },
      { PosX = 5, PosY = 7, Solidity = 0 }, { PosX = 6, PosY = 7, Solidity = 0 },
      { PosX = 4, PosY = 9, Solidity = 3 }, { PosX = 5, PosY = 9, Solidity = 3 },
      { PosX = 6, PosY = 9, Solidity = 3 }, { PosX = 7, PosY = 9, Solidity = 3 },
    },
  },
  Chips = {
    { Type = "DWall", PosX = 2, PosY = 10 }, { Type = "CWall", PosX = 9, PosY = 10 },
    { Type = "Wall", PosX = 4, PosY = 11 }, { Type = "Wall", PosX = 7, PosY = 11 },
  },
}
