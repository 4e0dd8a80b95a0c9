/*
 * Checks how "config.lua" becomes a list of platforms, a current platform and a language, and what
 * the player is told when the file cannot be used. Each test puts a script in a temporary media
 * root, starts a file system over it and then builds the configuration manager, which reads the
 * script while it is constructed. The language it finds is passed on to the file system, so the
 * file system has to exist first. The fatal paths end the process, so they run as death tests
 * whose output is matched against a pattern.
 */
#include "application.h"
#include "config_manager.h"
#include "file_system.h"

#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The three entries differ on purpose: "desk" has a zoom that its fit type does not use and a
// folder list with a number and a nested table in it, "tall" leaves out the minimal aspect, and
// "plain" leaves out all the optional keys.
const char* const kTwoPlatforms = R"(
config = {
    platforms = {
        {
            name = "desk",
            directories = { "common", 5, { "nested" }, "desk_hd" },
            resolution = { 1024, 768 },
            fullscreenFitType = 1,
            fullscreenMinimalAspect = 1.5,
            workspaceZoom = 2.0,
        },
        {
            name = "tall",
            directories = { "common" },
            resolution = { 640, 960 },
            fullscreenFitType = 2,
            workspaceZoom = 2.0,
        },
        {
            name = "plain",
            directories = {},
            resolution = { 800, 800 },
        },
    },
    currentPlatform = "desk",
}
)";

// A media root in a temporary folder with the given "config.lua", and the
// file system over it.
class ConfigManagerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The manager goes before the file system it was built on, the reverse of the order in
        // load().
        mConfig.reset();
        mFileSystem.reset();
    }

    // Writes the script first, because the constructor of the manager already reads it. The
    // returned reference is valid until TearDown() or the next load().
    ZK::ConfigManager& load(const std::string& text)
    {
        mTemp.write("config.lua", text);
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mConfig = std::make_unique<ZK::ConfigManager>();
        return *mConfig;
    }

    ZKTest::TempMediaRoot mTemp;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    std::unique_ptr<ZK::ConfigManager> mConfig;
};

TEST_F(ConfigManagerTest, ReadsPlatformsWithTheirDefaults)
{
    ZK::ConfigManager& config = load(kTwoPlatforms);
    // The script says nothing about a vertex format, so this is the starting value.
    EXPECT_EQ(config.getVertexFormat(), 21);
    ASSERT_EQ(config.getPlatforms().size(), 3u);

    const ZK::PlatformInfo& desk = config.getCurrentPlatform();
    EXPECT_EQ(desk.name, "desk");
    // Entries that are not strings are skipped, the rest keep file order.
    EXPECT_EQ(desk.directories, (std::vector<std::string>{"common", "desk_hd"}));
    EXPECT_EQ(desk.resolution.width, 1024);
    EXPECT_EQ(desk.resolution.height, 768);
    EXPECT_EQ(desk.fullscreenFitType, 1);
    EXPECT_FLOAT_EQ(desk.fullscreenMinimalAspect, 1.5f);
    EXPECT_EQ(desk.workspaceZoom, 1.0f); // only fit type 2 reads the zoom
    EXPECT_FALSE(desk.isPortrait());

    const ZK::PlatformInfo& tall = config.getPlatforms()[1];
    EXPECT_EQ(tall.fullscreenFitType, 2);
    EXPECT_EQ(tall.workspaceZoom, 2.0f);
    // The entry has no fullscreenMinimalAspect, so the default of 1.33 shows.
    EXPECT_FLOAT_EQ(tall.fullscreenMinimalAspect, 1.33f);
    EXPECT_TRUE(tall.isPortrait());

    const ZK::PlatformInfo& plain = config.getPlatforms()[2];
    EXPECT_EQ(plain.fullscreenFitType, 0);
    EXPECT_EQ(plain.workspaceZoom, 1.0f);
    EXPECT_TRUE(plain.directories.empty());
    EXPECT_TRUE(plain.isPortrait()); // a square counts as portrait

    ASSERT_NE(config.getCurrentPlatformDirectories(), nullptr);
    EXPECT_EQ(*config.getCurrentPlatformDirectories(), desk.directories);
    // The free function takes no manager, yet it must give the name from the one just built.
    EXPECT_EQ(ZK::getCurrentPlatformName(), "desk");

    // No currentLanguage: English, and the file system's "localization" follows it.
    EXPECT_EQ(config.getCurrentLanguage(), "en");
    // Nothing in the test sets this language on the file system; it arrived while the manager was
    // being built.
    EXPECT_EQ(mFileSystem->getCurrentLanguage(), "en");

    config.selectPlatform("tall");
    EXPECT_EQ(config.getCurrentPlatform().name, "tall");
    // The folders still follow the platform that "config.lua" names.
    EXPECT_EQ(*config.getCurrentPlatformDirectories(), desk.directories);
    config.setVertexFormat(5);
    EXPECT_EQ(config.getVertexFormat(), 5);
}

TEST_F(ConfigManagerTest, LanguageReachesTheFileSystem)
{
    std::string text = kTwoPlatforms;
    // The last closing brace in the text ends the config table. The entry before it finishes with
    // a comma, so the new key can take the place of the brace and bring its own brace along.
    text.replace(text.rfind('}'), 1, "currentLanguage = \"de\" }");
    ZK::ConfigManager& config = load(text);
    EXPECT_EQ(config.getCurrentLanguage(), "de");
    EXPECT_EQ(mFileSystem->getCurrentLanguage(), "de");
}

