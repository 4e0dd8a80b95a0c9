/*
 * Drives a GameField through a fixture that feeds it configuration, chip prototypes and levels as
 * Lua text, then advances time in fixed steps and checks cells, chips and call counts. Row 0 is
 * the spawn row and the playable rows run from 1 to the height, so a 6 x 5 grid has six rows. Chip
 * positions are in cells, with centres at .5, while cell positions are in pixels. A load switches
 * falling and refill on and starts the cells' fly-in, so a test sets its switches after loading
 * and lets the level begin before it looks at falling.
 */
#include "game_field.h"

#include "animation.h"
#include "chip.h"
#include "chip_appearence.h"
#include "chip_manager.h"
#include "drawable.h"
#include "game_field_renderer.h"
#include "hint_finder.h"
#include "particle_fx_drawable.h"
#include "particle_system.h"
#include "random.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_resource_oal.h"
#include "task_manager.h"

#include "support/fatal_answer.h"
#include "support/field_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZKTest::FieldFixture;

// The chips of the pool that are alive.
std::vector<Chip*> liveChips(FieldFixture& f)
{
    // Dead chips can still sit in the pool, so they are skipped. The pool's order is kept, and the
    // tests that compare creation order, such as chips[1] for the later of two placements, rely on
    // that.
    std::vector<Chip*> chips;
    for (Chip* chip : f.field().getChips())
        if (!chip->mDead)
            chips.push_back(chip);
    return chips;
}

// A level of the 6 x 5 grid with the given chips and cells, offering no chip to refill with.
std::string level(const std::string& chips, const std::string& cells = "")
{
    // The Grid table is written even when no cells are given, because a level without one leaves
    // the field with no rows. There is no AvailableChips list, so the refill has nothing to choose
    // from and a test sees the chips it placed and no others.
    return "GameField = { Grid = { Cells = {" + cells + "} }, Chips = {" + chips + "} }\n";
}

// Loads the level and steps until it began, with falling and refill held
// back until then; returns whether it began.
bool loadHeld(FieldFixture& f, const std::string& text)
{
    // The switches are set after the load, since a load turns them on again and would undo an
    // earlier setting. On return falling is on, while the refill switch is left off, so the first
    // step a test takes is the first one in which a placed chip can move.
    f.loadLevel(text);
    f.field().setFallingEnabled(false);
    f.field().setRefillEnabled(false);
    const bool begun = f.finishAppearance();
    f.field().setFallingEnabled(true);
    return begun;
}

// Configuration -------------------------------------------------------------

TEST(GameFieldConfigTest, ParametersTakeTheirDefaultsBesideTheGivenSize)
{
    FieldFixture f;
    const GameField& field = f.field();
    EXPECT_EQ(field.getWidth(), 6);
    EXPECT_EQ(field.getHeight(), 5);
    // One more than the height of 5: the spawn row 0 is counted here as well.
    EXPECT_EQ(field.getRowCount(), 6);
    EXPECT_EQ(field.getCellSize(), 43);
    EXPECT_EQ(field.getChipAcceleration(), 20.0f);
    EXPECT_EQ(field.getHintPeriod(), 5.0f);
    EXPECT_TRUE(field.isDrawBehaviors());
    EXPECT_FALSE(field.isActive());
    EXPECT_FALSE(field.hasRows());
    EXPECT_FALSE(field.isSuspended());
}

TEST(GameFieldConfigTest, ReadsEveryKeyItUses)
{
    FieldFixture::Options options;
    // The keys the default test also checks get values that differ from their defaults, so a key
    // that is ignored shows up. All numbers have exact float forms, which allows plain equality
    // below. drawBehaviors = 0 has to come out false although 0 counts as true in Lua itself, so
    // it is the number that matters.
    options.config = "Parameters = { gridWidth = 9, gridHeight = 7, cellSize = 40, chipAcceleration = 12,"
                     " drawBehaviors = 0, hintPeriod = 3, estimateSuspendTime = 2, chipHotspotPeriod = 4,"
                     " cellHotspotPeriod = 6, chipHotspotDelayCoeff = 0.5, chipHotspotAnimationSpeed = 2 }\n";
    FieldFixture f(options);
    const GameField& field = f.field();
    EXPECT_EQ(field.getWidth(), 9);
    EXPECT_EQ(field.getHeight(), 7);
    EXPECT_EQ(field.getCellSize(), 40);
    EXPECT_EQ(field.getChipAcceleration(), 12.0f);
    EXPECT_FALSE(field.isDrawBehaviors());
    EXPECT_EQ(field.getHintPeriod(), 3.0f);
    // The key estimateSuspendTime sets the suspend time the field starts with, so a field
    // configured this way is held from the outset.
    EXPECT_EQ(field.getSuspendTime(), 2.0f);
    EXPECT_EQ(field.getChipHotspotPeriod(), 4.0f);
    EXPECT_EQ(field.getCellHotspotPeriod(), 6.0f);
    EXPECT_EQ(field.getChipHotspotDelayCoeff(), 0.5f);
    EXPECT_EQ(field.getChipHotspotAnimationSpeed(), 2.0f);
}

TEST(GameFieldConfigTest, ShippedConfigurationCompilesAndGivesTheDesignedGrid)
{
    const std::string path = std::string(ZK_MEDIA_DIR) + "/gamefield.lua";
    // luac -p parses the file without writing any output and exits with 0 if the syntax is right.
    // The tool has to be on the path of the machine running the tests, otherwise the shell's exit
    // code fails this check. The single quotes keep a media directory with spaces in one argument.
    EXPECT_EQ(std::system(("luac5.1 -p '" + path + "'").c_str()), 0);
    FieldFixture::Options options;
    // The shipped text replaces the fixture's own configuration, so the 12 x 12 grid below comes
    // from the real file and not from the 6 x 5 test setup.
    options.config = ZKTest::readWholeFile(path);
    FieldFixture f(options);
    EXPECT_EQ(f.field().getWidth(), 12);
    EXPECT_EQ(f.field().getHeight(), 12);
    EXPECT_EQ(f.field().getCellSize(), 43);
    EXPECT_EQ(f.field().getChipAcceleration(), 20.0f);
    EXPECT_EQ(f.field().getHintPeriod(), 5.0f);
}

