-- The game's interface layouts, in package "default" (written by hand).
name = "default"
filelist = {
  { name = "ingame_interface_ui", filename = "/ui/ingame_interface.lua" },
  { name = "limit_helper_ui", filename = "/ui/limit_helper.lua" },
}
