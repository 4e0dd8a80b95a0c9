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
-- A drawable: { kind, file, table, layer, 1 to leave the colour suffix off }
-- with kind "Sprite" or "AnimSprite" (file: a sprite file; table: a sprite
-- table, to which a colour behaviour appends its suffix), "ParticleFX" (file:
-- an effect; the table is not used) or "Scene" (file: a scene; table: the
-- markers it plays, "name(seconds);...", where %s stands for the suffix).
-- Chip drawables are placed at the top-left corner of their cell. Layers:
-- 3 chips, 4 what lies on them (marks, chains, ice), 5 the detonate ring,
-- 6 scenes over a chip and the effects of a destroyed layer. Destroy
-- drawables are effects only: anything else would stay on the field.
-- Action keywords (OnDestroyActions run when the layer goes, OnIdleActions
-- while the field is calm): "Boom" and "SuperBoom" (blasts), "WaveHor",
-- "WaveVer", "Cross", "WaveDiagonal", "Star" or "WaveFull" and their "Super"
-- forms (lines of hits), "Storm:<tiles>,<chips>" (a storm lifting up to that
-- many tiles or goals and other chips), "AddBehavior:<layer name>" (a new
-- outer layer), "ShakeField:<marker>" (plays that marker of the level scene:
-- the level scenes carry "shake"), "ShowEffect:<scene>
-- [,<layer>[,<delay>]]" (plays the scene's "init" at the chip's centre; the
-- scenes are listed in packages/scenes.lua), "CanNotBeDestoyed" (the layer
-- goes only when forced) and "DestroyIfFloorIsReached" (an idle test).

-- The looks of a chip: `idle`, `select`, `group` and `hot` name its sprite
-- tables (`hot` animated; a colour behaviour adds its suffix to them, unless
-- `plain` is 1), `over` lists what is drawn on it in every look (tables
-- without a suffix) and `effect` is the effect of its destruction.
local function chip(looks)
  local function look(kind, base)
    if base == nil then return nil end
    local list = { { kind, "chips_sprites", base, 3, looks.plain or 0 } }
    for _, over in ipairs(looks.over or {}) do
      table.insert(list, { "Sprite", "chips_sprites", over, 4, 1 })
    end
    return list
  end
  return {
    OnIdleDrawables = look("Sprite", looks.idle),
    OnSelectDrawables = look("Sprite", looks.select),
    InGroupDrawables = look("Sprite", looks.group),
    HotspotDrawables = look("AnimSprite", looks.hot),
    OnDetonateDrawables = { { "AnimSprite", "chips_sprites", "s_detonate", 5, 1 } },
    OnDestroyDrawables = { { "ParticleFX", looks.effect or "chip_pop_fx", "", 6 } },
  }
end

