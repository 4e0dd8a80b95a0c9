-- The level's interface over the field ("ingame_interface_ui", table
-- "IngameInterface"): the round menu button, which runs the command
-- "showIngameMenu". The level moves the whole tree to the level scene's
-- "menuButton" anchor. The button swells under the pointer, shrinks while
-- held and dims while the interface is switched off.
IngameInterface = {
  id = "IngameInterface",
  class = "UIWidget",
  states = {
    { id = "onIdle", propertyChanges = {
      { target = "IngameInterface", property = "transparency", duration = 0.25, value = 1 },
    } },
    { id = "onHide", propertyChanges = {
      { target = "IngameInterface", property = "transparency", duration = 0.25, value = 0 },
    } },
  },
  childs = {
    {
      id = "btnMenu",
      class = "UIButton",
      states = {
        { id = "onIdle", propertyChanges = {
          { target = "btnMenu", property = "transparency", duration = 0.1, value = 1 },
          { target = "menuIcon", property = "transparency", duration = 0.1, value = 1 },
          { target = "menuIcon", property = "scale", duration = 0.1, value = { 1, 1 } },
        } },
        { id = "onSelect", propertyChanges = {
          { target = "menuIcon", property = "transparency", duration = 0.1, value = 1 },
          { target = "menuIcon", property = "scale", duration = 0.1, value = { 1.08, 1.08 } },
        } },
        { id = "onPress", propertyChanges = {
          { target = "menuIcon", property = "scale", duration = 0.05, value = { 0.92, 0.92 } },
        } },
        { id = "onDisable", propertyChanges = {
          { target = "menuIcon", property = "transparency", duration = 0.1, value = 0.4 },
          { target = "menuIcon", property = "scale", duration = 0.1, value = { 1, 1 } },
        } },
      },
      childs = {
        {
          id = "menuIcon",
          class = "UISprite",
          imagename = "ui_sprites",
          tablename = "s_menu_button",
          states = {
            { id = "onIdle", propertyChanges = {
              { target = "menuIcon", property = "transparency", duration = 0.25, value = 1 },
            } },
          },
        },
      },
    },
  },
  events = {
    { element = "btnMenu", slot = "clicked", command = "showIngameMenu" },
  },
}
