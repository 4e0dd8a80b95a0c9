-- 20 moves: break the walls and the tiles under the middle rows. The three
-- red chips on the bottom row are the group the first lesson asks for.
GameField = {
  stars = { 600, 1200, 2400 },
  LevelLimit = 20,
  LevelGoals = { 1, 2 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {
    Cells = {
      { PosX = 4, PosY = 6, Solidity = 2 }, { PosX = 5, PosY = 6, Solidity = 2 },
      { PosX = 6, PosY = 6, Solidity = 2 }, { PosX = 7, PosY = 6, Solidity = 2 },
      { PosX = 4, PosY = 7, Solidity = 3 }, { PosX = 5, PosY = 7, Solidity = 3 },
      { PosX = 6, PosY = 7, Solidity = 3 }, { PosX = 7, PosY = 7, Solidity = 3 },
    },
  },
  Chips = {
    { Type = "Wall", PosX = 2, PosY = 10 }, { Type = "Wall", PosX = 5, PosY = 10 },
    { Type = "Wall", PosX = 6, PosY = 10 }, { Type = "Wall", PosX = 9, PosY = 10 },
    { Type = "Simple_R", PosX = 4, PosY = 12 }, { Type = "Simple_R", PosX = 5, PosY = 12 },
    { Type = "Simple_R", PosX = 6, PosY = 12 },
  },
}
