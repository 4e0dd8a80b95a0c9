// The main mode's level dialogs over the level fixture with the shipped
// dialogs: made at the activation and released at the deactivation, opened
// by the level's end and followed, when each closes, by the player's route.
#include "animationeditor/vector_stream.h"
#include "dialogs/buy_heart_window.h"
#include "dialogs/cutscenes_window.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/fail_level_window.h"
#include "dialogs/ingame_menu_window.h"
#include "dialogs/nomoves_level_window.h"
#include "dialogs/play_level_window.h"
#include "dialogs/win_level_window.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_level/game_level.h"
#include "mesh_anim/marketing_tools.h"
#include "support/main_mode_level.h"
#include "engine_allocators.h"
#include "ui/text_manager.h"
#include "video_player.h"
#include "animationeditor/scenenode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZKTest::MainModeLevel;

// A state that loads at once and records its entries.
class RecordingState : public IGameState
{
public:
    explicit RecordingState(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    void load() override
    {
        setLoaded(true);
        mLog->push_back(mName);
    }
    void unload() override { setLoaded(false); }
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return mName; }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

// The level fixture with the states the level's dialogs lead to, recording
// which of them was entered; the mode is active with its dialogs.
class DialogLevel : public MainModeLevel
{
public:
    DialogLevel()
    {
        shipDialogs();
        for (const char* name : {"MainModeMap", "MainMenu"})
            f.manager().addState(new RecordingState(name, &entered));
    }
    // A load given up at the test's deadline ends before what it uses here.
    ~DialogLevel() { f.endJobs(); }

    void playActive(const std::string& keys, int index = 0)
    {
        ASSERT_NO_FATAL_FAILURE(play(keys, index, true));
        ASSERT_EQ(f.manager().getCurrentState(), &f.level());
        entered.clear();
    }

    // The dialog's buttons: a result and the close.
    void close(DialogWindow* dialog, int result)
    {
        ASSERT_TRUE(runUntil([&] { return dialog->getState() == DialogWindow::kShown; }, 600));
        dialog->setResult(result);
        dialog->hide();
    }

    std::vector<std::string> entered;
    ZK::TextManager texts;
};

// The numbered marketing reports, by number.
class RecordingMarketing : public MarketingTools
{
public:
    void reportEvent(int number, const Params&) override { numbers.push_back(number); }
    std::vector<int> numbers;
};

// A lost level: the limit spent with its goal unmet, the no-moves dialog up.
void loseUntilNoMovesDialog(DialogLevel& env)
{
    ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 2, " + std::string("LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }")));
    env.score(30);
    env.moves()->consume();
    env.moves()->consume();
    ASSERT_TRUE(env.runUntil([&] { return env.mode->getNomovesWindow()->getState() == DialogWindow::kShown; }, 600));
}

TEST(MainModeDialogsTest, TheActivationMakesTheLevelDialogsAndTheDeactivationReleasesThem)
{
    DialogLevel env;
    ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 10"));
    MainMode& mode = *env.mode;
    std::vector<DialogWindow*> dialogs = {
        mode.getWinWindow(), mode.getFailWindow(), mode.getNomovesWindow(), mode.getIngameMenu(),
        mode.getPlayLevelWindow(), mode.getCutscenesWindow(), mode.getBuyHeartWindow()};
    EXPECT_EQ(mode.getBuyHeartWindow()->getMode(), &mode);
    for (DialogWindow* dialog : dialogs) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    }
    mode.deactivate();
    for (DialogWindow* dialog : dialogs)
        EXPECT_TRUE(dialog->isReleased()) << "released, not deleted";
    EXPECT_EQ(mode.getWinWindow(), nullptr);
    EXPECT_EQ(mode.getCutscenesWindow(), nullptr);
    EXPECT_EQ(mode.getBuyHeartWindow(), nullptr);
    // The manager frees them at its next update (the sanitizer build checks
    // nothing is left).
    env.frames(2);
}

