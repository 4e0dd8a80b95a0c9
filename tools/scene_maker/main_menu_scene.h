#pragma once
// The main menu, written from code: the scene "main_menu_scene_xml" (the
// sky, the hill, the flag "#mesh:flag" that sways in the wind, the water
// "#mesh:water" that waves, the title, the version "#version", the buttons
// and the social button with its plate "s_bt_f_pdloja_bkg_psd") and its
// layout "main_menu_ui" (table "MainMenu"): the scene widget itself with one
// button per button of the scene, each running a command of the menu.
#include "scene_document.h"

#include <string>
#include <vector>

namespace ZKScene {

// The menu's backdrop: the sky, the hill with its flag "#mesh:flag" and the
// water "#mesh:water" at the hill's foot, at depths 0 to 2. The cut-scenes
// stand on the same backdrop.
std::vector<SceneObject> menuLandscape();

std::string mainMenuScene();
std::string mainMenuLayout();

} // namespace ZKScene
