-- The main menu "MainMenu": the scene widget of "main_menu_scene_xml" and its buttons,
-- each running a command of the menu (made by tools/scene_maker).
MainMenu = {
  id = "MainMenu",
  class = "UISceneNode",
  scene = "main_menu_scene_xml",
  states = { { id = "onIdle", propertyChanges = {
    { target = "MainMenu", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "btnPlay", class = "UIButton", childs = {
      { id = "btnPlayLook", class = "UISceneNode", scene = "@parentmain_menu_scene_xml/btnPlay_place",
        states = { { id = "onIdle", propertyChanges = {
          { target = "btnPlayLook", property = "transparency", duration = 0, value = 1 } } } },
      },
    } },
    { id = "btnOptions", class = "UIButton", childs = {
      { id = "btnOptionsLook", class = "UISceneNode", scene = "@parentmain_menu_scene_xml/btnOptions_place",
        states = { { id = "onIdle", propertyChanges = {
          { target = "btnOptionsLook", property = "transparency", duration = 0, value = 1 } } } },
      },
    } },
    { id = "btnExit", class = "UIButton", childs = {
      { id = "btnExitLook", class = "UISceneNode", scene = "@parentmain_menu_scene_xml/btnExit_place",
        states = { { id = "onIdle", propertyChanges = {
          { target = "btnExitLook", property = "transparency", duration = 0, value = 1 } } } },
      },
    } },
    { id = "btnFacebook", class = "UIButton", childs = {
      { id = "btnFacebookLook", class = "UISceneNode", scene = "@parentmain_menu_scene_xml/btnFacebook_place",
        states = { { id = "onIdle", propertyChanges = {
          { target = "btnFacebookLook", property = "transparency", duration = 0, value = 1 } } } },
      },
    } },
  },
  events = {
    { element = "btnPlay", slot = "clicked", command = "activateMode:MainMode" },
    { element = "btnOptions", slot = "clicked", command = "showOptions" },
    { element = "btnExit", slot = "clicked", command = "exit" },
    { element = "btnFacebook", slot = "clicked", command = "connectFacebook" },
  },
}
