#pragma once
// The tutorial window, written from code: its scene and its layout.
#include <string>

namespace ZKScene {

// "tutorial_window_scene_xml": the dialog group "#dialog" (faded in by
// "show" and out by "hide"; "init" rests it clear) holding the aura "#aura"
// round the scene's origin, the arrows "#arrows" (shown by "show_arrow",
// hidden by "hide_arrow"), the panel "#panel" with the text "#text", and the
// close button's look "btnClose" ("show_button", "hide_button") in its place
// "btnClose_place" at the panel's top-right corner. The origin is the
// point the window shows: "center" centres the panel on it; the arrow
// markers "0", "90", "180" and "270" show the arrow pointing that way
// (degrees clockwise from the right) with its tip at the origin and put the
// panel behind it.
std::string tutorialWindowScene();
// "tutorial_window_ui" (table "TutorialWindow"): the scene widget "gui" and
// the button "btnClose", as the dialogs' layouts are.
std::string tutorialWindowLayout();

} // namespace ZKScene
