bonuses = {
  { needChips = { { type = "Simple", need = 2 }, { type = "AnyBonus", need = 1 } }, chipTypes = { { type = "Storm" } }, detonate = 1 },
  { needChips = { { type = "WaveDSide", need = 1 } }, chipTypes = { "Star", { type = "Bomb", multicolor = 1 } } },
  { needChips = { { need = 3 }, 5 }, chipTypes = { "NoSuchChip" } },
  { needChips = {}, chipTypes = {} },
  "text",
  { chipTypes = { "Bomb" } },
}
