#include "chip_selector.h"

#include "chip.h"
#include "chip_appearence.h"
#include "chip_manager.h"
#include "game_field.h"

#include "support/field_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::FieldFixture;

// Plain chips that select by flood fill, chips of the same colours that
// select every chip of their colour on a click, and a wall (colour 0, red's).
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "Magic", Selector = "AllChipsSameGroupSelector", Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0 } } },
})";

// One line per row 1..5 of a 6-wide field: R, G, B a simple chip of that
// colour, r a "Magic" red chip, W a wall, '.' nothing.
std::string levelOf(const char* const rows[5])
{
    std::string chips;
    for (int y = 1; y <= 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            std::string type;
            switch (rows[y - 1][x]) {
            case 'R': type = "Simple_R"; break;
            case 'G': type = "Simple_G"; break;
            case 'B': type = "Simple_B"; break;
            case 'r': type = "Magic_R"; break;
            case 'W': type = "Wall"; break;
            default: continue;
            }
            chips += "{Type = '" + type + "', PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y) + "},";
        }
    }
    return "GameField = { Grid = {}, Chips = {" + chips + "} }\n";
}

// The marks of rows 1..5 in the same form: 'x' marked, '.' not (or no chip).
std::string marks(GameField& field)
{
    std::string text;
    for (int y = 1; y <= 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Chip* chip = field.getCell(x, y)->mChip;
            text += chip != nullptr && chip->mMarked ? 'x' : '.';
        }
        text += '\n';
    }
    return text;
}

FieldFixture::Options options()
{
    FieldFixture::Options o;
    o.prototypes = kPrototypes;
    return o;
}

TEST(ChipSelectorTest, FloodFillMarksTheConnectedChipsOfOneColour)
{
    FieldFixture f(options());
    const char* const rows[5] = {
        "GGGGGG",
        "GRGBBG",
        "GRGRGG",
        "GRRWRG",
        "GGGWRG",
    };
    f.loadLevel(levelOf(rows));
    // The chips fly in first; played to its end the fly-in leaves them in their cells.
    f.field().getAppearanceSet()->update(60.0f);
    GameField& field = f.field();
    struct Case
    {
        int x, y;
        bool forClick;
        int count;
        const char* marks;
    } cases[] = {
        // An L of four reds; the diagonal red and the wall beside it stay out.
        {1, 4, true, 4, "......\n.x....\n.x....\n.xx...\n......\n"},
        {1, 2, false, 4, "......\n.x....\n.x....\n.xx...\n......\n"},
        // A lone red is no group: nothing stays marked.
        {3, 3, true, 0, "......\n......\n......\n......\n......\n"},
        // Two reds beside a wall of red's colour: the wall never joins.
        {4, 5, true, 2, "......\n......\n......\n....x.\n....x.\n"},
        {3, 2, true, 2, "......\n...xx.\n......\n......\n......\n"},
        // A wall itself selects nothing.
        {3, 4, true, 0, "......\n......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field.markGroup(field.getCell(c.x, c.y), c.forClick), c.count) << c.x << "," << c.y;
        EXPECT_EQ(marks(field), c.marks) << c.x << "," << c.y;
    }
    // The greens: everything but the reds, the blues and the walls, in one piece.
    EXPECT_EQ(field.markGroup(field.getCell(0, 1), true), 19);
    // An empty cell marks nothing, and clears the marks before.
    field.getCell(5, 5)->mChip = nullptr;
    EXPECT_EQ(field.markGroup(field.getCell(5, 5), true), 0);
    EXPECT_EQ(marks(field), "......\n......\n......\n......\n......\n");
    EXPECT_EQ(field.markGroup(nullptr, true), 0);
}

TEST(ChipSelectorTest, AllSameSelectorMarksEveryRedOfThePlayableRowsOnAClickOnly)
{
    FieldFixture f(options());
    const char* const rows[5] = {
        "R..G..",
        "..W...",
        "G.r..R",
        "GRG...",
        "GRGBBG",
    };
    f.loadLevel(levelOf(rows));
    // The chips fly in first; played to its end the fly-in leaves them in their cells.
    f.field().getAppearanceSet()->update(60.0f);
    GameField& field = f.field();
    // A red passing through the spawn row is not in the playable rows.
    Chip* spawned = f.chips().createChipByName("Simple_R", 4, 0, 0, {});
    field.getCell(4, 0)->mChip = spawned;

    EXPECT_EQ(field.markGroup(field.getCell(2, 3), true), 5);
    EXPECT_EQ(marks(field), "x.....\n......\n..x..x\n.x....\n.x....\n");
    EXPECT_FALSE(spawned->mMarked);

    // Measured for the in-group look or the hint, it is a flood fill: the
    // magic red is alone.
    EXPECT_EQ(field.markGroup(field.getCell(2, 3), false), 0);
    EXPECT_EQ(field.markGroup(field.getCell(1, 4), false), 2);
    EXPECT_EQ(marks(field), "......\n......\n......\n.x....\n.x....\n");
}

TEST(ChipSelectorTest, PrototypesTakeTheirSelectorsFromTheRegistry)
{
    FieldFixture f(options());
    ChipManager& chips = f.chips();
    ChipSelector* nearest = ChipSelector::getSelector("NearestChipSameGroupSelector");
    ChipSelector* all = ChipSelector::getSelector("AllChipsSameGroupSelector");
    EXPECT_EQ(chips.findPrototype("Simple_G")->mSelector, nearest) << "without Selector, the flood fill";
    EXPECT_EQ(chips.findPrototype("Wall")->mSelector, nearest);
    EXPECT_EQ(chips.findPrototype("Magic_O")->mSelector, all);
    EXPECT_FALSE(nearest->isGlobal());
    EXPECT_TRUE(all->isGlobal());
    EXPECT_EQ(nearest->getName(), "NearestChipSameGroupSelector");
    EXPECT_EQ(all->getName(), "AllChipsSameGroupSelector");

    // Any other name gets a flood fill of its own, kept under that name.
    ChipSelector* other = ChipSelector::getSelector("Sideways");
    EXPECT_NE(other, nearest);
    EXPECT_EQ(other->getName(), "NearestChipSameGroupSelector");
    EXPECT_EQ(ChipSelector::getSelector("Sideways"), other);

    ChipSelector::clearRegistry();
    EXPECT_NE(ChipSelector::getSelector("Sideways"), nullptr) << "an emptied registry fills again";
}

} // namespace