TEST(MainModeDialogsTest, NoMovesExtensionAddsFiveMovesOrFifteenSecondsAndUnlocks)
{
    struct Case
    {
        const char* limit;
        bool timed;
    } cases[] = {{"LevelLimit = 2", false}, {"LevelTime = 20, LevelLimitType = 1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        DialogLevel env;
        ASSERT_NO_FATAL_FAILURE(env.playActive(std::string(c.limit) + ", LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }"));
        env.score(30);
        if (c.timed) {
            env.timer()->setTimeLeft(0.0f);
        } else {
            env.moves()->consume();
            env.moves()->consume();
        }
        NomovesLevelWindow* nomoves = env.mode->getNomovesWindow();
        ASSERT_TRUE(env.runUntil([&] { return nomoves->getState() == DialogWindow::kShown; }, 600));
        EXPECT_TRUE(env.f.level().isLocked());
        env.profile().setSilver(1000);
        env.profile().setGold(1000);
        // The boosters panel comes back on with the extension.
        ASSERT_NE(env.mode->getBonusPanel(), nullptr);
        env.mode->getBonusPanel()->setEnabled(false);
        // The dialog's own button pays and closes with the extension.
        ASSERT_TRUE(env.clickButton(nomoves, "btnContinue"));
        ASSERT_TRUE(env.runUntil([&] { return nomoves->getState() == DialogWindow::kHidden; }, 600));
        EXPECT_EQ(nomoves->getResult(), NomovesLevelWindow::kContinue);
        EXPECT_FALSE(env.mode->isLimitEndShown());
        EXPECT_TRUE(env.mode->getBonusPanel()->isEnabled());
        ASSERT_TRUE(env.runUntil([&] { return !env.mode->getLimitHelper()->isExhausted(); }, 600));
        env.frames(200);
        EXPECT_FALSE(env.f.level().isLocked()) << "play goes on once the extension has landed";
        if (c.timed)
            EXPECT_NEAR(env.timer()->getTimeLeft(), 15.0f, 0.01f);
        else
            EXPECT_EQ(env.moves()->getMovesLeft(), 5);
        EXPECT_FALSE(env.shows(FailEffect));
        // The no-moves dialog was filled on the level's loading job: the
        // render device still saw the main thread only.
        EXPECT_EQ(env.f.device().offThreadCalls.load(), 0);
    }
}

TEST(MainModeDialogsTest, EndingTheLevelFromTheNoMovesDialogPlaysTheFailEffectAndOpensTheFailDialog)
{
    RecordingMarketing marketing;
    DialogLevel env;
    loseUntilNoMovesDialog(env);
    env.close(env.mode->getNomovesWindow(), NomovesLevelWindow::kEndLevel);
    ASSERT_TRUE(env.runUntil([&] { return env.shows(FailEffect); }, 600));
    EXPECT_FALSE(env.mode->isStarted());
    EXPECT_TRUE(env.f.level().isLocked());
    FailLevelWindow* fail = env.mode->getFailWindow();
    ASSERT_TRUE(env.runUntil([&] { return fail->getState() == DialogWindow::kShown; }, 600));
    EXPECT_EQ(fail->getLevel(), env.mode->getCurrentLevel());
    EXPECT_EQ(std::count(marketing.numbers.begin(), marketing.numbers.end(), 5), 1);
    EXPECT_EQ(std::count(marketing.numbers.begin(), marketing.numbers.end(), 10), 0) << "lives are left";
}

TEST(MainModeDialogsTest, ReplayFromTheFailDialogReopensTheLevelsStartDialogAndCloseGoesToTheMap)
{
    {
        DialogLevel env;
        loseUntilNoMovesDialog(env);
        env.close(env.mode->getNomovesWindow(), NomovesLevelWindow::kEndLevel);
        env.close(env.mode->getFailWindow(), FailLevelWindow::kReplay);
        PlayLevelWindow* play = env.mode->getPlayLevelWindow();
        ASSERT_TRUE(env.runUntil([&] { return play->getState() != DialogWindow::kHidden; }, 600));
        EXPECT_EQ(play->getLevel(), env.mode->getCurrentLevel());
        // The replay shows the player's silver, faded in to its end as the
        // dialog comes up (the panel was faded out as the dialog last closed).
        AE::ISceneNode* currencyPanel = play->getRoot()->findChild("valuta_panel");
        ASSERT_NE(currencyPanel, nullptr);
        const int opening = currencyPanel->getColor().getAlphaByte();
        ASSERT_TRUE(env.runUntil([&] { return play->getState() == DialogWindow::kShown; }, 600));
        EXPECT_GT(currencyPanel->getColor().getAlphaByte(), 250) << "the replay shows the player's silver";
        EXPECT_EQ(opening, currencyPanel->getColor().getAlphaByte()) << "the silver fades in with the dialog";
        EXPECT_TRUE(env.entered.empty());
        // Play: a new attempt at the level, not the map.
        env.close(play, 1);
        ASSERT_TRUE(env.runUntil([&] { return !env.mode->isLevelStarted(); }, 600));
        ASSERT_TRUE(env.runUntil([&] { return env.mode->isLevelStarted() && env.mode->isBeginEventSent(); }, 900));
        EXPECT_TRUE(env.entered.empty());
        EXPECT_FALSE(env.f.level().isLocked()) << "the new attempt plays";
        EXPECT_EQ(env.moves()->getMovesLeft(), 2);
    }
    {
        DialogLevel env;
        loseUntilNoMovesDialog(env);
        env.close(env.mode->getNomovesWindow(), NomovesLevelWindow::kEndLevel);
        env.close(env.mode->getFailWindow(), FailLevelWindow::kClose);
        ASSERT_TRUE(env.runUntil([&] { return !env.entered.empty(); }, 600));
        EXPECT_EQ(env.entered, std::vector<std::string>{"MainModeMap"});
    }
}

// The mode hears the buy-heart window only when its opener made it listen:
// with a life the level's start dialog comes back, without one the map.
TEST(MainModeDialogsTest, TheBuyHeartWindowClosedLeadsBackToTheStartDialogOrWithoutALifeToTheMap)
{
    {
        DialogLevel env;
        ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 10"));
        BuyHeartWindow* heart = env.mode->getBuyHeartWindow();
        heart->addListener(env.mode.get());
        heart->show(true);
        // Five lives: the window closes by itself once it is up.
        PlayLevelWindow* play = env.mode->getPlayLevelWindow();
        ASSERT_TRUE(env.runUntil([&] { return play->getState() != DialogWindow::kHidden; }, 600));
        EXPECT_EQ(heart->getState(), DialogWindow::kHidden);
        EXPECT_EQ(play->getLevel(), env.mode->getCurrentLevel());
        EXPECT_TRUE(env.entered.empty());
        ASSERT_TRUE(env.runUntil([&] { return play->getState() == DialogWindow::kShown; }, 600));
        // Opened again over the start dialog, its close reaches the mode no more.
        // It closes by itself in the frame it is shown.
        heart->show(false);
        ASSERT_EQ(heart->getState(), DialogWindow::kShowing);
        ASSERT_TRUE(env.runUntil([&] { return heart->getState() == DialogWindow::kHidden; }, 600));
        env.f.frames(5);
        EXPECT_TRUE(env.entered.empty()) << "the mode stopped listening after the first close";
        EXPECT_EQ(play->getState(), DialogWindow::kShown);
    }
    {
        DialogLevel env;
        ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 10"));
        // No life left, as a profile file may say.
        std::vector<char> blob;
        AE::VectorStream out(blob);
        out << int32_t{12} << uint32_t{0} << int64_t{0} << true << int32_t{0} << int32_t{0} << int32_t{0}
            << int32_t{0} << int32_t{0};
        AE::VectorStream in(blob);
        env.mode->load(in);
        ASSERT_EQ(env.mode->getLives(), 0);
        BuyHeartWindow* heart = env.mode->getBuyHeartWindow();
        heart->addListener(env.mode.get());
        heart->show(true);
        env.close(heart, 0);
        ASSERT_TRUE(env.runUntil([&] { return !env.entered.empty(); }, 600));
        EXPECT_EQ(env.entered, std::vector<std::string>{"MainModeMap"});
        EXPECT_EQ(env.mode->getPlayLevelWindow()->getState(), DialogWindow::kHidden);
    }
}

TEST(MainModeDialogsTest, TheInGameMenuLeadsToTheMapWithResult0AndChangesNothingWith1)
{
    RecordingMarketing marketing;
    DialogLevel env;
    ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 10"));
    IngameMenuWindow* menu = env.mode->getIngameMenu();
    env.mode->showIngameMenu();
    ASSERT_TRUE(env.runUntil([&] { return menu->getState() == DialogWindow::kShown; }, 600));
    env.close(menu, IngameMenuWindow::kResume);
    ASSERT_TRUE(env.runUntil([&] { return menu->getState() == DialogWindow::kHidden; }, 600));
    env.f.frames(30);
    EXPECT_TRUE(env.entered.empty()) << "result 1 changes nothing";
    EXPECT_EQ(std::count(marketing.numbers.begin(), marketing.numbers.end(), 6), 0);
    EXPECT_EQ(env.f.manager().getCurrentState(), &env.f.level());

    env.mode->showIngameMenu();
    env.close(menu, IngameMenuWindow::kGoToMap);
    ASSERT_TRUE(env.runUntil([&] { return !env.entered.empty(); }, 600));
    EXPECT_EQ(env.entered, std::vector<std::string>{"MainModeMap"});
    EXPECT_EQ(std::count(marketing.numbers.begin(), marketing.numbers.end(), 6), 1);
}

TEST(MainModeDialogsTest, AWonLevelOpensTheWinDialogAndItsCloseLeadsToTheMap)
{
    DialogLevel env;
    ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 1, LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }"));
    env.score(1200);
    env.destroyGoalWall();
    env.moves()->consume();
    WinLevelWindow* win = env.mode->getWinWindow();
    ASSERT_TRUE(env.runUntil([&] { return win->getState() == DialogWindow::kShowing || win->getState() == DialogWindow::kShown; }));
    EXPECT_TRUE(env.mode->getCurrentLevel()->isPassed());
    // The boosters panel went off with the win effect and stays off.
    ASSERT_NE(env.mode->getBonusPanel(), nullptr);
    EXPECT_FALSE(env.mode->getBonusPanel()->isEnabled());
    env.close(win, 1);
    ASSERT_TRUE(env.runUntil([&] { return !env.entered.empty(); }, 600));
    EXPECT_EQ(env.entered, std::vector<std::string>{"MainModeMap"});
}

