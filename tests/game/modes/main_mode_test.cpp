/*
 * Checks the main mode as a tree of episodes, parts and levels: how it is read from Lua, how star
 * thresholds, locks and passed levels decide the player's position, and which trees stop the game.
 * The tests write their tree through TreeFiles before making a MainMode, because the constructor
 * reads it. They then change levels and parts directly and call updatePosition() or
 * normalizeLocks() themselves to have the mode catch up. The last test compares the shipped tree
 * with what a separate Lua interpreter reads from the same files.
 */
#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "game_properties.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"
#include "remote_storage.h"

#include "support/fatal_answer.h"
#include "game/modes/mode_levels.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tree of the test's own: "main_mode_lua" and any level files, in a
// temporary media root with the file system over it.
class TreeFiles
{
public:
    explicit TreeFiles(const std::string& tree) { add("main_mode_lua", "main_mode.lua", tree); }

    // Writes the file and maps its resource id to it. A mode that already exists does not notice a
    // file added later until reloadAllLevels() is called.
    void add(const std::string& resourceId, const std::string& path, const std::string& text)
    {
        mRoot.write(path, text);
        mFiles.setFileLocation(resourceId, "/" + path, "default");
    }

private:
    // Declared before the file system, so the temporary root exists first and is removed last.
    ZKTest::TempMediaRoot mRoot;
    ZK::FileSystem mFiles;
};

// Two episodes: the first of parts {a, b} and {c}, the second of {d, e}.
const char* const kTwoEpisodes = R"(episodes = {
  { mapScene = "map1", parts = {
      { openMarker = "m1", levels = {
          { file = "a", title = "#KEY_A", back1 = "b1", back2 = "f1", movieScene = "mv" },
          { file = "b", back2 = "f2" } } },
      { openMarker = "m2", levels = { { file = "c", title = "Third" } } } } },
  { mapScene = "map2", parts = {
      { levels = { { file = "d", back1 = "x1" }, { file = "e" } } } } },
}
)";

using ZKTest::allLevels;

// Collects the parts in tree order across all episodes, so a part's index here equals its id: with
// kTwoEpisodes, index 2 is the only part of the second episode.
std::vector<EpisodePart*> allParts(const MainMode& mode)
{
    std::vector<EpisodePart*> parts;
    for (int e = 0; e < mode.getEpisodeCount(); ++e)
        for (int p = 0; p < mode.getEpisode(e)->getPartCount(); ++p)
            parts.push_back(mode.getEpisode(e)->getPart(p));
    return parts;
}

// Gives episode, part and level index. The last two count within their parent, so the first level
// of the second episode is {1, 0, 0}.
std::vector<int> position(const MainMode& mode)
{
    return {mode.getCurrentEpisode(), mode.getCurrentPart(), mode.getCurrentLevelIndex()};
}

