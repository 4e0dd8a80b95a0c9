// The shipped lessons that ask for a click on a group of chips light the
// whole group that click clears: on every deal of their level (the chips
// around the group come at random, seeded by the clock as the level loads),
// the group of the lesson's first cell is its cells, no chip fewer or more.
#include "game/tutorial/shipped_sequences.h"

#include "chip.h"
#include "support/shipped_field.h"
#include "timer_manager.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"
#include "tutorial/tutorial_lesson_factory.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The clock moves a frame's time at each reading: the field seeds its random
// numbers from it at the load and at each refill while the chips fly in.
std::atomic<int64_t> gDealTicks{0};
int64_t dealTicks()
{
    return gDealTicks.fetch_add(16);
}

struct GroupLesson
{
    std::string level;
    std::vector<Point> chips;
};

// Every group lesson of the sequences "tutorial_lua" lists, sub-lessons of
// multi lessons too, as the game reads them.
std::vector<GroupLesson> shippedGroupLessons()
{
    std::vector<GroupLesson> found;
    const auto collect = [&found](TutorialLesson* lesson, const auto& self) -> void {
        if (auto* group = dynamic_cast<DestroyChipTutorialLesson*>(lesson))
            found.push_back({group->getLevel(), group->getChips()});
        if (auto* multi = dynamic_cast<MultiTutorialLesson*>(lesson))
            for (int i = 0; i < multi->getLessonCount(); ++i)
                self(multi->getLesson(i), self);
    };
    for (const std::string& name : ZKTest::shippedSequenceFiles()) {
        TutorialSequence sequence(name, createTutorialLesson);
        for (int i = 0; i < sequence.getLessonCount(); ++i)
            collect(sequence.getLesson(i), collect);
    }
    return found;
}

class ShippedLessonGroupTest : public ZKTest::ShippedField
{
protected:
    ShippedLessonGroupTest() { ZK::setClockSource(dealTicks, 1000); }
    ~ShippedLessonGroupTest() override { ZK::setClockSource(nullptr, 0); }

    // The cells of the group the cell's chip belongs to, as a click there
    // selects it.
    std::set<std::pair<int, int>> groupAt(const Point& first)
    {
        std::set<std::pair<int, int>> cells;
        if (field->markGroup(field->getCell(first.x, first.y), false) <= 0)
            return cells;
        for (int y = 1; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x)
                if (const Cell* cell = field->getCell(x, y); cell != nullptr && cell->mChip != nullptr &&
                                                             !cell->mChip->mDead && cell->mChip->mMarked)
                    cells.emplace(x, y);
        return cells;
    }
};

TEST_F(ShippedLessonGroupTest, EveryDealLightsTheWholeGroupTheClickClears)
{
    const std::vector<GroupLesson> lessons = shippedGroupLessons();
    ASSERT_FALSE(lessons.empty()) << "no shipped lesson asks for a group";
    constexpr int kDeals = 64;
    for (const GroupLesson& lesson : lessons) {
        SCOPED_TRACE(lesson.level);
        ASSERT_FALSE(lesson.chips.empty());
        std::set<std::pair<int, int>> lit;
        for (const Point& cell : lesson.chips)
            lit.emplace(cell.x, cell.y);
        int wider = 0;
        std::string example;
        for (int deal = 0; deal < kDeals; ++deal) {
            // Deals a second apart, as loads seeded by the clock are.
            gDealTicks = 1'000'000 + 1'009 * static_cast<int64_t>(deal);
            field->clear();
            loadShippedLevel(lesson.level);
            ASSERT_FALSE(HasFatalFailure());
            const std::set<std::pair<int, int>> group = groupAt(lesson.chips.front());
            if (group == lit)
                continue;
            ++wider;
            if (example.empty()) {
                example = "deal " + std::to_string(deal) + " groups";
                for (const auto& [x, y] : group)
                    example += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(wider, 0) << wider << " of " << kDeals << " deals make the group other than the lesson's "
                            << lesson.chips.size() << " cells; " << example;
    }
}

} // namespace
