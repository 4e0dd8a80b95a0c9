#include "main_menu.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/options_window.h"
#include "facebook/facebook_integration.h"
#include "support/photo_worker_scope.h"

#include "app_window.h"
#include "game_application.h"
#include "game_state_manager.h"
#include "mesh_anim/mesh_scene_node.h"
#include "movies/movie_state.h"
#include "render_system.h"
#include "video_player.h"
#include "support/media_root.h"
#include "ui/ui_manager.h"
#include "support/scoped_env.h"

#include "game/main_menu_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

using ZKTest::MenuTest;

const char* const kCommands[] = {"exit", "activateMode", "showOptions", "connectFacebook"};

TEST_F(MenuTest, TheMenuIsBuiltOnItsJobWithTheVersionShownAndTheSocialButtonHidden)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    ZK::UIWidget* root = menu->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "MainMenu");
    EXPECT_EQ(root->getType(), 7) << "the layout's root is the scene widget";
    EXPECT_TRUE(root->isShown());
    EXPECT_EQ(topLevelMenus(), 1);

    auto* version = findNode<AE::TextSceneNode>(menu->getScene(), "#version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getText(), u"v1.1");
    EXPECT_FALSE(version->getLocaleEnabled()) << "the version is no text key";

    EXPECT_FALSE(socialButtonShown());
    for (const char* name : kCommands)
        EXPECT_NE(f.commands().findFunction(name), nullptr) << name;
    ASSERT_NE(menu->getExitQuestion(), nullptr);
    EXPECT_EQ(menu->getExitQuestion()->getState(), DialogWindow::kHidden);
}

// The scene's "#mesh:" pictures become playing mesh nodes in their places:
// the flag in the wind and the water, whose vertices move from frame to frame.
TEST_F(MenuTest, TheMenuPicturesMarkedAsMeshesAreMeshNodesThatMove)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    struct Case
    {
        const char* name;
        unsigned columns;
        unsigned rows;
        const char* parent;
    } cases[] = {{"#mesh:flag", 16, 4, "hill_place"}, {"#mesh:water", 32, 1, "water_place"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* mesh = dynamic_cast<MeshSceneNode*>(menu->getScene()->findChild(c.name));
        ASSERT_NE(mesh, nullptr) << "a mesh node took the sprite node's place";
        ASSERT_NE(mesh->getParent(), nullptr);
        EXPECT_EQ(mesh->getParent()->getName(), c.parent);
        EXPECT_TRUE(mesh->isPlaying());
        EXPECT_NE(mesh->getTransformer(), nullptr);
        EXPECT_EQ(mesh->getColumns(), c.columns);
        EXPECT_EQ(mesh->getRows(), c.rows);
        // The left edge's first vertex: the wind sways it, the water lifts it.
        frames(2);
        const float* p = mesh->getRenderData()->vertexBuffer->getPosition(0);
        const ZK::Vector2 before(p[0], p[1]);
        frames(10);
        p = mesh->getRenderData()->vertexBuffer->getPosition(0);
        EXPECT_NE(ZK::Vector2(p[0], p[1]), before) << "the picture moves";
    }
}

// The menu hears the social messages from its construction: session closed
// (2) and login failed (3) show the social button; session opened (1) hides
// it; any other news leaves it as it is.
TEST_F(MenuTest, SocialNewsShowsAndHidesTheSocialButton)
{
    EXPECT_TRUE(socialMessages->hasListener(menu));
    socialMessages->setSessionQuery([] { return true; });
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    struct Case
    {
        int type;
        bool shown;
    } cases[] = {{2, true}, {1, false}, {3, true}, {7, true}, {0, true}, {1, false}, {8, false}};
    for (const Case& c : cases) {
        socialMessages->dispatch(FacebookMessage(c.type));
        EXPECT_EQ(socialButtonShown(), c.shown) << "after message " << c.type;
    }
}

// Notes the type of every social message it hears.
class SocialNews : public FacebookMessageListener
{
public:
    SocialNews() : FacebookMessageListener(true) {}
    void onFacebookMessage(const FacebookMessage& message) override { types.push_back(message.type); }
    std::vector<int> types;
};

