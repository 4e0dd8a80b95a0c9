// The shipped episode as a whole: its layout against the store's fixed
// tables, and what its eighteen level files use between them (every goal,
// limit and special chip the game knows, holes, star thresholds).
#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "modes/main_mode.h"
#include "store/store.h"

#include "game/modes/mode_levels.h"
#include "support/media_root.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ZKTest::allLevels;

// What one level file asks for, read with a bare interpreter.
struct LevelUse
{
    // A set, so a kind placed many times or in several colours counts once.
    std::set<std::string> kinds;  // chip kinds without their colour letter
    std::set<int> goals;          // the "LevelGoals" entries
    // As the checks below read it, 0 is a limit of moves and anything above 0 a limit of time,
    // with 1 for seconds.
    int limitType = -1;           // -1: no limit
    bool limitFromLevelLimit = false;
    bool timeKey = false;         // "LevelTime" given
    bool holes = false;           // a cell of solidity 0
    std::set<int> solidities;     // of the listed cells above 1
    bool falling = false;         // "TargetChips" and "TargetsInField"
    bool fieldRadius = false;     // the ice's "radius"
    bool chainBombTimed = false;  // a chain bomb on a timed level
    bool chainBombMoves = false;  // a chain bomb on a level of moves
    std::vector<int> stars;
};

// Drops a colour suffix so that all colours of a kind compare equal: "Wall_R" gives "Wall", while
// "StuffChip" ends in no listed suffix and comes back whole. A name of two characters or fewer is
// never cut, so the result is not empty unless the input was.
std::string baseKind(const std::string& type)
{
    static const std::set<std::string> colours = {"_R", "_G", "_B", "_M", "_Y", "_O"};
    if (type.size() > 2 && colours.count(type.substr(type.size() - 2)) != 0)
        return type.substr(0, type.size() - 2);
    return type;
}

// Reads one numeric field and leaves the Lua stack as it found it. A missing or non-numeric field
// gives 0, so a caller that must tell this from a written 0 has to look at `present`. Lua also
// counts a string such as "12" as a number here.
double numberField(lua_State* L, int table, const char* key, bool* present)
{
    lua_getfield(L, table, key);
    *present = lua_isnumber(L, -1) != 0;
    const double value = *present ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return value;
}

