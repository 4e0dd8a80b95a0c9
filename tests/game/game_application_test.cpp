#include "game_application.h"
#include "platform_config.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "sprite_manager.h"
#include "behavior.h"
#include "chip_manager.h"
#include "config_manager.h"
#include "dialogs/dialog_window.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/options_window.h"
#include "facebook/user_data_serializer.h"
#include "facebook/facebook_data_saver.h"
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_message.h"
#include "facebook/ui/ff_icon.h"
#include "game_properties.h"
#include "progress_saver.h"
#include "remote_storage.h"
#include "store/store.h"
#include "game_state_manager.h"
#include "game_level/game_level.h"
#include "mesh_anim/marketing_tools.h"
#include "modes/game_event.h"
#include "support/game_activity.h"
#include "support/game_window.h"
#include "support/loading_jobs.h"
#include "support/image_writers.h"
#include "support/recording_mode.h"
#include "support/scene_writer.h"
#include "function.h"
#include "game/recorded_game_fixture.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"
#include "job_manager.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "input_manager_sdl.h"
#include "support/gl_render_fixture.h"
#include "render_system.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "ui/text_manager.h"
#include "xml_data_reader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>
#include <typeinfo>

#include <string>

namespace {

// A state that is loaded at once and records its steps and turns.
class NotedState : public IGameState
{
public:
    void load() override { setLoaded(true); }
    void unload() override { setLoaded(false); }
    void update(float dt) override { steps.push_back(dt); }
    void render() override { ++renders; }
    std::string getName() const override { return "RecordingState"; }
    void onOrientationChanged(int orientation) override { orientations.push_back(orientation); }

    std::vector<float> steps;
    std::vector<int> orientations;
    int renders = 0;
};

// A lesson that records the events and steps it is given.
class RecordingLesson : public TutorialLesson
{
public:
    explicit RecordingLesson(TutorialLessonListener* listener) : TutorialLesson(listener) {}
    void onGameEvent(GameEvent& event) override { events.push_back(event.getType()); }
    void update(float dt) override { steps.push_back(dt); }

    std::vector<int> events;
    std::vector<float> steps;
};

// Puts a recording state in place as the current one and a recording lesson
// into the tutorial; both are owned by the game from then on.
struct Recorders
{
    NotedState* state = nullptr;
    RecordingLesson* lesson = nullptr;
};
Recorders installRecorders()
{
    Recorders r;
    r.state = new NotedState();
    GameStateManager::getInstance()->addState(r.state);
    GameStateManager::getInstance()->setState("RecordingState");
    auto* sequence = new TutorialSequence("recording_lua");
    r.lesson = new RecordingLesson(sequence);
    sequence->appendLesson(r.lesson);
    TutorialManager::getInstance()->addSequence(sequence);
    return r;
}

// The frame clock (in milliseconds) stands still between the test's steps:
// the game's own stopwatches read it too, and a frame lasts what the test
// says however often it is read.
int64_t sTicks = 0;
int64_t steppingTicks()
{
    return sTicks;
}

// The shipped content with two platforms over its folders: "land", a
// landscape 1024x768 (current), and "port", a portrait 768x1024. The loading
// scene is a node laid out to 10 from the top left in landscape and 10 from
// the bottom right in portrait, with a red 16x16 square centred on it.
void writeTurningMedia(const ZKTest::TempMediaRoot& root)
{
    ASSERT_EQ(root.run("cp -r '" ZK_MEDIA_DIR "'/. ."), 0);
    root.write("config.lua", R"(config = {
  platforms = {
    { name = "land", directories = { "common" }, resolution = { 1024, 768 }, fullscreenFitType = 0 },
    { name = "port", directories = { "common" }, resolution = { 768, 1024 }, fullscreenFitType = 0 },
  },
  currentPlatform = "land",
  currentLanguage = "en",
})");
    std::string filelist = ZKTest::readWholeFile(root.path() / "filelist.lua");
    const size_t end = filelist.rfind("  },");
    ASSERT_NE(end, std::string::npos);
    filelist.insert(end, "    { \"/packages/turning.lua\" },\n");
    root.write("filelist.lua", filelist);
    root.write("packages/turning.lua", "name = \"default\"\nfilelist = {\n"
                                       "  { name = \"loading_scene_xml\", filename = \"/turning.xml\" },\n"
                                       "  { name = \"red_image\", filename = \"/red.png\" },\n}\n");
    ZKTest::PngSpec red;
    red.width = 16;
    red.height = 16;
    red.colorType = 6;
    for (int i = 0; i < 16 * 16; ++i)
        red.rows.insert(red.rows.end(), {255, 0, 0, 255});
    root.write("red.png", ZKTest::writePng(red));
    ZKTest::SceneObject corner;
    corner.type = "Node";
    corner.name = "#corner";
    // Without key frames: a key frame would put the node back where it says.
    corner.parameters = ZKTest::visibleParameters(500, 300);
    corner.markers = R"(<m name="#hor:l-10t-10"/><m name="#ver:r-10b-10"/>)";
    corner.children = {ZKTest::textureSpriteObject("#red", "red_image", -8, -8)};
    root.write("turning.xml", ZKTest::writeScene({corner}));
}

