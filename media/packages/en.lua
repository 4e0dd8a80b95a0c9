-- Resources of the English localisation (package "en").
name = "en"
filelist = {
}
