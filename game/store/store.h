#pragma once
#include "singleton.h"

#include <cstdint>
#include <vector>

struct ChipInfo;

// An amount of one currency: 1 silver, 2 gold, 3 stars.
struct CurrencyAmount
{
    int32_t amount = 0;
    int32_t currency = 0;

    bool operator==(const CurrencyAmount&) const = default;
};

// The game's economy: what the game's goods cost, which won levels unlock
// which bonuses and what the player earns. Every table is fixed here and
// nothing is read from a file; each answer is a fresh value.
//
// The game application's constructor creates it before the dialog manager
// and its destroy step deletes it. Main thread only.
class Store : public ZK::Singleton<Store>
{
public:
    Store() = default;
    ~Store() override = default;

    // The price of a passive bonus (0 colours, 1 moves, 2 blast), in silver;
    // 0 silver for any other index.
    CurrencyAmount getPassiveBonusPrice(int bonus) const;
    // What an extension of the level's limit costs (0 moves, any other
    // type time); the window that sells it names the currency.
    int32_t getLimitExtensionPrice(int limitType) const;
    // How much an extension adds: moves for type 0, seconds for any other.
    int32_t getLimitExtension(int limitType) const;
    // The active and the passive bonuses that winning the level (its id over
    // all episodes, from 0) unlocks.
    std::vector<int32_t> getBonusUnlocks(int levelId) const;
    std::vector<int32_t> getPassiveBonusUnlocks(int levelId) const;
    // The silver a destroyed special chip earns: the first of its behaviour
    // types that the table knows decides; 0 for a chip without one.
    int32_t getChipReward(const ChipInfo& info) const;
    // The silver paid per point of a won level's score.
    float getScoreSilverFactor() const { return 0.001f; }
};
