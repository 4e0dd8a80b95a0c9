/*
 * Checks which calls the state manager makes on its states, on the current mode and on the
 * tutorial, and in what order. Recording states write to one shared log. A test adds them, drives
 * the manager with setState, update and render, and compares the whole log since it was last
 * cleared, so an extra call fails as surely as a missing one. A request made outside an update
 * takes effect before setState returns, while one made from a state's onUpdate needs a second
 * update, which is why many tests step twice. The tests of design size and screen origin read
 * numbers back from the manager instead, and one test near the end keeps the states the manager
 * makes itself.
 */
#include "game_state_manager.h"

#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_fixture.h"
#include "modes/game_event.h"
#include "movies/movie_state.h"
#include "support/recording_mode.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using ZKTest::RecordingState;

class GameStateManagerTest : public ZKTest::GameStateTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it creates the command registry, the screen settings and
        // the renderer that the manager is built over.
        GameStateTest::SetUp();
        makeManager();
    }

    // Makes `name` current and loaded, then forgets what that logged.
    void enter(const std::string& name)
    {
        // Outside an update the switch is immediate, so its load or activate call is already in
        // the log when the log is cleared. A state added with loadsAtOnce false would be current
        // but still loading here.
        manager->setState(name);
        log.clear();
    }
};

// A lesson that notes its updates on the shared log.
class RecordingStateLesson : public TutorialLesson
{
public:
    // The log is borrowed from the fixture, so the lesson must be gone before the fixture's log
    // is.
    RecordingStateLesson(TutorialLessonListener* listener, Log* log) : TutorialLesson(listener), mLog(log) {}
    void onGameEvent(GameEvent&) override {}
    void update(float) override { mLog->push_back("tutorial:update"); }

private:
    Log* mLog;
};

// The same with a current mode that logs on the shared log and a tutorial of
// one recording lesson.
class GameStateManagerModeTest : public GameStateManagerTest
{
protected:
    // The properties are made before the mode, which becomes their current mode when activated.
    // The log is cleared after that, so a test does not start with the calls of the activation.
    void SetUp() override
    {
        GameStateManagerTest::SetUp();
        properties = std::make_unique<GameProperties>();
        mode = std::make_unique<ZKTest::RecordingMode>("mode", &log);
        mode->activate();
        log.clear();
        auto* sequence = new TutorialSequence("tutorial_test_lua");
        sequence->appendLesson(new RecordingStateLesson(sequence, &log));
        TutorialManager::getInstance()->addSequence(sequence);
    }
    // Takes things down from user to used: the tutorial with its lesson, the manager that reports
    // switches to the mode, the mode, then the properties. The base tear-down repeats the first
    // two steps and finds nothing left to do.
    void TearDown() override
    {
        TutorialManager::destroyInstance();
        manager.reset();
        mode.reset();
        properties.reset();
        GameStateManagerTest::TearDown();
    }

    // Members are destroyed in reverse order of declaration, so even without TearDown the mode
    // would go before the properties.
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<ZKTest::RecordingMode> mode;
};

TEST_F(GameStateManagerTest, AStateNotLoadedIsNeitherUpdatedNorDrawn)
{
    RecordingState* level = addState("GameLevel", false);
    EXPECT_EQ(manager->getCurrentState(), level);
    manager->update(0.02f);
    manager->render();
    manager->setOrientation(1);
    EXPECT_EQ(log, Log{}) << "the first state added is current but neither loaded nor activated";

    // The level is already current, yet the request still matters: reselecting a state that is not
    // loaded starts its load.
    manager->setState("GameLevel");
    EXPECT_EQ(log, Log{"GameLevel:load"});
    manager->update(0.02f);
    manager->render();
    EXPECT_EQ(log, Log{"GameLevel:load"}) << "still loading";

    level->finishLoading();
    manager->update(0.02f);
    manager->render();
    manager->setOrientation(0);
    // The end of a load brings no activate call. The state simply starts to receive updates, draws
    // and orientation changes once its loaded flag is set.
    EXPECT_EQ(log, (Log{"GameLevel:load", "GameLevel:update", "GameLevel:render", "GameLevel:orientation0"}));
    EXPECT_FLOAT_EQ(level->lastStep, 0.02f);
}

