/*
 * Feeds MainMode save blobs built by hand, value by value, and compares the state it then reports
 * and the bytes it writes back. Bytes lays out a blob, TreeFixture supplies the level tree it is
 * read against, load and saved run the mode over a VectorStream, and levelsOf, locksOf and
 * positionOf turn the result into comparable values. A blob holds no level names, so its parts and
 * levels match the tree by order alone, and the tree has to be in place before a MainMode is made.
 * The later tests cover lives, progress, social messages and the profile file that carries the
 * blob.
 */
#include "animationeditor/vector_stream.h"
#include "facebook/facebook_message.h"
#include "file_system.h"
#include "game/game_state_fixture.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"

#include "support/level_fixture.h"
#include "support/media_root.h"
#include "support/platform_config_fixture.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two episodes of two parts each, two or three levels a part; the parts are
// named by their open markers.
const char* const kTree = R"(episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "p0", levels = { { file = "a" }, { file = "b" } } },
      { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } },
  { mapScene = "m2", parts = {
      { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
      { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } } } },
}
)";

// The tree as "main_mode_lua" in a media root of the test's own.
class TreeFixture
{
public:
    // Sets the tree at construction, so a test that declares its TreeFixture before its MainMode
    // gives the mode this tree to read.
    explicit TreeFixture(const std::string& tree = kTree) { setTree(tree); }
    void setTree(const std::string& tree)
    {
        // Each call overwrites the same file and registers the same name again. Modes made
        // afterwards get the new tree, which is how one saved blob can be loaded against changed
        // content.
        mRoot.write("main_mode.lua", tree);
        mFiles.setFileLocation("main_mode_lua", "/main_mode.lua", "default");
    }

private:
    ZKTest::TempMediaRoot mRoot;
    // Declared after the media root and therefore destroyed before it, so the file system never
    // outlives the folder its location points into.
    ZK::FileSystem mFiles;
};

// Bytes in the blob's encoding, written value by value.
class Bytes
{
public:
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& u32(uint32_t v) { return put(v); }
    Bytes& i64(int64_t v) { return put(v); }
    Bytes& flag(bool v) { return put(v); }
    // One saved level: its passed flag and best score.
    Bytes& level(bool passed, int32_t score) { return flag(passed).i32(score); }
    std::vector<char> bytes;

private:
    // The argument's type decides the width: four bytes for the 32-bit values, eight for i64, one
    // for a flag. That is why the public methods are named by type; a plain literal passed here
    // could pick the wrong width and shift everything behind it.
    template <class T>
    Bytes& put(T v)
    {
        // A new stream is opened over the same vector for every value, so the builder relies on a
        // write adding to the end of what the vector already holds.
        AE::VectorStream stream(bytes);
        stream << v;
        return *this;
    }
};

// The passed flag and the score are kept apart because a level can hold a score without being
// passed, as "g" does with 40. The defaulted comparison lets whole maps of levels be checked with
// one EXPECT_EQ.
struct LevelState
{
    bool passed;
    int32_t score;
    bool operator==(const LevelState&) const = default;
};

// Every level by file name, every part's lock by its marker.
std::map<std::string, LevelState> levelsOf(const MainMode& mode)
{
    // File names have to be unique within a tree: a second level with the same name would
    // overwrite the first entry here and drop out of the comparison.
    std::map<std::string, LevelState> levels;
    for (int e = 0; e < mode.getEpisodeCount(); ++e)
        for (int p = 0; p < mode.getEpisode(e)->getPartCount(); ++p)
            for (int l = 0; l < mode.getEpisode(e)->getPart(p)->getLevelCount(); ++l) {
                const LevelInfo* level = mode.getEpisode(e)->getPart(p)->getLevel(l);
                levels[level->getFile()] = {level->isPassed(), level->getScore()};
            }
    return levels;
}

