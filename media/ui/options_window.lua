-- The dialog "OptionsWindow": the scene "options_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
OptionsWindow = {
  id = "OptionsWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "OptionsWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "options_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnReset", class = "UIButton", childs = {
          { id = "btnResetLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/btnReset_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnResetLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnAuthors", class = "UIButton", childs = {
          { id = "btnAuthorsLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/btnAuthors_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAuthorsLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnAccept", class = "UIButton", childs = {
          { id = "btnAcceptLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/btnAccept_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAcceptLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "checkFullScreen", class = "UICheckBox", thumb = "checkFullScreenMark", childs = {
          { id = "checkFullScreenLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/checkFullScreen_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "checkFullScreenLook", property = "transparency", duration = 0, value = 1 } } } },
          },
          { id = "checkFullScreenMark", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/checkFullScreenMark_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "checkFullScreenMark", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "checkGameCursor", class = "UICheckBox", thumb = "checkGameCursorMark", childs = {
          { id = "checkGameCursorLook", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/checkGameCursor_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "checkGameCursorLook", property = "transparency", duration = 0, value = 1 } } } },
          },
          { id = "checkGameCursorMark", class = "UISceneNode", scene = "@parentoptions_window_scene_xml/#dialog/checkGameCursorMark_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "checkGameCursorMark", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
