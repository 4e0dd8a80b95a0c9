name = "default"
filelist = { { name = "menu_ui", filename = "/ui/menu.lua" }, { name = "font_fnt", filename = "/fonts/a.fnt" } }
