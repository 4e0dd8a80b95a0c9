-- The game's interface layouts, in package "default" (written by hand).
name = "default"
filelist = {
  { name = "ingame_interface_ui", filename = "/ui/ingame_interface.lua" },
}
