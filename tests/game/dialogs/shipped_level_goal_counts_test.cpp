// The start dialog of each shipped level, opened in the whole game over the
// shipped content, counts the pieces of each goal as the goals panel counts
// them: by what the placed chips are (their kinds' level-goal behaviours),
// not by what their kinds are called.
#include "game/recorded_game_fixture.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/play_level_window.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "string_utils.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

class ShippedLevelGoalCountsTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override { start(1024, 768); }
};

// Level 13's walls are blue and orange cells: six of them.
TEST_F(ShippedLevelGoalCountsTest, TheStartDialogCountsWallsOfEveryKind)
{
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    ASSERT_NE(mode, nullptr);
    LevelInfo* level = nullptr;
    for (int id = 0; mode->findLevelById(id) != nullptr; ++id)
        if (mode->findLevelById(id)->getFile() == "level_13")
            level = mode->findLevelById(id);
    ASSERT_NE(level, nullptr);

    const std::string text = ZKTest::readWholeFile(std::filesystem::path(ZK_MEDIA_DIR) / "levels/level_13.lua");
    const std::regex cell("Type = \"(Blue|Orange)Cell\"");
    const auto cells = std::distance(std::sregex_iterator(text.begin(), text.end(), cell), std::sregex_iterator());
    ASSERT_EQ(cells, 6) << "the level as this test knows it";

    auto dialog = std::make_unique<PlayLevelWindow>();
    dialog->setLevel(level, false);
    AE::ISceneNode* panel = dialog->getRoot()->findChild("#target1");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* shown = dynamic_cast<AE::TextSceneNode*>(panel->findChild("#text"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ZK::wstringToString(shown->getText()), "Break 6 walls");
}

} // namespace
