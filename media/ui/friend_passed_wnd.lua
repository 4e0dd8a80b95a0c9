-- The dialog "FriendPassedWnd": the scene "friend_passed_wnd_scene_xml" and its buttons
-- (made by tools/scene_maker).
FriendPassedWnd = {
  id = "FriendPassedWnd",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "FriendPassedWnd", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "friend_passed_wnd_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnSend", class = "UIButton", childs = {
          { id = "btnSendLook", class = "UISceneNode", scene = "@parentfriend_passed_wnd_scene_xml/#dialog/btnSend_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnSendLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parentfriend_passed_wnd_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
