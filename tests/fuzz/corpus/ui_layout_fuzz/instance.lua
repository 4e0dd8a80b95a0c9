Panel = { id = "panel", class = "UIWidget", childs = { { id = "inner", class = "UIWidget" } } }
Dialog = { id = "dialog", class = "UIWidget", initialState = "onIdle",
  states = { { id = "onIdle", propertyChanges = { { target = "dialog", property = "transparency", value = 1 } } } } }
t = { id = "root", class = "UIWidget", related = { { filename = "input", id = "Dialog" } },
  childs = { { id = "box", class = "UIWidget", instance = "#input:Panel", position = {1, 2},
               states = { { id = "onSelect", propertyChanges = { { target = "inner", property = "offset", value = {1, 1} } } } } } } }
Layout = { id = "again", class = "UIWidget", instance = "#input:Panel", enabled = 0 }
