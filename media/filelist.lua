-- The content index. For each content directory that a platform lists in
-- "config.lua", the package files of that directory, in order; a later package
-- file overrides an id of the same package named by an earlier one.
directories = {
  common = {
    { "/packages/default.lua" },
    { "/packages/en.lua" },
    { "/packages/sounds.lua" },
    { "/packages/fonts.lua" },
    { "/packages/movies.lua" },
    { "/packages/particles.lua" },
    { "/packages/art.lua" },
    { "/packages/scenes.lua" },
    { "/packages/made_scenes.lua" },
    { "/packages/map_scenes.lua" },
    { "/packages/ui.lua" },
    { "/packages/chips.lua" },
  },
}
