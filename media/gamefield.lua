-- The game field's tuning, the same for every level (a level shapes its
-- field with cells of Solidity 0). Flags are numbers: 1 or 0.
--   gridWidth, gridHeight  columns and playable rows (1 to 255)
--   cellSize               pixels of a cell's side (12 x 43 = 516 px beside
--                          the level's panels on the 1024 x 768 design)
--   chipAcceleration       cells per second squared of a falling chip
--   estimateSuspendTime    seconds the field holds still when it is made
--   drawBehaviors          1 draws every layer of a chip, 0 its first only
--   chipHotspotPeriod, chipHotspotAnimationSpeed, chipHotspotDelayCoeff
--                          the chips' hotspot look
--   cellHotspotPeriod      seconds between two glints of the tiles
--   hintPeriod             idle seconds before the move hint shows
Parameters = {
  gridWidth = 12,
  gridHeight = 12,
  cellSize = 43,
  chipAcceleration = 20,
  estimateSuspendTime = 0,
  drawBehaviors = 1,
  chipHotspotPeriod = 5,
  chipHotspotAnimationSpeed = 1,
  chipHotspotDelayCoeff = 1,
  cellHotspotPeriod = 5,
  hintPeriod = 5,
}
