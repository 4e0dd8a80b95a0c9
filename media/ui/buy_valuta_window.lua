-- The dialog "BuyValutaWindow": the scene "buy_valuta_window_scene_xml", its list and its button
-- (made by tools/scene_maker).
BuyValutaWindow = {
  id = "BuyValutaWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "BuyValutaWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "buy_valuta_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentbuy_valuta_window_scene_xml/#dialog/btnClose_place/btnClose",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "list", class = "UISceneList", scene = "@parentbuy_valuta_window_scene_xml/#dialog/list_place/list", type = "strip", orient = "ver",
          states = { { id = "onIdle", propertyChanges = {
            { target = "list", property = "transparency", duration = 0, value = 1 } } } },
        },
      } },
  },
}
