-- A newly unlocked passive bonus is pointed out in the level start dialog
-- (the extra moves come with the twelfth level). The hole is centred on the
-- bonus's slot.
--   bonus  "color", "moves" or "boom"
lessons = {
  {
    class = "PassiveBonusLesson",
    data = {
      bonus = "moves",
      text = "TUTORIAL_PASSIVE_MOVES",
      hor = "90",
      ver = "90",
      maskFile = "tutorial_sprites",
      maskTable = "s_mask_round",
    },
  },
}