// The switch waits for the next frame. A state that it activates or loads at
// once is updated in that frame before it is drawn; one still loading is
// neither, and is first updated and drawn in the frame after its load.
TEST_F(GameStateManagerTest, ASwitchRequestedInsideAnUpdateWaitsForTheNextFrameWhichUpdatesTheStateBeforeDrawingIt)
{
    RecordingState* logo = addState("LogoGameState");
    addState("MainMenu");
    RecordingState* map = addState("MainModeMap", false);
    enter("LogoGameState");
    // The lambda runs inside manager->update, so this request is held back instead of being
    // carried out under the running state.
    logo->onUpdate = [this] { manager->setState("MainMenu"); };

    manager->update(0.03f);
    EXPECT_EQ(log, Log{"LogoGameState:update"});
    EXPECT_EQ(manager->getCurrentState(), logo) << "the logo stays current for the rest of its frame";
    manager->render();
    EXPECT_EQ(log, (Log{"LogoGameState:update", "LogoGameState:render"}));

    log.clear();
    manager->update(0.03f);
    manager->render();
    EXPECT_EQ(log, (Log{"LogoGameState:deactivate", "MainMenu:load", "MainMenu:update", "MainMenu:render"}))
        << "loaded at once, the menu is up to date in the first frame that draws it";
    EXPECT_EQ(manager->getCurrentState()->getName(), "MainMenu");

    // Entered again while loaded: activated, then updated in the same frame.
    RecordingState* menu = static_cast<RecordingState*>(manager->getCurrentState());
    // The menu now asks for itself. The update below only files the request; the handler is then
    // removed so that the next frame carries it out without filing another. No deactivate is
    // expected, since the state does not change.
    menu->onUpdate = [this] { manager->setState("MainMenu"); };
    manager->update(0.03f);
    log.clear();
    menu->onUpdate = nullptr;
    manager->update(0.03f);
    manager->render();
    EXPECT_EQ(log, (Log{"MainMenu:activate", "MainMenu:update", "MainMenu:render"}));

    menu->onUpdate = [this] { manager->setState("MainModeMap"); };
    // This frame updates the menu and files the request for the map; the log is cleared so that
    // the next comparison holds the switch frame alone.
    manager->update(0.03f);
    log.clear();
    manager->update(0.03f);
    manager->render();
    EXPECT_EQ(log, (Log{"MainMenu:deactivate", "MainModeMap:load"})) << "a load under way is neither updated nor drawn";
    log.clear();
    map->finishLoading();
    manager->update(0.03f);
    manager->render();
    EXPECT_EQ(log, (Log{"MainModeMap:update", "MainModeMap:render"}));
}

TEST_F(GameStateManagerTest, SwitchesOutsideAnUpdateHappenAtOnce)
{
    addState("LogoGameState");
    RecordingState* menu = addState("MainMenu");
    enter("LogoGameState");

    manager->setState("MainMenu");
    EXPECT_EQ(log, (Log{"LogoGameState:deactivate", "MainMenu:load"}));
    log.clear();
    manager->setState("LogoGameState");
    // A recording state stays loaded when deactivated, so going back to the logo activates it and
    // does not load it a second time.
    EXPECT_EQ(log, (Log{"MainMenu:deactivate", "LogoGameState:activate"})) << "a loaded state is activated";
    log.clear();
    manager->switchTo(menu);
    EXPECT_EQ(log, (Log{"LogoGameState:deactivate", "MainMenu:activate"}));
}

TEST_F(GameStateManagerTest, ReselectingTheCurrentStateActivatesOrLoadsItWithoutDeactivating)
{
    RecordingState* map = addState("MainModeMap");
    enter("MainModeMap");

    manager->setState("MainModeMap");
    EXPECT_EQ(log, Log{"MainModeMap:activate"});

    log.clear();
    // Called directly on the state, unload notes itself on the log, hence the second clear. It
    // also drops the loaded flag, which turns the next reselection from an activation into a load.
    map->unload();
    log.clear();
    manager->setState("MainModeMap");
    EXPECT_EQ(log, Log{"MainModeMap:load"});
}

