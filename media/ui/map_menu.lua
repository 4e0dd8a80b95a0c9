-- The dialog "MapMenu": the scene "map_menu_scene_xml" and its buttons
-- (made by tools/scene_maker).
MapMenu = {
  id = "MapMenu",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "MapMenu", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "map_menu_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnAccept", class = "UIButton", childs = {
          { id = "btnAcceptLook", class = "UISceneNode", scene = "@parentmap_menu_scene_xml/#dialog/btnAccept_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAcceptLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnMainMenu", class = "UIButton", childs = {
          { id = "btnMainMenuLook", class = "UISceneNode", scene = "@parentmap_menu_scene_xml/#dialog/btnMainMenu_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnMainMenuLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnHelp", class = "UIButton", childs = {
          { id = "btnHelpLook", class = "UISceneNode", scene = "@parentmap_menu_scene_xml/#dialog/btnHelp_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnHelpLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnAuthors", class = "UIButton", childs = {
          { id = "btnAuthorsLook", class = "UISceneNode", scene = "@parentmap_menu_scene_xml/#dialog/btnAuthors_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAuthorsLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentmap_menu_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
