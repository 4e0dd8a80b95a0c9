ChipPrototypes = {
  { Name = "Glow", DropRate = 1, Behavior = {
    { Name = "Simple", MultipleColors = 1, OnIdleDrawables = { { "ParticleFX", "fx", "ignored", 3 } },
      OnDestroyDrawables = { { "ParticleFX", "fx", "", 20, 1 }, "x", { "Sprite" } } } } },
  { Name = "Wall", DropRate = 0, Behavior = { { Name = "Wall", CanFalling = 0, HotspotDrawables = { { "ParticleFX", "fx" } } } } },
}
