/*
 * Runs the colour, moves and boom passive bonuses on small fields typed as letters and checks what
 * they do to the chips, the level and the profile. A typical test loads a grid, adds a
 * PassiveBonusHelper to the level, hands it the bonuses, calls activateAll() and steps frames
 * until a bonus reports itself used. A running colour bonus holds a level lock and keeps falling
 * and refill off; its end undoes both and clears the purchase in the profile. The waiting loops
 * have a frame or time limit, so a bonus that never ends fails an assertion instead of hanging the
 * run.
 */
#include "game_helpers/passive_bonuses/passive_bonus.h"

#include "../bonuses/bonus_fixture.h"
#include "action.h"
#include "behavior.h"
#include "chip.h"
#include "chip_manager.h"
#include "game_helpers/passive_bonuses/boom_passive_bonus.h"
#include "game_helpers/passive_bonuses/color_passive_bonus.h"
#include "game_helpers/passive_bonuses/moves_passive_bonus.h"
#include "random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZKTest::BonusField;

// The chips of a full field, one letter a cell, rows from 1 down: a colour
// letter (R G B M Y O) is a simple chip of it; W a wall, S a strong wall,
// F a falling level goal, U a rising chip, g a generator, b a green bomb.
std::string grid(const std::vector<std::string>& rows)
{
    std::string chips;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            std::string type;
            switch (c) {
            case 'W': type = "Wall"; break;
            case 'S': type = "StrongWall"; break;
            case 'F': type = "FallingLevelGoal"; break;
            case 'U': type = "ChipUp"; break;
            case 'g': type = "ChipGenerator"; break;
            case 'b': type = "Bomb_G"; break;
            // A letter outside the list above is not rejected here: it becomes "Simple_" plus
            // itself, so a typo shows up at the earliest when the level loads.
            default: type = std::string("Simple_") + c; break;
            }
            // Row 0 is the spawn row, so the first typed row goes to PosY 1. The row "RW" gives
            // {Type = 'Simple_R', PosX = 0, PosY = 1}, then {Type = 'Wall', PosX = 1, PosY = 1},
            // with a comma after the last entry too.
            chips += "{Type = '" + type + "', PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y + 1) +
                     "},";
        }
    return chips;
}

// Takes field coordinates, where the first typed row is y = 1. Null means either that there is no
// such cell or that the cell is empty.
Chip* chipAt(BonusField& b, int x, int y)
{
    Cell* cell = b.field().getCell(x, y);
    return cell != nullptr ? cell->mChip : nullptr;
}

// A frame as the level runs it: its helpers, then the field and its effects.
void frame(BonusField& b, PassiveBonusHelper& helper)
{
    // The helper goes first, so a bonus decides on the field as the previous frame left it. The
    // test of all three bonuses relies on this when it samples the field before calling frame().
    helper.update(ZKTest::FieldFixture::kStep);
    b.step();
}

int liveBombs(BonusField& b)
{
    int count = 0;
    // The chip list can still hold chips already marked dead, so these are filtered out. A bomb is
    // recognised by behavior 10, whatever its colour.
    for (const Chip* chip : b.field().getChips())
        count += !chip->mDead && chip->hasBehavior(10) ? 1 : 0;
    return count;
}

// In the first case ten blue chips lose to two red ones, because red has index 0. In the third a
// single green bomb, index 1, beats eleven O chips, so bombs take part in the choice as well. With
// nothing but walls there is no candidate and the answer is -1.
TEST(PassiveBonusTest, TheColourIsTheLowestIndexAGroupJoiningChipShowsNotTheMostFrequent)
{
    struct Case
    {
        std::vector<std::string> rows;
        int color;
    } cases[] = {
        {{"BBBB", "BRBB", "BBBR"}, 0},
        // The walls (colour 0) join no group: they choose nothing.
        {{"YYYY", "YYMW", "WYYY"}, 3},
        {{"OOOO", "OOOb", "OOOO"}, 1},
        {{"WWWW", "WSSW", "WWWW"}, -1},
    };
    for (const Case& c : cases) {
        // The middle row differs from case to case, so it is enough to name the one that failed.
        SCOPED_TRACE(c.rows[1]);
        BonusField b(4, 3);
        ASSERT_TRUE(b.load(BonusField::level(grid(c.rows), "", false)));
        EXPECT_EQ(ColorPassiveBonus::chooseColor(b.field()), c.color);
    }
}

