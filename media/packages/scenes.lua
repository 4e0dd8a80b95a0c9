-- The game's scenes, in package "default" (written by hand).
name = "default"
filelist = {
  { name = "loading_scene_xml", filename = "/scenes/loading_scene.xml" },
  { name = "chain_bomb_scene_xml", filename = "/scenes/chain_bomb_scene.xml" },
  { name = "chain_twining_scene_xml", filename = "/scenes/chain_twining_scene.xml" },
  { name = "chip_generator_scene_xml", filename = "/scenes/chip_generator_scene.xml" },
  { name = "chip_up_scene_xml", filename = "/scenes/chip_up_scene.xml" },
  { name = "blast_scene_xml", filename = "/scenes/blast_scene.xml" },
  { name = "storm_scene_xml", filename = "/scenes/storm_scene.xml" },
}
