-- The dialog "HelpRandomFriendsWnd": the scene "help_random_friends_wnd_scene_xml" and its buttons
-- (made by tools/scene_maker).
HelpRandomFriendsWnd = {
  id = "HelpRandomFriendsWnd",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "HelpRandomFriendsWnd", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "help_random_friends_wnd_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnSelectAll", class = "UIButton", childs = {
          { id = "btnSelectAllLook", class = "UISceneNode", scene = "@parenthelp_random_friends_wnd_scene_xml/#dialog/btnSelectAll_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnSelectAllLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnOk", class = "UIButton", childs = {
          { id = "btnOkLook", class = "UISceneNode", scene = "@parenthelp_random_friends_wnd_scene_xml/#dialog/btnOk_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnOkLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnClose", class = "UIButton", childs = {
          { id = "btnCloseLook", class = "UISceneNode", scene = "@parenthelp_random_friends_wnd_scene_xml/#dialog/btnClose_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "requests_list", class = "UISceneList", scene = "@parenthelp_random_friends_wnd_scene_xml/#dialog/requests_list_place/requests_list", type = "strip", orient = "ver",
          states = { { id = "onIdle", propertyChanges = {
            { target = "requests_list", property = "transparency", duration = 0, value = 1 } } } },
        },
      } },
  },
}
