-- The episode map's interface "MapInterface": the top panel of the scene "map_interface_scene_xml"
-- and its buttons, each running a command of the map (made by tools/scene_maker).
MapInterface = {
  id = "MapInterface",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "MapInterface", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "map_interface_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnMenu", class = "UIButton", childs = {
          { id = "btnMenuFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/menu_place/btnMenu",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnMenuFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnMail", class = "UIButton", childs = {
          { id = "btnMailFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/#mail/btnMail",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnMailFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBuyGold", class = "UIButton", childs = {
          { id = "btnBuyGoldFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/counters/btnBuyGold",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuyGoldFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBuySilver", class = "UIButton", childs = {
          { id = "btnBuySilverFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/counters/btnBuySilver",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuySilverFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBuyStars", class = "UIButton", childs = {
          { id = "btnBuyStarsFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/counters/btnBuyStars",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBuyStarsFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnAction", class = "UIButton", childs = {
          { id = "btnActionFace", class = "UISceneNode", scene = "@parentmap_interface_scene_xml/top_panel/#action_panel/btnAction",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnActionFace", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
  events = {
    { element = "btnMenu", slot = "clicked", command = "showMenu" },
    { element = "btnMail", slot = "clicked", command = "showMail" },
    { element = "btnBuyGold", slot = "clicked", command = "showBuyGoldWindow" },
    { element = "btnBuySilver", slot = "clicked", command = "showBuySilverWindow" },
    { element = "btnBuyStars", slot = "clicked", command = "showBuyStarsWindow" },
    { element = "btnAction", slot = "clicked", command = "buyHolidayPurchase" },
  },
}
