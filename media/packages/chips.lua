-- The chip kinds, in package "default".
name = "default"
filelist = {
  { name = "chip_prototypes_lua", filename = "/chips/chip_prototypes.lua" },
}