TEST_F(ConfigManagerTest, ShippedConfigurationIsALandscapeDesktop)
{
    mTemp.write("config.lua", ZKTest::readWholeFile(std::string(ZK_MEDIA_DIR) + "/config.lua"));
    mFileSystem = std::make_unique<ZK::FileSystem>();
    // A local manager is destroyed at the end of the test body, before TearDown() drops the file
    // system.
    ZK::ConfigManager config;
    const ZK::PlatformInfo& platform = config.getCurrentPlatform();
    EXPECT_GT(platform.resolution.width, platform.resolution.height);
    EXPECT_FALSE(platform.isPortrait());
    EXPECT_FALSE(platform.directories.empty());
    EXPECT_EQ(config.getCurrentLanguage(), "en");
}

using ConfigManagerDeathTest = ConfigManagerTest;

// The alias keeps the fixture but gives the suite a name ending in DeathTest, which GoogleTest
// runs ahead of the other suites.
TEST_F(ConfigManagerDeathTest, MissingOrWrongRequiredKeysAreFatal)
{
    // The first line of each description is the game's short message (empty
    // for most); the second says what to mend, Lua's own message included.
    struct Case
    {
        const char* text;
        const char* message; // a regular expression over the box text
    };
    // The cases go from scripts that Lua cannot parse or run, through a missing config table, to
    // tables that lack one required key. Where a platform has a name the message quotes it,
    // otherwise it gives the position counted from 1. A resolution of {1} fails because two
    // numbers are needed.
    const Case cases[] = {
        {"config = { platforms = { { name = 'a', directories = {}, resolution = {1, 2} } }, currentPlatform = 'b' }",
         "Description:\n  Failed to find platform with specified name\n"
         "config\\.lua: currentPlatform is 'b'; the platforms are 'a'\n"},
        {"config = { platforms = {", "Description:\n  Failed to load config file\nconfig\\.lua: config\\.lua:1: .*<eof>"},
        {"config = {\n  platforms = {},\n  currentPlatform = = 'a',\n}",
         "Failed to load config file\nconfig\\.lua: config\\.lua:3: unexpected symbol near '='"},
        {"config = {}\nerror('no platforms yet')", "Failed to load config file\nconfig\\.lua: config\\.lua:2: no platforms yet"},
        {"settings = {}", "Description:\n  Failed to open table\nconfig\\.lua: it sets no global table 'config'\n"},
        {"", "Description:\n  Failed to open table\nconfig\\.lua: it sets no global table 'config'\n"},
        {"config = { currentPlatform = 'a' }", "Description:\n  \nconfig\\.lua: config\\.platforms is missing"},
        {"config = { platforms = { 5 }, currentPlatform = 'a' }",
         "Description:\n  \nconfig\\.lua: item 1 of config\\.platforms is not a table"},
        {"config = { platforms = { { directories = {}, resolution = {1, 2} } }, currentPlatform = 'a' }",
         "Description:\n  \nconfig\\.lua: platform 1 of config\\.platforms has no string 'name'"},
        {"config = { platforms = { { name = 'a', resolution = {1, 2} } }, currentPlatform = 'a' }",
         "Description:\n  \nconfig\\.lua: platform 'a' has no table 'directories'"},
        {"config = { platforms = { { name = 'a', directories = {}, resolution = {1} } }, currentPlatform = 'a' }",
         "Description:\n  \nconfig\\.lua: platform 'a' has no 'resolution' of two numbers"},
        {"config = { platforms = { { name = 'a', directories = {}, resolution = {1, 2} } } }",
         "Description:\n  \nconfig\\.lua: config\\.currentPlatform is missing"},
    };
    for (const Case& c : cases) {
        // The body runs in a child process, so the fatal exit and the objects made by load() leave
        // this process and the next case untouched.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                load(c.text);
            },
            testing::ExitedWithCode(255), c.message)
            << c.text;
    }
}

TEST_F(ConfigManagerDeathTest, MissingConfigFileIsFatal)
{
    // No "config.lua" is written in this test, so the media root is there but the file is not.
    mFileSystem = std::make_unique<ZK::FileSystem>();
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::ConfigManager config;
        },
        testing::ExitedWithCode(255),
        "Description:\n  Failed to load config file\nconfig\\.lua: the file was not found\n"
        "Looked for '/config\\.lua' \\(resource 'config' of package 'default'\\) in the content folder '/[^']+/'");
}

TEST(ConfigManagerStartDeathTest, MissingContentFolderIsNamedWithTheWorkingFolder)
{
    // A start outside the game's folder: the content folder is not there.
    ZKTest::TempDir work;
    // The working folder belongs to the whole process, so it is kept here and put back below;
    // otherwise later tests would resolve relative paths from the wrong place.
    const std::string previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    // The path is relative, so it leads into the temporary folder, where nothing has created
    // "media". The message must show it in full, starting from the working folder.
    ZKTest::MediaRootOverride media("./media/");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::FileSystem fileSystem;
            ZK::ConfigManager config;
        },
        testing::ExitedWithCode(255),
        "Failed to load config file\n.*in the content folder '" + work.path().string() +
            "/media/', which does not exist: .*Working folder: '" + work.path().string() + "'");
    std::filesystem::current_path(previousFolder);
}

} // namespace
