-- Scene event texts: suffixes, stray percent signs, missing times and
-- parentheses, over-long names and times.
ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1,
      OnIdleDrawables = {
        { "Scene", "fz_scene", "%s", 1 },
        { "Scene", "fz_scene", "%n%x%%%s%d(2)", 1 },
        { "Scene", "fz_scene", ";;m(;n%s(1.2.3);x(", 1 },
        { "Scene", "fz_scene", "init(0)init(1)", 1, 1 },
        { "Scene", "fz_scene", "abcdefghijklmnopqrstuvwxyz0123456789(1);m", 1 },
        { "Scene", "fz_scene", "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s(0.25)", 1 },
        { "Scene", "fz_scene", "m(12345678901234567890123456789012345)", 1 },
        { "Scene", "fz_scene", "", 1 } } } } },
}