TEST(PassiveBonusTest, TheColourBonusMarksItsChipsButWallsAndFallingGoalsAndDestroysThemOneAndAHalfSecondsLater)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(grid({"BBBB", "BRBW", "SFBR"}), "", false)));
    // Connects the panel to the mode; the checks of b.panel.enabled below depend on this link.
    b.f.mode().helper = &b.panel;
    b.profile().setPassiveBonusActive(ColorPassiveBonusId, true, false);
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    auto* bonus = new ColorPassiveBonus();
    helper.addBonus(bonus);
    // The pointers are taken before activation, while the cells still hold the chips that were
    // typed. Row 2 is "BRBW" and row 3 "SFBR", so the reds stand at (1, 2) and (3, 3).
    Chip* red1 = chipAt(b, 1, 2);
    Chip* red2 = chipAt(b, 3, 3);
    Chip* wall = chipAt(b, 3, 2);
    Chip* strong = chipAt(b, 0, 3);
    Chip* goal = chipAt(b, 1, 3);

    helper.activateAll();
    // The lock and the stop of falling and refill are checked before any frame has run:
    // activateAll() has to apply them at once, or chips could move before the bonus has listed its
    // own.
    EXPECT_TRUE(b.level().isLocked());
    EXPECT_TRUE(helper.isBusy());
    EXPECT_FALSE(b.field().isFallingEnabled());
    EXPECT_FALSE(b.field().isRefillEnabled());
    frame(b, helper);

    RemoveColorTask* task = nullptr;
    // Keeps the first RemoveColorTask in the queue; the cast gives null for tasks of other types,
    // which are passed over.
    for (Task* queued : b.tasks().getTasks())
        task = task != nullptr ? task : dynamic_cast<RemoveColorTask*>(queued);
    ASSERT_NE(task, nullptr);
    std::vector<Chip*> listed = task->getChips();
    // Both lists are sorted by address, so the comparison does not depend on the order in which
    // the task collected its chips.
    std::sort(listed.begin(), listed.end());
    std::vector<Chip*> sortedExpected = {red1, strong, red2};
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(listed, sortedExpected) << "every colour-0 chip but the wall and the falling goal";
    EXPECT_EQ(b.effects<ParticleEffect>().size(), 3u) << "one mark a chip";
    EXPECT_FALSE(b.panel.enabled) << "the boosters panel is off meanwhile";

    float time = 0.0f;
    // Time is counted from the end of the first frame, and the tolerance below absorbs the
    // rounding to whole steps. The limit of 3 seconds ends the loop if the chip never dies.
    while (!red1->mDead && time < 3.0f) {
        EXPECT_TRUE(helper.isBusy());
        EXPECT_FALSE(b.panel.enabled);
        frame(b, helper);
        time += ZKTest::FieldFixture::kStep;
    }
    EXPECT_NEAR(time, RemoveColorTask::kDelay, 0.05f);
    // The deaths are read right after the frame that brings them, since a pool slot may later be
    // given to another chip and its mDead would then speak of that one.
    EXPECT_TRUE(red2->mDead);
    EXPECT_FALSE(strong->mDead) << "listed, but no simple chip, bomb or coloured wall";
    EXPECT_FALSE(wall->mDead);
    EXPECT_FALSE(goal->mDead);
    EXPECT_FALSE(helper.isBusy());
    EXPECT_TRUE(bonus->isUsed());
    EXPECT_FALSE(b.level().isLocked());
    EXPECT_TRUE(b.panel.enabled);
    EXPECT_TRUE(b.field().isFallingEnabled());
    EXPECT_TRUE(b.field().isRefillEnabled());
    EXPECT_FALSE(b.profile().isPassiveBonusActive(ColorPassiveBonusId)) << "the purchase is consumed";
    // Three chips were marked but two died: the strong wall is listed and survives, so it is not
    // reported.
    EXPECT_EQ(b.f.mode().count("onChipDestroyed"), 2);

    helper.activateAll();
    EXPECT_FALSE(b.level().isLocked()) << "a used bonus is not activated again";
}

