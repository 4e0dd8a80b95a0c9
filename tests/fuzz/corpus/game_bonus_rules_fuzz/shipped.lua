-- The bonus-chip fusion of the main mode, once the player has won a level.
-- A clicked group that matches a rule flies together into one bonus chip in
-- the clicked cell instead of going. The rules are tried in this order and
-- the first that matches decides. Keys of a rule:
--   needChips  { { type = behaviour name, need = count }, ... }: the group
--              holds at least that many chips of each behaviour ("AnyBonus"
--              counts every bomb, wave, cross and star; "WaveDSide" and
--              "SuperWaveDSide" count the horizontal and vertical waves too)
--   chipTypes  the chip made: a chip kind's base name (it takes the clicked
--              chip's colour letter, "Bomb" -> "Bomb_R") or { type = name,
--              multicolor = 1 or 0 } (0 makes the kind without a colour);
--              only the first entry is used
--   detonate   1: the new chip goes off 1.2 s after it is made
bonuses = {
  -- Bonus chips clicked together make a stronger one that goes off at once.
  { needChips = { { type = "AnyBonus", need = 3 } }, chipTypes = { { type = "Storm", multicolor = 0 } }, detonate = 1 },
  { needChips = { { type = "Star", need = 2 } }, chipTypes = { "SuperStar" }, detonate = 1 },
  { needChips = { { type = "Cross", need = 2 } }, chipTypes = { "SuperCross" }, detonate = 1 },
  { needChips = { { type = "WaveDSide", need = 2 } }, chipTypes = { "SuperWaveDSide" }, detonate = 1 },
  { needChips = { { type = "Bomb", need = 2 } }, chipTypes = { "SuperBomb" }, detonate = 1 },
  -- Large groups of plain chips, largest first.
  { needChips = { { type = "Simple", need = 12 } }, chipTypes = { "Star" } },
  { needChips = { { type = "Simple", need = 10 } }, chipTypes = { "Cross" } },
  { needChips = { { type = "Simple", need = 8 } }, chipTypes = { "WaveDSide" } },
  { needChips = { { type = "Simple", need = 6 } }, chipTypes = { "Bomb" } },
}
