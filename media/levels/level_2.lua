-- Two minutes: bring five falling diamonds to the floor, two on the field at a time.
GameField = {
  stars = { 600, 1000, 1500 },
  LevelTime = 120,
  LevelLimitType = 1,
  LevelGoals = { 3, 0 },
  TargetChips = 5,
  TargetsInField = 2,
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {},
}
