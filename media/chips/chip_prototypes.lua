-- The chip kinds of the game. Each entry of ChipPrototypes is one kind:
--   Name        base name; a kind whose first behaviour sets MultipleColors = 1
--               comes in six colours named Name_R, Name_G, Name_B, Name_M,
--               Name_Y and Name_O (colours 0 to 5), otherwise once as Name
--               (colour 0)
--   DropRate    weight in the refill's choice among Simple_G .. Simple_O
--               (0 when left out)
--   Selector    "NearestChipSameGroupSelector" (the default) or
--               "AllChipsSameGroupSelector"
--   GamePoints  kept with the kind
--   Behavior    the chip's layers, innermost first; a hit takes the last one.
-- A behaviour: Name (its type), MultipleColors, CanFalling,
-- CanIterateWithGroup, LevelGoal (flags are numbers: 1 or 0; true and false
-- count as left out), score, onDestroySound (a sound of sound_resources_lua),
-- OnDestroyActions and OnIdleActions (action keywords), and its drawable
-- lists (OnIdleDrawables, OnSelectDrawables, OnDestroyDrawables,
-- HotspotDrawables, InGroupDrawables, OnDetonateDrawables).
ChipPrototypes = {
  -- The plain chips the field refills with, at equal rates.
  { Name = "Simple", DropRate = 1,
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },

  -- Tiles lifted by a storm.
  { Name = "BlueCell",
    Behavior = { { Name = "CellBlue", CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "OrangeCell",
    Behavior = { { Name = "CellOrange", CanIterateWithGroup = 0, LevelGoal = 1, score = 40,
                   onDestroySound = "tile_destroy_sound" } } },

  -- Falls to the floor and leaves the field there.
  { Name = "FallingLevelGoal",
    Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound", OnIdleActions = { "DestroyIfFloorIsReached" } } } },

  -- Walls stand where they are and break when a neighbour goes.
  { Name = "Wall",
    Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "DWall",
    Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" },
                 { Name = "DWall", CanFalling = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "click_miss_sound" } } },
  { Name = "CWall",
    Behavior = { { Name = "CWall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 30,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "StrongWall",
    Behavior = { { Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 50,
                   onDestroySound = "tile_destroy_sound" } } },

  -- Chained chips of a colour: the chain breaks first and holds the chip
  -- out of groups until then.
  { Name = "Chain",
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                 { Name = "Chain", MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "click_miss_sound" } } },
  { Name = "DChain",
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                 { Name = "DChain", MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0, score = 30,
                   onDestroySound = "click_miss_sound" } } },

  -- Rises one row a move.
  { Name = "ChipUp",
    Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound" } } },

  -- Bonus chips of a colour: they join the groups of their colour and go off.
  { Name = "Bomb",
    Behavior = { { Name = "Bomb", MultipleColors = 1, score = 50, onDestroySound = "combo4_sound",
                   OnDestroyActions = { "Boom" } } } },
  { Name = "WaveDSide",
    Behavior = { { Name = "WaveDSide", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveDiagonal" } } } },
  { Name = "WaveHor",
    Behavior = { { Name = "WaveHor", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveHor" } } } },
  { Name = "WaveVer",
    Behavior = { { Name = "WaveVer", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveVer" } } } },
  { Name = "Cross",
    Behavior = { { Name = "Cross", MultipleColors = 1, score = 80, onDestroySound = "combo6_sound",
                   OnDestroyActions = { "Cross" } } } },
  { Name = "SuperBomb",
    Behavior = { { Name = "SuperBomb", MultipleColors = 1, score = 100, onDestroySound = "combo7_sound",
                   OnDestroyActions = { "SuperBoom" } } } },
  { Name = "SuperWaveDSide",
    Behavior = { { Name = "SuperWaveDSide", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "WaveFull" } } } },
  { Name = "SuperWaveHor",
    Behavior = { { Name = "SuperWaveHor", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveHor" } } } },
  { Name = "SuperWaveVer",
    Behavior = { { Name = "SuperWaveVer", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveVer" } } } },
  { Name = "SuperWaveVerF",
    Behavior = { { Name = "SuperWaveVerF", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveVer" } } } },
  { Name = "SuperCross",
    Behavior = { { Name = "SuperCross", MultipleColors = 1, score = 150, onDestroySound = "combo9_sound",
                   OnDestroyActions = { "SuperCross" } } } },
  { Name = "Star",
    Behavior = { { Name = "Star", MultipleColors = 1, score = 150, onDestroySound = "combo9_sound",
                   OnDestroyActions = { "Star" } } } },
  { Name = "SuperStar",
    Behavior = { { Name = "SuperStar", MultipleColors = 1, score = 200, onDestroySound = "combo10_sound",
                   OnDestroyActions = { "SuperStar" } } } },
  -- The storm comes in the six colours and, for the rules that make it
  -- without one, as "Storm".
  { Name = "Storm",
    Behavior = { { Name = "Storm", MultipleColors = 1, score = 200, onDestroySound = "combo11_sound",
                   OnDestroyActions = { "Storm:3,12" } } } },
  { Name = "Storm",
    Behavior = { { Name = "Storm", score = 200, onDestroySound = "combo11_sound",
                   OnDestroyActions = { "Storm:3,12" } } } },

  -- The freezer, and chips of a colour under one to three layers of ice.
  { Name = "Ice",
    Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 50,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "IceChip1",
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                 { Name = "IceChip1", MultipleColors = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "IceChip2",
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                 { Name = "IceChip2", MultipleColors = 0, CanIterateWithGroup = 0, score = 30,
                   onDestroySound = "tile_destroy_sound" } } },
  { Name = "IceChip3",
    Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                 { Name = "IceChip3", MultipleColors = 0, CanIterateWithGroup = 0, score = 40,
                   onDestroySound = "tile_destroy_sound" } } },

  -- Throws chains every few moves (the level gives "limit" and "chains").
  { Name = "ChainBomb",
    Behavior = { { Name = "ChainBomb", MultipleColors = 1, score = 100, onDestroySound = "combo7_sound" } } },
  -- Turns plain chips around it into stuff chips every few moves.
  { Name = "ChipGenerator",
    Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound" } } },
  { Name = "StuffChip",
    Behavior = { { Name = "StuffChip", CanIterateWithGroup = 0, score = 10,
                   onDestroySound = "click_miss_sound" } } },
  { Name = "AnyBonus",
    Behavior = { { Name = "AnyBonus", CanIterateWithGroup = 0, score = 50, onDestroySound = "combo4_sound" } } },
}