TEST(GameFieldConfigDeathTest, BrokenConfigurationIsFatal)
{
    // In this style the child process starts the test binary afresh instead of going on from a
    // fork, so it does not inherit a half-copied state from threads running in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* config; // null: no file at all
        // Matched as a regular expression found somewhere in the child's error output, so a part
        // of the message is enough. The sizes tried are 0, 256 and -3, just outside or below the
        // range 1..255.
        const char* message;
    } cases[] = {
        {nullptr, "Failed to load config file"},
        {"Other = {}\n", "no global table 'Parameters'"},
        {"Parameters = { gridWidth = 0 }\n", "gridWidth = 0 is outside 1..255"},
        {"Parameters = { gridWidth = 256 }\n", "gridWidth = 256 is outside 1..255"},
        {"Parameters = { gridHeight = -3 }\n", "gridHeight = -3 is outside 1..255"},
        {"Parameters = { cellSize = 0 }\n", "cellSize = 0 is outside"},
    };
    for (const Case& c : cases) {
        // The whole fixture lives inside the statement, so only the child process builds it and
        // touches its files. buildField is off at first because the field reads its configuration
        // when it is built: the file has to be removed or replaced before that, and buildField()
        // is then the call expected to die.
        EXPECT_DEATH(
            {
                ZKTest::answerFatalWithCancel();
                FieldFixture::Options options;
                options.buildField = false;
                FieldFixture f(options);
                if (c.config == nullptr)
                    std::filesystem::remove(f.content().root().path() / "gamefield.lua");
                else
                    f.addFile("gamefield_lua", "gamefield.lua", c.config);
                f.buildField();
            },
            c.message)
            << (c.config != nullptr ? c.config : "(no file)");
    }
}

// Loading -------------------------------------------------------------------

TEST(GameFieldLoadTest, CellsListSetsSolidityInsideThePlayableRowsOnly)
{
    // Two entries lie outside the playable cells, (0, 0) in the spawn row and (6, 1) right of the
    // last column 5, and must change nothing. The last entry has fractions and no Solidity: 4.9
    // and 5.7 lead to the cell (4, 5), which still reads 1.
    FieldFixture f;
    ASSERT_TRUE(f.loadLevel(level("", "{PosX = 2, PosY = 3, Solidity = 0}, {PosX = 1, PosY = 4, Solidity = 3},"
                                      "{PosX = 0, PosY = 0, Solidity = 0}, {PosX = 6, PosY = 1, Solidity = 0},"
                                      "{PosX = 4.9, PosY = 5.7}")));
    GameField& field = f.field();
    // Starts at row 0 because the spawn row has real cells too, with their coordinates and a
    // stored solidity of 1.
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Cell* cell = field.getCell(x, y);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->mX, x);
            EXPECT_EQ(cell->mY, y);
            const int expected = (x == 2 && y == 3) ? 0 : (x == 1 && y == 4) ? 3 : 1;
            EXPECT_EQ(cell->mSolidity, expected) << x << "," << y;
        }
    }
    // The stored value of this cell is 1, as the loop has just checked, yet getSolidity answers 0
    // as it does for (-1, 2) off the grid. Code that asks for solidity therefore sees the spawn
    // row as outside, while code that reads mSolidity does not.
    EXPECT_EQ(field.getSolidity(0, 0), 0) << "the spawn row reads as no cell";
    EXPECT_EQ(field.getSolidity(-1, 2), 0);
    EXPECT_EQ(field.getSolidity(1, 4), 3);
    EXPECT_TRUE(field.isActive());
    EXPECT_TRUE(field.isRefillEnabled());
    EXPECT_TRUE(field.isFallingEnabled());
    EXPECT_EQ(field.getLevelName(), "test_level_lua");
}

TEST(GameFieldLoadTest, CoordinatesTruncateTowardZeroAndStopAtTheGrid)
{
    FieldFixture f;
    f.loadLevel(level(""));
    GameField& field = f.field();
    // Truncation takes -0.5 to column 0, whereas rounding down would give -1 and no cell. At the
    // other end 5.9 stays in column 5.
    EXPECT_EQ(field.getCell(-0.5f, 1.2f), field.getCell(0, 1));
    EXPECT_EQ(field.getCell(6, 1), nullptr);
    EXPECT_EQ(field.getCell(0, 6), nullptr);
    EXPECT_EQ(field.getCell(0, -1), nullptr);
    EXPECT_EQ(field.getCell(5.9f, 5.9f), field.getCell(5, 5));
    // Converting 1e30 or a NaN to int is undefined in C++, so both have to be turned away before
    // the cast. A NaN fails every ordered comparison, which means a test of the form "less than 0
    // or too large" would let it through.
    EXPECT_EQ(field.getCell(1.0e30f, 1.0f), nullptr);
    EXPECT_EQ(field.getCell(std::nanf(""), 1.0f), nullptr);
    // isInside is narrower than getCell: it covers rows 1 to 5, so (0, 0) is not inside although
    // getCell(0, 0) returns a cell.
    EXPECT_FALSE(field.isInside(0, 0));
    EXPECT_TRUE(field.isInside(0, 1));
    EXPECT_TRUE(field.isInside(5, 5));
    EXPECT_FALSE(field.isInside(6, 5));
    EXPECT_FALSE(field.isInside(0, 6));
}

TEST(GameFieldLoadTest, PlacedChipsSitInTheirCellsWithTheirNumbers)
{
    // The last two entries are the ones to be dropped: (2, 0) is in the spawn row and column 6 is
    // one past the end. The bomb's limit of 5.7 is stored as the integer 5.
    FieldFixture f;
    ASSERT_TRUE(f.loadLevel(level("{Type = 'Simple_G', PosX = 1, PosY = 2},"
                                  "{Type = 'ChainBomb_R', PosX = 3, PosY = 4, Radius = 2, data = {limit = 5.7, chains = 2}},"
                                  "{Type = 'ChipGenerator', PosX = 4, PosY = 5, data = {limit = 3, radius = 1}},"
                                  "{Type = 'Simple_B', PosX = 2, PosY = 0},"
                                  "{Type = 'Simple_B', PosX = 6, PosY = 2}")));
    GameField& field = f.field();
    ASSERT_EQ(liveChips(f).size(), 3u) << "the entries outside the playable rows are dropped";

    // The placed chips fly in; played to its end the fly-in leaves each on its cell's centre.
    field.getAppearanceSet()->update(60.0f);
    // Cell (1, 2) has its centre at (1.5, 2.5) in cell units, which the chip must hit exactly once
    // its fly-in has ended.
    Chip* simple = field.getCell(1, 2)->mChip;
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->mPosition.x, 1.5f);
    EXPECT_EQ(simple->mPosition.y, 2.5f);
    EXPECT_EQ(simple->mColor, 1);
    EXPECT_EQ(simple->mRadius, 0) << "a missing Radius is 0, not the reset value";
    EXPECT_NE(simple->mSelector, nullptr);

    Chip* bomb = field.getCell(3, 4)->mChip;
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->mRadius, 2);
    EXPECT_EQ(bomb->getData("limit").getInt(), 5);
    EXPECT_EQ(bomb->getData("chains").getInt(), 2);

    Chip* generator = field.getCell(4, 5)->mChip;
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->getData("limit").getInt(), 3);
    EXPECT_EQ(generator->getData("radius").getInt(), 1);
    EXPECT_EQ(field.getCell(2, 0)->mChip, nullptr);
}

