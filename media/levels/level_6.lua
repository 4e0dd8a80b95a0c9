-- 30 moves: lift the sprouts out while the chain bombs chain the chips
-- around them every four moves.
GameField = {
  stars = { 500, 800, 1150 },
  LevelLimit = 30,
  LevelGoals = { 6 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "ChipUp", PosX = 2, PosY = 12 }, { Type = "ChipUp", PosX = 9, PosY = 12 },
    { Type = "ChainBomb_R", PosX = 0, PosY = 12, data = { limit = 4, chains = 2 } },
    { Type = "ChainBomb_B", PosX = 11, PosY = 12, data = { limit = 4, chains = 2 } },
    { Type = "Chain_G", PosX = 5, PosY = 9 }, { Type = "Chain_Y", PosX = 6, PosY = 9 },
  },
}