TEST_F(GameStateManagerTest, UnknownNamesAndMissingStatesSwitchNothing)
{
    RecordingState* logo = addState("LogoGameState");
    enter("LogoGameState");

    // In turn: a name nobody registered, an empty one, a known name in the wrong case, and the
    // main menu, which this test has not added. A finished movie asks for the main menu too, so
    // onMovieFinished below has nowhere to go either.
    for (const char* name : {"Nope", "", "logogamestate", "MainMenu"})
        manager->setState(name);
    manager->switchTo(nullptr);
    manager->onMovieFinished();
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(manager->getCurrentState(), logo);
}

TEST_F(GameStateManagerTest, TheFirstStateRegisteredUnderANameWins)
{
    RecordingState* first = addState("MainMenu");
    // The test keeps ownership of the second state, because a manager that refuses a state does
    // not delete it.
    auto second = std::make_unique<RecordingState>("MainMenu", &log);
    EXPECT_FALSE(manager->addState(second.get()));
    EXPECT_EQ(manager->findState("MainMenu"), first);
    EXPECT_FALSE(manager->addState(nullptr));

    manager->setState("MainMenu");
    EXPECT_EQ(log, Log{"MainMenu:load"});
    EXPECT_EQ(manager->getCurrentState(), first);
    // A state that is destroyed leaves the manager's registry. Removal by name alone would throw
    // out the first state here, as both are called MainMenu.
    second.reset();
    EXPECT_EQ(manager->findState("MainMenu"), first) << "the rejected state leaves the first entry alone";
}

TEST_F(GameStateManagerTest, TheSetStateCommandSwitchesByItsFirstArgument)
{
    addState("LogoGameState");
    addState("MainMenu");
    enter("LogoGameState");

    // The colon ends the command's name and a comma separates its arguments, so the state's name
    // is "MainMenu" and "ignored" is a second argument.
    std::unique_ptr<ZK::ILexBinder> command(commands->bindCommand("setState:MainMenu, ignored"));
    ASSERT_NE(command, nullptr);
    command->call();
    EXPECT_EQ(manager->getCurrentState()->getName(), "MainMenu");

    log.clear();
    std::unique_ptr<ZK::ILexBinder> bare(commands->bindCommand("setState"));
    ASSERT_NE(bare, nullptr);
    bare->call();
    EXPECT_EQ(log, Log{}) << "no argument names no state";
}

// A command bound by a widget outlives the manager that registered it: once
// the manager is gone the name is free and the command runs nothing.
TEST_F(GameStateManagerTest, TheSetStateCommandGoesWithTheManager)
{
    std::unique_ptr<ZK::LexBindedFunction> bound(commands->bindFunction("setState:MainMenu"));
    ASSERT_NE(bound, nullptr);
    manager.reset();
    EXPECT_EQ(commands->findFunction("setState"), nullptr);
    bound->call();

    makeManager();
    addState("MainMenu");
    // The binding made under the old manager reaches the new one, so the function is looked up by
    // name again and not held from the time of binding.
    bound->call();
    EXPECT_EQ(log, Log{"MainMenu:load"}) << "a new manager takes the name again";
}