// "connectFacebook" opens the social session, hiding the social button at
// once; with the session open it does nothing. Closing the session shows the
// button again.
TEST_F(MenuTest, ConnectOpensTheSocialSessionOnce)
{
    FacebookIntegration social;
    ZKTest::PhotoWorkerScope worker;
    SocialNews news;
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    social.closeSession();
    ASSERT_TRUE(socialButtonShown());
    click("btnFacebook");
    EXPECT_TRUE(social.isSessionOpen());
    EXPECT_FALSE(socialButtonShown());
    EXPECT_EQ(social.getFriends().size(), 29u) << "the session's news reached the integration";
    runCommand("connectFacebook");
    EXPECT_EQ(std::count(news.types.begin(), news.types.end(), 1), 1) << "one session opened";
    social.closeSession();
    EXPECT_FALSE(social.isSessionOpen());
    EXPECT_TRUE(socialButtonShown());
}

// Without the layout there is nothing to show or hide, and no crash.
TEST(MainMenuTest, SocialNewsWithoutALayoutChangesNothing)
{
    MainMenu menu;
    menu.onFacebookMessage(FacebookMessage(2));
    menu.setFacebookButtonVisible(true);
    EXPECT_EQ(menu.getRoot(), nullptr);
    menu.unload();
    EXPECT_FALSE(menu.isLoaded());
}

TEST_F(MenuTest, PlayActivatesTheMainModeAndAnUnknownModeNameDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    ASSERT_NE(ZKTest::sMainMode, nullptr);
    for (const char* command : {"activateMode:Nope", "activateMode", "activateMode:mainmode"}) {
        runCommand(command);
        EXPECT_EQ(ZKTest::sMainMode->count("activate"), 0) << command;
        EXPECT_EQ(properties->getCurrentMode(), nullptr) << command;
    }
    click("btnPlay");
    EXPECT_EQ(ZKTest::sMainMode->count("activate"), 1);
    EXPECT_EQ(properties->getCurrentMode(), ZKTest::sMainMode);
}

// Without the options the application makes, and without a social layer,
// their buttons are harmless.
TEST_F(MenuTest, OptionsAndSocialButtonsLeaveTheMenuAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    click("btnOptions");
    click("btnFacebook");
    frames(2);
    EXPECT_EQ(f.manager().getCurrentState(), menu);
    EXPECT_TRUE(menu->getRoot()->isShown());
    EXPECT_FALSE(socialButtonShown());
}

// The options open over the menu, as the main menu's ("main_menu" plays),
// and the menu stays the current state beneath them.
TEST_F(MenuTest, OptionsOpenOverTheMenuAsTheMainMenus)
{
    auto options = std::make_unique<OptionsWindow>();
    struct Played : AE::MarkerListener
    {
        void onMarkerFinished(AE::Marker* marker) override { names.push_back(marker->getName()); }
        std::vector<std::string> names;
    } played;
    for (const char* name : {"main_menu", "ingame_menu"}) {
        AE::Marker* marker = options->getRoot()->findMarker(name);
        ASSERT_NE(marker, nullptr) << name;
        marker->addListener(&played);
    }
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    click("btnOptions");
    ASSERT_TRUE(runUntil([&] { return options->getState() == DialogWindow::kShown; }));
    EXPECT_TRUE(options->isTopWindow());
    EXPECT_EQ(played.names, std::vector<std::string>{"main_menu"});
    EXPECT_EQ(f.manager().getCurrentState(), menu);
    EXPECT_TRUE(menu->getRoot()->isShown());
    for (const char* name : {"main_menu", "ingame_menu"})
        options->getRoot()->findMarker(name)->removeListener(&played);
}

TEST_F(MenuTest, DecliningTheExitQuestionKeepsTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    ConfirmWindow* question = menu->getExitQuestion();
    click("btnExit");
    ASSERT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kShown; }));
    ASSERT_TRUE(ZKTest::MainModeLevel::clickButton(question, "btnReject"));
    ASSERT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(question->getResult(), ConfirmWindow::kRejected);

    frames(2);
    EXPECT_EQ(f.manager().getCurrentState(), menu);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_TRUE(menu->getRoot()->isShown());
    EXPECT_EQ(menu->getExitQuestion(), question);
    // The question can be asked again.
    click("btnExit");
    EXPECT_TRUE(runUntil([&] { return question->getState() == DialogWindow::kShown; }));
}

