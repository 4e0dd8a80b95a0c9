-- Resources of package "default": resource id -> path under the media root.
name = "default"
filelist = {
}
