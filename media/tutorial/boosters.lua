-- The first active bonus, the Arrow: winning level 6 unlocks it, so the
-- lesson waits for level 7. It points at the bonus's button; the press gives
-- the player its price once and opens the buy window, the purchase points at
-- the button again, and the next press fires the Arrow.
--   bonusType     "comet", "group", "light", "arrow" or "detonator"
--   text1, text2  the texts before and after the purchase
--   hor1, ver1, hor2, ver2  the arrow markers of the two windows
--   maskFile, maskTable, maskOffset  the hole round the button
--   horArrowOffset, verArrowOffset  from the button's centre to the arrow's
--               tip in landscape and portrait: half the button and a few
--               pixels, so that the arrow leaves the button in sight
lessons = {
  {
    class = "BonusLesson",
    data = {
      bonusType = "arrow",
      level = "level_7_lua",
      text1 = "TUTORIAL_BONUS_ARROW_BUY",
      text2 = "TUTORIAL_BONUS_ARROW_USE",
      hor1 = "0",
      ver1 = "90",
      hor2 = "0",
      ver2 = "90",
      horArrowOffset = { -42, 0 },
      verArrowOffset = { 0, -42 },
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_round",
      maskOffset = { -56, -56 },
    },
  },
}