// Unusable entries are skipped one by one and the load as a whole still succeeds.
TEST(GameFieldLoadTest, ContentThatNamesNothingSoundIsLeftOut)
{
    FieldFixture f;
    // Each bad chip entry fails in its own way: no Type, an unknown Type, a number as Type, a
    // ChainBomb with limit but no chains, one with no data at all, a ChipGenerator whose limit is
    // a string, and an entry that is not a table. The 'Random' entry is sound and picks its
    // prototype from the available ones.
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = {},"
                            "  AvailableChips = { 'Simple_R', 'Nothing_X', 7, 'Simple_G' },"
                            "  Chips = { {PosX = 1, PosY = 1}, {Type = 'Nothing_X', PosX = 2, PosY = 1},"
                            "            {Type = 7, PosX = 3, PosY = 1},"
                            "            {Type = 'ChainBomb_G', PosX = 4, PosY = 1, data = {limit = 2}},"
                            "            {Type = 'ChainBomb_G', PosX = 4, PosY = 2},"
                            "            {Type = 'ChipGenerator', PosX = 5, PosY = 1, data = {limit = 'x', radius = 1}},"
                            "            'not a table',"
                            "            {Type = 'Random', PosX = 0, PosY = 3} } }\n"));
    const std::vector<Chip*> chips = liveChips(f);
    ASSERT_EQ(chips.size(), 1u) << "only the drop-rate choice is made";
    EXPECT_EQ(f.field().getCell(0, 3)->mChip, chips[0]);
    // Of the four names listed, 'Nothing_X' and 7 are left out. The two simple chips remain with a
    // rate of 1 each, hence the total of 2.
    EXPECT_EQ(f.chips().getAvailablePrototypes().size(), 2u);
    EXPECT_EQ(f.chips().getTotalDropRate(), 2.0f);
}

TEST(GameFieldLoadTest, TwoPlacementsOnOneCellMakeBothAndLinkTheLater)
{
    FieldFixture f;
    f.loadLevel(level("{Type = 'Simple_R', PosX = 2, PosY = 2}, {Type = 'Simple_B', PosX = 2, PosY = 2}"));
    const std::vector<Chip*> chips = liveChips(f);
    ASSERT_EQ(chips.size(), 2u);
    // The pool keeps creation order; the one made later is linked, at load and after.
    EXPECT_EQ(f.field().getCell(2, 2)->mChip, chips[1]);
    // Ends both fly-ins, so the two chips rest on the same centre when the links are rebuilt from
    // their positions. The rebuild has to give the cell to the same chip as the load did,
    // otherwise a group or a click would switch to the other chip after the first step.
    f.field().getAppearanceSet()->update(60.0f);
    f.field().rebuildCellLinks();
    EXPECT_EQ(f.field().getCell(2, 2)->mChip, chips[1]);
}

TEST(GameFieldLoadTest, AvailableChipsSumTheirRatesAndListTheSimpleOnesInChoiceOrder)
{
    FieldFixture::Options options;
    // MultipleColors makes one prototype per colour out of a single entry, named Simple_R,
    // Simple_G and so on, each with the entry's rate. The total is then 1 + 1 + 2 = 4, with the
    // wall counted in the sum but not among the simple prototypes.
    options.prototypes = R"(ChipPrototypes = {
      { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
      { Name = "Wall", DropRate = 2, Behavior = { { Name = "Wall", CanFalling = 0 } } } })";
    FieldFixture f(options);
    f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Simple_R', 'Simple_G', 'Wall' } }\n");
    ChipManager& chips = f.chips();
    EXPECT_EQ(chips.getTotalDropRate(), 4.0f);
    EXPECT_EQ(chips.getSimplePrototypesCount(), 2);
    // The list is [Simple_G, Simple_R]: the choice starts with green.
    EXPECT_EQ(chips.chooseRandomPrototype()->mName, "Simple_G");
    EXPECT_EQ(chips.chooseRandomPrototype()->mName, "Simple_R");
}

TEST(GameFieldLoadTest, WithoutGridTheFieldHasNoRowsAndStaysIdle)
{
    // One fixture serves the four cases in turn, which is why loadLevel is counted as 4 at the
    // end. The cases are a level without Grid, a GameField that is not a table, text that does not
    // parse, and a level name that has no file.
    FieldFixture f;
    struct Case
    {
        const char* text;
        bool writeFile;
    } cases[] = {
        {"GameField = { AvailableChips = { 'Simple_R' }, Chips = { {Type = 'Simple_R', PosX = 1, PosY = 1} } }\n", true},
        {"GameField = 5\n", true},
        {"this is not Lua", true},
        {"", false},
    };
    for (const Case& c : cases) {
        bool loaded = true;
        if (c.writeFile)
            loaded = f.loadLevel(c.text);
        else
            loaded = f.field().loadLevel("missing_level_lua");
        EXPECT_FALSE(loaded) << c.text;
        GameField& field = f.field();
        EXPECT_FALSE(field.hasRows());
        EXPECT_EQ(field.getCell(0, 1), nullptr);
        // The step is half a second, not zero, so a field that went on regardless would have time
        // to begin the level.
        field.update(0.5f);
        EXPECT_FALSE(field.hasBegun()) << "update does nothing without rows";
        // getCell returns null here, as checked above, so this also holds markGroup to answering 0
        // for a null cell.
        EXPECT_EQ(field.markGroup(field.getCell(0, 1), true), 0);
        EXPECT_FALSE(field.hasEmptyOrFallingCells());
    }
    EXPECT_EQ(f.mode().count("beginLevel"), 0);
    EXPECT_EQ(f.mode().count("loadLevel"), 4) << "the mode reads its keys whatever the file holds";
}