TEST(MainModeTest, ReadsTheTreeWithIdsTitlesAndInheritedBackgrounds)
{
    TreeFiles files(kTwoEpisodes);
    // The suffix goes into the levels' resource ids, as in "a_hd_lua", but not into the id of the
    // tree itself, which is still read from "main_mode_lua".
    MainMode mode("_hd");
    ASSERT_EQ(mode.getEpisodeCount(), 2);
    EXPECT_EQ(mode.getEpisode(0)->getMapScene(), "map1");
    EXPECT_EQ(mode.getEpisode(1)->getId(), 1);
    EXPECT_EQ(mode.getEpisode(0)->getPart(1)->getOpenMarker(), "m2");

    // A leading '#' marks a title as a text key and is dropped, so "#KEY_A" becomes KEY_A. A level
    // without a title uses its file name. Backgrounds pass from level to level within one part:
    // "e" takes x1 from "d", but "c" starts a new part and gets nothing.
    struct Expected
    {
        int id;
        const char* file;
        const char* title;
        bool key;
        const char* back1;
        const char* back2;
    } expected[] = {
        {0, "a", "KEY_A", true, "b1", "f1"},
        {1, "b", "b", false, "b1", "f2"},  // back1 from the level before it
        {2, "c", "Third", false, "", ""},  // the next part inherits nothing
        {3, "d", "d", false, "x1", ""},
        {4, "e", "e", false, "x1", ""},
    };
    const std::vector<LevelInfo*> levels = allLevels(mode);
    ASSERT_EQ(levels.size(), std::size(expected));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Expected& x = expected[i];
        EXPECT_EQ(levels[i]->getId(), x.id) << i;
        EXPECT_EQ(levels[i]->getFile(), x.file) << i;
        EXPECT_EQ(levels[i]->getResourceId(), std::string(x.file) + "_hd_lua") << i;
        EXPECT_EQ(levels[i]->getTitle(), x.title) << i;
        EXPECT_EQ(levels[i]->isTitleKey(), x.key) << i;
        EXPECT_EQ(levels[i]->getBack1(), x.back1) << i;
        EXPECT_EQ(levels[i]->getBack2(), x.back2) << i;
        // Ids run on across parts and episodes, so each of them finds exactly one level.
        EXPECT_EQ(mode.findLevelById(x.id), levels[i]) << i;
    }
    EXPECT_TRUE(levels[0]->hasMovie());
    // Unlike the backgrounds, the movie is not passed on: the second level stands in the same part
    // and has none.
    EXPECT_FALSE(levels[1]->hasMovie());
    // 5 is one past the last id. It and a negative id must both give null.
    EXPECT_EQ(mode.findLevelById(5), nullptr);
    EXPECT_EQ(mode.findLevelById(-1), nullptr);

    const std::vector<EpisodePart*> parts = allParts(mode);
    ASSERT_EQ(parts.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(parts[p]->getId(), p);
    // In a new game the first part alone is open, whichever episode the others belong to.
    EXPECT_FALSE(parts[0]->isLocked());
    EXPECT_TRUE(parts[1]->isLocked());
    EXPECT_TRUE(parts[2]->isLocked());
    EXPECT_EQ(position(mode), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(mode.isProgressed());
    EXPECT_EQ(mode.getLives(), 5);

    // A second mode counts its ids from 0 again.
    MainMode again("");
    // The first mode is still alive here, so the numbering belongs to each mode and is not shared
    // between them.
    EXPECT_EQ(again.getEpisode(1)->getId(), 1);
    EXPECT_EQ(again.findLevelById(0)->getFile(), "a");
    EXPECT_EQ(again.findLevelById(0)->getResourceId(), "a_lua");
}

TEST(MainModeTest, StarThresholdsComeFromTheLevelFileWithDefaults)
{
    // Missing numbers are filled from the defaults 500, 1000 and 2000 place by place, so { 700,
    // 1200 } gives 700, 1200, 2000. A fourth number is ignored. A file that fails to run gives all
    // three defaults, not the part that could be read.
    struct Case
    {
        const char* what;
        const char* level; // null: no level file
        int stars[3];
    } cases[] = {
        {"two numbers", "GameField = { stars = { 700, 1200 } }", {700, 1200, 2000}},
        {"no level file", nullptr, {500, 1000, 2000}},
        {"more than three", "GameField = { stars = { 1, 2, 3, 4 } }", {1, 2, 3}},
        {"no stars", "GameField = { LevelLimit = 20 }", {500, 1000, 2000}},
        {"no GameField", "stars = { 1, 2, 3 }", {500, 1000, 2000}},
        {"a file that fails to run", "GameField = { stars = { 1, 2 ", {500, 1000, 2000}},
        {"fractions are truncated", "GameField = { stars = { 10.9, 20.2, 30.5 } }", {10, 20, 30}},
    };
    for (const Case& c : cases) {
        // The tree is written anew for each case, so no level file of an earlier case is left
        // over.
        TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
        if (c.level != nullptr)
            files.add("lv_lua", "lv.lua", c.level);
        MainMode mode("");
        const LevelInfo* level = mode.findLevelById(0);
        ASSERT_NE(level, nullptr) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(level->getStarScore(i), c.stars[i]) << c.what << " " << i;
    }

    // The cheats' reload reads changed files again.
    TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    MainMode mode("");
    // Read before the level file exists, so the default applies; the change to 9 below can then
    // come only from the reload.
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(0), 500);
    files.add("lv_lua", "lv.lua", "GameField = { stars = { 7, 8, 9 } }");
    mode.reloadAllLevels();
    EXPECT_EQ(mode.findLevelById(0)->getStarScore(2), 9);
}