std::map<std::string, bool> locksOf(const MainMode& mode)
{
    std::map<std::string, bool> locks;
    for (int e = 0; e < mode.getEpisodeCount(); ++e)
        for (int p = 0; p < mode.getEpisode(e)->getPartCount(); ++p)
            locks[mode.getEpisode(e)->getPart(p)->getOpenMarker()] = mode.getEpisode(e)->getPart(p)->isLocked();
    return locks;
}

// The order is episode, part, level, each counted from zero: {1, 0, 1} in the fixture's tree is
// the second level of part p2, file "g".
std::vector<int> positionOf(const MainMode& mode)
{
    return {mode.getCurrentEpisode(), mode.getCurrentPart(), mode.getCurrentLevelIndex()};
}

// Loads the bytes; returns whether the stream failed, and checks that a
// stream that did not fail was read to its end.
bool load(MainMode& mode, std::vector<char> bytes)
{
    // The stream needs a vector it may write to, while the callers often hold constant blobs.
    // Taking the parameter by value gives each load a copy of its own.
    AE::VectorStream stream(bytes);
    mode.load(stream);
    // A failed stream may stop anywhere, so its rest is not checked. Bytes left over without a
    // failure would mean that the reader and the blob disagree about the layout. EXPECT is used
    // because an ASSERT cannot return from a function with a result.
    if (!stream.isFailed()) {
        EXPECT_EQ(stream.getRemaining(), 0);
    }
    return stream.isFailed();
}

std::vector<char> saved(MainMode& mode)
{
    std::vector<char> bytes;
    AE::VectorStream stream(bytes);
    mode.save(stream);
    return bytes;
}

// Everything a fresh mode of the fixture's tree holds.
void expectFresh(const MainMode& mode)
{
    // Serves as the yardstick after a failed load: no level played, the first part open and the
    // others locked, five lives, and the position at the very first level.
    for (const auto& [file, state] : levelsOf(mode))
        EXPECT_EQ(state, (LevelState{false, 0})) << file;
    EXPECT_EQ(locksOf(mode), (std::map<std::string, bool>{{"p0", false}, {"p1", true}, {"p2", true}, {"p3", true}}));
    EXPECT_EQ(mode.getLives(), 5);
    EXPECT_EQ(mode.getLastLifeTime(), 0);
    EXPECT_EQ(mode.getExtraMoves(), 0);
    EXPECT_FALSE(mode.isProgressed());
    EXPECT_EQ(positionOf(mode), (std::vector<int>{0, 0, 0}));
}

// A version 12 blob over the whole fixture: parts p0 to p2 open, p3 locked.
Bytes version12Blob()
{
    // Header order: version, lives, time of the last life, progress flag, extra moves, then the
    // position as episode, part and level. Here that is 2 lives, 4 extra moves and position {1, 0,
    // 1}.
    Bytes b;
    b.i32(12).u32(2).i64(1234567).flag(true).i32(4).i32(1).i32(0).i32(1);
    // Two episodes follow, each starting with its part count. Version 12 stores no level count, so
    // every part must list exactly as many levels as the tree has for it. The unplayed "d" between
    // two passed levels makes a shift by one level visible.
    b.i32(2);
    b.i32(2).flag(false).level(true, 900).level(true, 1500);
    b.flag(false).level(true, 600).level(false, 0).level(true, 2500);
    b.i32(2).flag(false).level(true, 700).level(false, 40);
    b.flag(true).level(false, 0).level(false, 0).level(false, 0);
    return b;
}

// What version12Blob must come out as. The test with changed content looks levels up here with
// at(), which throws for a file that is neither listed here nor named as added.
const std::map<std::string, LevelState> kVersion12Levels = {
    {"a", {true, 900}}, {"b", {true, 1500}}, {"c", {true, 600}}, {"d", {false, 0}}, {"e", {true, 2500}},
    {"f", {true, 700}}, {"g", {false, 40}},  {"h", {false, 0}},  {"i", {false, 0}}, {"j", {false, 0}}};

