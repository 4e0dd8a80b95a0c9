-- Resources of the English localisation (package "en").
name = "en"
filelist = {
  { name = "strings_xml", filename = "/text/en/strings.xml" },
}
