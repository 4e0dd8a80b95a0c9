-- A hundred seconds: clear the tiles while the freezer's ice spreads two
-- cells a step and the generator turns chips into stuff.
GameField = {
  stars = { 1500, 3000, 4300 },
  LevelTime = 100,
  LevelLimitType = 1,
  LevelGoals = { 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 4, PosY = 6, Solidity = 2 }, { PosX = 5, PosY = 6, Solidity = 2 },
      { PosX = 6, PosY = 6, Solidity = 2 }, { PosX = 7, PosY = 6, Solidity = 2 },
      { PosX = 4, PosY = 7, Solidity = 3 }, { PosX = 7, PosY = 7, Solidity = 3 },
    },
  },
  radius = 2,
  Chips = {
    { Type = "Ice", PosX = 0, PosY = 3 },
    { Type = "ChipGenerator", PosX = 11, PosY = 10, data = { limit = 4, radius = 2 } },
    { Type = "StuffChip", PosX = 10, PosY = 12 }, { Type = "StuffChip", PosX = 11, PosY = 12 },
  },
}