TEST_F(GameStateManagerTest, TheManagerDeletesItsStatesAndAStateDeletedEarlyLeavesIt)
{
    // The flags live in the test and not in the states, because they are read after the states
    // have been deleted.
    bool logoDeleted = false;
    bool menuDeleted = false;
    RecordingState* logo = addState("LogoGameState");
    RecordingState* menu = addState("MainMenu");
    logo->deleted = &logoDeleted;
    menu->deleted = &menuDeleted;
    enter("MainMenu");
    menu->onUpdate = [this] { manager->setState("LogoGameState"); };
    // This update leaves the menu current and the logo pending, which sets up the deletion of a
    // state that a switch is waiting for.
    manager->update(0.01f);

    // Deleted while current and pending, it is neither updated nor switched to.
    delete logo;
    EXPECT_TRUE(logoDeleted);
    EXPECT_EQ(manager->findState("LogoGameState"), nullptr);
    log.clear();
    manager->update(0.01f);
    // The pending switch went with the logo, so the menu is updated as usual. Its handler asks for
    // the logo again during this update, and the name no longer finds anything.
    EXPECT_EQ(log, Log{"MainMenu:update"});
    delete menu;
    EXPECT_EQ(manager->getCurrentState(), nullptr);
    // With the current state deleted there is nothing to call, and both update and render must
    // cope with that.
    manager->update(0.01f);
    manager->render();

    // Deleting the first menu set this flag, so it is lowered before it watches the second one,
    // which the manager itself has to delete.
    menuDeleted = false;
    addState("MainMenu")->deleted = &menuDeleted;
    manager.reset();
    EXPECT_TRUE(menuDeleted);
}

TEST_F(GameStateManagerTest, OrientationReachesTheCurrentStateOnlyWhileLoaded)
{
    RecordingState* level = addState("GameLevel", false);
    manager->setState("GameLevel");
    log.clear();
    manager->setOrientation(1);
    EXPECT_EQ(manager->getOrientation(), 1);
    EXPECT_EQ(log, Log{});
    level->finishLoading();
    manager->setOrientation(0);
    EXPECT_EQ(manager->getOrientation(), 0);
    // The manager keeps the orientation set during the load, but does not pass it on when the load
    // ends. The level hears only of the change to 0 made afterwards.
    EXPECT_EQ(log, Log{"GameLevel:orientation0"});
}

TEST_F(GameStateManagerModeTest, TheTutorialIsUpdatedAfterALoadedStateOnly)
{
    RecordingState* level = addState("GameLevel", false);
    addState("MainModeMap");
    manager->setState("GameLevel");
    log.clear();
    manager->update(0.02f);
    EXPECT_EQ(log, Log{}) << "neither the loading state nor the tutorial";

    level->finishLoading();
    level->onUpdate = [this] { manager->setState("MainModeMap"); };
    manager->update(0.02f);
    // The request for the map does not cut the frame short: the tutorial still gets its update,
    // and the switch follows in the next one.
    EXPECT_EQ(log, (Log{"GameLevel:update", "tutorial:update"}));
    log.clear();
    manager->update(0.02f);
    EXPECT_EQ(log, (Log{"GameLevel:deactivate", "mode: onStateLeft GameLevel", "MainModeMap:load", "MainModeMap:update",
                        "tutorial:update"}))
        << "the switch frame updates the map it loaded at once, then the tutorial";
    log.clear();
    manager->update(0.02f);
    EXPECT_EQ(log, (Log{"MainModeMap:update", "tutorial:update"}));
}

TEST_F(GameStateManagerModeTest, TheModeHearsOfEverySwitchReselectionsToo)
{
    RecordingState* map = addState("MainModeMap");
    addState("GameLevel");
    enter("MainModeMap");

    manager->setState("GameLevel");
    EXPECT_EQ(log, (Log{"MainModeMap:deactivate", "mode: onStateLeft MainModeMap", "GameLevel:load"}));
    log.clear();
    manager->setState("GameLevel");
    // Reselection tells the mode that the state was left, although the state itself gets no
    // deactivate call.
    EXPECT_EQ(log, (Log{"mode: onStateLeft GameLevel", "GameLevel:activate"}));
    log.clear();
    map->unload();
    manager->setState("MainModeMap");
    // The log was not cleared after the direct unload, so that call comes first. The map then has
    // to load again because it lost its loaded flag.
    EXPECT_EQ(log, (Log{"MainModeMap:unload", "GameLevel:deactivate", "mode: onStateLeft GameLevel",
                        "MainModeMap:load"}));

    // Without a current mode nobody is told.
    mode->deactivate();
    log.clear();
    manager->setState("GameLevel");
    EXPECT_EQ(log, (Log{"MainModeMap:deactivate", "GameLevel:activate"}));
}