// The game over a temporary media root with the shipped configuration and
// fonts and an English strings file of the test's own.
std::string titleWithStrings(const char* stringsXml)
{
    ZKTest::TempMediaRoot root;
    EXPECT_EQ(root.run("cp -r '" ZK_MEDIA_DIR "/fonts' '" ZK_MEDIA_DIR "/packages' '" ZK_MEDIA_DIR "/config.lua' ."), 0);
    root.write("filelist.lua",
               "directories = { common = { { \"/packages/fonts.lua\" }, { \"/packages/texts.lua\" } } }");
    root.write("packages/texts.lua", "name = \"en\"\nfilelist = { { name = \"strings_xml\", filename = \"/strings.xml\" } }");
    root.write("strings.xml", stringsXml);
    auto* application = new GameApplication();
    const std::string title = application->getName();
    application->shutdown();
    delete application;
    gApplication = nullptr;
    return title;
}

TEST(GameApplicationTest, WindowTitleIsTheLocalisedAppWindowTitle)
{
    EXPECT_EQ(titleWithStrings("<root><item><text>APP_WINDOW_TITLE</text>"
                               "<translate>Ombrastel \xE2\x80\x93 \xC3\x89" "dition</translate></item></root>"),
              "Ombrastel \xE2\x80\x93 \xC3\x89" "dition");
    EXPECT_EQ(titleWithStrings("<root><item><text>OTHER</text><translate>x</translate></item></root>"), "!ERROR!");
}

TEST(GameApplicationTest, ShippedStringsNameTheGame)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    EXPECT_EQ(application->getName(), "Ombrastel");
    EXPECT_EQ(ZK::TextManager::getInstance()->getText("SKIP"), u"SKIP");
    application->shutdown();
    delete application;
    gApplication = nullptr;
    EXPECT_FALSE(ZK::TextManager::hasInstance());
}

// main makes the platform configuration before the window and the
// application, and the save-file tag reads it until the process ends: the
// application's shutdown leaves it alone and main deletes it once.
TEST(GameApplicationTest, ShutdownLeavesThePlatformConfigurationToMain)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    auto* config = new PlatformConfig();  // once the file system has its index, as main makes it
    application->create();
    EXPECT_EQ(AE::getSpriteXmlCacheMode(), 1);
    application->shutdown();
    delete application;
    gApplication = nullptr;
    // The XML twins were the application's choice: what runs after it (a
    // later test, a benchmark) reads sprites from the engine's tables again.
    EXPECT_EQ(AE::getSpriteXmlCacheMode(), 0);
    ASSERT_TRUE(PlatformConfig::hasInstance());
    EXPECT_EQ(PlatformConfig::getInstance(), config);
    delete config;
    EXPECT_FALSE(PlatformConfig::hasInstance());
}

// The shipped sprite tables and their XML twins describe the same sprites,
// and the loading scene finds its sprites through the twins.
TEST(GameApplicationTest, ShippedArtLoadsFromTablesAndTwins)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    ASSERT_EQ(AE::getSpriteXmlCacheMode(), 1);
    struct Case
    {
        const char* table;
        const char* sprite;
        float size;
    } cases[] = {
        {"other_sprites", "s_cursor", 32.0f},
        {"ui_sprites", "s_buster_gefest_busters_psd", 64.0f},
        {"ui_sprites", "s_buster_afrod_busters_psd", 64.0f},
        {"ui_sprites", "s_buster_zeus_busters_psd", 64.0f},
        {"ui_sprites", "s_buster_artem_busters_psd", 64.0f},
        {"ui_sprites", "s_buster_ares_busters_psd", 64.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        ZK::Sprite* fromLua = ZK::SpriteManagerS::getInstance()->tryCreate(c.table, c.sprite);
        ASSERT_NE(fromLua, nullptr);
        EXPECT_EQ(fromLua->getSize().x, c.size);
        EXPECT_EQ(fromLua->getSize().y, c.size);
        ZK::XmlDataReader* twin = AE::SpriteXmlCache::acquire(c.table, "default");
        EXPECT_TRUE(twin->openNode(c.sprite)) << "the twin lists the sprite";
        twin->closeNode();
        AE::SpriteXmlCache::release(twin);
        AE::SpriteSceneNode node(nullptr);
        node.loadSprite(c.table, c.sprite);
        ASSERT_TRUE(node.hasSprite());
        EXPECT_EQ(node.getSprite()->getSize().x, c.size);
        EXPECT_EQ(node.getSprite()->getTexture(0), fromLua->getTexture(0));
        ZK::SpriteManagerS::getInstance()->release(fromLua);
    }
    AE::ISceneNode* scene = AE::ISceneNode::loadScene("loading_scene_xml");
    ASSERT_NE(scene, nullptr);
    for (const char* name : {"#back", "#spinner"}) {
        auto* node = dynamic_cast<AE::SpriteSceneNode*>(scene->findChild(name));
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(node->hasSprite()) << name;
    }
    delete scene;
    AE::SpriteSceneNode::clearXmlCache();
    EXPECT_EQ(AE::SpriteXmlCache::getEntryCount(), 0);
    application->shutdown();
    delete application;
    gApplication = nullptr;
}