// Leaving the menu tears it down once: a second unload (the state's
// deletion at the end) does nothing. Coming back builds it anew.
TEST_F(MenuTest, LeavingUnloadsOnceAndComingBackBuildsTheMenuAnew)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    f.manager().setState("Other");
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(menu->getRoot(), nullptr);
    EXPECT_EQ(menu->getExitQuestion(), nullptr);
    EXPECT_EQ(topLevelMenus(), 0);
    EXPECT_EQ(liveQuestions(), 0) << "the exit question is let go";
    for (const char* name : kCommands)
        EXPECT_EQ(f.commands().findFunction(name), nullptr) << name;

    menu->unload();
    menu->onDeactivate();
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(topLevelMenus(), 0);
    ZKTest::settleDialogs(f);

    ASSERT_NO_FATAL_FAILURE(enterMenu());
    EXPECT_EQ(topLevelMenus(), 1);
    EXPECT_EQ(liveQuestions(), 1);
    EXPECT_NE(f.commands().findFunction("exit"), nullptr);
}

// Entering the menu again while it is shown rebuilds it in place: one
// layout and one exit question, not two.
TEST_F(MenuTest, EnteringTheShownMenuAgainKeepsOneLayoutAndOneQuestion)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    f.manager().setState("MainMenu");
    frames(2);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_EQ(topLevelMenus(), 1);
    EXPECT_EQ(liveQuestions(), 1);
    EXPECT_FALSE(socialButtonShown());
    for (const char* name : kCommands)
        EXPECT_NE(f.commands().findFunction(name), nullptr) << name;
}

// The whole game over the shipped media on an offscreen OpenGL window, as
// the entry point starts it, with the main menu entered.
class ShippedGame
{
public:
    ShippedGame() : mMedia(ZK_MEDIA_DIR)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
            return;
        mApplication = new GameApplication();
        mConfig = std::make_unique<PlatformConfig>();
        createAppWindow();
        mApplication->createDevices();
        mApplication->create();
        mApplication->setRunning(true);
        GameStateManager::getInstance()->setState("MainMenu");
        menu = GameStateManager::getInstance()->getMainMenu();
        for (int i = 0; i < 2000 && menu != nullptr && !menu->isLoaded(); ++i)
            frame();
    }
    ~ShippedGame()
    {
        if (mApplication == nullptr)
            return;
        mApplication->shutdown();
        if (WindowInfo* info = mApplication->getWindowInfo(); info->window != nullptr)
            SDL_DestroyWindow(info->window);
        delete mApplication;
        gApplication = nullptr;
        resetWindowState();
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    bool started() const { return menu != nullptr && menu->isLoaded(); }
    void frame()
    {
        mApplication->update();
        mApplication->render();
    }
    // Frames until `done` holds or half a minute of wall time has passed (the
    // loading jobs take what the machine gives them); whether it holds.
    template <class Done>
    bool framesUntil(Done done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp)
            frame();
        return done();
    }
    // Runs the "clicked" handlers of the menu's button `name` as the UI's
    // event drain does, which keeps a layout unloaded by a handler (the menu
    // left for the intro or the map) until the handlers are done; false
    // without the button.
    bool click(const std::string& name)
    {
        auto* button = dynamic_cast<ZK::UIButton*>(menu->getRoot()->findChild(name));
        if (button == nullptr)
            return false;
        ZK::UIManager::getInstance()->beginEventDrain();
        button->getClickedHandlers()->run();
        ZK::UIManager::getInstance()->endEventDrain();
        return true;
    }

    MainMenu* menu = nullptr;

private:
    ZKTest::MediaRootOverride mMedia;
    GameApplication* mApplication = nullptr;
    std::unique_ptr<PlatformConfig> mConfig;
};

