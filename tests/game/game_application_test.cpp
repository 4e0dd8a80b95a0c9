#include "game_application.h"
#include "platform_config.h"

#include "support/media_root.h"
#include "ui/text_manager.h"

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

} // namespace
