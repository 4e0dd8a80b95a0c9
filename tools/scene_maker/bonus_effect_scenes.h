#pragma once
// The bonuses' effect scenes, written from code.
#include <string>

namespace ZKScene {

// "bonus_effects_scene_xml": one announcement per bonus, each a marker of
// the scene ("meteor", "group", "light", "artem", "ares" for the active
// bonuses; "color", "plus", "moves", "times" for the passive ones) that pops the
// bonus's picture in over a band, holds it and fades it out, centred on the
// scene's origin. Further announcements are further entries of its table.
std::string bonusEffectsScene();
// "bonus_arrow_effect_xml": an arrow coming down onto the scene's origin in
// 0.6 s from one of three heights, by marker "init_0" (lowest), "init_1",
// "init_2" (highest).
std::string bonusArrowEffectScene();
// "bonus_detonate_effect_xml": the mark set on a bonus chip before it goes
// off; "init" shows it.
std::string bonusDetonateEffectScene();

} // namespace ZKScene