// The task holds chips across its delay, and a chip's address may come to mean another chip in
// that time. An address comparison alone would destroy the newcomer.
TEST(PassiveBonusTest, AListedChipReplacedInItsPoolSlotMeanwhileIsLeftAlone)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(grid({"BBBB", "BRBB", "BBBB"}), "", false)));
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    auto* bonus = new ColorPassiveBonus();
    helper.addBonus(bonus);
    Chip* red = chipAt(b, 1, 2);
    helper.activateAll();
    frame(b, helper);
    // The grid has one red chip, so one mark proves that exactly this chip has been listed before
    // it is swapped.
    ASSERT_EQ(b.effects<ParticleEffect>().size(), 1u);
    // The chip goes otherwise, and its pool slot takes a new red chip in the
    // spawn row.
    red->mDead = true;
    // The cell must let go of the chip too, or it would still point at a slot that now belongs to
    // a chip in another row.
    b.field().getCell(1, 2)->mChip = nullptr;
    Chip* fresh = ChipManager::getInstance()->createChipByName("Simple_R", 1, 0, 1, {});
    // This is the premise of the test: if the pool gave out a different slot, the survival of the
    // new chip would prove nothing.
    ASSERT_EQ(fresh, red);
    for (int i = 0; i < 120 && !bonus->isUsed(); ++i)
        frame(b, helper);
    ASSERT_TRUE(bonus->isUsed());
    EXPECT_FALSE(fresh->mDead) << "the new chip in the slot was never listed";
}

TEST(PassiveBonusTest, AllThreeBoughtRunOneAtATimeColourFirstTheOthersOnASettledField)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(grid({"BBBB", "BRBG", "GBBR"}))));
    b.f.mode().helper = &b.panel;
    for (int id = 0; id < Profile::kPassiveBonusCount; ++id)
        b.profile().setPassiveBonusActive(id, true, false);
    // A fixed seed makes the random draws repeat from run to run; it is set before any bonus is
    // activated.
    ZK::srand(7);
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    helper.addBonus(new ColorPassiveBonus());
    helper.addBonus(new MovesPassiveBonus(nullptr));
    helper.addBonus(new BoomPassiveBonus());
    PassiveBonus* color = helper.getBonus(0);
    PassiveBonus* moves = helper.getBonus(1);
    PassiveBonus* boom = helper.getBonus(2);

    helper.activateAll();
    EXPECT_TRUE(color->isRunning());
    // Waiting bonuses are pending and blocked rather than running: activateAll() starts the first
    // one and leaves the others to later helper updates.
    EXPECT_TRUE(moves->isPending() && moves->isBlocked());
    EXPECT_TRUE(boom->isPending() && boom->isBlocked());

    std::vector<int> finished;
    for (int i = 0; i < 600 && finished.size() < 3; ++i) {
        // The state is sampled before the frame because helper.update() comes first in it, so this
        // is the field that a bonus starting in this frame has seen.
        const bool settled = PassiveBonus::isFieldSettled(b.field());
        const bool colorUsed = color->isUsed();
        const bool movesWaiting = moves->isPending();
        const bool boomWaiting = boom->isPending();
        frame(b, helper);
        // Pending before the frame and not after it means the bonus started in this frame. As
        // colorUsed is also the earlier value, the colour must have finished in a previous frame,
        // not in this same one.
        if (movesWaiting && !moves->isPending()) {
            EXPECT_TRUE(colorUsed) << "moves started before the colour had finished";
            EXPECT_TRUE(settled) << "moves started on an unsettled field";
        }
        // The checks here compare boom with the colour alone; that it ends after the moves bonus
        // is left to the finished list.
        if (boomWaiting && !boom->isPending()) {
            EXPECT_TRUE(colorUsed);
            EXPECT_TRUE(settled) << "boom started on an unsettled field";
        }
        // Each type is added once, in the frame its bonus is first seen used. Two that end in the
        // same frame are listed in helper order.
        for (PassiveBonus* bonus : {color, moves, boom})
            if (bonus->isUsed() && std::find(finished.begin(), finished.end(), bonus->getType()) == finished.end())
                finished.push_back(bonus->getType());
    }
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));
    for (int id = 0; id < Profile::kPassiveBonusCount; ++id)
        EXPECT_FALSE(b.profile().isPassiveBonusActive(id)) << id;
    // The grid was typed without a bomb, so all three appeared during the run.
    EXPECT_EQ(liveBombs(b), 3);
    EXPECT_FALSE(b.level().isLocked()) << "every lock has its unlock";
    EXPECT_FALSE(helper.isBusy());
}

