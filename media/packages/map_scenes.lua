-- The episodes' map scenes made by tools/scene_maker from media/main_mode.lua, in package "default".
name = "default"
filelist = {
  { name = "map_1_scene_xml", filename = "/scenes/map_1_scene.xml" },
}