TEST(GameFieldLoadTest, LoadSeedsItsThreadsGeneratorFromTheClock)
{
    // A loading job's thread starts its generator at the same seed each time;
    // the load seeds it from the clock before its random choices, so the
    // draws after a load follow the clock, not the thread.
    FieldFixture f;
    // A new thread for each draw gives a generator nobody has used yet. The clock is pinned by
    // setTicks, so the comparisons below give the same outcome on every run.
    auto drawAfterLoadOnAFreshThread = [&](int64_t ticks) {
        FieldFixture::setTicks(ticks);
        int draw = -1;
        std::thread job([&] {
            f.loadLevel("GameField = { Grid = {} }\n");
            draw = ZK::rand();
        });
        // The join comes before draw is read, so the thread's write is visible here, and the main
        // thread does not touch the field while the load runs.
        job.join();
        return draw;
    };
    const int first = drawAfterLoadOnAFreshThread(123457);
    // Equal ticks must give equal draws. The next line is what catches a missing seed: with the
    // thread's fixed starting seed, both tick values would lead to the same draw.
    EXPECT_EQ(drawAfterLoadOnAFreshThread(123457), first);
    EXPECT_NE(drawAfterLoadOnAFreshThread(9876543), first);
}

TEST(GameFieldLoadTest, AnotherLoadStartsFromAClearedField)
{
    // Leaves traces of several kinds behind before the second load: a chip, a waiting task of 10
    // seconds, refill switched off and the field set inactive. The second level then makes a gap
    // of the cell (1, 1) where the first chip sat.
    FieldFixture f;
    f.loadLevel(level("{Type = 'Simple_R', PosX = 1, PosY = 1}"));
    f.field().getTaskManager()->add(new DelayTask(10.0f));
    f.field().setRefillEnabled(false);
    f.field().setActive(false);
    f.loadLevel(level("{Type = 'Simple_G', PosX = 2, PosY = 2}", "{PosX = 1, PosY = 1, Solidity = 0}"));
    const std::vector<Chip*> chips = liveChips(f);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0]->mColor, 1);
    EXPECT_EQ(f.field().getCell(1, 1)->mChip, nullptr);
    EXPECT_EQ(f.field().getSolidity(1, 1), 0);
    EXPECT_FALSE(f.field().getTaskManager()->hasTasks());
    EXPECT_TRUE(f.field().isActive());
    EXPECT_TRUE(f.field().isRefillEnabled());
}

// Appearance ------------------------------------------------------------------

TEST(GameFieldAppearanceTest, CellsFlyInFromTheBottomRightAndTheLevelBeginsOnceAfterTheLast)
{
    FieldFixture f;
    f.field().setActive(false);
    f.loadLevel(level(""));
    GameField& field = f.field();
    const int w = field.getWidth();
    const int h = field.getHeight();
    for (int y = 1; y <= h; ++y) {
        for (int x = 0; x < w; ++x) {
            const ZK::Animation* animation = field.getCell(x, y)->mAnimation;
            ASSERT_NE(animation, nullptr);
            ASSERT_EQ(animation->getFramesCount(), 4);
            // The first frame is the wait before the flight, and it shrinks with x + y. On the 6 x
            // 5 grid the cell (5, 5) waits 1 - 10/11, about 0.09 s, and (0, 1) waits 1 - 1/11,
            // about 0.91 s. Two moves of 0.25 s follow, and the last frame has no length because
            // it only holds the final pose.
            EXPECT_FLOAT_EQ(animation->getFrameDuration(0), 1.0f - static_cast<float>(x + y) / (w + h));
            EXPECT_FLOAT_EQ(animation->getFrameDuration(1), 0.25f);
            EXPECT_FLOAT_EQ(animation->getFrameDuration(2), 0.25f);
            EXPECT_FLOAT_EQ(animation->getFrameDuration(3), 0.0f);
        }
    }
    EXPECT_EQ(field.getCell(0, 0)->mAnimation, nullptr) << "the spawn row does not fly in";

    // A cell starts 256 px left and 128 px above its place, turned half round.
    const Cell* cell = field.getCell(2, 3);
    // A step of no time applies the first frame without moving along it. For the cell (2, 3) that
    // is x = 86 - 256 = -170 and y = 129 - 128 = 1 in pixels.
    f.step(1, 0.0f);
    EXPECT_FLOAT_EQ(cell->mPosition.x, 2 * 43 - 256.0f);
    EXPECT_FLOAT_EQ(cell->mPosition.y, 3 * 43 - 128.0f);
    EXPECT_FLOAT_EQ(cell->mAngle, 180.0f);

    // The cell (0, 1) lands last: 1 - 1 / 11 + 0.5 seconds.
    const float lastLanding = 1.0f - 1.0f / 11.0f + 0.5f;
    int frames = 0;
    // The bound of 1000 frames makes a level that never begins fail the checks below instead of
    // hanging the test.
    while (!field.hasBegun() && frames < 1000) {
        f.step();
        ++frames;
        // As long as the level has not begun, the last cell must still be in flight. This pins the
        // beginning to the very step in which (0, 1) lands, about 1.41 s after the load.
        if (!field.hasBegun()) {
            EXPECT_FALSE(field.getCell(0, 1)->mAnimation->isFinished());
        }
    }
    EXPECT_NEAR(frames * FieldFixture::kStep, lastLanding, 2 * FieldFixture::kStep);
    EXPECT_EQ(f.mode().count("beginLevel"), 1);
    EXPECT_FLOAT_EQ(cell->mPosition.x, 2 * 43.0f);
    EXPECT_FLOAT_EQ(cell->mPosition.y, 3 * 43.0f);
    EXPECT_FLOAT_EQ(cell->mAngle, 0.0f);
    f.step(60);
    EXPECT_EQ(f.mode().count("beginLevel"), 1) << "once per load";
    f.loadLevel(level(""));
    ASSERT_TRUE(f.finishAppearance());
    EXPECT_EQ(f.mode().count("beginLevel"), 2);
}

// Falling ---------------------------------------------------------------------

