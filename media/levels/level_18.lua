-- Two minutes: bring four falling diamonds down and crack the strong walls
-- while the chain bomb throws every twelve seconds.
GameField = {
  stars = { 700, 1200, 1800 },
  LevelTime = 120,
  LevelLimitType = 1,
  LevelGoals = { 3, 5 },
  TargetChips = 4,
  TargetsInField = 2,
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "StrongWall", PosX = 3, PosY = 9 }, { Type = "StrongWall", PosX = 8, PosY = 9 },
    { Type = "ChainBomb_B", PosX = 6, PosY = 12, data = { limit = 12, chains = 2 } },
  },
}
