#pragma once
// The shipped boosters panel for fixtures that run the main mode in a level:
// the panel's scene, the five buttons and the buy window's scene and layout,
// copied into the fixture's media. The level scene needs "@h:bonusPanel" and
// "@v:bonusPanel" anchors besides.
#include "support/level_fixture.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>

namespace ZKTest {

inline void addBonusPanelContent(LevelFixture& f)
{
    const std::filesystem::path media = ZK_MEDIA_DIR;
    for (const char* scene : {"busters_panel_scene", "gefest_bonus_button", "afrodita_bonus_button",
                              "zeus_bonus_button", "artemida_bonus_button", "ares_bonus_button",
                              "buy_bonus_window_scene"})
        f.addFile(std::string(scene) + "_xml", std::string("scenes/") + scene + ".xml",
                  readWholeFile(media / "scenes" / (std::string(scene) + ".xml")));
    f.addFile("buy_bonus_window_ui", "ui/buy_bonus_window.lua", readWholeFile(media / "ui" / "buy_bonus_window.lua"));
}

} // namespace ZKTest
