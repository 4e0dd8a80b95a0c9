-- A newly unlocked passive bonus is pointed out in the level start dialog
-- (the extra moves come with the twelfth level). The hole is centred on the
-- bonus's slot. The window stands under the slot, the arrow pointing up at
-- it, so that the dialog's title and goals above stay readable.
--   bonus  "color", "moves" or "boom"
--   text, textTimed  the text, and the text on a timed level (whose slot
--                    shows a clock and sells seconds)
--   arrowOffset  from the slot's centre to the arrow's tip
lessons = {
  {
    class = "PassiveBonusLesson",
    data = {
      bonus = "moves",
      text = "TUTORIAL_PASSIVE_MOVES",
      textTimed = "TUTORIAL_PASSIVE_TIME",
      hor = "270",
      ver = "270",
      arrowOffset = { 0, 36 },
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_round",
    },
  },
}
