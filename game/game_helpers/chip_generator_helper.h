#pragma once
#include "game_level/game_helper.h"

#include <cstdint>
#include <vector>

class Chip;
class GameField;

// Chip generators: every few moves each one turns a plain chip near it into
// a stuff chip, which breaks as soon as a chip beside it is destroyed. A move
// that broke a stuff chip or hit a generator does not count them down. Main
// thread only.
class ChipGeneratorHelper : public GameHelper
{
public:
    // The farthest ring a generator reaches, whatever its "radius" says:
    // farther rings lie outside any field (at most 255 cells a side).
    static constexpr int kMaxRadius = 255;

    // Collects the generators of the level just loaded.
    void startLevel();
    // Forgets the generators and the skipped step.
    void reset() override;
    // One move of a move-limited level.
    void onMove();
    // Before the field hits `neighbour` beside the destroyed `chip`: a stuff
    // chip breaks at once (true: the hit is handled); a hit stuff chip or
    // generator keeps the generators from counting the move.
    bool onNeighbourHit(Chip* chip, Chip* neighbour);

    const std::vector<Chip*>& getGenerators() const { return mGenerators; }
    bool isSkippingNextStep() const { return mSkipNextStep; }

private:
    void generate(GameField& field, Chip* generator);
    GameField* field() const;

    std::vector<Chip*> mGenerators;
    bool mSkipNextStep = false;
    // The serial each generator had when the level began, in list order.
    std::vector<uint64_t> mSerials;
};
