GameField = {
  Grid = { Cells = { { PosX = 3, PosY = 6, Solidity = 0 } } },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B" },
  Chips = {
    { Type = "ChainBomb_G", PosX = 0, PosY = 8, data = { limit = 1, chains = 3 } },
    { Type = "ChipGenerator", PosX = 5, PosY = 5, data = { limit = 1, radius = 2 } },
    { Type = "ChipUp", PosX = 2, PosY = 7 },
    { Type = "StuffChip", PosX = 4, PosY = 5 },
  },
}