TEST(GameApplicationTest, TargetKeysAndSpritesByGoalKind)
{
    struct Case
    {
        unsigned type;
        const char* key;
        const char* sprite;
    } cases[] = {
        {0, "WALLS_TARGET", "s_walls_ui_p_psd"},
        {1, "WALLS_TARGET", "s_walls_ui_p_psd"},
        {2, "TILES_TARGET", "s_tiles_ui_p_psd"},
        {3, "FALLING_TARGET", "s_falling_ui_p_psd"},
        {4, "WALLS_TARGET", "s_walls_ui_p_psd"},
        {5, "STRONG_WALLS_TARGET", "s_strong_wall_ui_p_psd"},
        {6, "CHIP_UP_TARGET", "s_chip_up_ui_p_psd"},
        {7, "WALLS_TARGET", "s_walls_ui_p_psd"},
        {0xFFFFFFFFu, "WALLS_TARGET", "s_walls_ui_p_psd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(getTargetTextKey(c.type), c.key);
        EXPECT_STREQ(getTargetSpriteName(c.type), c.sprite);
    }
}

TEST(GameApplicationTest, BoosterSpritesForTheFiveBonusesOnly)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    ZK::SpriteManagerS* sprites = ZK::SpriteManagerS::getInstance();
    const size_t before = sprites->getCount();
    for (unsigned id = 0; id < 5; ++id) {
        ZK::Sprite* sprite = createBoosterSprite(id);
        ASSERT_NE(sprite, nullptr) << id;
        EXPECT_EQ(sprite->getSize().x, 64.0f);
        ASSERT_NE(sprite->getTexture(0), nullptr);
    }
    EXPECT_EQ(sprites->getCount(), before + 5) << "the manager keeps them";
    for (unsigned id : {5u, 6u, 0xFFFFFFFFu})
        EXPECT_EQ(createBoosterSprite(id), nullptr) << id;
    EXPECT_EQ(sprites->getCount(), before + 5);
    application->shutdown();
    delete application;
    gApplication = nullptr;
}

