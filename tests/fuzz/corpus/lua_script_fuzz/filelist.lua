directories = { common = { { "/packages/default.lua" }, { "/packages/en.lua" } } }