TEST(MainModeSaveTest, BlobsWithoutAVersionAndOfVersion11ReadTheFirstEpisodeOnly)
{
    TreeFixture tree;
    struct Case
    {
        const char* what;
        Bytes blob;
        uint32_t lives;
        std::map<std::string, LevelState> levels;
        std::map<std::string, bool> locks;
        std::vector<int> position;
    };
    // Without a version the first value is the lives and every part of the
    // first episode follows without a count; version 11 counts its parts.
    Bytes noVersion;
    // Lives 3, last life 777, progress made, 2 extra moves, then part 1 and level 1. There is no
    // episode index, so the expected position {0, 1, 1} takes its zero from the new mode.
    noVersion.i32(3).i64(777).flag(true).i32(2).i32(1).i32(1);
    noVersion.flag(false).level(true, 900).level(true, 1500);
    noVersion.flag(false).level(true, 600).level(false, 0).level(false, 0);
    Bytes v11;
    // After the version come 4 lives, last life 888, no progress, no extra moves, part 0 and level
    // 1. The part count of 1 on the next line leaves p1 out, so p1 must keep its initial lock and
    // unplayed levels.
    v11.i32(11).u32(4).i64(888).flag(false).i32(0).i32(0).i32(1);
    v11.i32(1).flag(false).level(true, 700).level(false, 30);
    const Case cases[] = {
        {"no version", noVersion, 3,
         {{"a", {true, 900}}, {"b", {true, 1500}}, {"c", {true, 600}}},
         {{"p0", false}, {"p1", false}, {"p2", true}, {"p3", true}},
         {0, 1, 1}},
        {"version 11", v11, 4, {{"a", {true, 700}}, {"b", {false, 30}}},
         {{"p0", false}, {"p1", true}, {"p2", true}, {"p3", true}},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainMode mode("");
        // The episode index is not in these blobs: it keeps its value.
        ASSERT_FALSE(load(mode, c.blob.bytes));
        EXPECT_EQ(mode.getLives(), static_cast<int>(c.lives));
        EXPECT_EQ(positionOf(mode), c.position);
        EXPECT_EQ(locksOf(mode), c.locks);
        // Levels that the case does not list are expected unplayed, which covers the whole second
        // episode as well as "d" and "e".
        for (const auto& [file, state] : levelsOf(mode)) {
            auto expected = c.levels.find(file);
            EXPECT_EQ(state, expected == c.levels.end() ? (LevelState{false, 0}) : expected->second) << file;
        }
    }
    // The remaining header fields are checked once, on the blob without a version, where all three
    // differ from a new mode's values.
    MainMode mode("");
    ASSERT_FALSE(load(mode, cases[0].blob.bytes));
    EXPECT_EQ(mode.getLastLifeTime(), 777);
    EXPECT_EQ(mode.getExtraMoves(), 2);
    EXPECT_TRUE(mode.isProgressed());
}

TEST(MainModeSaveTest, AVersion12BlobReadsEveryEpisodeAndTheSavedBlobRoundTrips)
{
    TreeFixture tree;
    MainMode mode("");
    ASSERT_FALSE(load(mode, version12Blob().bytes));
    EXPECT_EQ(levelsOf(mode), kVersion12Levels);
    EXPECT_EQ(locksOf(mode), (std::map<std::string, bool>{{"p0", false}, {"p1", false}, {"p2", false}, {"p3", true}}));
    EXPECT_EQ(mode.getLives(), 2);
    EXPECT_EQ(mode.getLastLifeTime(), 1234567);
    EXPECT_TRUE(mode.isProgressed());
    EXPECT_EQ(mode.getExtraMoves(), 4);
    EXPECT_EQ(positionOf(mode), (std::vector<int>{1, 0, 1}));

    // The blob written now counts each part's levels before them: the
    // header, then per episode a part count and per part a lock, a level
    // count and five bytes a level.
    const std::vector<char> blob = saved(mode);
    // The 37 bytes are version 4, lives 4, time 8, flag 1, extra moves 4, position 12 and episode
    // count 4. Two part counts add 8, four parts with lock and level count add 20, and ten levels
    // add 50, which makes 115 in all.
    ASSERT_EQ(blob.size(), 37u + 2 * 4 + 4 * (1 + 4) + 10 * 5);
    Bytes header;
    // Compares the first 46 bytes exactly: the 37 above, then the first episode's part count, the
    // lock of p0 and its level count of 2. The version written is 13 although 12 was loaded.
    header.i32(13).u32(2).i64(1234567).flag(true).i32(4).i32(1).i32(0).i32(1).i32(2).i32(2).flag(false).i32(2);
    EXPECT_EQ(std::vector<char>(blob.begin(), blob.begin() + static_cast<long>(header.bytes.size())), header.bytes);

    MainMode again("");
    ASSERT_FALSE(load(again, blob));
    EXPECT_EQ(levelsOf(again), kVersion12Levels);
    EXPECT_EQ(locksOf(again), locksOf(mode));
    EXPECT_EQ(again.getLives(), 2);
    EXPECT_EQ(again.getLastLifeTime(), 1234567);
    EXPECT_TRUE(again.isProgressed());
    EXPECT_EQ(again.getExtraMoves(), 4);
    EXPECT_EQ(positionOf(again), (std::vector<int>{1, 0, 1}));
    // Saving what was just loaded has to give the same bytes, so repeated saves and starts do not
    // alter the progress.
    EXPECT_EQ(saved(again), blob);
}

TEST(MainModeSaveTest, AVersion13BlobKeepsEveryOtherPartRightAfterTheContentChanged)
{
    TreeFixture tree;
    std::vector<char> blob;
    {
        // The blob is written by a mode that still sees the old tree; the scope ends that mode
        // before the tree is replaced.
        MainMode mode("");
        ASSERT_FALSE(load(mode, version12Blob().bytes));
        blob = saved(mode);
    }
    // Each tree differs from the saved one in one place, and the parts after that place show
    // whether the reader stayed in step. When p0 shrinks to one level, the five bytes of "b" must
    // still be read past, or "c" would take over its 1500 points. When p1 is gone, its lock, level
    // count and three levels, 20 bytes, have to be skipped.
    struct Case
    {
        const char* what;
        const char* tree;
        // The levels that are new to the content (unplayed after the load).
        std::vector<std::string> added;
    } cases[] = {
        {"first part grew to three levels", R"(episodes = {
  { parts = { { openMarker = "p0", levels = { { file = "a" }, { file = "b" }, { file = "new" } } },
              { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } },
  { parts = { { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
              { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } } } } })",
         {"new"}},
        {"first part shrank to one level", R"(episodes = {
  { parts = { { openMarker = "p0", levels = { { file = "a" } } },
              { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } },
  { parts = { { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
              { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } } } } })",
         {}},
        {"a part less in the first episode", R"(episodes = {
  { parts = { { openMarker = "p0", levels = { { file = "a" }, { file = "b" } } } } },
  { parts = { { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
              { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } } } } })",
         {}},
        {"a part more in the second episode", R"(episodes = {
  { parts = { { openMarker = "p0", levels = { { file = "a" }, { file = "b" } } },
              { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } },
  { parts = { { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
              { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } },
              { openMarker = "px", levels = { { file = "x" } } } } } })",
         {"x"}},
        {"the second episode gone", R"(episodes = {
  { parts = { { openMarker = "p0", levels = { { file = "a" }, { file = "b" } } },
              { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } } })",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.setTree(c.tree);
        MainMode mode("");
        // The load helper also checks that the blob was read to its end, so saved parts without a
        // place in the tree, even a whole episode, must be consumed and not just ignored.
        ASSERT_FALSE(load(mode, blob));
        for (const auto& [file, state] : levelsOf(mode)) {
            const bool added = std::find(c.added.begin(), c.added.end(), file) != c.added.end();
            EXPECT_EQ(state, added ? (LevelState{false, 0}) : kVersion12Levels.at(file)) << file;
        }
        // p3 was saved locked, and px is not in the blob at all, so a part new to the content
        // starts locked.
        for (const auto& [marker, locked] : locksOf(mode))
            EXPECT_EQ(locked, marker == "p3" || marker == "px") << marker;
        EXPECT_EQ(mode.getLives(), 2);
        EXPECT_EQ(mode.getExtraMoves(), 4);
    }
}

