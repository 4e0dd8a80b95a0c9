// The shipped levels with falling targets as a player meets them: nothing
// is counted before the first click, and every target that is taken came
// down the field from above.
#include "game/cheats/shipped_level_play.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kFallingTargetType = 8;

class ShippedFallingTargetsTest : public ZKTest::ShippedLevelPlay
{
protected:
    // The lowest playable row of a column.
    static int bottomRow(int column)
    {
        GameField* f = field();
        for (int y = f->getHeight(); y >= 1; --y)
            if (f->getSolidity(column, y) > 0)
                return y;
        return 0;
    }

    // After every frame: each falling target in the pool, and whether it has
    // been seen in the field above its column's bottom row; a target that
    // leaves the pool or dies is taken. Targets are told apart by serial: the
    // pool gives a dead chip's object to the next chip made, which may be a
    // new target in the very update the old one went.
    void watchTargets()
    {
        GameField* f = field();
        if (f == nullptr)
            return;
        std::set<uint64_t> alive;
        for (Chip* chip : f->getChips()) {
            if (chip == nullptr || chip->mDead || !chip->hasBehavior(kFallingTargetType))
                continue;
            alive.insert(chip->getSerial());
            const int column = static_cast<int>(chip->mPosition.x);
            const int row = static_cast<int>(chip->mPosition.y);
            bool& seen = targets[chip->getSerial()];
            if (row >= 1 && row < bottomRow(column))
                seen = true;
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (alive.count(it->first) == 0) {
                taken.push_back(it->second);
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The group a player bringing targets down clicks: the one with most
    // chips under a falling target (then beside them), then the largest;
    // clicked at one of its own chips.
    bool clickBestGroup()
    {
        GameField* f = field();
        std::vector<std::pair<int, int>> targetCells;
        for (Chip* chip : f->getChips())
            if (chip != nullptr && !chip->mDead && chip->hasBehavior(kFallingTargetType))
                targetCells.emplace_back(static_cast<int>(chip->mPosition.x), static_cast<int>(chip->mPosition.y));
        int bestX = -1, bestY = -1, bestScore = -1;
        for (int y = 1; y <= f->getHeight(); ++y)
            for (int x = 0; x < f->getWidth(); ++x) {
                Cell* cell = f->getCell(x, y);
                if (cell == nullptr || cell->mChip == nullptr)
                    continue;
                const int size = f->markGroup(cell, false);
                if (size < 2 || !cell->mChip->mMarked)
                    continue;
                int under = 0;
                for (int gy = 1; gy <= f->getHeight(); ++gy)
                    for (int gx = 0; gx < f->getWidth(); ++gx) {
                        Cell* member = f->getCell(gx, gy);
                        if (member == nullptr || member->mChip == nullptr || !member->mChip->mMarked)
                            continue;
                        for (const auto& target : targetCells) {
                            if (target.first == gx && target.second < gy)
                                under += 10;
                            // Beside the chips under a target: new colours
                            // come next to them.
                            else if (std::abs(target.first - gx) == 1 && target.second < gy)
                                ++under;
                        }
                    }
                const int score = under * 10 + size;
                if (score > bestScore) {
                    bestScore = score;
                    bestX = x;
                    bestY = y;
                }
            }
        f->markClickedGroup(false);
        if (bestX < 0)
            return false;
        clickCell(bestX, bestY);
        return true;
    }

    std::map<uint64_t, bool> targets;
    std::vector<bool> taken;
};

// Every shipped level with falling targets, entered as the map enters it.
TEST_F(ShippedFallingTargetsTest, NothingCountsBeforeTheFirstClickAndTargetsComeFromAbove)
{
    struct Case
    {
        const char* file;
        int part, index;
        int required; // "TargetChips" and the targets the level places
    } cases[] = {
        {"level_2", 0, 1, 5},
        {"level_11", 0, 10, 6},
        {"level_18", 1, 3, 4},
    };
    start(1024, 768);
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    watch = [&] { watchTargets(); };
    int takenInAll = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        targets.clear();
        taken.clear();
        ASSERT_TRUE(enterLevel(c.part, c.index));
        ASSERT_EQ(mode->getLevelResourceId(), std::string(c.file) + "_lua");
        // The lessons of the level are read and closed; the field settles.
        ASSERT_TRUE(framesUntil([&] { return shownInfoLesson() == nullptr && fieldReady(); }, 1800,
                                [] { closeInfoLesson(); }))
            << ZKTest::gameActivity();
        for (int i = 0; i < 60; ++i)
            frame();
        EXPECT_EQ(goalText(0), "0/" + std::to_string(c.required)) << "before the first click";
        EXPECT_EQ(mode->getGoalsHelper()->getGoal(2).done, 0) << "before the first click";
        EXPECT_EQ(mode->getProgressHelper()->getScore(), 0) << "before the first click";
        EXPECT_TRUE(taken.empty()) << "targets taken before the first click";

        // Moves until two targets are down or the time is up.
        int moves = 0;
        for (; moves < 40 && mode->getGoalsHelper()->getGoal(0).done < 2; ++moves) {
            if (!framesUntil([&] { return fieldReady(); }, 600) || !clickBestGroup())
                break;
        }
        std::cout << c.file << ": " << moves << " moves, " << taken.size() << " targets taken" << std::endl;
        framesUntil([&] { return fieldReady(); }, 600);
        takenInAll += static_cast<int>(taken.size());
        EXPECT_EQ(static_cast<int>(taken.size()), mode->getGoalsHelper()->getGoal(0).done);
        for (std::size_t i = 0; i < taken.size(); ++i)
            EXPECT_TRUE(taken[i]) << "target " << i << " was taken without being seen above the bottom row";
        ASSERT_TRUE(backToMap());
    }
    // A level's chips can leave its targets stuck; over the levels some are
    // brought down.
    EXPECT_GE(takenInAll, 1);
}

} // namespace
