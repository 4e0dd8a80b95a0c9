-- The platform this build is and the game modes it offers.
--
-- platformCode goes into the header tag of every save file, and a save file is
-- read back only under the same code: changing it orphans every player's
-- profile and social data. Keep it as it is.
platformCode = 7

-- One entry per game mode, by class name, with string parameters as
-- { key = ..., val = ... } pairs. The main mode appends "suffix" to the file
-- name of every level it loads; empty: the levels' own names.
modes = {
  {
    class = "MainMode",
    params = {
      { key = "suffix", val = "" },
    },
  },
}
