/*
 * Checks that the window follows the configuration: its current platform gives the display
 * settings, and these give the window size. Both tests take the same path: choose a media root,
 * build the application, read the settings it set up from there, then shut it down by hand. The
 * root has to be in place before the application is built.
 */
#include "animationeditor/sprite_xml_cache_mode.h"
#include "app_window.h"
#include "config_manager.h"
#include "game_application.h"

#include "support/media_root.h"

#include <gtest/gtest.h>

namespace {

// The window is sized from the design resolution and fit rules that the
// configuration's current platform gives.
TEST(DisplaySettingsTest, FollowTheConfiguredPlatform)
{
    ZKTest::TempMediaRoot root;
    root.write("config.lua", R"(
config = {
    platforms = {
        { name = "wide", directories = { "common" }, resolution = { 1280, 720 } },
        { name = "tall", directories = { "common" }, resolution = { 600, 900 },
          fullscreenFitType = 1, fullscreenMinimalAspect = 1.5 },
    },
    currentPlatform = "tall",
})");
    // The application's system font comes with the shipped fonts.
    root.write("filelist.lua", "directories = { common = { { \"/packages/fonts.lua\" } } }");
    ASSERT_EQ(root.run("cp -r '" ZK_MEDIA_DIR "/fonts' '" ZK_MEDIA_DIR "/packages' ."), 0);
    GameApplication* application = new GameApplication();

    const DisplaySettings display = getDisplaySettings();
    EXPECT_EQ(display.designWidth, 600);
    EXPECT_EQ(display.designHeight, 900);
    EXPECT_EQ(display.fitType, 1);
    EXPECT_FLOAT_EQ(display.minimalAspect, 1.5f);
    EXPECT_TRUE(display.isPortrait());

    WindowSizeInput input;
    // The screen is far larger than the 600 by 900 design, so nothing has to shrink and the client
    // area comes out at exactly the design size.
    input.screenWidth = 4000;
    input.screenHeight = 3000;
    input.workArea = {0, 0, 4000, 3000};
    input.display = display;
    const WindowSize size = computeWindowSize(input);
    EXPECT_EQ(size.clientWidth, 600);
    EXPECT_EQ(size.clientHeight, 900);

    application->shutdown();
    delete application;
    // The pointer is global and outlives the test, so it is cleared once its object is deleted.
    gApplication = nullptr;
}

TEST(DisplaySettingsTest, ShippedConfigurationGivesALandscapeWindow)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    // Starting from 0 makes sure that the 1 read below was set by building the application.
    AE::setSpriteXmlCacheMode(0);
    GameApplication* application = new GameApplication();
    EXPECT_EQ(AE::getSpriteXmlCacheMode(), 1) << "the game runs with the sprite XML cache on";
    const DisplaySettings display = getDisplaySettings();
    EXPECT_FALSE(display.isPortrait());
    EXPECT_EQ(display.designWidth, ZK::ConfigManager::getInstance()->getCurrentPlatform().resolution.width);
    EXPECT_EQ(ZK::ConfigManager::getInstance()->getCurrentLanguage(), "en");
    application->shutdown();
    delete application;
    gApplication = nullptr;
}

} // namespace