// The whole game on an OpenGL window (Mesa's software renderer under SDL's
// offscreen driver), created as main creates it.
class GameOnGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(loaded) << SDL_GetError();
    }

    void start(const std::string& mediaFolder, int width, int height)
    {
        media = ZKTest::makeForJobs<ZKTest::MediaRootOverride>(mediaFolder);
        app = new GameApplication();
        window = ZKTest::giveWindow(app, "game", width, height);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        app->createDevices();
        app->create();
        // Textures made before the first frame are uploaded at its end.
        frame();
    }
    void TearDown() override
    {
        if (app != nullptr) {
            // A load still running at the test's deadline keeps the game and
            // all the rest (loading_jobs.h).
            if (ZK::JobManager::hasInstance() &&
                !ZKTest::endLoadingJobs(*ZK::JobManager::getInstance(), ZKTest::gameActivity))
                return;
            app->shutdown();
            delete app;
            gApplication = nullptr;
        }
        if (window != nullptr)
            SDL_DestroyWindow(window);
        media.reset();
    }

    void moveMouse(int x, int y)
    {
        ZK::InputManager::getInstance()->handleEvent(ZKTest::mouseMotion(x, y));
        ZK::InputManager::getInstance()->update();
    }

    // One frame of `draw` between the frame's begin and end (whose end draws
    // the cursor); the window's pixels are read before the swap.
    void frame(const std::function<void()>& draw = [] {})
    {
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        ASSERT_TRUE(renderer->beginFrame());
        draw();
        renderer->endFrame();
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        pixels = renderer->getGLDevice()->readPixels(0, 0, w, h);
        width = w;
        renderer->present();
    }
    ZKTest::Rgb at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool bright(const ZKTest::Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    static bool black(const ZKTest::Rgb& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

    ZKTest::ForJobs<ZKTest::MediaRootOverride> media;
    GameApplication* app = nullptr;
    SDL_Window* window = nullptr;
    std::vector<unsigned char> pixels;
    int width = 0;
};

// The 1024x768 design in a 512x480 window is shown at half size between
// bars of 48 pixels at the top and bottom. The cursor is drawn in window
// pixels at the mouse's window position, at the fit's scale, over the bar.
TEST_F(GameOnGLTest, GameCursorIsDrawnAtTheMouseWindowPositionOnlyWithTheOption)
{
    start(ZK_MEDIA_DIR, 512, 480);
    Profile* profile = GameProperties::getInstance()->getProfile();
    moveMouse(100, 20);

    // The arrow's inside at (5, 12) of its 32-pixel picture, halved; (24, 4)
    // is beside the arrow.
    profile->setGameCursor(true);
    frame();
    EXPECT_TRUE(bright(at(102, 26)));
    EXPECT_TRUE(black(at(112, 22)));
    EXPECT_TRUE(black(at(98, 26))) << "nothing left of the tip";

    profile->setGameCursor(false);
    frame();
    EXPECT_TRUE(black(at(102, 26)));

    profile->setGameCursor(true);
    moveMouse(300, 400);
    frame();
    EXPECT_TRUE(black(at(102, 26)));
    EXPECT_TRUE(bright(at(302, 406)));
}

// The game's own singletons live from the application's constructor or
// create step to its destroy step, made and unmade in their fixed orders.
std::vector<std::pair<const std::type_info*, bool>> sLifetimes;
void recordLifetime(const std::type_info& type, bool created)
{
    sLifetimes.emplace_back(&type, created);
}

TEST(GameApplicationTest, GameSingletonsAreMadeAndUnmadeInTheirOrder)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    const std::pair<const std::type_info*, const char*> game[] = {
        {&typeid(Store), "Store"},
        {&typeid(DialogWindowManager), "DialogWindowManager"},
        {&typeid(UserDataSerializer), "UserDataSerializer"}, {&typeid(MarketingTools), "MarketingTools"},
        {&typeid(GameProperties), "GameProperties"},         {&typeid(GameStateManager), "GameStateManager"},
        {&typeid(FacebookDataSaver), "FacebookDataSaver"},   {&typeid(ChipManager), "ChipManager"},
        {&typeid(ProgressSaver), "ProgressSaver"},           {&typeid(RemoteStorage), "RemoteStorage"},
        {&typeid(BuyValutaWindowSingleton), "BuyValutaWindowSingleton"},
        {&typeid(OptionsWindow), "OptionsWindow"},
        {&typeid(FacebookIntegration), "FacebookIntegration"},
        {&typeid(FacebookMessageDispatcher), "FacebookMessageDispatcher"},
        {&typeid(FacebookDataStreamer), "FacebookDataStreamer"},
    };
    auto name = [&](const std::type_info* type) -> const char* {
        for (const auto& [t, n] : game)
            if (*t == *type)
                return n;
        return nullptr;
    };
    sLifetimes.clear();
    ZK::setSingletonLifetimeHook(recordLifetime);
    auto* application = new GameApplication();
    std::vector<std::string> order;
    auto take = [&] {
        for (const auto& [type, created] : sLifetimes)
            if (const char* n = name(type))
                order.push_back(std::string(created ? "+" : "-") + n);
        sLifetimes.clear();
    };
    take();
    EXPECT_EQ(order, (std::vector<std::string>{"+Store", "+DialogWindowManager", "+UserDataSerializer", "+MarketingTools"}))
        << "the constructor";
    order.clear();
    application->create();
    take();
    // The social layer comes first, its dispatcher and photo streamer with it.
    EXPECT_EQ(order, (std::vector<std::string>{"+FacebookIntegration", "+FacebookMessageDispatcher",
                                               "+FacebookDataStreamer", "+GameProperties", "+GameStateManager",
                                               "+ChipManager",
                                               "+FacebookDataSaver", "+ProgressSaver", "+RemoteStorage",
                                               "+OptionsWindow", "+BuyValutaWindowSingleton"}))
        << "the create step";
    EXPECT_TRUE(hasBehaviorPrototype(1)) << "the chip kinds fill the behaviour prototype registry";
    ASSERT_NE(application->getStatusIcon(), nullptr) << "the social status icon";
    EXPECT_NE(application->getStatusIcon()->getScene(), nullptr) << "its shipped scene";
    order.clear();
    application->shutdown();
    EXPECT_EQ(application->getStatusIcon(), nullptr) << "deleted by the destroy step";
    take();
    ZK::setSingletonLifetimeHook(nullptr);
    // The photo thread stops before the records it reads go with the
    // integration; the dispatcher outlives every listener.
    EXPECT_EQ(order, (std::vector<std::string>{"-GameStateManager", "-GameProperties", "-ProgressSaver", "-RemoteStorage",
                                               "-ChipManager", "-FacebookDataStreamer", "-FacebookIntegration",
                                               "-Store", "-FacebookDataSaver", "-OptionsWindow",
                                               "-BuyValutaWindowSingleton", "-DialogWindowManager",
                                               "-UserDataSerializer", "-FacebookMessageDispatcher", "-MarketingTools"}))
        << "the destroy step";
    EXPECT_FALSE(hasBehaviorPrototype(1)) << "the registry is emptied";
    delete application;
    gApplication = nullptr;
}

