#pragma once
// The cut-scenes of the game running over the shipped content: the intro
// dialogue and every level's, as its main mode lists them.
#include "game_properties.h"
#include "modes/main_mode.h"

#include <string>
#include <vector>

namespace ZKTest {

inline std::vector<std::string> shippedCutScenes()
{
    std::vector<std::string> scenes = {"dialog_1_xml"};
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    for (int id = 0; mode != nullptr && mode->findLevelById(id) != nullptr; ++id)
        if (mode->findLevelById(id)->hasMovie())
            scenes.push_back(mode->findLevelById(id)->getMovieScene());
    return scenes;
}

} // namespace ZKTest
