-- 30 moves and no goal but the score.
GameField = {
  stars = { 600, 900, 1050 },
  LevelLimit = 30,
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y", "Simple_O" },
  Grid = {},
}
