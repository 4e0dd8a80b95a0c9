#pragma once
#include "vector2.h"

#include <vector>

namespace ZK {
class ParticleFX;
}
class GameField;

// The move hint of one field, owned by it. Once the field has rested for its
// hint period it shows its effect on every chip of a group the player could
// click, and it tells the mode when no group of two or more chips is left.
// Every accepted click, chip destruction, shuffle and bonus resets it. Built
// with its field (on the level's loading job or the main thread), used by
// the main thread afterwards.
class HintFinder
{
public:
    // `idleTime` is the field's count of seconds at rest, which reset
    // zeroes; both belong to the field. Takes the effect "hint_fx" from the
    // particle system (fatal when its file is missing).
    HintFinder(GameField* field, float* idleTime);
    // Gives the effect back to the particle system.
    ~HintFinder();
    HintFinder(const HintFinder&) = delete;
    HintFinder& operator=(const HintFinder&) = delete;

    // Hides the hint, forgets its positions, restarts the field's time at
    // rest and lets the no-moves check run again.
    void reset();

    // Once a frame, at the start of the field's update: after a second at
    // rest with nothing moving, checks once whether any group of two or more
    // chips is left (telling the mode when none is, and starting over); after
    // the hint period shows the lowest, leftmost group.
    void update(float dt);
    // Draws the effect on every hinted chip with the level's opacity, in the
    // field pixels of the renderer's transform.
    void render();
    // The cell of the group to hint: scanning from the bottom row up, left to
    // right, the first group of two or more chips, or with `findLargest` the
    // largest (the first found among equals). (-1, -1) without a group;
    // `outSize`, when given, gets its size (0 without one). Leaves the marks
    // on the last group tried.
    Point findBestGroup(bool findLargest, int* outSize);

    bool isShown() const { return mShown; }
    bool isMovesChecked() const { return mMovesChecked; }
    // Field-pixel centres of the hinted chips; empty while nothing is hinted.
    const std::vector<ZK::Vector2>& getHintPositions() const { return mHintPositions; }
    ZK::ParticleFX* getEffect() const { return mEffect; }
    GameField* getField() const { return mField; }

private:
    std::vector<ZK::Vector2> mHintPositions;
    GameField* mField;
    // The field's, zeroed by reset.
    float* mIdleTime;
    bool mShown = false;
    // From the particle system, or null; given back by the destructor.
    ZK::ParticleFX* mEffect = nullptr;
    // The no-moves check has run since the last reset.
    bool mMovesChecked = false;
};