// A frame of a quarter of a second is cut to 0.1 s by the frame clock and to
// 0.033 s by the game: the state and the tutorial see 0.033 s. Shorter
// frames reach them as they are.
TEST(GameApplicationTest, LongFrameReachesTheStateAndTheTutorialAsAThirtiethOfASecond)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::setClockSource(steppingTicks, 1000);
    auto* application = new GameApplication();
    application->create();
    const Recorders r = installRecorders();
    struct Case
    {
        int64_t frameMs;
        float step;
    } cases[] = {{250, 0.033f}, {100, 0.033f}, {40, 0.033f}, {20, 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameMs);
        for (int i = 0; i < 2; ++i) {
            sTicks += c.frameMs;
            application->update();
        }
        EXPECT_FLOAT_EQ(r.state->steps.empty() ? -1.0f : r.state->steps.back(), c.step);
        EXPECT_FLOAT_EQ(r.lesson->steps.empty() ? -1.0f : r.lesson->steps.back(), c.step);
    }
    EXPECT_EQ(r.lesson->steps, r.state->steps);
    application->shutdown();
    delete application;
    gApplication = nullptr;
    ZK::setClockSource(nullptr, 0);
}

// A remote store that counts its frames.
class CountingRemoteStorage : public RemoteStorage
{
public:
    void update(float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

// The create step makes the progress saver the remote store's listener, and
// every frame gives the store the game's step.
TEST(GameApplicationTest, TheRemoteStoreHearsTheSaverAndMovesEveryFrame)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::setClockSource(steppingTicks, 1000);
    auto* application = new GameApplication();
    // In place before the create step, which then keeps it.
    auto* remote = new CountingRemoteStorage();
    application->create();
    ASSERT_EQ(RemoteStorage::getInstance(), remote);
    EXPECT_EQ(remote->getListeners(), std::vector<RemoteStorageListener*>{ProgressSaver::getInstance()});
    installRecorders();
    for (int i = 0; i < 3; ++i) {
        sTicks += 20;
        application->update();
    }
    EXPECT_EQ(remote->steps.size(), 3u);
    EXPECT_FLOAT_EQ(remote->steps.empty() ? -1.0f : remote->steps.back(), 0.02f);
    application->shutdown();
    EXPECT_FALSE(RemoteStorage::hasInstance());
    delete application;
    gApplication = nullptr;
    ZK::setClockSource(nullptr, 0);
}

// Turning the platform tells the state, the current mode and the tutorial
// once, and lays the loading scene out once; frames without a turn do
// nothing of it.
TEST(GameApplicationTest, OrientationFlipIsToldOnceToStateModeTutorialAndLoadingScene)
{
    ZKTest::TempMediaRoot root;
    writeTurningMedia(root);
    auto* application = new GameApplication();
    application->getWindowInfo()->width = 1024;
    application->getWindowInfo()->height = 768;
    application->create();
    const Recorders r = installRecorders();
    ZKTest::RecordingMode mode;
    mode.callBase = false;
    GameProperties::getInstance()->setCurrentMode(&mode);
    AE::ISceneNode* corner = application->getLoadingScene()->findChild("#corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getPosition().x, 10.0f) << "laid out when made";
    EXPECT_EQ(corner->getPosition().y, 10.0f);

    application->update();
    EXPECT_EQ(GameStateManager::getInstance()->getOrientation(), 0);
    EXPECT_TRUE(r.state->orientations.empty());

    ZK::ConfigManager::getInstance()->selectPlatform("port");
    application->update();
    EXPECT_EQ(GameStateManager::getInstance()->getOrientation(), 1);
    EXPECT_EQ(r.state->orientations, std::vector<int>{1});
    EXPECT_EQ(mode.calls, std::vector<std::string>{"layoutInterface 1"});
    EXPECT_EQ(r.lesson->events, std::vector<int>{GameEvent::OrientationChanged});
    EXPECT_EQ(corner->getPosition().x, 758.0f);
    EXPECT_EQ(corner->getPosition().y, 1014.0f);

    // No second layout: a node moved by hand stays where it was put.
    corner->setPosition(ZK::Vector2(1.0f, 2.0f));
    application->update();
    application->update();
    EXPECT_EQ(corner->getPosition().x, 1.0f);
    EXPECT_EQ(r.state->orientations.size(), 1u);
    EXPECT_EQ(mode.calls.size(), 1u);
    EXPECT_EQ(r.lesson->events.size(), 1u);

    GameProperties::getInstance()->setCurrentMode(nullptr);
    application->shutdown();
    delete application;
    gApplication = nullptr;
}

// A dialog of the turning media that notes, at each of its updates, how
// many steps the state had taken, and counts its re-layouts and its end.
class NotingDialog : public DialogWindow
{
public:
    NotingDialog(const NotedState* state, int* destroyed)
        : DialogWindow("turning_dialog_ui", "TurningDialog", "gui"), mState(state), mDestroyed(destroyed)
    {
    }
    ~NotingDialog() override { ++*mDestroyed; }
    void update(float) override { stateStepsSeen.push_back(mState->steps.size()); }
    void updateLayout() override
    {
        ++layouts;
        DialogWindow::updateLayout();
    }

    std::vector<size_t> stateStepsSeen;
    int layouts = 0;

private:
    const NotedState* mState;
    int* mDestroyed;
};

// Each frame the dialogs on screen update before the state; a turn lays
// every dialog out once; a dialog its owner released is freed by the
// application's end.
TEST(GameApplicationTest, DialogsUpdateBeforeTheStateAndAreLaidOutOnceOnATurn)
{
    ZKTest::TempMediaRoot root;
    writeTurningMedia(root);
    ZKTest::DialogScene scene;
    scene.panel = {ZKTest::textureSpriteObject("panel", "red_image", 0, 0), "l-10t-10", "r-26b-26"};
    root.write("turning_dialog.xml", ZKTest::dialogSceneXml(scene));
    root.write("turning_dialog.lua", ZKTest::dialogLayoutLua("TurningDialog", "turning_dialog_scene_xml", scene));
    root.write("packages/turning_dialog.lua",
               "name = \"default\"\nfilelist = {\n"
               "  { name = \"turning_dialog_scene_xml\", filename = \"/turning_dialog.xml\" },\n"
               "  { name = \"turning_dialog_ui\", filename = \"/turning_dialog.lua\" },\n}\n");
    std::string filelist = ZKTest::readWholeFile(root.path() / "filelist.lua");
    filelist.insert(filelist.rfind("  },"), "    { \"/packages/turning_dialog.lua\" },\n");
    root.write("filelist.lua", filelist);

    auto* application = new GameApplication();
    application->getWindowInfo()->width = 1024;
    application->getWindowInfo()->height = 768;
    application->create();
    const Recorders r = installRecorders();
    int destroyed = 0;
    auto* dialog = new NotingDialog(r.state, &destroyed);
    dialog->show(true);
    for (int i = 0; i < 3; ++i)
        application->update();
    ASSERT_EQ(dialog->stateStepsSeen.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dialog->stateStepsSeen[i], i) << "the dialog updates before the state in each frame";
    EXPECT_EQ(dialog->layouts, 0);

    ZK::ConfigManager::getInstance()->selectPlatform("port");
    application->update();
    application->update();
    EXPECT_EQ(dialog->layouts, 1);
    AE::ISceneNode* panel = dialog->getRoot()->findChild(ZKTest::dialogPlaceName("panel").c_str());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition().x, 768.0f - 26.0f);
    EXPECT_EQ(panel->getPosition().y, 1024.0f - 26.0f);

    dialog->release();
    // The texture manager reports its count as it goes.
    testing::internal::CaptureStdout();
    application->shutdown();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(destroyed, 1) << "freed at the latest with the dialog manager";
    delete application;
    gApplication = nullptr;
}

// While a state loads only the loading scene is drawn; a node laid out by
// "#hor:l-10t-10" and "#ver:r-10b-10" moves from the top left corner of the
// shown design area to its bottom right when the platform turns.
TEST_F(GameOnGLTest, LoadingSceneNodeChangesCornersOnAFlip)
{
    ZKTest::TempMediaRoot root;
    writeTurningMedia(root);
    start(root.path().string(), 480, 480);
    auto redAt = [&](float designX, float designY) {
        ZK::Vector2 size;
        ZK::Vector2 offset;
        float scale = 0.0f;
        ZK::RenderSystem::getScreenFit(480, 480, size, offset, scale);
        const ZKTest::Rgb c = at(static_cast<int>(offset.x + designX * scale), static_cast<int>(offset.y + designY * scale));
        return c.r > 200 && c.g < 40 && c.b < 40;
    };
    auto drawLoading = [&] { frame([&] { app->getLoadingScene()->renderTree(); }); };

    drawLoading();
    EXPECT_TRUE(redAt(10.0f, 10.0f));
    EXPECT_FALSE(redAt(500.0f, 300.0f));

    ZK::ConfigManager::getInstance()->selectPlatform("port");
    app->update();
    drawLoading();
    EXPECT_FALSE(redAt(10.0f, 10.0f));
    EXPECT_TRUE(redAt(758.0f, 1014.0f));
}

// A loading job that runs until it is let go.
struct HeldJob
{
    std::atomic<bool> letGo{false};
    void run()
    {
        while (!letGo.load())
            std::this_thread::yield();
    }
};

// While a loading job runs, frames move and draw the loading scene only: the
// current state is neither updated nor drawn until the job has ended.
TEST_F(GameOnGLTest, WhileAJobRunsOnlyTheLoadingSceneMovesAndIsDrawn)
{
    start(ZK_MEDIA_DIR, 256, 192);
    const Recorders r = installRecorders();
    AE::ISceneNode* spinner = app->getLoadingScene()->findChild("#spinner");
    ASSERT_NE(spinner, nullptr);
    const float turnBefore = spinner->getRotation();

    HeldJob held;
    ZK::JobManager::getInstance()->addJob(ZK_NEW ZK::Function<HeldJob>(&held, &HeldJob::run))->start();
    for (int i = 0; i < 5; ++i) {
        SDL_Delay(20);
        app->update();
        app->render();
    }
    EXPECT_TRUE(r.state->steps.empty());
    EXPECT_EQ(r.state->renders, 0);
    EXPECT_NE(spinner->getRotation(), turnBefore) << "the ring turns";

    held.letGo = true;
    while (ZK::JobManager::getInstance()->update() != 0)
        std::this_thread::yield();
    app->update();
    app->render();
    EXPECT_EQ(r.state->steps.size(), 1u);
    EXPECT_EQ(r.state->renders, 1);
}

// The statistics overlay of a 1024x768 design in a 1024x384 window (shown
// at half size between bars of 256 pixels) is white text from the window's
// left edge, over the bar; nothing else draws there.
TEST_F(GameOnGLTest, StatisticsOverlayIsWhiteTextFromTheWindowsLeftEdge)
{
    start(ZK_MEDIA_DIR, 1024, 384);
    GameProperties::getInstance()->getProfile()->setGameCursor(false);
    auto brightInLeftBar = [&] {
        int count = 0;
        int leftmost = 256;
        int lowest = 0;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 256; ++x)
                if (bright(at(x, y))) {
                    ++count;
                    leftmost = std::min(leftmost, x);
                    lowest = std::max(lowest, y);
                }
        return std::make_tuple(count, leftmost, lowest);
    };
    frame();
    EXPECT_EQ(std::get<0>(brightInLeftBar()), 0);
    app->setStatisticsShown(true);
    frame();
    const auto [count, leftmost, lowest] = brightInLeftBar();
    EXPECT_GT(count, 500) << "fourteen lines of text";
    EXPECT_LT(leftmost, 6) << "the lines start at the window's edge";
    EXPECT_GT(lowest, 280) << "the last line is at 280";
    EXPECT_LT(lowest, 320);
    app->setStatisticsShown(false);
    frame();
    EXPECT_EQ(std::get<0>(brightInLeftBar()), 0);
}

