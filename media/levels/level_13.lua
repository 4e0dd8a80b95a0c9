-- 30 moves: clear the blue and orange tiles (an orange tile takes two
-- clearings); the storms lift tiles off the field and carry them away.
GameField = {
  stars = { 1500, 3000, 4500 },
  LevelLimit = 30,
  LevelGoals = { 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 2, PosY = 5, Solidity = 2 }, { PosX = 9, PosY = 5, Solidity = 2 },
      { PosX = 4, PosY = 6, Solidity = 2 }, { PosX = 7, PosY = 6, Solidity = 2 },
      { PosX = 5, PosY = 4, Solidity = 3 }, { PosX = 6, PosY = 4, Solidity = 3 },
    },
  },
  Chips = {
    { Type = "Storm", PosX = 3, PosY = 12 }, { Type = "Storm_Y", PosX = 8, PosY = 12 },
  },
}
