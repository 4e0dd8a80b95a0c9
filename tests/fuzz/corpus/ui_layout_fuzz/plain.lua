t = { id = "screen", class = "UIWidget", position = {10, 20}, modal = 0, initialState = "onIdle",
  customClientRect = {0, 0, 100, 50}, hideStateDuration = 0.5,
  states = {
    { id = "onIdle", propertyChanges = {
      { target = "screen", property = "transparency", value = 1, duration = 0.25 },
      { target = "panel", property = "offset", value = {5, 5}, duration = 1 },
      { target = "panel", property = "color", value = {255, 0, 0, 255} } } },
    { id = "onHide", propertyChanges = { { target = "screen", property = "transparency", value = 0 } } },
  },
  childs = {
    { id = "panel", class = "UIWidget", enabled = 0, notSelecting = 1 },
    { id = "list", class = "UIWidget", childs = { { id = "item", class = "UIWidget" } } },
  } }
