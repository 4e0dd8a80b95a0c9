-- The dialog "BuyBonusWindow": the scene "buy_bonus_window_scene_xml" and its buttons, which move with "root_group"
-- (made by tools/scene_maker).
BuyBonusWindow = {
  id = "BuyBonusWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "BuyBonusWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "buy_bonus_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnBuy", class = "UIButton", childs = {
          { id = "btnBuyLook", class = "UISceneNode", scene = "@parentbuy_bonus_window_scene_xml/#dialog/root_group/bonus_body/btnBuy",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuyLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentbuy_bonus_window_scene_xml/#dialog/root_group/bonus_body/btnClose",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
