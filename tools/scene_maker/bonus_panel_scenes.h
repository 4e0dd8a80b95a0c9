#pragma once
// The boosters panel under the field and the button of each booster,
// written from code.
#include <string>

namespace ZKScene {

// "busters_panel_scene_xml": five slots "#bonus:0".."#bonus:4" in a row, 80
// pixels apart, each with its socket and "#lock_icon"; markers "ver", "hor"
// and "hotspot".
std::string bustersPanelScene();
// The buttons of the five boosters ("<name>_bonus_button_xml"), each centred
// on its origin: the booster's picture, "#center", "#plus" and "#buy" (none
// owned), "#active" and "#count" (some owned), with the markers of the
// button's states, "enable", "disable", "hotspot" and "buy".
std::string gefestBonusButton();
std::string afroditaBonusButton();
std::string zeusBonusButton();
std::string artemidaBonusButton();
std::string aresBonusButton();

} // namespace ZKScene
