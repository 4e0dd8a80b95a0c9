#pragma once
#include "game_level/game_field_effect.h"
#include "game_level/game_helper.h"

#include <cstdint>
#include <map>
#include <vector>

class Chip;
class GameField;
struct ChipInfo;

// Chain bombs: chips that count moves down (on timed levels whole seconds)
// on their face and, when the count runs out, throw chains at random plain
// chips. Each chain flies from the bomb to its target and chains it on
// arrival; meanwhile the level is locked and the field neither drops nor
// refills chips. Main thread only.
class ChainBombHelper : public GameHelper, public SceneEffectListener, public SceneFlyingEffectListener
{
public:
    static constexpr int kFlightOrder = 150;

    // Collects the chain bombs of the level just loaded and shows each its
    // full count.
    void startLevel();
    // Forgets the bombs and the chains in flight.
    void reset() override;
    // One step of every bomb: after a move, or a second of a timed level.
    void onMove();
    // A destroyed bomb throws no more.
    void onChipDestroyed(const ChipInfo& info);

    void onSceneEffectFinished(SceneEffect* effect) override { (void)effect; }
    void onSceneFlyingEffectFinished(SceneFlyingEffect* effect) override;

    // The bombs counting down, in field order.
    std::vector<Chip*> getBombs() const;
    int getFlightCount() const { return static_cast<int>(mFlights.size()); }

private:
    // A bomb, or the chip a chain flies to, with the serial it had when it
    // was taken (its pool slot may hold another chip by the time it is read
    // again).
    struct Target
    {
        Chip* chip = nullptr;
        uint64_t serial = 0;
    };

    void throwChains(int count, const ZK::Vector2& from, std::vector<Chip*>& targets);
    GameLevel* level() const;
    GameField* field() const;

    std::vector<Target> mBombs;
    std::map<SceneFlyingEffect*, Target> mFlights;
};

// Writes the count into the "#limit" text of the scene that is the first idle
// drawable of the chip's chain bomb layer; nothing when it has none.
void showChainBombCount(Chip* chip, int count);
