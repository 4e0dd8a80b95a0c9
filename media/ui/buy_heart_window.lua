-- The dialog "BuyHeartWindow": the scene "buy_heart_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
BuyHeartWindow = {
  id = "BuyHeartWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "BuyHeartWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "buy_heart_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentbuy_heart_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnAskFriends", class = "UIButton", childs = {
          { id = "btnAskFriendsLook", class = "UISceneNode", scene = "@parentbuy_heart_window_scene_xml/#dialog/btnAskFriends_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAskFriendsLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "buy_panel", class = "UISceneNode", scene = "@parentbuy_heart_window_scene_xml/#dialog/buy_panel_place/buy_panel",
          states = { { id = "onIdle", propertyChanges = {
            { target = "buy_panel", property = "transparency", duration = 0, value = 1 } } } },
          childs = {
            { id = "btnBuy", class = "UIButton", childs = {
              { id = "btnBuyLook", class = "UISceneNode", scene = "@parentbuy_heart_window_scene_xml/#dialog/buy_panel_place/buy_panel/btnBuy",
                states = { { id = "onIdle", propertyChanges = {
                  { target = "btnBuyLook", property = "transparency", duration = 0, value = 1 } } } },
              },
            } },
          } },
      } },
  },
}
