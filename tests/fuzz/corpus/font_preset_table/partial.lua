Preset = { halign = 1, color = { 1, 2, 3 }, wordWrap = true, font = "known_fnt" }
