lessons = {
  { class = "DestroyChipLesson", data = { level = "level_1_lua", text = "T", chips = { { x = 4, y = 11 }, { x = 5, y = 11 } }, hor = "90", ver = "0", maskFile = "tutorial_sprites", maskTable = "s_mask_2x1", padding = { 16, 16 }, offset = { 1, 2 } } },
  { class = "InfoLesson", data = { level = "level_1_lua", text = "I", slot = "goals", hor = "180", maskFile = "m", maskTable = "t", maskOffset = { -24, -24 } } },
  { class = "InfoLesson", data = { isCell = 1, targetH = { 3, 4 }, targetV = { 5, 6 }, horMaskOffset = { 1, 1 }, verMaskOffset = { 2, 2 } } },
  { class = "BonusLesson", data = { bonusType = "arrow", text1 = "a", text2 = "b", hor1 = "90", ver2 = "270", level = "level_3_lua" } },
  { class = "PassiveBonusLesson", data = { bonus = "moves", text = "p", maskFile = "tutorial_sprites", maskTable = "s_mask_round" } },
}
