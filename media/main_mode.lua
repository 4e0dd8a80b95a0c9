-- The main mode's levels: episodes (one map scene each), each of parts (an
-- area of the map behind a blocker), each of levels. Ids count in this order
-- over the whole file, from 0: reordering levels changes the saved progress.
--   mapScene     the episode map's scene
--   openMarker   the map marker that shows the part open
--   file         the level's file; its resource is file .. suffix .. "_lua"
--   title        shown on the map; "#KEY" is the text KEY; none: the file
--   back1, back2 the level's background scene and field scene; a level
--                without them takes those of the level before it in its part
--   movieScene   a cut-scene played after the first win (none: no movie)
episodes = {
  {
    mapScene = "map_1_scene_xml",
    parts = {
      {
        openMarker = "open_1",
        levels = {
          { file = "level_1", title = "Walls and Tiles",
            back1 = "level_back_1_scene_xml", back2 = "level_field_1_scene_xml" },
          { file = "level_2", title = "Falling Stars" },
          { file = "level_3", title = "Stone and Sprouts", movieScene = "dialog_2_xml" },
        },
      },
      {
        openMarker = "open_2",
        levels = {
          { file = "level_4", title = "High Score",
            back1 = "level_back_1_scene_xml", back2 = "level_field_1_scene_xml" },
          { file = "level_5", title = "Against the Clock" },
          { file = "level_6", title = "Chains and Sprouts" },
          { file = "level_7", title = "Frost and Stuff" },
          { file = "level_8", title = "Chains Against the Clock" },
        },
      },
    },
  },
}
