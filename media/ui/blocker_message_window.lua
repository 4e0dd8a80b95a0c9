-- The dialog "BlockerMessageWindow": the scene "blocker_message_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
BlockerMessageWindow = {
  id = "BlockerMessageWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "BlockerMessageWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "blocker_message_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentblocker_message_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBuyStars", class = "UIButton", childs = {
          { id = "btnBuyStarsLook", class = "UISceneNode", scene = "@parentblocker_message_window_scene_xml/#dialog/btnBuyStars_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuyStarsLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
