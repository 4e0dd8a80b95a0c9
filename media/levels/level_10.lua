-- 30 moves: clear the tiles of the two columns, twice struck at the top and
-- three times below; the holes at the sides narrow the field. A vertical
-- wave, a diagonal wave and a cross lie ready on the bottom row.
GameField = {
  stars = { 1500, 3000, 4500 },
  LevelLimit = 30,
  LevelGoals = { 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 0, PosY = 6, Solidity = 0 }, { PosX = 0, PosY = 7, Solidity = 0 },
      { PosX = 11, PosY = 6, Solidity = 0 }, { PosX = 11, PosY = 7, Solidity = 0 },
      { PosX = 3, PosY = 4, Solidity = 2 }, { PosX = 3, PosY = 5, Solidity = 2 },
      { PosX = 8, PosY = 4, Solidity = 2 }, { PosX = 8, PosY = 5, Solidity = 2 },
      { PosX = 3, PosY = 8, Solidity = 3 }, { PosX = 3, PosY = 9, Solidity = 3 },
      { PosX = 8, PosY = 8, Solidity = 3 }, { PosX = 8, PosY = 9, Solidity = 3 },
    },
  },
  Chips = {
    { Type = "WaveVer_B", PosX = 3, PosY = 12 }, { Type = "WaveDSide_Y", PosX = 8, PosY = 12 },
    { Type = "Cross_R", PosX = 5, PosY = 12 },
  },
}
