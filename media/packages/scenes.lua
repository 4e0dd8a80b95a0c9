-- The game's scenes, in package "default" (written by hand).
name = "default"
filelist = {
  { name = "loading_scene_xml", filename = "/scenes/loading_scene.xml" },
}
