-- 20 moves: break the walls and the tiles under the middle rows. The three
-- red chips on the bottom row are the group the first lesson asks for; the
-- chips beside and above them are of other colours, so that no chip dealt at
-- random joins that group: the lesson lights the whole group the click
-- clears.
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
    { Type = "Simple_Y", PosX = 3, PosY = 12 }, { Type = "Simple_G", PosX = 7, PosY = 12 },
    { Type = "Simple_B", PosX = 4, PosY = 11 }, { Type = "Simple_G", PosX = 5, PosY = 11 },
    { Type = "Simple_Y", PosX = 6, PosY = 11 },
  },
}