TEST_F(GameStateManagerModeTest, GoingToTheMainMenuDeactivatesTheMode)
{
    addState("GameLevel");
    addState("MainMenu");
    enter("GameLevel");

    std::unique_ptr<ZK::ILexBinder> command(commands->bindCommand("setState:MainMenu"));
    ASSERT_NE(command, nullptr);
    command->call();
    // The mode is deactivated last, so it still hears that the level was left before it stops
    // being the current mode.
    EXPECT_EQ(log, (Log{"GameLevel:deactivate", "mode: onStateLeft GameLevel", "MainMenu:load", "mode: deactivate"}));
    EXPECT_EQ(properties->getCurrentMode(), nullptr);

    // Other names leave the mode current.
    mode->activate();
    log.clear();
    manager->setState("GameLevel");
    manager->setState("Nope");
    EXPECT_EQ(properties->getCurrentMode(), mode.get());
    // The one deactivation counted is that of the command above; neither the level nor the unknown
    // name added another. The count is not affected by clearing the log.
    EXPECT_EQ(mode->count("deactivate"), 1);
}

// The mode's deactivation hangs on the requested name and not on a switch taking place. No state
// is left here, so the mode gets no onStateLeft.
TEST_F(GameStateManagerModeTest, TheMainMenuRequestDeactivatesTheModeEvenWithoutTheMenu)
{
    addState("GameLevel");
    enter("GameLevel");
    manager->setState("MainMenu");
    EXPECT_EQ(log, Log{"mode: deactivate"});
    EXPECT_EQ(manager->getCurrentState()->getName(), "GameLevel");
}

TEST_F(GameStateManagerModeTest, AFinishedMovieReturnsToTheMainMenuKeepingTheMode)
{
    addState("MovieState");
    addState("MainMenu");
    enter("MovieState");
    manager->onMovieFinished();
    // Unlike setState("MainMenu"), the end of a movie makes the same switch without deactivating
    // the mode.
    EXPECT_EQ(log, (Log{"MovieState:deactivate", "mode: onStateLeft MovieState", "MainMenu:load"}));
    EXPECT_EQ(properties->getCurrentMode(), mode.get());
}

TEST_F(GameStateManagerTest, DesignSizeReplacesASquareOrMissingResolution)
{
    struct Case
    {
        int width, height;
        int orientation; // from the platform
        float designW, designH;
    } cases[] = {
        {0, 0, 1, 970, 1726},       // no resolution counts as portrait
        {1024, 1024, 1, 970, 1726}, // a square one too
        {1024, 768, 0, 1024, 768},
        {768, 1024, 1, 768, 1024}, // a configured portrait resolution stays
    };
    for (const Case& c : cases) {
        // The screen is set before the manager is made, because the new manager takes its starting
        // orientation from the configured resolution: 1 for portrait, 0 for landscape.
        setScreen(c.width, c.height, 800, 600, 0);
        makeManager();
        EXPECT_EQ(manager->getOrientation(), c.orientation) << c.width << "x" << c.height;
        EXPECT_EQ(manager->getDesignSize().x, c.designW) << c.width << "x" << c.height;
        EXPECT_EQ(manager->getDesignSize().y, c.designH) << c.width << "x" << c.height;
    }
    setScreen(0, 0, 800, 600, 0);
    makeManager();
    // Turning to landscape swaps the sides of the substitute size: 970 x 1726 becomes 1726 x 970.
    manager->setOrientation(0);
    EXPECT_EQ(manager->getDesignSize().x, 1726.0f);
    EXPECT_EQ(manager->getDesignSize().y, 970.0f);
}

