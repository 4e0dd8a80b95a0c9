-- Font presets: a font with its alignment (0 left/top, 1 centred, 2
-- right/bottom), spacing coefficients, word wrap (a number: non-zero wraps)
-- and colour (red, green, blue, alpha).
Default = {
  halign = 0,
  valign = 0,
  xcoeff = 0,
  ycoeff = 0,
  wordWrap = 1,
  color = { 255, 255, 255, 255 },
  font = "small_font_fnt",
}

-- A movie's "SKIP" text (the player sets its alignment to top left).
skip = {
  halign = 0,
  valign = 0,
  xcoeff = 0,
  ycoeff = 0,
  wordWrap = 0,
  color = { 255, 255, 255, 255 },
  font = "font2_fnt",
}

-- Movie subtitles: centred in the band at the bottom of the screen (the
-- subtitles wrap whatever wordWrap says).
subtitles = {
  halign = 1,
  valign = 1,
  xcoeff = 0,
  ycoeff = 0,
  wordWrap = 1,
  color = { 255, 255, 220, 255 },
  font = "font2_fnt",
}