using ZKTest::RecordedGameTest;

// The game's own build has no developer keys: F11, F10 and F3 change nothing.
TEST_F(RecordedGameTest, TheGamesBuildHasNoDeveloperKeys)
{
    start(1600, 768);
    for (SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F10, SDL_SCANCODE_F3})
        tap(key);
    EXPECT_TRUE(quadTopsAt(render(), device.stride, 0.0f, 19.0f).empty()) << "no statistics overlay";
    EXPECT_FALSE(app->isStatisticsShown());
    EXPECT_FALSE(ZK::RenderSystem::getInstance()->isWireframe());
}

// The number of profile files in a save folder.
int profileFilesIn(const std::filesystem::path& saves)
{
    int n = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(saves, error))
        n += entry.path().filename().string().rfind("profile_", 0) == 0 ? 1 : 0;
    return n;
}

// Whether the profile file was on the disk when the game-state manager (and
// with it the map state) went.
std::filesystem::path sWatchedSaves;
int sProfilesWhenStatesWent = -1;
void noteProfileWhenStatesGo(const std::type_info& type, bool created)
{
    if (!created && type == typeid(GameStateManager))
        sProfilesWhenStatesWent = profileFilesIn(sWatchedSaves);
}

// A remote store connected for a known player that keeps nothing: the save
// merges with it, and the merge's last step refreshes the loaded map.
class ConnectedEmptyStore : public RemoteStorage
{
public:
    bool isConnected() const override { return true; }
    UserId getUserId() const override { return UserId(7, 0); }
};

