-- A minute and a half: clear every tile of the ring.
GameField = {
  LevelTime = 90,
  LevelLimitType = 2,
  LevelGoals = { 2, 0 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 3, PosY = 4, Solidity = 2 }, { PosX = 4, PosY = 4, Solidity = 2 },
      { PosX = 7, PosY = 4, Solidity = 2 }, { PosX = 8, PosY = 4, Solidity = 2 },
      { PosX = 3, PosY = 9, Solidity = 3 }, { PosX = 4, PosY = 9, Solidity = 3 },
      { PosX = 7, PosY = 9, Solidity = 3 }, { PosX = 8, PosY = 9, Solidity = 3 },
    },
  },
}
