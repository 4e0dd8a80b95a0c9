-- The dialog "FacebookMessageWnd": the scene "facebook_message_wnd_scene_xml" and its buttons
-- (made by tools/scene_maker).
FacebookMessageWnd = {
  id = "FacebookMessageWnd",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "FacebookMessageWnd", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "facebook_message_wnd_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnLogout", class = "UIButton", childs = {
          { id = "btnLogoutLook", class = "UISceneNode", scene = "@parentfacebook_message_wnd_scene_xml/#dialog/btnLogout_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnLogoutLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btn_close", class = "UISceneNode", scene = "@parentfacebook_message_wnd_scene_xml/#dialog/close_group_place/close_group",
          states = { { id = "onIdle", propertyChanges = {
            { target = "btn_close", property = "transparency", duration = 0, value = 1 } } } },
          childs = {
            { id = "btnClose", class = "UIButton", childs = {
              { id = "btnCloseLook", class = "UISceneNode", scene = "@parentfacebook_message_wnd_scene_xml/#dialog/close_group_place/close_group/btnClose",
                states = { { id = "onIdle", propertyChanges = {
                  { target = "btnCloseLook", property = "transparency", duration = 0, value = 1 } } } },
              },
            } },
          } },
      } },
  },
}