// Runs the level file in a Lua state of its own and gathers what its GameField table uses. It
// returns false with `error` set, and `use` untouched, when the file does not load or run or
// leaves no such table. Missing inner tables are no error: their part of `use` keeps its defaults.
// Every block below pops what it pushed, so GameField stays at the index `field`.
bool readLevel(const std::string& file, LevelUse& use, std::string& error)
{
    lua_State* L = luaL_newstate();
    // Closes the state on every way out, the early returns included. The error text is copied into
    // a std::string before that, as Lua's own strings die with the state.
    struct Closer
    {
        lua_State* L;
        ~Closer() { lua_close(L); }
    } closer{L};
    // No standard libraries are opened, so a level file that calls one of their functions fails
    // here. Either failing call leaves its message on top of the stack, and the pcall is skipped
    // when the load fails.
    if (luaL_loadfile(L, file.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "does not run";
        return false;
    }
    lua_getglobal(L, "GameField");
    if (!lua_istable(L, -1)) {
        error = "no table GameField";
        return false;
    }
    // An absolute index, which stays right while further values are pushed above the table.
    const int field = lua_gettop(L);
    bool present = false;
    bool typePresent = false;
    // The type is read first but counts only if LevelLimit or LevelTime is there too. With
    // neither, limitType stays -1 whatever the type says; with one of them and no type, it becomes
    // 0.
    const double type = numberField(L, field, "LevelLimitType", &typePresent);
    numberField(L, field, "LevelLimit", &present);
    use.limitFromLevelLimit = present;
    numberField(L, field, "LevelTime", &use.timeKey);
    if (present || use.timeKey)
        use.limitType = typePresent ? static_cast<int>(type) : 0;
    bool targets = false;
    bool allowed = false;
    numberField(L, field, "TargetChips", &targets);
    numberField(L, field, "TargetsInField", &allowed);
    use.falling = targets && allowed;
    numberField(L, field, "radius", &use.fieldRadius);

    lua_getfield(L, field, "LevelGoals");
    // Lua arrays start at 1 and the first entry that is not a number ends the list: for {1, 5} the
    // third read gives nil and stops. The entry is popped before the break, so the list itself is
    // on top again for the next round or the final pop.
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        const bool more = lua_isnumber(L, -1) != 0;
        if (more)
            use.goals.insert(static_cast<int>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
        if (!more)
            break;
    }
    lua_pop(L, 1);
    lua_getfield(L, field, "stars");
    // At most three entries are read and any that is not a number is skipped, so an incomplete
    // list ends up shorter than three, which the caller checks.
    for (int i = 1; i <= 3 && lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnumber(L, -1))
            use.stars.push_back(static_cast<int>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_getfield(L, field, "Grid");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "Cells");
        // The loop also tests that Cells is a table, so a Grid without it gives no rounds and the
        // pops after it still balance.
        for (int i = 1; lua_istable(L, -1); ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            bool given = false;
            const int solidity = static_cast<int>(numberField(L, lua_gettop(L), "Solidity", &given));
            // A cell that omits Solidity also reads as 0, so `given` is what keeps it from
            // counting as a hole. Solidity 1 leaves no trace in either field.
            if (given && solidity == 0)
                use.holes = true;
            if (given && solidity > 1)
                use.solidities.insert(solidity);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_getfield(L, field, "Chips");
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        lua_getfield(L, -1, "Type");
        if (lua_isstring(L, -1))
            use.kinds.insert(baseKind(lua_tostring(L, -1)));
        // Two values go at once, the Type string and the chip's entry, which brings the Chips
        // table back to the top.
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    // Has to follow both the limit and the chips, as it joins the two. A chain bomb on a level
    // without a limit (-1) sets neither flag.
    if (use.kinds.count("ChainBomb") != 0) {
        use.chainBombTimed = use.limitType > 0;
        use.chainBombMoves = use.limitType == 0;
    }
    return true;
}

// Gives each test the shipped media. Members are built in the order declared, so the media
// override is in place before the file system exists and before the constructor's body loads the
// locations; it is also the last to go.
class ShippedEpisodeTest : public ::testing::Test
{
protected:
    ShippedEpisodeTest() { files.loadLocations(); }

    const ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
};

// Compares the tree of episode, parts and levels with the numbers the store holds on its own. A
// level added, moved or removed needs the counts, the movie's position and the unlock ids here
// looked at together.
TEST_F(ShippedEpisodeTest, OneEpisodeOfTwoPartsMatchesTheStoresTables)
{
    MainMode mode("");
    // These counts are asserts, so a shorter tree ends the test before a missing part or level is
    // asked for.
    ASSERT_EQ(mode.getEpisodeCount(), 1);
    Episode* episode = mode.getEpisode(0);
    ASSERT_EQ(episode->getPartCount(), 2);
    ASSERT_EQ(episode->getPart(0)->getLevelCount(), 14);
    ASSERT_EQ(episode->getPart(1)->getLevelCount(), 4);
    for (int p = 0; p < 2; ++p)
        EXPECT_FALSE(episode->getPart(p)->getOpenMarker().empty()) << "part " << p;

    const std::vector<LevelInfo*> levels = allLevels(mode);
    // Hides the fixture's file system of the same name; here it is the set of level files seen so
    // far, and a failed insert reveals a duplicate.
    std::set<std::string> files;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Ids run on across the parts: the second part's first level has id 14, not 0. Titles
        // count from 1, so id 14 carries LEVEL_TITLE_15.
        EXPECT_EQ(levels[i]->getId(), static_cast<int>(i));
        EXPECT_TRUE(files.insert(levels[i]->getFile()).second) << levels[i]->getFile() << " listed twice";
        EXPECT_TRUE(levels[i]->isTitleKey()) << levels[i]->getFile() << "'s title is not a text key";
        EXPECT_EQ(levels[i]->getTitle(), "LEVEL_TITLE_" + std::to_string(i + 1));
        // Exactly one level has a movie scene: index 13, the last of the first part's fourteen.
        EXPECT_EQ(levels[i]->getMovieScene().empty(), i != 13) << levels[i]->getFile();
    }

    // The first part holds enough stars for the blocker before the second,
    // and the bonuses the store unlocks by level id come within the episode:
    // the arrow (3) after id 5, the extra moves (passive 1) after 11, the
    // fifth bonus (4) after the last level.
    const Store store;
    const int32_t needed = store.getPartStarsNeeded(1);
    EXPECT_EQ(needed, 40);
    // Fourteen levels of three stars give 42 against the 40 needed, so a player can miss two stars
    // at most and still pass. Fewer than fourteen levels would put the blocker out of reach.
    EXPECT_GE(3 * episode->getPart(0)->getLevelCount(), needed);
    EXPECT_EQ(store.getBonusUnlocks(5), std::vector<int32_t>{3});
    EXPECT_EQ(store.getPassiveBonusUnlocks(11), std::vector<int32_t>{1});
    EXPECT_EQ(store.getBonusUnlocks(17), std::vector<int32_t>{4});
    EXPECT_EQ(static_cast<int>(levels.size()), 18) << "ares comes with the last level";
}

// Reads every level file once, then asks for each feature whether at least one level has it.
// Taking the last use of a feature out of the levels fails the line that names it.
TEST_F(ShippedEpisodeTest, TheLevelsUseEveryGoalLimitAndSpecialChip)
{
    MainMode mode("");
    std::map<std::string, LevelUse> uses;
    for (const LevelInfo* level : allLevels(mode)) {
        // Made anew for each level, so nothing read from one file carries over to the next.
        LevelUse use;
        std::string error;
        ASSERT_TRUE(readLevel(std::string(ZK_MEDIA_DIR) + "/levels/" + level->getFile() + ".lua", use, error))
            << level->getFile() << ": " << error;
        // Rising thresholds: a third star that is not harder than the second
        // would be a slip in the file.
        if (!use.stars.empty()) {
            // An assert, because the next check indexes up to stars[2]. A level without any stars
            // skips both.
            ASSERT_EQ(use.stars.size(), 3u) << level->getFile();
            EXPECT_TRUE(std::is_sorted(use.stars.begin(), use.stars.end()) && use.stars[0] < use.stars[2])
                << level->getFile();
        }
        uses[level->getFile()] = use;
    }
    // The test sees one level at a time, so conditions joined with && must hold together in the
    // same level, not spread over several.
    const auto anyLevel = [&](const auto& test) {
        return std::any_of(uses.begin(), uses.end(), [&](const auto& entry) { return test(entry.second); });
    };

    // The blue and orange tile chips are not placed: a storm makes them of
    // the field's tiles it lifts.
    for (const char* kind : {"Wall", "DWall", "CWall", "StrongWall", "ChipUp", "Chain", "DChain", "Bomb",
                             "WaveDSide", "WaveVer", "WaveHor", "Cross", "SuperBomb", "SuperWaveDSide",
                             "SuperWaveVer", "SuperWaveVerF", "SuperWaveHor", "SuperCross", "Star", "SuperStar",
                             "Storm", "Ice", "ChainBomb", "ChipGenerator", "StuffChip"})
        EXPECT_TRUE(anyLevel([&](const LevelUse& u) { return u.kinds.count(kind) != 0; })) << kind;
    // The goal kinds: walls 1, tiles 2, falling targets 3, strong walls 5,
    // rising chips 6 (4, the score, is the level without chip goals).
    for (int goal : {1, 2, 3, 5, 6})
        EXPECT_TRUE(anyLevel([&](const LevelUse& u) { return u.goals.count(goal) != 0; })) << "goal " << goal;
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.goals.empty(); })) << "a score-only level";
    // The goals are a set, so this means two different kinds; one kind listed twice would count as
    // one.
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.goals.size() == 2; })) << "a level of two goals";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.solidities.count(2) != 0; })) << "tiles of solidity 2";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.solidities.count(3) != 0; })) << "tiles of solidity 3";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.holes; })) << "holes";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.falling && u.goals.count(3) != 0; }))
        << "falling targets with TargetChips and TargetsInField";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.limitFromLevelLimit && u.limitType == 0; }))
        << "LevelLimit of moves";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.limitFromLevelLimit && u.limitType == 1; }))
        << "LevelLimit of seconds";
    // LevelTime alone is not enough: without a LevelLimitType above 0 the level reads as type 0
    // and does not count here.
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.timeKey && u.limitType > 0; })) << "LevelTime";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.fieldRadius && u.kinds.count("Ice") != 0; }))
        << "ice with its radius";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.chainBombMoves; })) << "a chain bomb by moves";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) { return u.chainBombTimed; })) << "a chain bomb by time";
    EXPECT_TRUE(anyLevel([](const LevelUse& u) {
        return u.kinds.count("ChipGenerator") != 0 && u.kinds.count("StuffChip") != 0;
    })) << "a generator with stuff";
    // One level has to hold all three, the storm and tiles of both solidities.
    EXPECT_TRUE(anyLevel([](const LevelUse& u) {
        return u.kinds.count("Storm") != 0 && u.solidities.count(2) != 0 && u.solidities.count(3) != 0;
    })) << "storms with the blue and orange tiles to lift";
}

} // namespace
