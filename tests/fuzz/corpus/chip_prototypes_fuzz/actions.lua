ChipPrototypes = {
  { Name = "Ice", Behavior = { { Name = "Simple" },
      { Name = "IceChip1", OnDestroyActions = { "AddBehavior:Simple", "CanNotBeDestoyed" },
        OnIdleActions = { "AddBehavior" } } } },
  { Name = "Ice", Behavior = { { Name = "Cell", CanFalling = false, LevelGoal = 1 } } },
  { Name = "Loop", Behavior = { { Name = "Wall", OnDestroyActions = { "AddBehaviorX:Wall" } } } },
}