TEST(PassiveBonusTest, BoomWithTwoCandidatesMakesTwoBombsInTheirCellsAndALevelWithoutSimpleKindsGivesColourZero)
{
    BonusField b(3, 2);
    // Without refill the level offers no simple chip kinds: the wall's new
    // colour cannot be drawn among them.
    ASSERT_TRUE(b.load(BonusField::level(grid({"SUb", "RWF"}), "", false)));
    b.profile().setPassiveBonusActive(BoomPassiveBonusId, true, false);
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    helper.addBonus(new BoomPassiveBonus());
    Chip* red = chipAt(b, 0, 2);
    Chip* wall = chipAt(b, 1, 2);
    // Of the six chips two qualify, the simple red one and the plain wall. The strong wall, the
    // rising chip, the existing bomb and the falling goal do not.
    ASSERT_THAT(BoomPassiveBonus::findCandidates(b.field()), ::testing::UnorderedElementsAre(red, wall));

    helper.activateAll();
    for (int i = 0; i < 60 && !helper.getBonus(0)->isUsed(); ++i)
        frame(b, helper);
    ASSERT_TRUE(helper.getBonus(0)->isUsed());
    EXPECT_EQ(liveBombs(b), 3) << "two new bombs beside the old one";
    for (int x : {0, 1}) {
        Chip* bomb = chipAt(b, x, 2);
        ASSERT_NE(bomb, nullptr);
        EXPECT_FALSE(bomb->mDead);
        EXPECT_TRUE(bomb->hasBehavior(10));
        // Both bombs end with colour 0 but for different reasons: the red chip had it already,
        // while the wall has no kinds to draw from and falls back to it.
        EXPECT_EQ(bomb->mColor, 0);
        // The target is the centre of the cell: for the wall at (1, 2) that is (1.5, 2.5).
        EXPECT_FLOAT_EQ(bomb->mTarget.x, x + 0.5f);
        EXPECT_FLOAT_EQ(bomb->mTarget.y, 2.5f);
    }
    EXPECT_EQ(b.f.mode().count("onChipDestroyed"), 0) << "no goal among them: no notification";
    EXPECT_FALSE(b.level().isLocked());
    EXPECT_TRUE(b.field().isFallingEnabled());
    EXPECT_FALSE(b.profile().isPassiveBonusActive(BoomPassiveBonusId));
}

// A destroy action that always refuses: the behaviour stays unless forced.
class RefusingAction : public Action
{
public:
    bool execute(GameField*, Chip*) override { return false; }
    // There is no state to copy, so a new object is a full clone.
    Action* clone() const override { return new RefusingAction(); }
};