TEST(MainModeTest, StarsCountTheLeadingThresholdsReached)
{
    TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    MainMode mode("");
    LevelInfo* level = mode.findLevelById(0);
    // A threshold counts as reached at its exact value: 499 gives no star and 500 gives one. A
    // negative score gives none.
    struct Case
    {
        int score;
        int stars;
    } cases[] = {{0, 0}, {499, 0}, {500, 1}, {999, 1}, {1000, 2}, {1999, 2}, {2000, 3}, {1 << 30, 3}, {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(level->getStars(c.score), c.stars) << c.score;

    EXPECT_EQ(level->getStars(), 0) << "the best score, 0";
    level->setPassed(1200);
    // The second, lower result must not replace the first. With 1200 kept, the thresholds 500 and
    // 1000 are reached and 2000 is not, which gives two stars.
    level->setPassed(800);
    EXPECT_TRUE(level->isPassed());
    EXPECT_EQ(level->getScore(), 1200) << "the best is kept";
    EXPECT_EQ(level->getStars(), 2);
}

TEST(MainModeTest, StarsStopAtTheFirstThresholdNotReached)
{
    TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    files.add("lv_lua", "lv.lua", "GameField = { stars = { 900, 100, 50 } }");
    MainMode mode("");
    // 500 is above the second and third thresholds, but the count ends at the first one missed,
    // 900. A score of 950 reaches all three.
    EXPECT_EQ(mode.findLevelById(0)->getStars(500), 0);
    EXPECT_EQ(mode.findLevelById(0)->getStars(950), 3);
}

TEST(MainModeTest, NoPartStaysOpenBehindALockedOne)
{
    TreeFiles files(kTwoEpisodes);
    MainMode mode("");
    const std::vector<EpisodePart*> parts = allParts(mode);
    const std::vector<LevelInfo*> levels = allLevels(mode);
    // Part 2 locked, part 3 open with a passed level (as a loaded blob could say).
    parts[2]->unlock();
    // Level 3 is the first level of part 2, the part that was just opened behind the locked part
    // 1.
    levels[3]->setPassed(900);
    // Locking the part again also clears the results of its levels, so both the pass and the 900
    // points are gone.
    mode.normalizeLocks();
    EXPECT_TRUE(parts[2]->isLocked());
    EXPECT_FALSE(levels[3]->isPassed());
    EXPECT_EQ(levels[3]->getScore(), 0);

    // The first part is always open; parts behind open ones keep their state.
    parts[0]->lock();
    parts[1]->unlock();
    parts[2]->unlock();
    levels[4]->setPassed(300);
    // The first part was locked by hand here. It has to be opened before the others are judged, or
    // parts 1 and 2 would be locked behind it and level 4 would lose its pass.
    mode.normalizeLocks();
    EXPECT_FALSE(parts[0]->isLocked());
    EXPECT_FALSE(parts[1]->isLocked());
    EXPECT_FALSE(parts[2]->isLocked());
    EXPECT_TRUE(levels[4]->isPassed());
}

TEST(MainModeTest, ThePositionIsTheFirstLevelNotPassedInTheFirstPartNotDone)
{
    TreeFiles files(kTwoEpisodes);
    MainMode mode("");
    const std::vector<EpisodePart*> parts = allParts(mode);
    const std::vector<LevelInfo*> levels = allLevels(mode);

    // Any result counts as passed, even 1 point, which earns no star.
    levels[0]->setPassed(1);
    mode.updatePosition();
    EXPECT_EQ(position(mode), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(mode.isProgressed());

    levels[1]->setPassed(1);
    mode.updatePosition();
    EXPECT_EQ(position(mode), (std::vector<int>{0, 1, 0})) << "the next part holds it, locked or not";
    parts[1]->unlock();
    mode.updatePosition();
    EXPECT_EQ(position(mode), (std::vector<int>{0, 1, 0}));

    levels[2]->setPassed(1);
    mode.updatePosition();
    // All of the first episode is passed, so the search goes on into the second, where the part
    // index starts from 0 again.
    EXPECT_EQ(position(mode), (std::vector<int>{1, 0, 0})) << "on into the next episode";

    parts[2]->unlock();
    levels[3]->setPassed(1);
    levels[4]->setPassed(1);
    mode.updatePosition();
    // With nothing left to play, the position rests on the last level instead of running past the
    // end of the tree.
    EXPECT_EQ(position(mode), (std::vector<int>{1, 0, 1})) << "all done: the last level of all";
    EXPECT_TRUE(mode.isProgressed());
    EXPECT_EQ(mode.getPositionLevel(), levels[4]);

    // The reset works on the existing tree: the pointers collected above are still used
    // afterwards, and they show the locks, results and position of a new game.
    mode.reset(true);
    for (std::size_t p = 0; p < parts.size(); ++p)
        EXPECT_EQ(parts[p]->isLocked(), p != 0) << p;
    for (const LevelInfo* level : levels) {
        EXPECT_FALSE(level->isPassed());
        EXPECT_EQ(level->getScore(), 0);
    }
    EXPECT_EQ(position(mode), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(mode.isProgressed());
    EXPECT_EQ(mode.getLives(), 5);
}

TEST(MainModeTest, SelectingALevelMakesItCurrentAndIndexesOutsideTheTreeChooseNothing)
{
    TreeFiles files(kTwoEpisodes);
    MainMode mode("_sd");
    // Before a selection there is no current level, and asking whether it is passed must answer
    // false rather than fail.
    EXPECT_EQ(mode.getCurrentLevel(), nullptr);
    EXPECT_FALSE(mode.isCurrentLevelPassed());
    mode.selectLevel(0, 0, 1);
    ASSERT_NE(mode.getCurrentLevel(), nullptr);
    EXPECT_EQ(mode.getCurrentLevel()->getFile(), "b");
    EXPECT_EQ(mode.getLevelResourceId(), "b_sd_lua");
    EXPECT_FALSE(mode.isCurrentLevelPassed());
    mode.getCurrentLevel()->setPassed(10);
    EXPECT_TRUE(mode.isCurrentLevelPassed());

    // Tries -1 and one past the end for the indexes. The limits depend on the place: {0, 1, 1} is
    // outside because that part has one level, and {1, 0, 2} because that one has two.
    const int outside[][3] = {{-1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 1, 1}, {1, 0, 2}, {0, 0, -1}};
    for (const auto& at : outside) {
        mode.selectLevel(at[0], at[1], at[2]);
        // A refused selection leaves the earlier one untouched, so "b" stays current throughout
        // the loop.
        EXPECT_EQ(mode.getCurrentLevel()->getFile(), "b") << at[0] << " " << at[1] << " " << at[2];
        EXPECT_EQ(mode.getLevelResourceId(), "b_sd_lua");
    }
    mode.selectLevel(1, 0, 1);
    EXPECT_EQ(mode.getLevelResourceId(), "e_sd_lua");
}

TEST(MainModeTest, CompletionOfPartsAndEpisodes)
{
    TreeFiles files(kTwoEpisodes);
    MainMode mode("");
    Episode* second = mode.getEpisode(1);
    EXPECT_FALSE(second->getPart(0)->isCompleted());
    second->getPart(0)->getLevel(0)->setPassed(1);
    second->getPart(0)->getLevel(1)->setPassed(1);
    // A part is complete once all its levels are passed, whether it is locked or not. The episode
    // looks at the lock as well, so it becomes complete only after the unlock.
    EXPECT_TRUE(second->getPart(0)->isCompleted());
    EXPECT_FALSE(second->isCompleted()) << "a locked part does not count";
    second->getPart(0)->unlock();
    EXPECT_TRUE(second->isCompleted());
}

TEST(MainModeTest, TheFriendsResultsHoldOnlyThePlayerWithoutARemoteStore)
{
    TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    GameProperties properties;
    RemoteStorage remote;
    MainMode mode("");
    const LevelInfo* level = mode.findLevelById(0);
    EXPECT_TRUE(level->getFriendsResults(5).empty()) << "no user id yet";
    // getUserId() gives access to the stored id itself, so the assignment changes the profile.
    properties.getProfile()->getUserId() = UserId(7, 1);
    // The second number of the user id forms the upper 32 bits: (1 << 32) | 7 is 4294967303. The 0
    // beside it is the player's best score so far.
    EXPECT_EQ(level->getFriendsResults(5), (std::vector<LevelInfo::Result>{{(uint64_t(1) << 32) | 7, 0}}));
    // The player's own entry is present even when no friends are asked for.
    EXPECT_EQ(level->getFriendsResults(0).size(), 1u);
    EXPECT_TRUE(level->getFriendsAtLevel().empty());
    EXPECT_TRUE(level->getFriendScores().empty());
    EXPECT_FALSE(remote.isConnected());
    EXPECT_EQ(remote.getUserId().getValue(), 0u);
}

TEST(MainModeTest, TheFactoryMakesTheMainModeWithItsSuffix)
{
    TreeFiles files("episodes = { { parts = { { levels = { { file = \"lv\" } } } } } }");
    std::map<std::string, std::string> params{{"suffix", "_hd"}};
    std::unique_ptr<Mode> mode(createMode("MainMode", params));
    // The factory returns the base type, so the cast checks that a MainMode was really made before
    // its members are used.
    auto* main = dynamic_cast<MainMode*>(mode.get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findLevelById(0)->getResourceId(), "lv_hd_lua");

    std::map<std::string, std::string> none;
    mode.reset(createMode("MainMode", none));
    EXPECT_EQ(static_cast<MainMode*>(mode.get())->getSuffix(), "");
    // The map is passed by reference and changed by the call: a missing suffix is entered as an
    // empty string.
    EXPECT_EQ(none, (std::map<std::string, std::string>{{"suffix", ""}})) << "the lookup adds the empty value";
}

TEST(MainModeDeathTest, ATreeThatCannotBePlayedStopsTheGameNamingWhy)
{
    // In this style the child process starts the test program afresh rather than only forking,
    // which is the sturdier choice when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The numbers in the messages count from 1, so "episode 2" is the one at index 1. Entries that
    // are not tables, such as 3 and "x", are passed over, which leaves that tree without any
    // episode.
    struct Case
    {
        const char* tree; // null: no file
        const char* message;
    } cases[] = {
        {nullptr, "Failed to load the main mode's levels\nmain_mode_lua: "},
        {"episodes = {", "Failed to load the main mode's levels\nmain_mode_lua: "},
        {"levels = {}", "main_mode_lua: it sets no global table 'episodes'"},
        {"episodes = {}", "main_mode_lua: 'episodes' holds no episode"},
        {"episodes = { 3, \"x\" }", "main_mode_lua: 'episodes' holds no episode"},
        {"episodes = { { parts = { { levels = { { file = \"a\" } } } } }, { mapScene = \"m\" } }",
         "main_mode_lua: episode 2 holds no part"},
        {"episodes = { { parts = { { levels = { { file = \"a\" } } }, { openMarker = \"o\" } } } }",
         "main_mode_lua: part 2 of episode 1 holds no level"},
    };
    for (const Case& c : cases) {
        // The block runs in the child process, so its files and its answer to the fatal message do
        // not reach this one. The child must exit with 255, and the message is looked for in its
        // error output.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZKTest::TempMediaRoot root;
                ZK::FileSystem fileSystem;
                if (c.tree != nullptr) {
                    root.write("main_mode.lua", c.tree);
                    fileSystem.setFileLocation("main_mode_lua", "/main_mode.lua", "default");
                }
                MainMode mode("");
            },
            testing::ExitedWithCode(255), c.message)
            << (c.tree != nullptr ? c.tree : "(no file)");
    }
}

// The shipped tree as the engine reads it and as the plain interpreter reads
// it: the same ids, titles and thresholds.
TEST(MainModeTest, TheShippedTreeReadsAsThePlainInterpreterReadsIt)
{
    // Must come before the file system loads its locations, so that they are read from the shipped
    // media folder.
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    MainMode mode("");
    std::string expected;
    const std::vector<LevelInfo*> levels = allLevels(mode);
    ASSERT_GE(levels.size(), 2u);
    ASSERT_EQ(mode.getEpisodeCount(), 1);
    ASSERT_EQ(mode.getEpisode(0)->getPartCount(), 2);
    // Builds one line per level: id, title and the three thresholds, separated by tabs. The '#'
    // that the mode took off a key is put back, because the interpreter prints the title as it
    // stands in the file.
    for (const LevelInfo* level : levels) {
        EXPECT_TRUE(files.hasFile("default", level->getResourceId())) << level->getFile();
        EXPECT_FALSE(level->getBack1().empty()) << level->getFile();
        EXPECT_FALSE(level->getBack2().empty()) << level->getFile();
        expected += std::to_string(level->getId()) + "\t" + (level->isTitleKey() ? "#" : "") + level->getTitle();
        for (int i = 0; i < 3; ++i)
            expected += "\t" + std::to_string(level->getStarScore(i));
        expected += "\n";
    }

    // The checks above have run by now, so a machine without the interpreter skips just the
    // comparison.
    if (std::system("command -v lua5.1 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no lua5.1 interpreter";
    const std::string dir = ZK_MEDIA_DIR;
    // Repeats the mode's rules in plain Lua: ids from 0, the file name for a missing title, and
    // defaults for missing thresholds. GameField is cleared before each level file so that no
    // level takes over the stars of the one before. Thresholds are printed as written, so a
    // fraction in a shipped file would differ from the mode's truncated number.
    const std::string command =
        "cd '" + dir + "' && lua5.1 -e 'dofile(\"main_mode.lua\") local id = 0 "
        "for _, e in ipairs(episodes) do for _, p in ipairs(e.parts) do for _, l in ipairs(p.levels) do "
        "local s = {500, 1000, 2000} GameField = nil local f = loadfile(\"levels/\" .. l.file .. \".lua\") "
        "if f then f() end if GameField and GameField.stars then for i = 1, 3 do "
        "s[i] = GameField.stars[i] or s[i] end end "
        "print(id .. \"\\t\" .. (l.title or l.file) .. \"\\t\" .. s[1] .. \"\\t\" .. s[2] .. \"\\t\" .. s[3]) "
        "id = id + 1 end end end'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // The exit status is checked before the text, so an interpreter that failed is reported with
    // its command and not as a difference between the trees.
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(out, expected);
}

} // namespace