// The shutdown with a connected remote store and the main mode on its
// episode map saves the progress and the profile before the map state goes
// (the save's merge reads it), then tears the game down without touching
// what it deleted (the sanitizer build checks that).
TEST_F(RecordedGameTest, ShutdownOnTheMapWritesTheProfileBeforeTheStatesGo)
{
    start(1024, 768);
    RemoteStorage::destroyInstance();
    ZK_NEW ConnectedEmptyStore();
    RemoteStorage::getInstance()->addListener(ProgressSaver::getInstance());
    GameProperties::getInstance()->getProfile()->getUserId() = UserId(7, 0);
    MainMode* mode = enterMap();
    ASSERT_NE(mode, nullptr);
    GameStateManager* states = GameStateManager::getInstance();
    ASSERT_EQ(states->getCurrentState(), mode->getMapState());
    ASSERT_TRUE(mode->getMapState()->isLoaded());

    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::filesystem::path saves = std::filesystem::path(dataHome) / "Nimbrook" / "Quillmora";
    std::filesystem::remove_all(saves);
    sWatchedSaves = saves;
    sProfilesWhenStatesWent = -1;
    ZK::setSingletonLifetimeHook(noteProfileWhenStatesGo);
    testing::internal::CaptureStdout();
    app->shutdown();
    testing::internal::GetCapturedStdout();
    ZK::setSingletonLifetimeHook(nullptr);
    delete app;
    app = nullptr;
    gApplication = nullptr;
    EXPECT_EQ(sProfilesWhenStatesWent, 1) << "saved while the map state was there";
    EXPECT_EQ(profileFilesIn(saves), 1);
}