-- A chip of a colour, with marks on it (a marked chip is a bonus).
local function coloured(...)
  local marks = { ... }
  return chip({ idle = "s_chip", select = "s_chip_select", group = "s_chip_group", hot = "s_chip_hot",
                over = marks, effect = #marks > 0 and "bonus_blast_fx" or nil })
end

-- A colourless kind drawn with one sprite table (and marks on it).
local function plain(sprite, ...)
  return chip({ idle = sprite, plain = 1, over = { ... } })
end

-- A layer lying on the chip below it, drawn over it in every look.
local function overlay(sprite)
  local function on() return { { "Sprite", "chips_sprites", sprite, 4, 1 } } end
  return { OnIdleDrawables = on(), OnSelectDrawables = on(), InGroupDrawables = on(), HotspotDrawables = on(),
           OnDestroyDrawables = { { "ParticleFX", "chip_pop_fx", "", 6 } } }
end

-- The chain bomb's first idle drawable is the scene of its count ("#limit").
local function chainBomb()
  local looks = coloured("s_mark_chain_bomb")
  table.insert(looks.OnIdleDrawables, 1, { "Scene", "chain_bomb_scene_xml", "init", 6 })
  return looks
end

-- A colourless kind with a scene over its idle look, whose markers the
-- level's helpers play (the generator's "generate", the rising chip's "up").
local function withScene(sprite, scene)
  local looks = plain(sprite)
  table.insert(looks.OnIdleDrawables, { "Scene", scene, "init", 6 })
  return looks
end

-- The behaviour table with the looks added.
local function with(behaviour, looks)
  for key, value in pairs(looks) do behaviour[key] = value end
  return behaviour
end

ChipPrototypes = {
  -- The plain chips the field refills with, at equal rates.
  { Name = "Simple", DropRate = 1,
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()) } },

  -- Tiles lifted by a storm.
  { Name = "BlueCell",
    Behavior = { with({ Name = "CellBlue", CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_blue_cell")) } },
  { Name = "OrangeCell",
    Behavior = { with({ Name = "CellOrange", CanIterateWithGroup = 0, LevelGoal = 1, score = 40,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_orange_cell")) } },

  -- Falls to the floor and leaves the field there.
  { Name = "FallingLevelGoal",
    Behavior = { with({ Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound", OnIdleActions = { "DestroyIfFloorIsReached" } },
                   plain("s_falling_goal")) } },

  -- Walls stand where they are and break when a neighbour goes.
  { Name = "Wall",
    Behavior = { with({ Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_wall")) } },
  { Name = "DWall",
    Behavior = { with({ Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 20,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_wall")),
                 with({ Name = "DWall", CanFalling = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "click_miss_sound" },
                   overlay("s_strong_wall")) } },
  { Name = "CWall",
    Behavior = { with({ Name = "CWall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 30,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_cwall")) } },
  { Name = "StrongWall",
    Behavior = { with({ Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 50,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_strong_wall", "s_wall_crack")) } },

  -- Chained chips of a colour: the chain breaks first and holds the chip
  -- out of groups until then.
  { Name = "Chain",
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()),
                 with({ Name = "Chain", MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "click_miss_sound" },
                   overlay("s_chain")) } },
  { Name = "DChain",
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()),
                 with({ Name = "DChain", MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0, score = 30,
                   onDestroySound = "click_miss_sound" },
                   overlay("s_dchain")) } },

  -- Rises one row a move.
  { Name = "ChipUp",
    Behavior = { with({ Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound" },
                   withScene("s_chip_up", "chip_up_scene_xml")) } },

  -- Bonus chips of a colour: they join the groups of their colour and go off.
  { Name = "Bomb",
    Behavior = { with({ Name = "Bomb", MultipleColors = 1, score = 50, onDestroySound = "combo4_sound",
                   OnDestroyActions = { "Boom", "ShakeField:shake", "ShowEffect:blast_scene_xml" } },
                   coloured("s_mark_bomb")) } },
  { Name = "WaveDSide",
    Behavior = { with({ Name = "WaveDSide", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveDiagonal" } },
                   coloured("s_mark_wave_dside")) } },
  { Name = "WaveHor",
    Behavior = { with({ Name = "WaveHor", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveHor" } },
                   coloured("s_mark_wave_hor")) } },
  { Name = "WaveVer",
    Behavior = { with({ Name = "WaveVer", MultipleColors = 1, score = 60, onDestroySound = "combo5_sound",
                   OnDestroyActions = { "WaveVer" } },
                   coloured("s_mark_wave_ver")) } },
  { Name = "Cross",
    Behavior = { with({ Name = "Cross", MultipleColors = 1, score = 80, onDestroySound = "combo6_sound",
                   OnDestroyActions = { "Cross", "ShakeField:shake" } },
                   coloured("s_mark_cross")) } },
  { Name = "SuperBomb",
    Behavior = { with({ Name = "SuperBomb", MultipleColors = 1, score = 100, onDestroySound = "combo7_sound",
                   OnDestroyActions = { "SuperBoom", "ShakeField:shake", "ShowEffect:blast_scene_xml",
                                         "ShowEffect:blast_scene_xml,500,0.2" } },
                   coloured("s_mark_bomb", "s_mark_super")) } },
  { Name = "SuperWaveDSide",
    Behavior = { with({ Name = "SuperWaveDSide", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "WaveFull" } },
                   coloured("s_mark_wave_dside", "s_mark_super")) } },
  { Name = "SuperWaveHor",
    Behavior = { with({ Name = "SuperWaveHor", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveHor" } },
                   coloured("s_mark_wave_hor", "s_mark_super")) } },
  { Name = "SuperWaveVer",
    Behavior = { with({ Name = "SuperWaveVer", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveVer" } },
                   coloured("s_mark_wave_ver", "s_mark_super")) } },
  { Name = "SuperWaveVerF",
    Behavior = { with({ Name = "SuperWaveVerF", MultipleColors = 1, score = 120, onDestroySound = "combo8_sound",
                   OnDestroyActions = { "SuperWaveVer" } },
                   coloured("s_mark_wave_ver", "s_mark_super")) } },
  { Name = "SuperCross",
    Behavior = { with({ Name = "SuperCross", MultipleColors = 1, score = 150, onDestroySound = "combo9_sound",
                   OnDestroyActions = { "SuperCross", "ShakeField:shake" } },
                   coloured("s_mark_cross", "s_mark_super")) } },
  { Name = "Star",
    Behavior = { with({ Name = "Star", MultipleColors = 1, score = 150, onDestroySound = "combo9_sound",
                   OnDestroyActions = { "Star", "ShakeField:shake" } },
                   coloured("s_mark_star")) } },
  { Name = "SuperStar",
    Behavior = { with({ Name = "SuperStar", MultipleColors = 1, score = 200, onDestroySound = "combo10_sound",
                   OnDestroyActions = { "SuperStar", "ShakeField:shake" } },
                   coloured("s_mark_star", "s_mark_super")) } },
  -- The storm comes in the six colours and, for the rules that make it
  -- without one, as "Storm".
  { Name = "Storm",
    Behavior = { with({ Name = "Storm", MultipleColors = 1, score = 200, onDestroySound = "combo11_sound",
                   OnDestroyActions = { "Storm:3,12", "ShakeField:shake", "ShowEffect:storm_scene_xml,400" } },
                   coloured("s_mark_storm")) } },
  { Name = "Storm",
    Behavior = { with({ Name = "Storm", score = 200, onDestroySound = "combo11_sound",
                   OnDestroyActions = { "Storm:3,12", "ShakeField:shake", "ShowEffect:storm_scene_xml,400" } },
                   plain("s_chip_grey", "s_mark_storm")) } },

  -- The freezer, and chips of a colour under one to three layers of ice.
  { Name = "Ice",
    Behavior = { with({ Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 50,
                   onDestroySound = "tile_destroy_sound" },
                   plain("s_ice")) } },
  { Name = "IceChip1",
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()),
                 with({ Name = "IceChip1", MultipleColors = 0, CanIterateWithGroup = 0, score = 20,
                   onDestroySound = "tile_destroy_sound" },
                   overlay("s_ice1")) } },
  { Name = "IceChip2",
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()),
                 with({ Name = "IceChip2", MultipleColors = 0, CanIterateWithGroup = 0, score = 30,
                   onDestroySound = "tile_destroy_sound", OnDestroyActions = { "AddBehavior:IceChip1" } },
                   overlay("s_ice2")) } },
  { Name = "IceChip3",
    Behavior = { with({ Name = "Simple", MultipleColors = 1, score = 10 },
                   coloured()),
                 with({ Name = "IceChip3", MultipleColors = 0, CanIterateWithGroup = 0, score = 40,
                   onDestroySound = "tile_destroy_sound", OnDestroyActions = { "AddBehavior:IceChip2" } },
                   overlay("s_ice3")) } },

  -- Throws chains every few moves (the level gives "limit" and "chains").
  { Name = "ChainBomb",
    Behavior = { with({ Name = "ChainBomb", MultipleColors = 1, score = 100, onDestroySound = "combo7_sound" },
                   chainBomb()) } },
  -- Turns plain chips around it into stuff chips every few moves.
  { Name = "ChipGenerator",
    Behavior = { with({ Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1, score = 100,
                   onDestroySound = "combo6_sound" },
                   withScene("s_generator", "chip_generator_scene_xml")) } },
  { Name = "StuffChip",
    Behavior = { with({ Name = "StuffChip", CanIterateWithGroup = 0, score = 10,
                   onDestroySound = "click_miss_sound" },
                   plain("s_stuff")) } },
  { Name = "AnyBonus",
    Behavior = { with({ Name = "AnyBonus", CanIterateWithGroup = 0, score = 50, onDestroySound = "combo4_sound" },
                   plain("s_chip_grey", "s_mark_any")) } },
}
