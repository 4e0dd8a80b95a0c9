-- The limit's counter panel ("limit_helper_ui", table "LimitHelper"): the
-- scene "limit_helper_scene_xml" with the limit's name, the counter and the
-- point the granted moves or seconds fly to. The main mode moves the tree to
-- the level scene's "moves" anchor.
LimitHelper = {
  id = "LimitHelper",
  class = "UIWidget",
  childs = {
    { id = "scene", class = "UISceneNode", scene = "limit_helper_scene_xml" },
  },
}
