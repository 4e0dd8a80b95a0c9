-- Every drawable kind in every state of a colour chip and a colourless one.
ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1,
      OnIdleDrawables = { { "Sprite", "fz_sprites", "t", 3 }, { "AnimSprite", "fz_sprites", "a", 2, 1 },
                          { "Scene", "fz_scene", "m(0.5);n%s(1.25)", 4 }, { "ParticleFX", "fz_fx", "ignored", 7 },
                          { "Bogus", "x", "y", 1 } },
      OnSelectDrawables = { { "AnimSprite", "fz_sprites", "t", 3 } },
      InGroupDrawables = { { "Scene", "fz_scene", "x", 1 } },
      HotspotDrawables = { { "Scene", "fz_scene", "a%n;%s%s(0.1);init(.5)", 1 }, { "Sprite", "fz_sprites", "t", 2.5 } },
      OnDetonateDrawables = { { "AnimSprite", "fz_sprites", "a", 5, 1 } },
      OnDestroyDrawables = { { "ParticleFX", "fz_fx", "", 6 } } } } },
  { Name = "Plain", Behavior = { { Name = "Wall", CanFalling = 0,
      OnIdleDrawables = { { "Sprite", "fz_sprites", "a", 1 }, { "Scene", "fz_scene", "init", 2 } },
      OnDestroyDrawables = { { "Sprite", "fz_sprites", "a", 1 } } } } },
}
