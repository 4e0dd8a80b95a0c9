local kids = {}
for i = 1, 20 do
  kids[i] = { id = "w" .. i, class = "UIWidget", position = { i, i * 2 },
    states = { { id = "onIdle", propertyChanges = { { target = "w" .. i, property = "transparency", value = i / 20 } } } } }
end
t = { id = "grid", class = "UIWidget", initialState = "onIdle", childs = kids, events = { { element = "w1", slot = "clicked", command = "show:w2" } } }
