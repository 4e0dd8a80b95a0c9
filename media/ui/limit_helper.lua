-- The limit's counter panel ("limit_helper_ui", table "LimitHelper"): the
-- scene "limit_helper_scene_xml" with the limit's name, the counter and the
-- point the granted moves or seconds fly to. The main mode moves the tree to
-- the level scene's "moves" anchor. The loader hides every widget, so the
-- panel and its scene show through their own "onIdle" states. The panel is
-- shown after the level's interface and is no dialog: it is not modal, so
-- the interface's menu button below it still takes the pointer.
LimitHelper = {
  id = "LimitHelper",
  class = "UIWidget",
  modal = 0,
  states = {
    { id = "onIdle", propertyChanges = {
      { target = "LimitHelper", property = "transparency", duration = 0, value = 1 },
    } },
  },
  childs = {
    { id = "scene", class = "UISceneNode", scene = "limit_helper_scene_xml",
      states = {
        { id = "onIdle", propertyChanges = {
          { target = "scene", property = "transparency", duration = 0, value = 1 },
        } },
      },
    },
  },
}
