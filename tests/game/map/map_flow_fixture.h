#pragma once
// The main mode's episode map as the game runs it: the level fixture's six
// levels ("lv0" .. "lv5", one part) on the map the scene maker writes for
// them, with the shipped dialogs, map scenes and interface.
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/play_level_window.h"
#include "dialogs/win_level_window.h"
#include "map/main_mode_map_state.h"
#include "map_scenes.h"
#include "modes/main_mode.h"
#include "string_utils.h"
#include "support/main_mode_level.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZKTest {

inline const char* const kMapCommands[] = {"showMenu",           "showMail",           "showBuyGoldWindow",
                                           "showBuySilverWindow", "showBuyStarsWindow", "buyHolidayPurchase"};

// A level won by one move: its goal wall and the limit of one move.
inline const char* const kOneMoveWin =
    "LevelLimit = 1, LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }";

// The level fixture's six levels on the map the scene maker writes for them,
// with the shipped dialogs and map content. `start` plays the first level
// with the mode active, as the game does, and then lets the mode make its
// states.
class MapFlow : public ZKTest::MainModeLevel
{
public:
    // With `withMovieState` the mode's intro and cut-scenes play in the
    // manager's own movie state.
    explicit MapFlow(bool withMovieState = false) : MainModeLevel(kLevelEndPrototypes, withMovieState)
    {
        shipDialogs();
        std::vector<ZKScene::MapEpisode> episodes(1);
        episodes[0].sceneId = "map";
        episodes[0].parts.push_back({"", {"lv0", "lv1", "lv2", "lv3", "lv4", "lv5"}});
        f.addFile("map", "scenes/map.xml", ZKScene::mapScene(episodes, 0));
        // The later levels' files, for their play dialogs (level 0's comes with `start`).
        for (int i = 1; i < 6; ++i)
            f.addFile("lv" + std::to_string(i) + "_lua", "levels/lv" + std::to_string(i) + ".lua",
                      "GameField = {\n  Grid = {},\n  AvailableChips = { \"Simple_R\", \"Simple_G\" },\n  " +
                          std::string(kOneMoveWin) + "\n}\n");
    }
    // The loads end before the texts they use go (or keep them, left
    // running: loading_jobs.h).
    ~MapFlow() { f.endJobs(); }

    // Plays level 0 as the game starts it, then gives the mode its states.
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(play(kOneMoveWin, 0, true));
        mode->createStates();
        ASSERT_NE(map(), nullptr);
    }

    MainModeMapState* map() const { return mode->getMapState(); }
    PlayLevelWindow* playWindow() const { return mode->getPlayLevelWindow(); }

    bool commandsRegistered(bool expected)
    {
        bool all = true;
        for (const char* name : kMapCommands)
            all = all && (f.commands().findFunction(name) != nullptr) == expected;
        return all;
    }

    void enterMap()
    {
        mode->goToMap();
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        ASSERT_TRUE(runUntil([&] { return map()->isLoaded(); }, 60));
        frames();
    }

    // The level the map asked for: the map leaves, the level loads on its
    // job and starts.
    void enterLevel()
    {
        ASSERT_TRUE(runUntil([&] { return !map()->isLoaded(); }, 600));
        ASSERT_EQ(f.manager().getCurrentState(), &f.level());
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        ASSERT_TRUE(runUntil([&] { return mode->isLevelStarted() && mode->isBeginEventSent(); }, 900));
    }

    // A click at the centre of a level's button, in screen units.
    void clickLevel(int level)
    {
        AE::ISceneNode* button = map()->getRecords().at(0).buttons.at(static_cast<std::size_t>(level));
        ASSERT_NE(button, nullptr);
        const ZK::Vector2 at = button->getWorldPosition() - map()->getCameraPosition();
        f.releaseAt(at, true);
        frames();
    }

    // A level's button clicked and its play dialog shown; null when it
    // does not show.
    PlayLevelWindow* openPlayDialog(int level)
    {
        clickLevel(level);
        PlayLevelWindow* play = playWindow();
        if (::testing::Test::HasFatalFailure() || play == nullptr ||
            !runUntil([&] { return play->getState() == DialogWindow::kShown; }, 600))
            return nullptr;
        return play;
    }

    // From the map: level 0's button, its play dialog, and a win with all
    // three default stars; the win dialog closes towards the map.
    void winFirstLevelFromTheMap()
    {
        ASSERT_NO_FATAL_FAILURE(enterMap());
        ASSERT_NO_FATAL_FAILURE(clickLevel(0));
        ASSERT_NO_FATAL_FAILURE(close(playWindow(), 1));
        ASSERT_NO_FATAL_FAILURE(enterLevel());
        score(2500);
        destroyGoalWall();
        moves()->consume();
        ASSERT_NO_FATAL_FAILURE(close(mode->getWinWindow(), 1));
    }

    void close(DialogWindow* dialog, int result)
    {
        ASSERT_TRUE(runUntil([&] { return dialog->getState() == DialogWindow::kShown; }, 600));
        dialog->setResult(result);
        dialog->hide();
    }

    ZKTest::ForJobs<ZK::TextManager> mTexts = ZKTest::makeForJobs<ZK::TextManager>();
    ZK::TextManager& texts = *mTexts;

    static std::string panelText(AE::TextSceneNode* node)
    {
        return node != nullptr ? ZK::wstringToString(node->getText()) : "(none)";
    }
};

} // namespace ZKTest
