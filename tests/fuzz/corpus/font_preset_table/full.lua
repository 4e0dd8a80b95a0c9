-- Font presets: a font with its alignment (0 left/top, 1 centred, 2
-- right/bottom), spacing coefficients, word wrap (a number: non-zero wraps)
-- and colour (red, green, blue, alpha).
Preset = {
  halign = 0,
  valign = 0,
  xcoeff = 0,
  ycoeff = 0,
  wordWrap = 1,
  color = { 255, 255, 255, 255 },
  font = "known_fnt",
}
