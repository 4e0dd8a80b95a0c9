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
      -- Open from the start: ids 0 to 13.
      {
        openMarker = "open_1",
        levels = {
          { file = "level_1", title = "#LEVEL_TITLE_1",
            back1 = "level_back_1_scene_xml", back2 = "level_field_1_scene_xml" },
          { file = "level_2", title = "#LEVEL_TITLE_2" },
          { file = "level_3", title = "#LEVEL_TITLE_3" },
          { file = "level_4", title = "#LEVEL_TITLE_4" },
          { file = "level_5", title = "#LEVEL_TITLE_5" },
          { file = "level_6", title = "#LEVEL_TITLE_6" },
          { file = "level_7", title = "#LEVEL_TITLE_7" },
          { file = "level_8", title = "#LEVEL_TITLE_8" },
          { file = "level_9", title = "#LEVEL_TITLE_9" },
          { file = "level_10", title = "#LEVEL_TITLE_10" },
          { file = "level_11", title = "#LEVEL_TITLE_11" },
          { file = "level_12", title = "#LEVEL_TITLE_12" },
          { file = "level_13", title = "#LEVEL_TITLE_13" },
          { file = "level_14", title = "#LEVEL_TITLE_14", movieScene = "dialog_2_xml" },
        },
      },
      -- Behind the blocker that opens at 40 stars: ids 14 to 17.
      {
        openMarker = "open_2",
        levels = {
          { file = "level_15", title = "#LEVEL_TITLE_15",
            back1 = "level_back_1_scene_xml", back2 = "level_field_1_scene_xml" },
          { file = "level_16", title = "#LEVEL_TITLE_16" },
          { file = "level_17", title = "#LEVEL_TITLE_17" },
          { file = "level_18", title = "#LEVEL_TITLE_18" },
        },
      },
    },
  },
}
