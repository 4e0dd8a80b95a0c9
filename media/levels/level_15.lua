-- 30 moves: lift the sprouts out; a chain bomb chains chips every five moves
-- and the full super wave clears whole columns.
GameField = {
  stars = { 500, 900, 1350 },
  LevelLimit = 30,
  LevelGoals = { 6 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "ChipUp", PosX = 3, PosY = 12 }, { Type = "ChipUp", PosX = 8, PosY = 12 },
    { Type = "ChainBomb_G", PosX = 7, PosY = 12, data = { limit = 5, chains = 2 } },
    { Type = "SuperWaveVerF_B", PosX = 5, PosY = 12 },
    { Type = "DChain_Y", PosX = 2, PosY = 8 },
  },
}