TEST(GameFieldFallTest, ChipAcceleratesFromTheStartSpeedAndLandsExactly)
{
    // With steps of 1/60 s the chip covers 4 cells from row 1 to row 5. The start speed alone
    // gives 7.5 * 22 / 60 = 2.75 cells in 22 steps, and the acceleration of 20 adds about 1.3 to
    // 1.4 more, which passes 4. After 21 steps the sum is still below 4, so the landing falls in
    // step 22.
    FieldFixture f;
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 3, PosY = 1}")));
    GameField& field = f.field();
    Chip* chip = field.getCell(3, 1)->mChip;
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(chip->mMoving, 0);

    int landedAt = 0;
    for (int update = 1; update <= 30 && landedAt == 0; ++update) {
        f.step();
        if (update == 1) {
            EXPECT_EQ(chip->mTarget.x, 3.5f);
            EXPECT_EQ(chip->mTarget.y, 5.5f) << "the lowest free cell is the target at once";
            // The target is reserved while the chip is on its way, so a second chip cannot choose
            // the same cell.
            EXPECT_TRUE(field.getCell(3, 5)->mReserved);
            EXPECT_TRUE(field.isFalling());
        }
        // The speed is compared only in flight, because the landing sets it back to the start
        // speed of 7.5.
        if (chip->mMoving != 0)
            EXPECT_NEAR(chip->mSpeed, 7.5f + 20.0f * FieldFixture::kStep * update, 1e-4f) << update;
        else
            landedAt = update;
    }
    EXPECT_EQ(landedAt, 22);
    // Exact equality is meant: the last step would carry the chip past the centre, so the landing
    // has to place it there.
    EXPECT_EQ(chip->mPosition.x, 3.5f);
    EXPECT_EQ(chip->mPosition.y, 5.5f);
    EXPECT_EQ(chip->mSpeed, 7.5f);
    EXPECT_EQ(field.getCell(3, 5)->mChip, chip);
    EXPECT_FALSE(field.getCell(3, 5)->mReserved);
    EXPECT_EQ(field.getCell(3, 1)->mChip, nullptr) << "the cell left is free at once";
    // One more step is taken before the falling state is read, so the check sees a step in which
    // nothing moves.
    f.step();
    EXPECT_FALSE(field.isFalling());
}

TEST(GameFieldFallTest, LandingOverAnEmptyCellKeepsTheSpeed)
{
    FieldFixture f;
    // The lower chip leaves row 4 as the upper one picks its target, which is
    // then the cell above the lower chip's old one.
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 0, PosY = 1}, {Type = 'Simple_G', PosX = 0, PosY = 4}")));
    Chip* upper = f.field().getCell(0, 1)->mChip;
    f.step();
    // Row 4 is still taken by the lower chip when the upper one looks, so the lowest free cell is
    // row 3.
    ASSERT_EQ(upper->mTarget.y, 3.5f);
    float speedBefore = 0.0f;
    for (int i = 0; i < 60 && upper->mTarget.y == 3.5f; ++i) {
        // Holds the speed from just before the step in which the target changes. If the chip
        // stopped at 3.5 and started again, its speed would drop back towards 7.5 instead of
        // growing by one step's acceleration.
        speedBefore = upper->mSpeed;
        f.step();
    }
    EXPECT_EQ(upper->mTarget.y, 4.5f);
    EXPECT_EQ(upper->mMoving, 1);
    EXPECT_FLOAT_EQ(upper->mSpeed, speedBefore + 20.0f * FieldFixture::kStep) << "no stop between the cells";
    f.step(60);
    EXPECT_EQ(f.dump(), "......\n......\n......\nR.....\nG.....\n");
    EXPECT_EQ(f.field().getCell(0, 4)->mChip, upper);
}

TEST(GameFieldFallTest, ChipsPassWallsAndGaps)
{
    FieldFixture f;
    // The wall rests in row 3 and row 4 is a gap, so the chip has to find row 5 as its target
    // through both of them.
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 0, PosY = 1}, {Type = 'Wall', PosX = 0, PosY = 3}",
                                  "{PosX = 0, PosY = 4, Solidity = 0}")));
    f.step(60);
    // The dump has one line per playable row from the top, without the spawn row: '.' is an empty
    // cell, '#' a gap and 'W' the wall, which has not moved.
    EXPECT_EQ(f.dump(), "......\n"
                        "......\n"
                        "W.....\n"
                        "#.....\n"
                        "R.....\n");
}

TEST(GameFieldFallTest, RefillSpawnsOneChipAColumnAboveItsTopCellInDropRateOrder)
{
    FieldFixture f;
    // Column 0 has gaps in rows 1 and 2, so its first real cell is in row 3 and its chips are made
    // at 2.5. Column 5 consists of gaps and has no cell to fill. The columns 1 to 4 are whole and
    // spawn at 0.5.
    f.loadLevel("GameField = { Grid = { Cells = { {PosX = 0, PosY = 1, Solidity = 0}, {PosX = 0, PosY = 2, Solidity = 0},"
                "  {PosX = 5, PosY = 1, Solidity = 0}, {PosX = 5, PosY = 2, Solidity = 0}, {PosX = 5, PosY = 3, Solidity = 0},"
                "  {PosX = 5, PosY = 4, Solidity = 0}, {PosX = 5, PosY = 5, Solidity = 0} } },"
                "  AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B', 'Simple_M', 'Simple_Y', 'Simple_O' } }\n");
    ASSERT_TRUE(f.finishAppearance());
    const std::vector<Chip*> spawned = liveChips(f);
    ASSERT_EQ(spawned.size(), 5u) << "one a column; the column of gaps gets none";
    for (const Chip* chip : spawned) {
        const int x = static_cast<int>(chip->mPosition.x);
        EXPECT_EQ(chip->mPosition.x, x + 0.5f);
        EXPECT_EQ(chip->mPosition.y, x == 0 ? 2.5f : 0.5f) << "above the column's first real cell";
        EXPECT_EQ(chip->mMoving, 1);
        // The first empty cell from the top is the target; the fall goes on from there.
        const int top = x == 0 ? 3 : 1;
        EXPECT_EQ(chip->mTarget.x, x + 0.5f);
        EXPECT_EQ(chip->mTarget.y, top + 0.5f);
        EXPECT_TRUE(f.field().getCell(x, top)->mReserved);
        // The target cell is linked to its chip while the chip is still in the row above, so a
        // cell's link alone does not say that the chip has arrived.
        EXPECT_EQ(f.field().getCell(x, top)->mChip, chip);
    }
    // The pool keeps the order of making: the drop-rate choice's order.
    const int colors[] = {1, 0, 2, 4, 3};
    for (std::size_t i = 0; i < spawned.size(); ++i)
        EXPECT_EQ(spawned[i]->mColor, colors[i]) << i;
    f.step();
    EXPECT_EQ(liveChips(f).size(), 5u) << "a column's next chip waits until its top cell is free";
    // At 7.5 cells a second a chip covers 0.125 cells a step, so it needs at most 8 steps for the
    // way to the top cell's centre. After 9 steps in total it has moved on and each of the five
    // columns has made exactly one more chip.
    f.step(8);
    EXPECT_EQ(liveChips(f).size(), 10u);
}