// A blob cut anywhere, or one whose counts reach beyond its bytes, fails the
// stream and leaves nothing of it in the mode.
TEST(MainModeSaveTest, CutOrOvercountedBlobsFailSoftlyAndLeaveTheModeReset)
{
    TreeFixture tree;
    std::vector<char> version13;
    {
        MainMode mode("");
        ASSERT_FALSE(load(mode, version12Blob().bytes));
        version13 = saved(mode);
    }
    Bytes noVersion;
    noVersion.i32(3).i64(777).flag(true).i32(2).i32(1).i32(1);
    noVersion.flag(false).level(true, 900).level(true, 1500);
    noVersion.flag(false).level(true, 600).level(false, 0).level(false, 0);

    // One mode serves all the blobs, so whatever a failed load left behind would show up in
    // expectFresh. Resetting before each load keeps the cases independent of each other.
    MainMode mode("");
    for (const std::vector<char>& whole : {version13, version12Blob().bytes, noVersion.bytes}) {
        // Runs from the empty blob up to one byte short of the whole; the full length is left out
        // because it would load. Cuts inside a value, between values and right before a count are
        // all covered.
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(whole.size()));
            mode.reset(false);
            EXPECT_TRUE(load(mode, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(length))));
            expectFresh(mode);
        }
    }

    // Two negative counts and the largest positive one. A negative count has to fail too: the blob
    // of the first case ends right after the count, so a loop that simply ran zero times would
    // reach the end and look like a good load.
    const int32_t kHuge[] = {INT32_MIN, INT32_MAX, -1};
    for (int32_t count : kHuge) {
        // The fields that versions 11 to 13 share, up to the extra moves. The cases append the
        // position themselves because version 11 has two indices there and the later ones three.
        const auto head = [](int32_t version) {
            Bytes b;
            b.i32(version).u32(2).i64(99).flag(true).i32(4);
            return b;
        };
        // Every case is valid up to the count it names, so the failure comes from that count. The
        // header before it has already given 2 lives and 4 extra moves, which must not remain in
        // the mode either.
        struct Case
        {
            const char* what;
            Bytes blob;
        } cases[] = {
            {"episode count", head(13).i32(0).i32(0).i32(0).i32(count)},
            {"part count", head(13).i32(0).i32(0).i32(0).i32(2).i32(count)},
            {"level count", head(13).i32(0).i32(0).i32(0).i32(2).i32(2).flag(false).i32(count)},
            {"part count of version 11", head(11).i32(0).i32(0).i32(count).flag(false)},
            {"episode count of version 12", head(12).i32(0).i32(0).i32(0).i32(count).i32(2).flag(false)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
            mode.reset(false);
            EXPECT_TRUE(load(mode, c.blob.bytes));
            expectFresh(mode);
        }
    }
}