// The field is a single cell with one goal wall of two layers, so this wall is the sole candidate
// and has to be blown twice.
TEST(PassiveBonusTest, BoomBlowsOnAGoalChipAreForcedAndReportedOnceItDies)
{
    ZKTest::FieldFixture::Options o;
    o.config = "Parameters = { gridWidth = 1, gridHeight = 1 }\n";
    // GoalWall lists its behaviour twice, which gives the two layers asserted below. The level
    // offers Simple_R alone, so a colour drawn for the wall can only be 0.
    o.prototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1 } } },
  { Name = "GoalWall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 },
                                    { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1 } } },
}
)";
    ZKTest::FieldFixture f(o);
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = { Cells = {} }, Chips = { {Type = 'GoalWall', PosX = 0, PosY = 1} },"
                            " AvailableChips = { 'Simple_R' } }\n"));
    for (int i = 0; i < 600 && !f.field().hasBegun(); ++i)
        f.step();
    Chip* goal = f.field().getCell(0, 1)->mChip;
    ASSERT_NE(goal, nullptr);
    ASSERT_EQ(goal->mBehaviors.getCount(), 2);
    // Both layers need the refusal; with it on one of them, the other could still go by an
    // ordinary destroy and hide a missing force.
    for (Behavior* layer : goal->mBehaviors)
        layer->getOnDestroyActions().add(new RefusingAction());
    PassiveBonusHelper helper;
    f.level().addHelper(&helper);
    helper.addBonus(new BoomPassiveBonus());
    helper.activateAll();
    for (int i = 0; i < 60 && !helper.getBonus(0)->isUsed(); ++i) {
        // This test uses a plain FieldFixture, so it steps the parts by hand, keeping the order of
        // frame(): helper, field, effects.
        helper.update(ZKTest::FieldFixture::kStep);
        f.field().update(ZKTest::FieldFixture::kStep);
        f.renderer().getEffectList()->update(ZKTest::FieldFixture::kStep);
    }
    ASSERT_TRUE(helper.getBonus(0)->isUsed());
    EXPECT_TRUE(goal->mDead || goal->hasBehavior(10)) << "the goal chip died (its slot may hold the bomb)";
    // Two layers are removed but the chip ends once, so one notification is expected and not one a
    // layer.
    EXPECT_EQ(f.mode().count("onChipDestroyed"), 1) << "a goal chip's end is reported";
    Chip* bomb = f.field().getCell(0, 1)->mChip;
    ASSERT_NE(bomb, nullptr);
    EXPECT_TRUE(bomb->hasBehavior(10));
    EXPECT_EQ(bomb->mColor, 0) << "a wall's colour is drawn among the level's one simple kind";
    // Drops leftover effects while the helper still exists; being declared after the fixture, it
    // is destroyed before it.
    f.renderer().getEffectList()->clear();
}

TEST(PassiveBonusTest, TheMovesBonusOnATimedLevelAnnouncesConsumesThePurchaseAndNeverRuns)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level("")));
    b.profile().setPassiveBonusActive(MovesPassiveBonusId, true, false);
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    auto* bonus = new MovesPassiveBonus(nullptr);
    helper.addBonus(bonus);
    EXPECT_STREQ(bonus->getMarker(), "times");
    helper.activateAll();
    // The announcement appears on activation although the bonus never becomes busy. The level
    // stays locked until the next frame, which marks the bonus used, unlocks the level and clears
    // the purchase.
    EXPECT_EQ(b.effects<SceneEffect>().size(), 1u);
    EXPECT_FALSE(helper.isBusy());
    EXPECT_TRUE(b.level().isLocked());
    frame(b, helper);
    EXPECT_TRUE(bonus->isUsed());
    EXPECT_FALSE(b.level().isLocked());
    EXPECT_FALSE(b.profile().isPassiveBonusActive(MovesPassiveBonusId));
}