TEST(GameFieldFallTest, EmptyFieldFillsAndSettles)
{
    FieldFixture f;
    f.loadLevel(ZKTest::kOpenLevel);
    ASSERT_TRUE(f.settle());
    const std::string dump = f.dump();
    EXPECT_EQ(dump.find('.'), std::string::npos) << dump;
    // 6 columns times 5 rows; a larger number would mean chips made beyond what the grid can hold.
    EXPECT_EQ(liveChips(f).size(), 30u);
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const Chip* chip = f.field().getCell(x, y)->mChip;
            ASSERT_NE(chip, nullptr);
            EXPECT_EQ(chip->mPosition.x, x + 0.5f);
            EXPECT_EQ(chip->mPosition.y, y + 0.5f);
            EXPECT_FALSE(f.field().getCell(x, y)->mReserved);
        }
    // Settled on a pinned clock, the same load gives the same field.
    const std::string first = dump;
    // Works because a load seeds the generator from the clock, which stands still in the fixture,
    // so the second refill makes the same choices.
    f.loadLevel(ZKTest::kOpenLevel);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.dump(), first);
}

TEST(GameFieldFallTest, RestingFallingGoalLetsTheRefillLookBelowIt)
{
    // Whether a resting chip in the top row hides the cells below it from the refill depends on
    // its kind: a goal or a wall is passed, a simple chip blocks the column.
    struct Case
    {
        const char* top;
        bool refilled;
    } cases[] = {{"FallingLevelGoal", true}, {"Simple_R", false}, {"Wall", true}};
    for (const Case& c : cases) {
        FieldFixture f;
        f.loadLevel(std::string("GameField = { Grid = {}, AvailableChips = { 'Simple_B' }, Chips = {"
                                "{Type = '") +
                    c.top + "', PosX = 2, PosY = 1} } }\n");
        // With falling off the chip stays in row 1 and nothing can drop into row 2, so a chip
        // linked there can only be the work of the refill.
        f.field().setFallingEnabled(false);
        ASSERT_TRUE(f.finishAppearance());
        const Cell* below = f.field().getCell(2, 2);
        EXPECT_EQ(below->mChip != nullptr, c.refilled) << c.top;
        if (below->mChip != nullptr) {
            // The chip is made in the spawn row and aims at 2.5 straight away, past the occupied
            // row 1.
            EXPECT_EQ(below->mChip->mPosition.y, 0.5f);
            EXPECT_EQ(below->mChip->mTarget.y, 2.5f);
        }
    }
}

TEST(GameFieldFallTest, NoChipToChooseLeavesTheCandidateEmpty)
{
    FieldFixture f;
    f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Wall' } }\n");
    ASSERT_TRUE(f.finishAppearance());
    // Ten more steps give the refill several tries, each of which must end without a chip and
    // without a reservation left behind.
    f.step(10);
    EXPECT_TRUE(liveChips(f).empty());
    EXPECT_FALSE(f.field().getCell(0, 5)->mReserved);
}

// The gate ----------------------------------------------------------------------

// A field effect that counts its updates and lives as long as the test says.
class CountingFieldDrawable : public Drawable
{
public:
    // The pointers belong to the test and are shared with clones, so the counter can be read even
    // after the effect itself is gone. Both variables have to outlive the effect.
    CountingFieldDrawable(int* updates, bool* alive) : Drawable(0), mUpdates(updates), mAlive(alive) {}
    void draw(const FieldDrawContext*, int, int) override {}
    Drawable* clone() const override { return new CountingFieldDrawable(mUpdates, mAlive); }
    bool isAlive() const override { return *mAlive; }
    void update(float) override { ++*mUpdates; }

private:
    int* mUpdates;
    bool* mAlive;
};

TEST(GameFieldGateTest, WaitingBlockingTaskHoldsFallingAndRefillOnly)
{
    FieldFixture f;
    f.loadLevel("GameField = { Grid = {}, AvailableChips = { 'Simple_B' },"
                "  Chips = { {Type = 'Simple_R', PosX = 1, PosY = 1}, {Type = 'Simple_G', PosX = 4, PosY = 5} } }\n");
    GameField& field = f.field();
    // Queued before the fly-in, which lasts about 1.4 s, yet its 0.5 s must not be used up by
    // then: the task queue waits until the level has begun.
    field.getTaskManager()->add(new DelayTask(0.5f));
    ASSERT_TRUE(f.finishAppearance());
    Chip* chip = field.getCell(1, 1)->mChip;
    Chip* resting = field.getCell(4, 5)->mChip;
    resting->mWobbleAmplitude.set(0.3f, 0.1f);
    // 0.23 s is shorter than the 28 steps below, so the wobble has to end while the gate is still
    // closed.
    resting->mWobbleDuration = resting->mWobbleTime = 0.23f;
    int effectUpdates = 0;
    bool alive = true;
    field.getFieldEffects().push_back({new CountingFieldDrawable(&effectUpdates, &alive), 0.0f, 0.0f, 0});

    // At 1/60 s a step, 28 steps are 0.467 s and stay under the delay of 0.5 s. The 3 steps
    // further down bring the total to 0.517 s and open the gate.
    f.step(28);
    EXPECT_EQ(chip->mPosition.y, 1.5f) << "nothing falls while the delay waits";
    EXPECT_EQ(liveChips(f).size(), 2u) << "nothing refills";
    EXPECT_FALSE(field.isFalling());
    // One update per step: effects run on while falling and refill are held.
    EXPECT_EQ(effectUpdates, 28);
    EXPECT_TRUE(field.getFieldEffects()[0].drawable->isVisible());
    EXPECT_EQ(resting->mWobbleTime, 0.0f) << "the wobble ran its course";
    f.step(3);
    EXPECT_GT(chip->mPosition.y, 1.5f) << "the delay ran; falling goes on";
    EXPECT_GT(liveChips(f).size(), 2u);

    alive = false;
    // The effect reports its death through the shared flag, and the next update takes it off the
    // list even though nothing else about it changed.
    f.step();
    EXPECT_TRUE(field.getFieldEffects().empty()) << "a dead effect is dropped";
}

TEST(GameFieldGateTest, WobbleSwingsTwiceAndDiesOut)
{
    FieldFixture f;
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 1, PosY = 5}")));
    Chip* chip = f.field().getCell(1, 5)->mChip;
    chip->mWobbleAmplitude.set(0.3f, 0.1f);
    chip->mWobbleDuration = chip->mWobbleTime = 0.2f;
    f.step(1, 0.025f);
    // The share of the wobble that has passed: 0.025 / 0.2. Here sin(4 * PI * 0.125) is 1, so the
    // offset is the amplitude times 0.875, that is 0.2625 across and 0.0875 down. Over the whole
    // run the sine goes through two full swings while the factor 1 - p brings it to zero.
    const float p = 0.125f;
    EXPECT_NEAR(chip->mWobbleOffset.x, 0.3f * std::sin(4.0f * ZK::PI * p) * (1.0f - p), 1e-5f);
    EXPECT_NEAR(chip->mWobbleOffset.y, 0.1f * std::sin(4.0f * ZK::PI * p) * (1.0f - p), 1e-5f);
    // Another 0.25 s overshoots the 0.175 s that are left, so the remaining time has to stop at 0
    // and not go negative.
    f.step(10, 0.025f);
    EXPECT_EQ(chip->mWobbleTime, 0.0f);
    EXPECT_NEAR(chip->mWobbleOffset.x, 0.0f, 1e-6f);
}

