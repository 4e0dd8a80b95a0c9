GameField = { AvailableChips = { "Nothing" }, Chips = { { PosX = 1 } } }
