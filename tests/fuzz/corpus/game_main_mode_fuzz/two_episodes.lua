episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "o1", levels = { { file = "a", title = "#K", back1 = "b", back2 = "f" }, { file = "b" } } },
      { levels = { { file = "c", title = "T", movieScene = "mv" } } } } },
  { parts = { { levels = { { file = "d" }, { file = "e", back1 = "x" } } } } },
}
--level
GameField = { stars = { 700, 1200, 3000, 9 } }