TEST(GameFieldGateTest, SuspendFreezesFallingAndIdleTime)
{
    FieldFixture f;
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 1, PosY = 1}")));
    GameField& field = f.field();
    // Cleared so that the check during the hold can demand exactly 0.
    field.setIdleTime(0.0f);
    Chip* chip = field.getCell(1, 1)->mChip;
    field.suspend(1.0f);
    field.suspend(0.5f);
    EXPECT_EQ(field.getSuspendTime(), 1.0f) << "a shorter hold does not cut a longer one";
    // 59 steps are 0.983 s and leave the hold of 1 s just in place; the 3 steps below take it to
    // 1.033 s, past its end.
    f.step(59);
    EXPECT_TRUE(field.isSuspended());
    EXPECT_EQ(chip->mPosition.y, 1.5f);
    EXPECT_EQ(field.getCell(1, 1)->mChip, chip) << "links are kept";
    EXPECT_EQ(field.getIdleTime(), 0.0f);
    f.step(3);
    EXPECT_FALSE(field.isSuspended());
    EXPECT_GT(chip->mPosition.y, 1.5f);
    EXPECT_GT(field.getIdleTime(), 0.0f);
}

TEST(GameFieldGateTest, ZeroStepOnlyRelinks)
{
    FieldFixture f;
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 1, PosY = 1}, {Type = 'Simple_R', PosX = 1, PosY = 5}")));
    GameField& field = f.field();
    Chip* chip = field.getCell(1, 5)->mChip;
    // The link is broken and a mark is set by hand. The step must restore the link from the chip's
    // position and clear the mark, although no time passes.
    field.getCell(1, 5)->mChip = nullptr;
    chip->mMarked = true;
    const std::vector<Chip*> before = liveChips(f);
    f.step(1, 0.0f);
    EXPECT_EQ(field.getCell(1, 5)->mChip, chip);
    EXPECT_FALSE(chip->mMarked);
    Chip* upper = field.getCell(1, 1)->mChip;
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->mPosition.y, 1.5f) << "nothing moves in a step of no time";
    EXPECT_EQ(liveChips(f), before);
}

TEST(GameFieldGateTest, DisabledTaskQueueClosesTheGate)
{
    FieldFixture f;
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 1, PosY = 1}")));
    // The test queues no task, so it is the disabled queue by itself that holds falling, not
    // something waiting in it.
    f.field().getTaskManager()->setEnabled(false);
    Chip* chip = f.field().getCell(1, 1)->mChip;
    f.step(10);
    EXPECT_EQ(chip->mPosition.y, 1.5f);
    f.field().getTaskManager()->setEnabled(true);
    f.step();
    EXPECT_GT(chip->mPosition.y, 1.5f);
}

// Helpers and placement ----------------------------------------------------------

TEST(GameFieldPartsTest, FieldMakesItsHelpersAndTheLevelPlacesItThroughTheRenderer)
{
    FieldFixture f;
    GameField& field = f.field();
    ASSERT_NE(field.getHintFinder(), nullptr);
    EXPECT_EQ(field.getHintFinder()->getField(), &field);
    ASSERT_NE(field.getAppearanceSet(), nullptr);
    EXPECT_TRUE(field.isAppearanceFinished()) << "no appearance before a level";
    // The effects come in pairs, one name for two neighbouring indices, so index 2 * k and 2 * k +
    // 1 share a look.
    const char* const waves[8] = {"wave_hor_fx", "wave_hor_fx", "wave_ver_fx", "wave_ver_fx",
                                  "wave_tl_fx",  "wave_tl_fx",  "wave_tr_fx",  "wave_tr_fx"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(field.getWaveEffect(i), nullptr);
        EXPECT_EQ(field.getWaveEffect(i)->getEffectName(), waves[i]);
        EXPECT_EQ(field.getWaveEffect(i)->getLayer(), 20);
    }
    EXPECT_EQ(field.getWaveEffect(8), nullptr);
    EXPECT_EQ(field.getRenderer(), &f.renderer());

    f.renderer().setPosition(ZK::Vector2(100.0f, 200.0f));
    // The origin is one cell above the given position, 200 - 43 = 157, so that the first playable
    // row starts at the position and the spawn row lies above it.
    EXPECT_EQ(f.renderer().getOrigin(), ZK::Vector2(100.0f, 157.0f));
    // Cells become pixels and the origin is added: 100 + 1.5 * 43 = 164.5 and 157 + 2.5 * 43 =
    // 264.5.
    EXPECT_EQ(field.cellToScreen(ZK::Vector2(1.5f, 2.5f)), ZK::Vector2(164.5f, 264.5f));
    // Takes the origin off but leaves the result in pixels, 2.5 * 43 = 107.5 down. It is therefore
    // not the inverse of cellToScreen; dividing by the cell size is left to the caller.
    EXPECT_EQ(field.screenToLocal(ZK::Vector2(164.5f, 264.5f)), ZK::Vector2(64.5f, 107.5f));
}

TEST(GameFieldPartsTest, LoadResetsTheHintTheRendererAndTheFieldEffects)
{
    FieldFixture f;
    GameField& field = f.field();
    f.loadLevel(ZKTest::kOpenLevel);
    // Settling leaves some idle time behind, so the 0 after the second load proves a reset.
    f.settle();
    EXPECT_GT(field.getIdleTime(), 0.0f);
    f.renderer().addDistortion(ZK::Vector2(1.0f, 1.0f), ZK::Vector2(0.1f, 0.1f), 0.5f, 0);
    // The draw queue gets the field's own wave effect, while the list of field effects gets a
    // clone of another one.
    Drawable* queued = field.getWaveEffect(0);
    f.renderer().addDrawable(queued, 1.0f, 2.0f);
    field.getFieldEffects().push_back({field.getWaveEffect(2)->clone(), 0.0f, 0.0f, 20});
    f.loadLevel(ZKTest::kOpenLevel);
    EXPECT_EQ(field.getIdleTime(), 0.0f);
    EXPECT_FALSE(field.getHintFinder()->isShown());
    EXPECT_TRUE(f.renderer().getDistortions().empty());
    EXPECT_TRUE(f.renderer().getDrawQueue().empty());
    EXPECT_TRUE(field.getFieldEffects().empty());
    // The cells' fly-in, which a load has just started, is not part of this set, so a finished set
    // does not mean that the level has begun.
    EXPECT_TRUE(field.isAppearanceFinished()) << "a set without appearances is finished";
}

