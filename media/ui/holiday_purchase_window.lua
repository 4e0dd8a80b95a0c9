-- The dialog "HolidayPurchaseWindow": the scene "holiday_purchase_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
HolidayPurchaseWindow = {
  id = "HolidayPurchaseWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "HolidayPurchaseWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "holiday_purchase_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentholiday_purchase_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBuy", class = "UIButton", childs = {
          { id = "btnBuyLook", class = "UISceneNode", scene = "@parentholiday_purchase_window_scene_xml/#dialog/btnBuy_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuyLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
