#include "game_application.h"
#include "platform_config.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "ui/text_manager.h"
#include "xml_data_reader.h"

#include <gtest/gtest.h>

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
    auto* config = new PlatformConfig();
    auto* application = new GameApplication();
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

} // namespace
