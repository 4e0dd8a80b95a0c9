-- The dialog "PlayLevelWindow": the scene "play_level_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
PlayLevelWindow = {
  id = "PlayLevelWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "PlayLevelWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "play_level_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "facebook_btn_left", class = "UIButton", childs = {
          { id = "facebook_btn_leftLook", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/facebook_btn_left_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "facebook_btn_leftLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "facebook_btn_bottom", class = "UIButton", childs = {
          { id = "facebook_btn_bottomLook", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/facebook_btn_bottom_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "facebook_btn_bottomLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBonusBuy1", class = "UIButton", childs = {
          { id = "btnBonusBuy1Look", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/btnBonusBuy1_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBonusBuy1Look", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBonusBuy2", class = "UIButton", childs = {
          { id = "btnBonusBuy2Look", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/btnBonusBuy2_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBonusBuy2Look", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnBonusBuy3", class = "UIButton", childs = {
          { id = "btnBonusBuy3Look", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/btnBonusBuy3_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnBonusBuy3Look", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnPlay", class = "UIButton", childs = {
          { id = "btnPlayLook", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/btnPlay_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnPlayLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentplay_level_window_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "leftListFriends", class = "UISceneList", scene = "@parentplay_level_window_scene_xml/#dialog/leftFriends_place/leftFriends/leftList", type = "strip", orient = "ver",
          states = { { id = "onIdle", propertyChanges = {
            { target = "leftListFriends", property = "transparency", duration = 0, value = 1 } } } },
        },
        { id = "bottomListFriends", class = "UISceneList", scene = "@parentplay_level_window_scene_xml/#dialog/bottomFriends_place/bottomFriends/bottomList", type = "strip", orient = "hor",
          states = { { id = "onIdle", propertyChanges = {
            { target = "bottomListFriends", property = "transparency", duration = 0, value = 1 } } } },
        },
      } },
  },
}
