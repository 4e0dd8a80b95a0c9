platformCode = 3
modes = { 7, { class = "Unknown" }, { params = { { key = "a" }, { val = "b" } } },
  { class = "MainMode", params = { { key = "suffix", val = "_hd" }, { key = "suffix", val = "_x" }, 5 } } }
