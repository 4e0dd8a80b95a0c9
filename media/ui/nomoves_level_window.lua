-- The dialog "NomovesLevelWindow": the scene "nomoves_level_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
NomovesLevelWindow = {
  id = "NomovesLevelWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "NomovesLevelWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "nomoves_level_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnContinue", class = "UIButton", childs = {
          { id = "btnContinueLook", class = "UISceneNode", scene = "@parentnomoves_level_window_scene_xml/#dialog/btnContinue_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnContinueLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnEndLevel", class = "UIButton", childs = {
          { id = "btnEndLevelLook", class = "UISceneNode", scene = "@parentnomoves_level_window_scene_xml/#dialog/btnEndLevel_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnEndLevelLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
