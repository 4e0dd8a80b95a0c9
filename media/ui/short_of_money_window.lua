-- The dialog "ShortOfMoneyWindow": the scene "short_of_money_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
ShortOfMoneyWindow = {
  id = "ShortOfMoneyWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "ShortOfMoneyWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "short_of_money_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentshort_of_money_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
