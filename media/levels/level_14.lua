-- 35 moves: crack the strong walls and break the walls beside them, up in
-- the field; the super cross, the super star and the super diagonal wave on
-- the bottom row help (the star's diagonal reaches one strong wall), but
-- reach no other wall from there.
GameField = {
  stars = { 700, 1200, 1800 },
  LevelLimit = 35,
  LevelGoals = { 5, 1 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "StrongWall", PosX = 2, PosY = 8 }, { Type = "StrongWall", PosX = 9, PosY = 6 },
    { Type = "Wall", PosX = 3, PosY = 8 }, { Type = "Wall", PosX = 8, PosY = 6 },
    { Type = "SuperCross_Y", PosX = 5, PosY = 12 }, { Type = "SuperStar_M", PosX = 6, PosY = 12 },
    { Type = "SuperWaveDSide_R", PosX = 1, PosY = 12 },
  },
}
