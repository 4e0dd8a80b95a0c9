-- The dialog "ExitQuestionWindow": the scene "exit_question_window_scene_xml" and its buttons
-- (made by tools/scene_maker).
ExitQuestionWindow = {
  id = "ExitQuestionWindow",
  class = "UIWidget",
  states = { { id = "onIdle", propertyChanges = {
    { target = "ExitQuestionWindow", property = "transparency", duration = 0, value = 1 } } } },
  childs = {
    { id = "gui", class = "UISceneNode", scene = "exit_question_window_scene_xml",
      states = { { id = "onIdle", propertyChanges = {
        { target = "gui", property = "transparency", duration = 0, value = 1 } } } },
      childs = {
        { id = "btnAccept", class = "UIButton", childs = {
          { id = "btnAcceptLook", class = "UISceneNode", scene = "@parentexit_question_window_scene_xml/#dialog/btnAccept_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnAcceptLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
        { id = "btnReject", class = "UIButton", childs = {
          { id = "btnRejectLook", class = "UISceneNode", scene = "@parentexit_question_window_scene_xml/#dialog/btnReject_place",
            states = { { id = "onIdle", propertyChanges = {
              { target = "btnRejectLook", property = "transparency", duration = 0, value = 1 } } } },
          },
        } },
      } },
  },
}
