-- The dialog "ResetQuestionWindow": the scene "reset_question_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
ResetQuestionWindow = {
  id = "ResetQuestionWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "ResetQuestionWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "reset_question_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnReject", class = "UIButton", childs = {
          { id = "btnRejectLook", class = "UISceneNode", scene = "@parentreset_question_window_scene_xml/#dialog/btnReject_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnRejectLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
