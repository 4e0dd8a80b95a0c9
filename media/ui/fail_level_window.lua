-- The dialog "FailLevelWindow": the scene "fail_level_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
FailLevelWindow = {
  id = "FailLevelWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "FailLevelWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "fail_level_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnReplay", class = "UIButton", childs = {
          { id = "btnReplayLook", class = "UISceneNode", scene = "@parentfail_level_window_scene_xml/#dialog/btnReplay_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnReplayLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentfail_level_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "facebook_btn_left", class = "UIButton", childs = {
          { id = "facebook_btn_leftLook", class = "UISceneNode", scene = "@parentfail_level_window_scene_xml/#dialog/facebook_btn_left_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "facebook_btn_leftLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "facebook_btn_bottom", class = "UIButton", childs = {
          { id = "facebook_btn_bottomLook", class = "UISceneNode", scene = "@parentfail_level_window_scene_xml/#dialog/facebook_btn_bottom_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "facebook_btn_bottomLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "leftListFriends", class = "UISceneList", scene = "@parentfail_level_window_scene_xml/#dialog/leftFriends_place/leftFriends/leftList", type = "strip", orient = "ver",
          states = { { id = "onIdle", propertyChanges = {
            { target = "leftListFriends", property = "transparency", duration = 0, value = 1 } } } },
        },
        { id = "bottomListFriends", class = "UISceneList", scene = "@parentfail_level_window_scene_xml/#dialog/bottomFriends_place/bottomFriends/bottomList", type = "strip", orient = "hor",
          states = { { id = "onIdle", propertyChanges = {
            { target = "bottomListFriends", property = "transparency", duration = 0, value = 1 } } } },
        },
      } },
  },
}
