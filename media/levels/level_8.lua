-- Two minutes: clear the tiles while the chain bombs throw every ten
-- seconds, the ice holds its chips and a sprout climbs a row a move.
GameField = {
  stars = { 1500, 3000, 4500 },
  LevelTime = 120,
  LevelLimitType = 1,
  LevelGoals = { 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 3, PosY = 6, Solidity = 2 }, { PosX = 4, PosY = 6, Solidity = 2 },
      { PosX = 7, PosY = 6, Solidity = 2 }, { PosX = 8, PosY = 6, Solidity = 2 },
      { PosX = 3, PosY = 7, Solidity = 2 }, { PosX = 4, PosY = 7, Solidity = 2 },
      { PosX = 7, PosY = 7, Solidity = 2 }, { PosX = 8, PosY = 7, Solidity = 2 },
    },
  },
  Chips = {
    { Type = "ChainBomb_M", PosX = 2, PosY = 12, data = { limit = 10, chains = 3 } },
    { Type = "ChainBomb_Y", PosX = 8, PosY = 12, data = { limit = 10, chains = 3 } },
    { Type = "IceChip3_B", PosX = 0, PosY = 12 }, { Type = "IceChip2_R", PosX = 11, PosY = 12 },
    { Type = "ChipUp", PosX = 5, PosY = 12 },
  },
}
