-- The tutorial's sequences: each value is the resource id of a sequence file.
-- A sequence runs its lessons strictly one after the other and remembers in
-- the profile how far the player came; the sequences are offered the game's
-- events in this order. A lesson of one sequence never waits for another's,
-- so each subject has a sequence of its own.
load = {
  "tutorial_basics_lua",
  "tutorial_boosters_lua",
  "tutorial_passive_lua",
}
