-- A minute and a half from the limit's own count: bring six falling diamonds
-- down, two at a time. Double chains hold two chips; a star chip clears
-- lines through its cell.
GameField = {
  stars = { 700, 1300, 2000 },
  LevelLimit = 90,
  LevelLimitType = 1,
  LevelGoals = { 3 },
  TargetChips = 6,
  TargetsInField = 2,
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "DChain_R", PosX = 2, PosY = 9 }, { Type = "DChain_B", PosX = 9, PosY = 9 },
    { Type = "Star_G", PosX = 6, PosY = 12 },
  },
}
