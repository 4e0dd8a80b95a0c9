-- The first levels teach themselves: which chips to click, what the goals
-- are, how a timed level with falling diamonds plays, and what a strong wall
-- takes.
--   class  "DestroyChipLesson", "InfoLesson", "MultiLesson", "BonusLesson" or
--          "PassiveBonusLesson"; data: that lesson's keys
--   level  the level's resource id (file .. "_lua"); a passed level skips it
--   chips  the cells {x = column, y = row} that take the clicks; the window
--          points at the first, the hole's corner is the smallest cell
--   slot   a layout anchor of the level scene to point at (a panel's top-left
--          corner)
--   slotOffset  from the anchor to the middle of what the lesson names (the
--               clock's digits), where the ring and the hole go; the goals
--               panel measures its icons and counts itself: the ring and the
--               hole go round them, the hole being the mask less its border
--               (padding)
--   arrowOffset, horArrowOffset, verArrowOffset  from the point the window
--               shows (the first chip's centre, the cell's, the slot's
--               point) to the arrow's tip (both orientations, or landscape
--               and portrait): the arrow and the text stand off the chips,
--               the cell, the panel and its numbers
--   isCell, target  (instead of a slot) 1 and the cell {column, row} to
--                   point at
--   hor, ver               the arrow's marker in landscape and in portrait:
--                          the direction it points in ("0" right, "90" down,
--                          "180" left, "270" up)
--   maskFile, maskTable    the sprite file and sprite of the hole
--   padding                taken from the hole's corner (the mask's border)
--   maskOffset             added to the hole's corner
lessons = {
  {
    class = "DestroyChipLesson",
    data = {
      level = "level_1_lua",
      text = "TUTORIAL_CLICK_GROUP",
      chips = { { x = 4, y = 12 }, { x = 5, y = 12 }, { x = 6, y = 12 } },
      arrowOffset = { 0, -28 },
      hor = "90",
      ver = "90",
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_3x1",
      padding = { 16, 16 },
    },
  },
  {
    class = "InfoLesson",
    data = {
      level = "level_1_lua",
      text = "TUTORIAL_GOALS",
      slot = "goals",
      arrowOffset = { 95, 20 },
      hor = "180",
      ver = "180",
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_2x2",
      padding = { 19, 19 },
    },
  },
  {
    class = "MultiLesson",
    data = {
      { class = "InfoLesson", data = { level = "level_2_lua", text = "TUTORIAL_FALLING_DIAMONDS" } },
      {
        class = "InfoLesson",
        data = {
          level = "level_2_lua",
          text = "TUTORIAL_TIME_LIMIT",
          slot = "moves",
          slotOffset = { 116, 58 },
          horArrowOffset = { 54, 0 },
          verArrowOffset = { 0, 30 },
          hor = "180",
          ver = "270",
          maskFile = "tutorial_sprites",
          maskTable = "s_mask_round",
          maskOffset = { -56, -56 },
        },
      },
    },
  },
  {
    class = "InfoLesson",
    data = {
      level = "level_3_lua",
      text = "TUTORIAL_STRONG_WALL",
      isCell = 1,
      target = { 3, 12 },
      arrowOffset = { 0, -28 },
      hor = "90",
      ver = "90",
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_round",
      maskOffset = { -40, -40 },
    },
  },
}
