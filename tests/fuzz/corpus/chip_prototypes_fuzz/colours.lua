ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Bomb", DropRate = 0.5, GamePoints = 3, Selector = "AllChipsSameGroupSelector",
    Behavior = { "x", { Name = "Bomb", MultipleColors = 1, OnDestroyActions = { "Boom", 4 } } } },
}
