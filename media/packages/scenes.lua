-- The game's scenes, in package "default" (written by hand).
name = "default"
filelist = {
  { name = "loading_scene_xml", filename = "/scenes/loading_scene.xml" },
  { name = "chain_bomb_scene_xml", filename = "/scenes/chain_bomb_scene.xml" },
}
