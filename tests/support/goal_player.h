#pragma once
// The player who reads the goals: the group it clicks on a settled field.
// Shared by the play-through and the shipped levels' plays, which click the
// cell it gives through the game.
#include "chip.h"
#include "game_field.h"
#include "tutorial/tutorial_manager.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace ZKTest {

// Behaviour types the player looks for.
constexpr int kStrongWall = 7;
constexpr int kFallingGoal = 8;
constexpr int kRisingChip = 9;
constexpr int kFirstSpecial = 10;
constexpr int kLastSpecial = 22;

// Whether the blast of a special chip of that behaviour at (x, y) reaches
// the cell (tx, ty): bombs their square, waves their lines, crosses both,
// the strongest every line.
inline bool blastReaches(int type, int x, int y, int tx, int ty)
{
    const int dx = std::abs(tx - x);
    const int dy = std::abs(ty - y);
    switch (type) {
    case 10: return dx <= 1 && dy <= 1;
    case 15: return dx <= 2 && dy <= 2 && dx + dy < 4;
    case 11: return dx == dy;
    case 12: return dx == 0;
    case 17: return dx <= 1;
    case 13: return dy == 0;
    case 18: return dy <= 1;
    case 14: return dx == 0 || dy == 0;
    case 19: return dx <= 1 || dy <= 1;
    case 16:
    case 20:
    case 21: return dx == 0 || dy == 0 || dx == dy;
    default: return false;
    }
}

// The group a player who reads the goals clicks: the one that breaks the
// most tiles and hits the most goal chips beside it, clears the way of
// falling and rising goal chips (and the columns beside a falling goal's
// way), and sets off special chips whose blast reaches a strong wall or
// the chips under a falling goal (a group of six or more fuses into a
// bonus chip in the clicked cell: the one whose blast would reach the
// most of them); its size breaks ties. Only cells the lesson allows count
// while one blocks.
inline Point chooseGroup(GameField* field, int* outSize)
{
    TutorialManager* tutorial = TutorialManager::getInstance();
    const bool restricted = tutorial->isBlocking();
    const int width = field->getWidth();
    const int height = field->getHeight();
    std::vector<Point> strong;
    std::vector<Point> falling;
    for (Chip* chip : field->getChips()) {
        if (chip->mDead)
            continue;
        const Point at(static_cast<int>(chip->mPosition.x), static_cast<int>(chip->mPosition.y));
        if (chip->hasBehavior(kStrongWall))
            strong.push_back(at);
        if (chip->hasBehavior(kFallingGoal))
            falling.push_back(at);
    }
    // The cells a blast should reach: the strong walls and the chips
    // that hold a falling goal up.
    std::vector<Point> blastTargets = strong;
    for (const Point& goal : falling)
        for (int below = goal.y + 1; below <= height; ++below)
            blastTargets.emplace_back(goal.x, below);
    // How many of them the blast of that behaviour at (x, y) reaches.
    const auto targetsReached = [&](int type, int x, int y) {
        int reached = 0;
        for (const Point& target : blastTargets)
            if (blastReaches(type, x, y, target.x, target.y))
                ++reached;
        return reached;
    };
    const auto distanceToStrong = [&](int x, int y) {
        int nearest = 1000;
        for (const Point& p : strong)
            nearest = std::min(nearest, std::max(std::abs(p.x - x), std::abs(p.y - y)));
        return nearest;
    };
    std::set<const Chip*> seen;
    Point best(-1, -1);
    int bestScore = -1;
    *outSize = 0;
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x < width; ++x) {
            Cell* cell = field->getCell(x, y);
            if (cell == nullptr || cell->mChip == nullptr || seen.count(cell->mChip) != 0)
                continue;
            if (restricted && !tutorial->isClickAllowed(x, y))
                continue;
            const int size = field->markGroup(cell, false);
            if (size < 2)
                continue;
            int score = size;
            Point clickAt(x, y);
            int clickDistance = distanceToStrong(x, y);
            // The bonus chip a large group fuses into, in the clicked cell.
            const int fused = size >= 12 ? 20 : size >= 10 ? 14 : size >= 8 ? 11 : size >= 6 ? 10 : 0;
            int clickReach = targetsReached(fused, x, y);
            std::set<const Chip*> goalsBeside;
            for (int gy = 0; gy <= height; ++gy)
                for (int gx = 0; gx < width; ++gx) {
                    Cell* member = field->getCell(gx, gy);
                    if (member == nullptr || member->mChip == nullptr || !member->mChip->mMarked)
                        continue;
                    seen.insert(member->mChip);
                    if (member->mSolidity >= 2)
                        score += 8;
                    const int distance = distanceToStrong(gx, gy);
                    const int reach = targetsReached(fused, gx, gy);
                    if (!restricted && (reach > clickReach || (reach == clickReach && distance < clickDistance))) {
                        clickDistance = distance;
                        clickReach = reach;
                        clickAt = Point(gx, gy);
                    }
                    for (int type = kFirstSpecial; type <= kLastSpecial; ++type)
                        if (member->mChip->mBehaviors.findBehavior(type) != nullptr) {
                            score += 6;
                            for (const Point& wall : strong)
                                if (blastReaches(type, gx, gy, wall.x, wall.y))
                                    score += 200;
                            for (const Point& goal : falling)
                                for (int below = goal.y + 1; below <= height; ++below)
                                    if (blastReaches(type, gx, gy, goal.x, below)) {
                                        score += 100;
                                        break;
                                    }
                            break;
                        }
                    const Point around[] = {{gx - 1, gy}, {gx + 1, gy}, {gx, gy - 1}, {gx, gy + 1}};
                    for (const Point& p : around) {
                        Cell* next = field->getCell(p.x, p.y);
                        if (next != nullptr && next->mChip != nullptr && !next->mChip->mMarked &&
                            next->mChip->mBehaviors.countLevelGoals() > 0)
                            goalsBeside.insert(next->mChip);
                    }
                    for (int cy = 0; cy <= height; ++cy) {
                        Cell* column = field->getCell(gx, cy);
                        if (column == nullptr || column->mChip == nullptr)
                            continue;
                        if ((cy < gy && column->mChip->mBehaviors.findBehavior(kFallingGoal) != nullptr) ||
                            (cy > gy && column->mChip->mBehaviors.findBehavior(kRisingChip) != nullptr))
                            score += 30;
                    }
                    // Beside the chips under a falling goal: their
                    // neighbours change, so they may join a group.
                    for (const Point& goal : falling)
                        if (gy > goal.y && std::abs(gx - goal.x) >= 1 && std::abs(gx - goal.x) <= 2)
                            score += 24 / std::abs(gx - goal.x);
                }
            score += 10 * static_cast<int>(goalsBeside.size());
            if (!blastTargets.empty() && size >= 6)
                score += 60 * clickReach + 30 - std::min(clickDistance, 10);
            if (score > bestScore) {
                bestScore = score;
                best = clickAt;
                *outSize = size;
            }
        }
    return best;
}

} // namespace ZKTest
