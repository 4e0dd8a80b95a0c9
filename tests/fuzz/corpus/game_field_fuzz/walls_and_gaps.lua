GameField = {
  Grid = { Cells = { {PosX = 2, PosY = 3, Solidity = 0}, {PosX = 1, PosY = 4, Solidity = 3},
                     {PosX = 0, PosY = 1, Solidity = 0}, {PosX = 0, PosY = 2, Solidity = 0} } },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Wall" },
  Chips = { {Type = "Wall", PosX = 4, PosY = 4}, {Type = "Simple_R", PosX = 4, PosY = 2},
            {Type = "Random", PosX = 5, PosY = 8, Radius = 1},
            {Type = "ChainBomb_G", PosX = 6, PosY = 6, data = {limit = 5, chains = 2}},
            {Type = "ChipGenerator", PosX = 7, PosY = 7, data = {limit = 3, radius = 1}},
            {Type = "FallingLevelGoal", PosX = 3, PosY = 1}, {Type = "Magic_R", PosX = 1, PosY = 1} },
}
