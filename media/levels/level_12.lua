-- 25 moves and only the score: three super chips wait to be set off.
GameField = {
  stars = { 700, 1300, 1950 },
  LevelLimit = 25,
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y", "Simple_O" },
  Grid = {},
  Chips = {
    { Type = "SuperBomb_R", PosX = 2, PosY = 12 }, { Type = "SuperWaveHor_G", PosX = 6, PosY = 12 },
    { Type = "SuperWaveVer_B", PosX = 9, PosY = 12 },
  },
}
