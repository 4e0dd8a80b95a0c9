t = { name = "button", x = 2.9, value = -7, flag = 1, size = { 64, 32 }, color = { 255, 128, 0, 255 },
      rect = { 0, 0, 100, 50 }, { "nested", 1 }, { rect = { "input", "r", "default" } } }
r = { 1, 2, 3, 4 }
data = setmetatable({}, { __index = t })
