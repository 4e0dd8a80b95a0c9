/*
 * Checks how the user data folder is chosen, spelled and created on disk. Each test points
 * XDG_DATA_HOME, HOME or both at a temporary folder or unsets them, then compares the return code,
 * the path handed back and the folders that exist. The process environment is the shared state, so
 * each change is held by a scoped object. Success is 0 with a path ending in a slash; failure is 1
 * with an empty path.
 */
#include "platform/user_data_path.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using ZKTest::ScopedEnv;

TEST(UserDataPathTest, BuildsAndCreatesEveryLevelUnderXdgDataHome)
{
    ZKTest::TempDir temp;
    std::string base = (temp.path() / "data").string();
    ScopedEnv xdg("XDG_DATA_HOME", base.c_str());
    struct Case
    {
        const char* name;
        const char* subFolder;
        const char* expected;
    };
    // The path is base, sub folder, name and a closing slash, so an empty name leaves two slashes
    // at the end. Backslashes turn into slashes, outer slashes of the sub folder are not doubled,
    // and a null sub folder selects a built-in one.
    const Case cases[] = {
        {"", "Nimbrook/Quillmora", "/Nimbrook/Quillmora//"},
        {"profiles", "Nimbrook/Quillmora", "/Nimbrook/Quillmora/profiles/"},
        {"", "/Nimbrook/Quillmora/", "/Nimbrook/Quillmora//"},
        {"x", "\\Back\\Slashed\\", "/Back/Slashed/x/"},
        {"", nullptr, "/BrannowayEntertainment/Zorkel//"},
    };
    for (const Case& c : cases) {
        // Starts with old text to show that the result replaces the string and is not appended to
        // it.
        std::string out = "stale";
        EXPECT_EQ(ZK::getUserDataPath(out, c.name, c.subFolder), 0) << c.expected;
        EXPECT_EQ(out, base + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(out)) << out;
    }
    // Existing levels are left alone; a second call succeeds the same way.
    std::string again;
    EXPECT_EQ(ZK::getUserDataPath(again, "profiles", "Nimbrook/Quillmora"), 0);
    EXPECT_EQ(again, base + "/Nimbrook/Quillmora/profiles/");
}

TEST(UserDataPathTest, FallsBackToHomeLocalShare)
{
    ZKTest::TempDir temp;
    std::string home = temp.path().string();
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv homeVar("HOME", home.c_str());
    std::string out;
    EXPECT_EQ(ZK::getUserDataPath(out, "", "Nimbrook/Quillmora"), 0);
    EXPECT_EQ(out, home + "/.local/share/Nimbrook/Quillmora//");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share/Nimbrook/Quillmora"));

    // A relative XDG_DATA_HOME is not used.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    // The path from before must come back: a relative value is treated like an unset one, and HOME
    // decides again.
    EXPECT_EQ(ZK::getUserDataPath(out, "", "Nimbrook/Quillmora"), 0);
    EXPECT_EQ(out, home + "/.local/share/Nimbrook/Quillmora//");
}

TEST(UserDataPathTest, ReportsFailureWithAnEmptyPath)
{
    ZKTest::TempDir temp;
    // No data folder known at all.
    {
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        std::string out = "stale";
        EXPECT_EQ(ZK::getUserDataPath(out, "", "Nimbrook/Quillmora"), 1);
        EXPECT_EQ(out, "");
    }
    // A level that is a file cannot become a folder.
    temp.write("data/Nimbrook", "not a folder");
    // The base itself is a real folder, but its entry Nimbrook is a file, so creation fails at the
    // first level below the base.
    std::string base = (temp.path() / "data").string();
    ScopedEnv xdg("XDG_DATA_HOME", base.c_str());
    std::string out = "stale";
    EXPECT_EQ(ZK::getUserDataPath(out, "", "Nimbrook/Quillmora"), 1);
    EXPECT_EQ(out, "");
}

} // namespace
