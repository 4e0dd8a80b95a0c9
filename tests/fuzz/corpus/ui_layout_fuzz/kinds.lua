Layout = { id = "root", class = "UIWidget", initialState = "onIdle",
  states = { { id = "onIdle", propertyChanges = { { target = "root", property = "transparency", value = 1 } } } },
  childs = {
    { id = "sprite", class = "UISprite", size = {20, 10}, scale = {2, 2}, color = {1, 2, 3, 4},
      states = { { id = "onIdle", propertyChanges = { { target = "sprite", property = "scale", value = {3, 3}, duration = 0.5 } } } } },
    { id = "bare", class = "UISprite", imagename = "only_image" },
    { id = "part", class = "UISceneNode", scene = "@parentscene/panel", scale = {2, 1} },
  } }
