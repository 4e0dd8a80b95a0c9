-- The dialog "InGameMenu": the scene "ingame_menu_scene_xml" and its buttons
-- (made by tools/scene_maker).
InGameMenu = {
  id = "InGameMenu",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "InGameMenu", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "ingame_menu_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnAccept", class = "UIButton", childs = {
          { id = "btnAcceptLook", class = "UISceneNode", scene = "@parentingame_menu_scene_xml/#dialog/btnAccept_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAcceptLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnMap", class = "UIButton", childs = {
          { id = "btnMapLook", class = "UISceneNode", scene = "@parentingame_menu_scene_xml/#dialog/btnMap_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnMapLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnHelp", class = "UIButton", childs = {
          { id = "btnHelpLook", class = "UISceneNode", scene = "@parentingame_menu_scene_xml/#dialog/btnHelp_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnHelpLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentingame_menu_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
