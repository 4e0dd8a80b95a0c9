lessons = {
  { class = "MultiLesson", data = {
    { class = "InfoLesson", data = { level = "level_2_lua", text = "A" } },
    { class = "DestroyChipLesson", data = { level = "level_2_lua", chips = { { x = 1, y = 1 } } } },
    { class = "PassiveBonusLesson", data = {} },
    { class = "BonusLesson", data = { bonusType = "comet" } },
  } },
  { class = "MultiLesson", data = {} },
}
