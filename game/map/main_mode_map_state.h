#pragma once

// The episode map between levels. The main mode tells it, when a won level's
// dialog closes, how to come back (move the avatar, open the next level) and
// which awards to fly to the top panel: the stars and the silver of the win.
// Main thread only.
class MainModeMapState
{
public:
    MainModeMapState() = default;
    virtual ~MainModeMapState() = default;
    MainModeMapState(const MainModeMapState&) = delete;
    MainModeMapState& operator=(const MainModeMapState&) = delete;

    // Marks the map as entered from a level, with what the avatar does there.
    void setReturnFlags(bool openNext, bool moveAvatar);
    // Queues a flight of `n` stars (one flight each) or of `n` silver (one
    // flight for all); nothing for n <= 0.
    void addStarAward(int n);
    void addSilverAward(int n);

    bool isBackFromLevel() const { return mBackFromLevel; }
    bool isOpenNext() const { return mOpenNext; }
    bool isMoveAvatar() const { return mMoveAvatar; }
    bool isAwardPending() const { return mAwardPending; }
    int getStarsToFly() const { return mStarsToFly; }
    int getSilverToFly() const { return mSilverToFly; }

private:
    // Return flags set by the main mode.
    bool mBackFromLevel = false;
    bool mMoveAvatar = false;
    bool mOpenNext = false;
    // The award flights still to come.
    bool mAwardPending = false;
    int mStarsToFly = 0;
    int mSilverToFly = 0;
};
