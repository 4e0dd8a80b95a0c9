lessons = { 1, "x", { class = 5, data = {} }, { class = "InfoLesson" }, { class = "InfoLesson", data = 3 },
  { class = "DestroyChipLesson", data = { chips = { 1, { x = "a" }, { y = 2 } }, padding = { "a", 1 } } },
  { class = "Unknown", data = { level = {} } } }