// "Exit" and then "Yes" in the shipped game: the game ends itself there;
// returning is a failure.
void playUntilTheGameEnds()
{
    ShippedGame game;
    if (!game.started() || !game.click("btnExit"))
        return;
    ConfirmWindow* question = game.menu->getExitQuestion();
    for (int i = 0; i < 2000 && question->getState() != DialogWindow::kShown; ++i)
        game.frame();
    ZKTest::MainModeLevel::clickButton(question, "btnAccept");
    for (int i = 0; i < 2000; ++i)
        game.frame();
}

// "Yes" to the exit question ends the game process with exit code 0 after
// the application's shutdown, which writes the player's profile file.
TEST(MainMenuExitTest, AcceptingTheExitQuestionEndsTheGameWithCodeZeroAndItsProfileWritten)
{
    // The game runs in a child started anew (a fork would inherit the
    // software renderer's locks without its threads), which runs this test
    // again up to the statement: it finds the parent's save folder in the
    // variable it inherits, set only where it is not set yet.
    ZKTest::ScopedSaveFolder saves;
    setenv("ZK_MENU_EXIT_SAVES", saves.root().c_str(), 0);
    ZKTest::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("XDG_DATA_HOME", getenv("ZK_MENU_EXIT_SAVES"), 1);
            playUntilTheGameEnds();
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    unsetenv("ZK_MENU_EXIT_SAVES");

    EXPECT_TRUE(std::filesystem::exists(saves.file("last_profile.dat")));
    int profiles = 0;
    if (std::filesystem::exists(saves.file("")))
        for (const auto& entry : std::filesystem::directory_iterator(saves.file("")))
            profiles += entry.path().filename().string().rfind("profile_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(profiles, 1) << "the profile file is written";
}

// "Play" in the shipped game activates the game's own main mode.
TEST(MainMenuGameTest, PlayInTheShippedGameActivatesTheMainMode)
{
    ZKTest::ScopedSaveFolder saves;
    ZKTest::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    ShippedGame game;
    ASSERT_TRUE(game.started());
    Mode* mainMode = GameProperties::getInstance()->getMode("MainMode");
    ASSERT_NE(mainMode, nullptr);
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), nullptr);
    ASSERT_TRUE(game.click("btnPlay"));
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), mainMode);
    for (int i = 0; i < 200; ++i)
        game.frame();
    // Wherever the mode has led, a menu that is no longer current is torn down.
    if (GameStateManager::getInstance()->getCurrentState() != game.menu) {
        EXPECT_FALSE(game.menu->isLoaded());
    }
}

// A new player's "Play" in the shipped game reaches the map through the
// intro: the intro video, then the intro dialogue part by part.
TEST(MainMenuGameTest, PlayForANewPlayerReachesTheMapThroughTheIntro)
{
    ZKTest::ScopedSaveFolder saves;
    ZKTest::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    ShippedGame game;
    ASSERT_TRUE(game.started());
    GameStateManager* states = GameStateManager::getInstance();
    MovieState* movie = states->getMovieState();
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(game.click("btnPlay"));
    ASSERT_TRUE(game.framesUntil([&] { return states->getCurrentState() == movie; }));
    EXPECT_EQ(movie->getScene(), "dialog_1_xml");
    ASSERT_TRUE(ZK::VideoPlayer::getInstance()->isPlaying()) << "the intro video";
    // The player skips the video.
    ASSERT_TRUE(game.framesUntil([&] { return movie->isLoaded(); }));
    ZK::VideoPlayer::getInstance()->skip();
    ASSERT_TRUE(game.framesUntil([&] { return !movie->isWaitingForVideo(); }));
    ASSERT_EQ(movie->getParts().size(), 3u);

    // Each click's turn: the next part, a run-on part by itself; the click
    // after the last part sends the player to the map.
    for (int i = 0; i < 10 && states->getCurrentState() == movie; ++i) {
        movie->nextPart();
        game.framesUntil([&] {
            return !movie->isLoaded() || !movie->getParts()[movie->getCurrentPart()].autoAdvance;
        });
        game.frame();
    }
    IGameState* map = states->findState("MainModeMap");
    ASSERT_NE(map, nullptr);
    game.framesUntil([&] { return states->getCurrentState() == map && map->isLoaded(); });
    EXPECT_EQ(states->getCurrentState(), map);
    EXPECT_TRUE(map->isLoaded());
    EXPECT_FALSE(movie->isLoaded());
}

} // namespace