// What a connected store was asked; it outlives the store, which the
// shutdown deletes.
struct RemoteLog
{
    int merges = 0;
    std::vector<int32_t> uploadedLevels;
};

// A store that is connected and knows one result: level 0 passed with 900.
class ConnectedRemoteStorage : public RemoteStorage
{
public:
    explicit ConnectedRemoteStorage(RemoteLog& log) : mLog(log) {}
    bool isConnected() const override { return true; }
    std::vector<RemoteLevelResult> getUserResults(const UserId&) const override
    {
        ++mLog.merges;
        return {{0, 900}};
    }
    void submitLevelResult(const LevelUpload& upload) override { mLog.uploadedLevels.push_back(upload.levelId); }

private:
    RemoteLog& mLog;
};

// With a connected store the shutdown's save merges while the map is loaded
// (the merge lays the map's buttons out again), writes the profile, and
// tears the game down without touching what it deleted (the sanitizer build
// checks that).
TEST_F(RecordedGameTest, ShutdownOnTheMapMergesAConnectedStoreAndWritesTheProfile)
{
    RemoteLog log;
    new ConnectedRemoteStorage(log);
    // The store reports into `log` until the game is shut down: a test that
    // stops early (its map given up at the deadline) shuts the game down
    // before `log` goes.
    struct ShutDownFirst
    {
        std::function<void()> shutDown;
        ~ShutDownFirst() { shutDown(); }
    } shutDownFirst{[this] {
        TearDown();
        app = nullptr;
    }};
    start(1024, 768);
    GameProperties::getInstance()->getProfile()->getUserId() = UserId(5, 0);
    MainMode* mode = enterMap();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->getMapState() != nullptr && mode->getMapState()->isLoaded());
    mode->findLevelById(1)->restore(true, 700);

    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::filesystem::path saves = std::filesystem::path(dataHome) / "Nimbrook" / "Quillmora";
    std::filesystem::remove_all(saves);
    log = RemoteLog();
    testing::internal::CaptureStdout();
    app->shutdown();
    testing::internal::GetCapturedStdout();
    delete app;
    app = nullptr;
    gApplication = nullptr;
    EXPECT_EQ(log.merges, 1);
    EXPECT_EQ(log.uploadedLevels, std::vector<int32_t>{1}) << "the level the store lacks";
    EXPECT_TRUE(std::filesystem::exists(saves / "profile_5.dat"));
}

// A level that loads over many frames: the loading frames move the frame
// clock on, so the level's first frame steps by one frame of 1/32 s, as
// every frame after it, however long the load took.
TEST_F(RecordedGameTest, TheFirstFrameAfterALevelsLoadStepsByOneFrame)
{
    sTicks = 0;
    useClock(steppingTicks, 1024);
    start(1024, 768);
    const auto frame = [this] {
        sTicks += 32;
        app->update();
        app->render();
    };
    MainMode* mode = ZKTest::enterMainModeMap(frame);
    ASSERT_NE(mode, nullptr);
    mode->selectLevel(0, 0, 0);
    GameStateManager* states = GameStateManager::getInstance();
    GameLevel* level = states->getLevel();
    ASSERT_NE(level, nullptr);
    int loadingFrames = 0;
    bool loaded = false;
    // At most 3000 frames of the game, and the load waited out until the
    // test's deadline at most.
    int gameFrames = 0;
    while (!loaded && gameFrames < 3000) {
        frame();
        if (app->isLoadingFrame()) {
            ++loadingFrames;
            ASSERT_TRUE(ZKTest::keepWaiting(ZKTest::gameActivity));
            // A slow machine: the load takes many frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            ++gameFrames;
            loaded = states->getCurrentState() == level && level->isLoaded();
        }
    }
    ASSERT_TRUE(loaded) << ZKTest::gameActivity();
    EXPECT_GE(loadingFrames, 2);
    EXPECT_FLOAT_EQ(ZK::TimerManager::getInstance()->getFrameTime(), 1.0f / 32.0f)
        << "after " << loadingFrames << " loading frames";
}

} // namespace
