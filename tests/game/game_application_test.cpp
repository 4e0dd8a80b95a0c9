#include "game_application.h"
#include "platform_config.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "sprite_manager.h"
#include "game_properties.h"
#include "input_manager_sdl.h"
#include "support/gl_render_fixture.h"
#include "render_system.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "ui/text_manager.h"
#include "xml_data_reader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>

namespace {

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
    application->shutdown();
    delete application;
    gApplication = nullptr;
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
        media = std::make_unique<ZKTest::MediaRootOverride>(mediaFolder);
        app = new GameApplication();
        window = SDL_CreateWindow("game", 0, 0, width, height, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        WindowInfo* info = app->getWindowInfo();
        info->window = window;
        info->width = width;
        info->height = height;
        app->createDevices();
        app->create();
        // Textures made before the first frame are uploaded at its end.
        frame();
    }
    void TearDown() override
    {
        if (app != nullptr) {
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

    std::unique_ptr<ZKTest::MediaRootOverride> media;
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

} // namespace