TEST(MainModeSaveTest, APositionOutsideTheTreeIsFoundAgainFromTheProgress)
{
    TreeFixture tree;
    Bytes blob;
    // The position is episode 7, part -1, level 99, so each index is outside the tree in its own
    // way. One episode follows, with "a" passed, "b" not, and p1 locked.
    blob.i32(12).u32(5).i64(0).flag(true).i32(0).i32(7).i32(-1).i32(99);
    blob.i32(1).i32(2).flag(false).level(true, 900).level(false, 0).flag(true).level(false, 0).level(false, 0).level(false, 0);
    MainMode mode("");
    ASSERT_FALSE(load(mode, blob.bytes));
    // "b" is the first level not passed in the open part p0, hence {0, 0, 1}.
    EXPECT_EQ(positionOf(mode), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(mode.isProgressed());
    ASSERT_NE(mode.getPositionLevel(), nullptr);
    EXPECT_EQ(mode.getPositionLevel()->getFile(), "b");
}

TEST(MainModeSaveTest, LivesComeBackOnlyAsAddedAndTheirRestoreTimeCountsFromTheLastLife)
{
    TreeFixture tree;
    const int64_t stamp = 1700000000;
    // A life takes 1200 from the last one: 100 later 1100 are left, 1199 later 1 is left, and from
    // 1200 on the answer stays 0 instead of going negative. With five lives or more there is
    // nothing to wait for and the answer is -1. A last life that lies 5000 ahead gives 1200 + 5000
    // = 6200.
    struct Case
    {
        uint32_t lives;
        int64_t lastLife;
        int64_t now;
        int32_t restore;
        int livesAfter;
    } cases[] = {
        {4, stamp, stamp + 100, 1100, 4},
        {4, stamp, stamp + 2000, 0, 4},
        {4, stamp, stamp + 1200, 0, 4},
        {0, stamp, stamp + 1199, 1, 0},
        {5, stamp, stamp + 100, -1, 5},
        // Lives beyond five, read from a blob, are five from the next query on.
        {7, stamp, stamp + 100, -1, 5},
        // Any saved time is counted without overflow.
        {3, INT64_MIN, stamp, 0, 3},
        {3, stamp + 5000, stamp, 6200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives, last life " + std::to_string(c.lastLife) + ", now " +
                     std::to_string(c.now));
        MainMode mode("");
        Bytes blob;
        // A header followed by an episode count of zero is a complete blob, so the lives can be
        // tested without listing any levels.
        blob.i32(12).u32(c.lives).i64(c.lastLife).flag(false).i32(0).i32(0).i32(0).i32(0).i32(0);
        ASSERT_FALSE(load(mode, blob.bytes));
        // The lives are read before and after the query because the query itself may change them:
        // 7 is reported as loaded and becomes 5 once the restore time has been asked for. A
        // restore time of 0 adds no life; that takes addLife.
        EXPECT_EQ(mode.getLives(), static_cast<int>(c.lives));
        EXPECT_EQ(mode.getLifeRestoreTimeAt(c.now), c.restore);
        EXPECT_EQ(mode.getLives(), c.livesAfter);
    }

    MainMode mode("");
    Bytes blob;
    blob.i32(12).u32(3).i64(0).flag(false).i32(0).i32(0).i32(0).i32(0).i32(0);
    ASSERT_FALSE(load(mode, blob.bytes));
    std::vector<int> lives;
    // Starting from 3, the third call finds five lives and adds nothing.
    for (int i = 0; i < 3; ++i) {
        mode.addLife();
        lives.push_back(mode.getLives());
    }
    EXPECT_EQ(lives, (std::vector<int>{4, 5, 5}));
    // This variant takes no time from the caller, but with all five lives the answer is -1 at any
    // time, so the check does not depend on the clock.
    EXPECT_EQ(mode.getLifeRestoreTime(), -1);
    // Set twice to show that the value replaces the old one and is not added to it, which would
    // give 6.
    mode.setExtraMoves(3);
    mode.setExtraMoves(3);
    EXPECT_EQ(mode.getExtraMoves(), 3);
    // Clearing the progress gives all five lives back.
    ASSERT_FALSE(load(mode, blob.bytes));
    // The load just before put the lives back to 3, so the five seen next come from the reset and
    // not from the addLife calls.
    mode.reset(true);
    EXPECT_EQ(mode.getLives(), 5);
}

// The intro or a level's cut-scene has ended: the player counts as having
// made progress (saved so) and the map is asked for.
TEST(MainModeSaveTest, TheEndOfAMovieMarksProgressAndGoesToTheMap)
{
    ZKTest::LevelFixture f;
    f.addFile("main_mode_lua", "main_mode.lua", kTree);
    std::vector<std::string> log;
    // The mode asks for the map by its state name, so a recording state registered under that name
    // is enough to see the change of state.
    ASSERT_TRUE(f.manager().addState(new ZKTest::RecordingState("MainModeMap", &log)));
    MainMode mode("");
    ASSERT_FALSE(mode.isProgressed());
    mode.onMovieFinished();
    EXPECT_TRUE(mode.isProgressed());
    EXPECT_EQ(f.manager().getCurrentState()->getName(), "MainModeMap");
    EXPECT_EQ(positionOf(mode), (std::vector<int>{0, 0, 0}));
    const std::vector<char> blob = saved(mode);
    ASSERT_GT(blob.size(), 16u);
    // Byte 16 is the progress flag: version 4, lives 4 and time 8 come before it. The size check
    // above keeps the index within the blob.
    EXPECT_EQ(blob[16], 1);
}

// Social messages change none of the mode's own state: a closed session
// clears the profile's friends; requests are the map's business.
TEST(MainModeSaveTest, SocialMessagesLeaveTheModesStateAlone)
{
    TreeFixture tree;
    MainMode mode("");
    ASSERT_FALSE(load(mode, version12Blob().bytes));
    // The saved blob covers lives, extra moves, position, locks and levels at once, so comparing
    // it after each message catches a change in any of them.
    const std::vector<char> before = saved(mode);
    for (int32_t type : {1, 2, 3, 4, 6, 8, 13, 99}) {
        SCOPED_TRACE(type);
        FacebookMessage message(type);
        // This type carries a request to take a life; the lives must still be 2 afterwards.
        if (type == 8)
            message.requests.push_back({"r1", 7, u"Friend", "<params type=\"takeLife\" value=\"1\"/>"});
        mode.onFacebookMessage(message);
        EXPECT_EQ(saved(mode), before);
    }
}

// Factory for GameProperties that builds modes with the game's own createMode, so the profile test
// goes through the real MainMode.
Mode* realModes(const std::string& className, std::map<std::string, std::string>& params)
{
    return createMode(className, params);
}

// The game's main mode, noting the social messages it hears.
class HearingMainMode : public MainMode
{
public:
    using MainMode::MainMode;
    void onFacebookMessage(const FacebookMessage& message) override
    {
        // Noted first and then passed on, so the real handling still runs for every message heard.
        heard.push_back(message.type);
        MainMode::onFacebookMessage(message);
    }
    std::vector<int32_t> heard;
};

// The mode registered as "MainMode" hears the session-closed message once
// the properties register it, once however often they do, and leaves the
// dispatcher when the properties delete it.
TEST(MainModeSaveTest, ASessionClosedMessageReachesTheMainModeOnceItIsRegistered)
{
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    platform.addFile("main_mode_lua", "main_mode.lua", kTree);
    // Nothing hands this dispatcher to the properties, yet registering reaches it, so it has to
    // exist before registerSocialListener is called. It also outlives the properties, which the
    // last dispatch needs.
    FacebookMessageDispatcher dispatcher;
    // Held by pointer so that the test can delete the properties, and the mode they own, while the
    // dispatcher is still there.
    auto properties = std::make_unique<GameProperties>(
        [](const std::string& className, std::map<std::string, std::string>&) -> Mode* {
            return className == "MainMode" ? new HearingMainMode("") : nullptr;
        });
    auto* mode = dynamic_cast<HearingMainMode*>(properties->getMode("MainMode"));
    ASSERT_NE(mode, nullptr);
    dispatcher.dispatch(FacebookMessage(2));
    EXPECT_TRUE(mode->heard.empty()) << "the mode does not subscribe by itself";
    // Registered twice on purpose: the single dispatch that follows must be heard once, not twice.
    properties->registerSocialListener();
    properties->registerSocialListener();
    dispatcher.dispatch(FacebookMessage(2));
    EXPECT_EQ(mode->heard, (std::vector<int32_t>{2}));
    // From here on the mode pointer dangles and must not be used, not even to look at what it
    // heard.
    properties.reset();
    // Would reach the deleted mode if it had stayed subscribed.
    dispatcher.dispatch(FacebookMessage(2));
    // The instance is shared by the whole process, so it is dropped here and does not carry over
    // into the next test.
    TutorialManager::destroyInstance();
}

// The mode's blob inside the profile file: progress survives a save and a
// start, and a file whose blob is cut short is kept aside with the mode reset.
TEST(MainModeSaveTest, TheProfileFileCarriesTheBlobAndIsKeptAsideWhenItIsCut)
{
    // Comes before any GameProperties, because their construction already reads the profile and
    // save writes it.
    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    platform.addFile("main_mode_lua", "main_mode.lua", kTree);
    auto mainMode = [](GameProperties& properties) { return static_cast<MainMode*>(properties.getMode("MainMode")); };

    std::string payload;
    {
        // The first properties write the profile and the second, in the next scope, read it in
        // their constructor. Separate scopes make sure that the progress travels through the file
        // and not through a living object.
        GameProperties properties(realModes);
        ASSERT_FALSE(load(*mainMode(properties), version12Blob().bytes));
        ASSERT_TRUE(properties.save());
    }
    {
        GameProperties properties(realModes);
        EXPECT_EQ(levelsOf(*mainMode(properties)), kVersion12Levels);
        EXPECT_EQ(mainMode(properties)->getLives(), 2);
        const int size = getSaveFileSize("profile_0.dat");
        ASSERT_GT(size, 0);
        payload.resize(static_cast<size_t>(size));
        ASSERT_EQ(readSaveFile("profile_0.dat", payload.data(), static_cast<unsigned>(size)), size);
    }
    // Entries in name order: "MainMode" comes first; its blob length follows
    // the count and the name.
    const size_t lengthAt = 4 + std::string("MainMode").size() + 1;
    // Confirms the layout the offsets rest on: a 4-byte count, then the name with its closing
    // zero, so the length sits at 4 + 8 + 1 = 13. The explicit size of 9 is needed because a
    // string built from the literal alone would stop before the zero.
    ASSERT_EQ(payload.compare(4, 9, std::string("MainMode\0", 9)), 0);
    int32_t length = 0;
    // Copied byte by byte because offset 13 is not aligned for a 32-bit integer.
    std::memcpy(&length, payload.data() + lengthAt, 4);
    ASSERT_GT(length, 10);
    // The blob loses its last byte; the entries after it move up.
    std::string cut = payload;
    // Length and content shrink together. For the 115-byte blob of this tree the length becomes
    // 114 and the byte at 13 + 4 + 114 = 131, the blob's last, is erased. With the old length the
    // blob would swallow the first byte of what follows it.
    const int32_t shorter = length - 1;
    std::memcpy(cut.data() + lengthAt, &shorter, 4);
    cut.erase(lengthAt + 4 + static_cast<size_t>(shorter), 1);
    ASSERT_EQ(writeSaveFile("profile_0.dat", cut.data(), static_cast<int>(cut.size())), 0);
    // Taken from the folder before the next start, since that start moves the file away; the copy
    // kept aside must match it byte for byte.
    const std::string damaged = folder.read("profile_0.dat");

    // The capture has to enclose the constructor, because the damaged blob is found and reported
    // while the profile is being read there.
    testing::internal::CaptureStderr();
    GameProperties properties(realModes);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MainMode"), std::string::npos) << err;
    EXPECT_EQ(folder.read("profile_0.dat.refused"), damaged);
    EXPECT_FALSE(std::filesystem::exists(folder.file("profile_0.dat")));
    expectFresh(*mainMode(properties));
    TutorialManager::destroyInstance();
}

} // namespace
