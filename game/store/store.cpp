#include "store/store.h"

#include "chip_info.h"

#include <iterator>

namespace {

constexpr int32_t kSilver = 1;

constexpr int32_t kPassiveBonusPrices[] = {110, 50, 75};

struct LevelUnlock
{
    int levelId;
    int32_t bonus;
    bool passive;
};
constexpr LevelUnlock kLevelUnlocks[] = {
    {5, 3, false},  {11, 1, true}, {17, 4, false}, {22, 2, true},
    {25, 0, false}, {33, 1, false}, {36, 0, true}, {41, 2, false},
};

struct ChipReward
{
    int32_t type;
    int32_t silver;
};
// Special chips only: the super cross and the storm earn nothing.
constexpr ChipReward kChipRewards[] = {
    {10, 4}, {11, 5}, {12, 5}, {13, 5}, {14, 6}, {15, 7},
    {16, 8}, {17, 8}, {18, 8}, {20, 10}, {21, 12},
};

std::vector<int32_t> unlocksOf(int levelId, bool passive)
{
    std::vector<int32_t> bonuses;
    for (const LevelUnlock& unlock : kLevelUnlocks)
        if (unlock.levelId == levelId && unlock.passive == passive)
            bonuses.push_back(unlock.bonus);
    return bonuses;
}

} // namespace

CurrencyAmount Store::getPassiveBonusPrice(int bonus) const
{
    if (bonus < 0 || bonus >= static_cast<int>(std::size(kPassiveBonusPrices)))
        return {0, kSilver};
    return {kPassiveBonusPrices[bonus], kSilver};
}

int32_t Store::getLimitExtensionPrice(int limitType) const
{
    return limitType == 0 ? 250 : 4;
}

int32_t Store::getLimitExtension(int limitType) const
{
    return limitType == 0 ? 5 : 15;
}

std::vector<int32_t> Store::getBonusUnlocks(int levelId) const
{
    return unlocksOf(levelId, false);
}

std::vector<int32_t> Store::getPassiveBonusUnlocks(int levelId) const
{
    return unlocksOf(levelId, true);
}

int32_t Store::getChipReward(const ChipInfo& info) const
{
    for (int32_t type : info.mTypes)
        for (const ChipReward& reward : kChipRewards)
            if (reward.type == type)
                return reward.silver;
    return 0;
}
