#pragma once
#include "game_level/game_helper.h"
#include "task_manager.h"

#include <cstdint>
#include <map>

class Chip;
class GameField;
struct ChipInfo;

// Rising chips: after every move each one climbs a row by swapping with the
// chip above it, once every playable cell below it in its column is filled
// and settled. It waits for the field's tasks of the move to end first. Main
// thread only.
class ChipUpHelper : public GameHelper
{
public:
    static constexpr float kSwapSeconds = 1.0f;

    // Collects the rising chips of the level that has just begun, each with
    // its column.
    void startLevel();
    // Forgets the rising chips and a rise still waiting.
    void reset() override;
    // After a move (last of the helpers): the chips rise now, or once the
    // field's tasks have ended.
    void onMove();
    void update(float dt) override;
    // A destroyed rising chip climbs no more.
    void onChipDestroyed(const ChipInfo& info);

    const std::map<Chip*, int>& getChips() const { return mChips; }
    bool isPending() const { return mPending; }

private:
    void rise(GameField& field);
    GameField* field() const;

    std::map<Chip*, int> mChips;
    bool mPending = false;
};

// Swaps the chips of two cells one above the other: they slide past each
// other over `duration` seconds and trade cells at the end. The field holds
// falling and refill while any swap runs.
class SwapChipsTask : public Task
{
public:
    SwapChipsTask(GameField* field, const Point& upper, const Point& lower, float duration);
    ~SwapChipsTask() override;
    bool run(float dt) override;

    // How many swaps are under way (their falling hold has not ended yet).
    static int getRunningCount() { return sRunning; }

private:
    void release();

    GameField* mField;
    float mDuration;
    float mTimeLeft;
    Point mUpper;
    Point mLower;
    // The chips as they were when the swap began, with their serials: the
    // cells' links follow the chips' positions while they slide.
    Chip* mUpperChip = nullptr;
    Chip* mLowerChip = nullptr;
    uint64_t mUpperSerial = 0;
    uint64_t mLowerSerial = 0;
    bool mHolding = false;

    static int sRunning;
};