// The first win of the last level of all ends in the final movie and the main
// menu; leaving for the menu releases the dialogs, the win dialog among them
// while it reports its close, and no request for the map follows.
TEST(MainModeDialogsTest, TheFirstWinOfTheLastLevelQueuesTheFinalMovieAndGoesToTheMainMenuOnly)
{
    DialogLevel env;
    ZK::EngineAllocators allocators; // the movie's description is read with them
    allocators.initialize();
    ZK::VideoPlayer player;
    env.f.addFile("movie_final_xml", "movies/movie_final.xml", env.shippedText("movies/movie_final.xml"));
    ASSERT_NO_FATAL_FAILURE(env.playActive("LevelLimit = 1, LevelGoals = { 1 }, Chips = { { Type = 'GoalWall', PosX = 0, PosY = 5 } }", 5));
    ASSERT_EQ(env.mode->getCurrentLevel()->getId(), env.mode->getLevelCount() - 1);
    env.score(1200);
    env.destroyGoalWall();
    env.moves()->consume();
    WinLevelWindow* win = env.mode->getWinWindow();
    ASSERT_TRUE(env.runUntil([&] { return win->getState() == DialogWindow::kShown; }));
    EXPECT_EQ(player.getCount(), 0);
    env.close(win, 1);
    ASSERT_TRUE(env.runUntil([&] { return !env.entered.empty(); }, 600));
    env.frames(30);
    EXPECT_EQ(env.entered, std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(player.getCount(), 1);
    EXPECT_EQ(env.mode->getWinWindow(), nullptr) << "the mode left: its dialogs are released";
}

} // namespace
