-- 35 moves: break the tiles between the freezers, whose ice spreads after
-- every move, and the generators, which turn chips near them into stuff.
GameField = {
  stars = { 1500, 3000, 4500 },
  LevelLimit = 35,
  LevelGoals = { 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y", "Simple_O" },
  Grid = {
    Cells = {
      { PosX = 4, PosY = 5, Solidity = 2 }, { PosX = 5, PosY = 5, Solidity = 2 },
      { PosX = 6, PosY = 5, Solidity = 2 }, { PosX = 7, PosY = 5, Solidity = 2 },
      { PosX = 4, PosY = 8, Solidity = 2 }, { PosX = 5, PosY = 8, Solidity = 2 },
      { PosX = 6, PosY = 8, Solidity = 2 }, { PosX = 7, PosY = 8, Solidity = 2 },
    },
  },
  radius = 1,
  Chips = {
    { Type = "Ice", PosX = 1, PosY = 11 }, { Type = "Ice", PosX = 10, PosY = 11 },
    { Type = "IceChip1_R", PosX = 1, PosY = 12 }, { Type = "IceChip2_G", PosX = 10, PosY = 12 },
    { Type = "ChipGenerator", PosX = 2, PosY = 10, data = { limit = 3, radius = 2 } },
    { Type = "ChipGenerator", PosX = 9, PosY = 3, data = { limit = 3, radius = 2 } },
  },
}