TEST_F(GameStateManagerTest, ScreenOriginIsTheVisibleTopLeftCornerOfTheDesign)
{
    // For 1280 x 720 in 1024 x 768 the height gives a scale of 768 / 720 = 1.0667, so 1024 /
    // 1.0667 = 960 units are visible across and (1280 - 960) / 2 = 160 are lost on each side. With
    // a minimal aspect of 1.5 against the window's 1.333 the scale grows by 1.125 to 1.2: 853.33 x
    // 640 units stay visible, which puts the origin at 213.33, 40.
    struct Case
    {
        const char* name;
        int designW, designH, windowW, windowH, fitType;
        float minimalAspect;
        float x, y;
    } cases[] = {
        {"whole design in a wider window", 1024, 768, 1280, 768, 0, 1.33f, 0, 0},
        {"whole design in a taller window", 1024, 768, 1024, 1024, 0, 1.33f, 0, 0},
        {"exact fit", 1024, 768, 512, 384, 0, 1.33f, 0, 0},
        {"fit type 1 crops the sides", 1280, 720, 1024, 768, 1, 1.33f, 160, 0},
        {"and the top below the minimal aspect", 1280, 720, 1024, 768, 1, 1.5f, 256 / 1.2f, 40},
        {"minimised window", 1280, 720, 0, 0, 1, 1.33f, 0, 0},
    };
    for (const Case& c : cases) {
        // The manager from SetUp is kept throughout, so the origin has to follow settings and
        // window sizes that change after the manager was made.
        setScreen(c.designW, c.designH, c.windowW, c.windowH, c.fitType, c.minimalAspect);
        const ZK::Vector2 origin = manager->getScreenOrigin();
        EXPECT_NEAR(origin.x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(origin.y, c.y, 0.01f) << c.name;
        // A negative zero passes the comparisons above, so the sign is checked separately.
        EXPECT_FALSE(std::signbit(origin.x) || std::signbit(origin.y)) << c.name;
    }
}

// The manager makes the level, the main menu, the movie state and the logo
// state itself; the logo state is current and loaded at once. The level, the
// menu and the movie state are registered as "GameLevel", "MainMenu" and
// "MovieState" and handed out until they go; a state deleted early is no
// longer handed out.
TEST_F(GameStateManagerTest, TheManagerMakesItsStatesAndForgetsThemWhenTheyGo)
{
    makeManager(true);
    GameLevel* level = manager->getLevel();
    MainMenu* menu = manager->getMainMenu();
    MovieState* movie = manager->getMovieState();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(manager->findState("GameLevel"), level);
    EXPECT_EQ(manager->findState("MainMenu"), menu);
    EXPECT_EQ(manager->findState("MovieState"), movie);
    EXPECT_FALSE(movie->isLoaded());
    // The logo state is looked up by name and held as a plain IGameState, which is enough to ask
    // whether it is loaded.
    IGameState* logo = manager->findState("LogoGameState");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(manager->getCurrentState(), logo) << "the first state added, loaded by the manager's request";
    EXPECT_TRUE(logo->isLoaded());
    EXPECT_FALSE(level->isLoaded());
    EXPECT_FALSE(menu->isLoaded());
    manager->update(0.02f);
    manager->render();
    EXPECT_FALSE(level->isLoaded());
    EXPECT_FALSE(menu->isLoaded());

    // Another state taken over deactivates the logo state, which unloads.
    delete menu;
    EXPECT_EQ(manager->getMainMenu(), nullptr);
    // The manager's own menu had to be deleted first: while it is registered, a second state
    // called MainMenu would be refused.
    addState("MainMenu");
    manager->setState("MainMenu");
    EXPECT_EQ(log, Log{"MainMenu:load"});
    // The logo state unloads itself when deactivated, unlike a recording state. It does not write
    // to the log, so the flag is what shows it.
    EXPECT_FALSE(logo->isLoaded());
    EXPECT_EQ(manager->getLevel(), level);

    delete level;
    EXPECT_EQ(manager->getLevel(), nullptr);
    EXPECT_EQ(manager->findState("GameLevel"), nullptr);

    delete movie;
    EXPECT_EQ(manager->getMovieState(), nullptr);
    EXPECT_EQ(manager->findState("MovieState"), nullptr);
}

TEST(IGameStateTest, AStateWithoutAManagerGoesQuietly)
{
    // With a manager alive the test would prove nothing about a state that has none, so it stops
    // here in that case. The null log makes the state's notes do nothing.
    ASSERT_FALSE(GameStateManager::hasInstance());
    auto state = std::make_unique<RecordingState>("Loose", nullptr);
    state->load();
    EXPECT_TRUE(state->isLoaded());
    state.reset();
}

} // namespace
