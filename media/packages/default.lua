-- Resources of package "default": resource id -> path under the media root.
name = "default"
filelist = {
  { name = "platform_config_lua", filename = "/platform_config.lua" },
  { name = "gamefield_lua", filename = "/gamefield.lua" },
}