TEST(PassiveBonusTest, TheRowStandsTenPixelsApartCentredAndHoldsThree)
{
    PassiveBonusHelper helper;
    helper.setPosition(ZK::Vector2(100.0f, 40.0f));
    helper.addBonus(new ColorPassiveBonus());
    EXPECT_FLOAT_EQ(helper.getBonus(0)->getPosition().x, 100.0f);
    helper.addBonus(new MovesPassiveBonus(nullptr));
    helper.addBonus(new BoomPassiveBonus());
    helper.addBonus(new BoomPassiveBonus());
    ASSERT_EQ(helper.getCount(), 3) << "a fourth is refused";
    // Three bonuses around x = 100 at a spacing of 10 stand at 100 - 10, 100 and 100 + 10. The
    // first one stood at 100 while alone, so adding others moves those already in the row.
    const float xs[] = {90.0f, 100.0f, 110.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(helper.getBonus(i)->getPosition().x, xs[i]);
        EXPECT_FLOAT_EQ(helper.getBonus(i)->getPosition().y, 40.0f);
        EXPECT_EQ(helper.getBonus(i)->getOwner(), &helper);
    }
    helper.setEnabled(false);
    helper.activateAll();
    EXPECT_FALSE(helper.getBonus(0)->isRunning()) << "a disabled helper activates nothing";
    // The helper is still disabled here, so the last check shows that a reset enables it again as
    // well as emptying the row.
    helper.reset();
    EXPECT_EQ(helper.getCount(), 0);
    EXPECT_TRUE(helper.isEnabled());
}

} // namespace

namespace {

// The level begins before its first fill has settled: the colour bonus (and
// the bonuses after it) wait for a filled field, so that the colour leaves
// the whole field and not the few chips that stood at the start.
TEST(PassiveBonusTest, TheColourWaitsForAFilledFieldAndTakesEveryChipOfItsColour)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level(grid({"RBBB", "BRBG", "GBBR"}))));
    b.f.mode().helper = &b.panel;
    // The top row still to come, as in a first fill.
    for (int x = 0; x < 4; ++x)
        b.field().popChipBehavior(chipAt(b, x, 1), true, false);
    b.field().rebuildCellLinks();
    // Makes sure the gaps are really there; on a full field the colour would start at once and the
    // waiting would go untested.
    ASSERT_TRUE(b.field().hasEmptyOrFallingCells());
    PassiveBonusHelper helper;
    b.level().addHelper(&helper);
    auto* color = new ColorPassiveBonus();
    auto* moves = new MovesPassiveBonus(nullptr);
    helper.addBonus(color);
    helper.addBonus(moves);
    helper.activateAll();
    EXPECT_FALSE(color->isRunning());
    EXPECT_TRUE(color->isPending());
    EXPECT_TRUE(moves->isPending()) << "the bonus after the colour waits for it";
    EXPECT_TRUE(b.effects<SceneEffect>().empty()) << "nothing announced on an unfilled field";
    for (int i = 0; i < 600 && !color->isRunning(); ++i)
        frame(b, helper);
    ASSERT_TRUE(color->isRunning());
    EXPECT_FALSE(b.field().hasEmptyOrFallingCells()) << "the colour is chosen on a filled field";
    // Asked again instead of written as a number, because the refill brings in chips that the test
    // does not choose.
    const int chosen = ColorPassiveBonus::chooseColor(b.field());
    // The serial is kept beside the pointer because a refill chip can take over the slot: the
    // address stays the same, the serial does not.
    std::vector<std::pair<Chip*, unsigned>> ofColour;
    // Chips of this colour without a simple or bomb behaviour are left out, since the bonus may
    // list them and still leave them standing.
    for (Chip* chip : b.field().getChips())
        if (!chip->mDead && chip->mColor == chosen && chip->mBehaviors.hasSimpleOrBombBehavior())
            ofColour.emplace_back(chip, chip->getSerial());
    for (int i = 0; i < 600 && !(color->isUsed() && moves->isUsed()); ++i)
        frame(b, helper);
    ASSERT_TRUE(color->isUsed());
    EXPECT_TRUE(moves->isUsed());
    // A chip counts as gone if it is dead or if its slot now carries another serial. Checking
    // mDead alone would fail on a reused slot.
    for (const auto& [chip, serial] : ofColour)
        EXPECT_TRUE(chip->mDead || chip->getSerial() != serial) << "a chip of the colour stayed";
    b.f.renderer().getEffectList()->clear();
}

} // namespace
