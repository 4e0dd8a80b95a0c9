-- The dialog "EverydayBonusWindow": the scene "everyday_bonus_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
EverydayBonusWindow = {
  id = "EverydayBonusWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "EverydayBonusWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "everyday_bonus_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnOk", class = "UIButton", childs = {
          { id = "btnOkLook", class = "UISceneNode", scene = "@parenteveryday_bonus_window_scene_xml/#dialog/btnOk_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnOkLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