TEST(GameFieldPartsTest, TileBreaksLeaveNoMoreEffectsThanPlayedAtOnce)
{
    FieldFixture::Options options;
    // The field is built later because the particle file has to be in place first.
    options.buildField = false;
    FieldFixture f(options);
    // A burst of a fifth of a second, as a tile break plays.
    f.addFile("explosion_orange_tile_fx", "particles/explosion_orange_tile_fx.xml", R"(<root><ParticleFX>
<mParticleEmitters sz="1">
 <e0 class_name="ParticlePointEmitter">
  <mMaxParticlesCount v="4"/>
  <mEmitRate><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="20"/></e0></e0></mValues><mLinesCount v="1"/></mEmitRate>
  <mInitialLifeTime><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="0.1"/></e0></e0></mValues><mLinesCount v="1"/></mInitialLifeTime>
  <mEmitterLifeTime v="0.2"/>
 </e0>
</mParticleEmitters>
</ParticleFX></root>)");
    f.buildField();
    f.loadLevel(ZKTest::kOpenLevel);
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    const std::size_t activeBefore = particles->getActiveCount();
    const std::size_t releasedBefore = particles->getReleasedCount();
    std::size_t peak = 0;
    const int frames = 20 * 60;
    const int breaks = 10000;
    for (int frame = 0; frame < frames + 60; ++frame) {
        // Spreads 10000 breaks evenly over 1200 frames without rounding loss. Taking the
        // difference of two rounded-down totals gives 8, 8, 9 and so on, and the sum ends at
        // exactly 10000. The 60 frames after that spawn nothing and let the last bursts run out.
        const int due = frame < frames ? (frame + 1) * breaks / frames - frame * breaks / frames : 0;
        for (int i = 0; i < due; ++i)
            f.renderer().spawnTileBreak(ZK::Vector2(static_cast<float>(i % 6) * 43, 43.0f), 1);
        // Read after the spawns and before the updates, when the number of playing effects in this
        // frame is at its highest.
        peak = std::max(peak, particles->getLayerCount());
        f.field().update(FieldFixture::kStep);
        particles->updateLayers(FieldFixture::kStep);
    }
    EXPECT_EQ(particles->getLayerCount(), 0u);
    EXPECT_GT(peak, 8u);
    // A burst lasts about 0.2 s of emission plus 0.1 s of particle life, some 18 frames, so
    // roughly 18 * 8.3 = 150 play together. The bounds are wide on purpose: above one frame's
    // breaks and far below the 10000 made.
    EXPECT_LT(peak, 1000u);
    // Given back, the clones wait in the cache; it keeps as many as were ever
    // out at once (the ones playing and the template), not one a break.
    EXPECT_EQ(particles->getActiveCount(), activeBefore);
    EXPECT_EQ(particles->getReleasedCount() - releasedBefore, peak + 1);
    EXPECT_EQ(particles->getReleasedCount("explosion_orange_tile_fx"), peak + 1);
}

TEST(GameFieldPartsTest, ChipsWithAnInGroupLookKnowWhetherTheyAreInAGroupOfThree)
{
    FieldFixture::Options options;
    // Simple has a look to show in a group, while Plain has the same behaviour without one. The
    // blues below are therefore three in a row and still must not be flagged.
    options.prototypes = R"(ChipPrototypes = {
      { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1,
          InGroupDrawables = { { "ParticleFX", "hint_fx", "", 0 } } } } },
      { Name = "Plain", Behavior = { { Name = "Simple", MultipleColors = 1 } } } })";
    FieldFixture f(options);
    ASSERT_TRUE(loadHeld(f, level("{Type = 'Simple_R', PosX = 0, PosY = 5}, {Type = 'Simple_R', PosX = 1, PosY = 5},"
                                  "{Type = 'Simple_R', PosX = 2, PosY = 5}, {Type = 'Simple_G', PosX = 3, PosY = 5},"
                                  "{Type = 'Simple_G', PosX = 4, PosY = 5}, {Type = 'Plain_B', PosX = 0, PosY = 4},"
                                  "{Type = 'Plain_B', PosX = 1, PosY = 4}, {Type = 'Plain_B', PosX = 2, PosY = 4}")));
    GameField& field = f.field();
    // A stale flag on one of the blues: the update has to clear it, not just leave unflagged chips
    // alone.
    field.getCell(0, 4)->mChip->mInGroup = true;
    // No time passes, so the chips stay where they are and only the state derived from their
    // positions is worked out again.
    f.step(1, 0.0f);
    // Three reds are a group of three, two greens are not, and the blues have
    // no in-group look to show.
    struct Case
    {
        int x, y;
        bool inGroup;
    } cases[] = {{0, 5, true}, {1, 5, true}, {2, 5, true}, {3, 5, false}, {4, 5, false},
                 {0, 4, false}, {1, 4, false}, {2, 4, false}};
    for (const Case& c : cases) {
        const Chip* chip = field.getCell(c.x, c.y)->mChip;
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->mInGroup, c.inGroup) << c.x << "," << c.y;
    }
}

// Sounds ------------------------------------------------------------------------

TEST(GameFieldSoundTest, EveryReferenceComesBackWhenAFieldGoes)
{
    FieldFixture::Options options;
    const std::vector<std::string> names = {"combo3_sound", "combo7_sound", "combo11_sound", "click_miss_sound",
                                            "tile_destroy_sound", "wrong_click_sound"};
    options.sounds = names;
    FieldFixture f(options);
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    // Counts references by taking one itself, reading the total and giving its own back, hence the
    // - 1. A name without a resource yields -1 both before and during the loop, so the check for
    // one more reference fails instead of passing unnoticed.
    auto count = [&](const std::string& name) {
        const unsigned id = sounds->retainResource(SoundDescription(name, 0, 1.0f, false, 0));
        if (id == 0)
            return -1;
        const int references = sounds->findResource(id)->getReferenceCount() - 1;
        sounds->releaseResource(id);
        return references;
    };
    std::vector<int> before;
    // The fixture's own field exists by now, so its references are already part of these numbers.
    for (const std::string& name : names)
        before.push_back(count(name));
    // The extra field dies at the end of each round. A reference it kept would show in the next
    // round's check, and the loop after this one covers the last round.
    for (int level = 0; level < 3; ++level) {
        auto extra = std::make_unique<GameField>(&f.level());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(count(names[i]), before[i] + 1) << names[i];
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(count(names[i]), before[i]) << names[i];
}

} // namespace
