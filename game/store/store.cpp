#include "store/store.h"

#include "chip_info.h"
#include "game_properties.h"
#include "log_system.h"
#include "profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

namespace {

// The balance a price in real money is checked against: the game takes no
// payment, so such an offer is granted as a local imitation of one.
constexpr int64_t kMoneyBalance = 100500;

constexpr int32_t kDailySilver[] = {50, 100, 150, 200, 250};
constexpr int32_t kDailyGoldOnDay5 = 5;

constexpr int32_t kPartStarsNeeded[] = {0, 40, 85, 135, 180, 220, 260, 320};

constexpr int32_t kBonusPrices[] = {110, 150, 200, 50, 90};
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

struct StarPack
{
    int32_t stars;
    float silver;
};
constexpr StarPack kStarPacks[] = {{1, 75.0f}, {5, 150.0f}, {15, 450.0f}, {20, 600.0f}};

std::vector<int32_t> unlocksOf(int levelId, bool passive)
{
    std::vector<int32_t> bonuses;
    for (const LevelUnlock& unlock : kLevelUnlocks)
        if (unlock.levelId == levelId && unlock.passive == passive)
            bonuses.push_back(unlock.bonus);
    return bonuses;
}

Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

// Balances are 32-bit: a grant beyond that stops at the largest one.
int clampedSum(int64_t balance, int64_t add)
{
    const int64_t sum = balance + add;
    return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

} // namespace

int64_t Discount::getSecondsLeft() const
{
    std::tm beginTm = begin;
    std::tm endTm = end;
    const std::time_t beginTime = std::mktime(&beginTm);
    const std::time_t endTime = std::mktime(&endTm);
    // A calendar time the C library cannot convert gives no time window.
    if (beginTime == static_cast<std::time_t>(-1) || endTime == static_cast<std::time_t>(-1))
        return 0;
    const std::time_t now = Store::hasInstance() ? Store::getInstance()->now() : std::time(nullptr);
    if (now < beginTime || now > endTime)
        return 0;
    const Profile* p = profile();
    if (p != nullptr && p->hasString(getUseKey()))
        return 0;
    return static_cast<int64_t>(endTime) - static_cast<int64_t>(now);
}

std::string Discount::getUseKey() const
{
    if (kind != kYearly && kind != kMonthly)
        return identifier;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ":%d", kind == kYearly ? begin.tm_year : begin.tm_mon);
    return identifier + suffix;
}

Store::Store() = default;

Store::~Store() = default;

std::vector<CurrencyAmount> Store::getDailyReward(int day) const
{
    if (day < 1 || day > static_cast<int>(std::size(kDailySilver)))
        return {};
    std::vector<CurrencyAmount> rewards{{kDailySilver[day - 1], kCurrencySilver}};
    if (day == 5)
        rewards.push_back({kDailyGoldOnDay5, kCurrencyGold});
    return rewards;
}

int32_t Store::getPartStarsNeeded(int partId) const
{
    const int count = static_cast<int>(std::size(kPartStarsNeeded));
    if (partId >= 0 && partId < count)
        return kPartStarsNeeded[partId];
    // Content with more parts than the table must not read past its end: such
    // a part needs what the last one does.
    ZK::logMessage("Store: no star need for part " + std::to_string(partId) + ", the last part's is used");
    return kPartStarsNeeded[count - 1];
}

CurrencyAmount Store::getBonusPrice(int bonus) const
{
    if (bonus < 0 || bonus >= static_cast<int>(std::size(kBonusPrices)))
        return {0, kCurrencySilver};
    return {kBonusPrices[bonus], kCurrencySilver};
}

CurrencyAmount Store::getPassiveBonusPrice(int bonus) const
{
    if (bonus < 0 || bonus >= static_cast<int>(std::size(kPassiveBonusPrices)))
        return {0, kCurrencySilver};
    return {kPassiveBonusPrices[bonus], kCurrencySilver};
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

std::vector<ValutaOffer> Store::getValutaOffers(int kind) const
{
    std::vector<ValutaOffer> offers;
    if (kind == kCurrencyStars)
        for (const StarPack& pack : kStarPacks)
            offers.push_back({kCurrencyStars, pack.stars, pack.silver, kCurrencySilver, {}, false, {}});
    for (const ValutaOffer& offer : mOffers)
        if (offer.kind == kind)
            offers.push_back(offer);
    return offers;
}

std::time_t Store::now() const
{
    return mClock ? mClock() : std::time(nullptr);
}

namespace {

// A price that is not a plain non-negative number cannot be paid (a negative
// one would pay the player, a NaN one has no whole part).
bool payablePrice(float price)
{
    return std::isfinite(price) && price >= 0.0f;
}

// The player's balance of the offer's price currency; false for a currency
// the game does not take as payment.
bool balanceFor(const Profile& p, const ValutaOffer& offer, int64_t& balance)
{
    switch (offer.priceCurrency) {
    case kCurrencySilver:
        balance = p.getSilver();
        return true;
    case kCurrencyGold:
        balance = p.getGold();
        return true;
    case kCurrencyMoney:
        balance = kMoneyBalance;
        return true;
    default:
        return false;
    }
}

} // namespace

bool Store::isShortOfMoney(const ValutaOffer& offer) const
{
    const Profile* p = profile();
    int64_t balance = 0;
    if (p == nullptr || !payablePrice(offer.price) || !balanceFor(*p, offer, balance))
        return false;
    return static_cast<double>(offer.price) > static_cast<double>(balance);
}

int32_t Store::getPriceAmount(const ValutaOffer& offer) const
{
    if (!payablePrice(offer.price))
        return 0;
    const double whole = std::ceil(static_cast<double>(offer.price));
    return static_cast<int32_t>(std::min<double>(whole, std::numeric_limits<int32_t>::max()));
}

bool Store::applyPurchase(const ValutaOffer& offer)
{
    Profile* p = profile();
    if (p == nullptr)
        return false;
    if (!payablePrice(offer.price))
        return false;
    int64_t balance = 0;
    if (!balanceFor(*p, offer, balance)) {
        // Stars and unknown currencies are not taken as payment: without this
        // the goods would be granted for nothing.
        ZK::logMessage("Store: an offer priced in currency " + std::to_string(offer.priceCurrency) + " is refused");
        return false;
    }
    if (static_cast<double>(offer.price) > static_cast<double>(balance))
        return false;

    const int64_t paid = static_cast<int64_t>(offer.price);
    if (offer.priceCurrency == kCurrencySilver)
        p->setSilver(static_cast<int>(balance - paid));
    else if (offer.priceCurrency == kCurrencyGold)
        p->setGold(static_cast<int>(balance - paid));

    switch (offer.kind) {
    case kCurrencySilver:
        p->setSilver(clampedSum(p->getSilver(), offer.amount));
        break;
    case kCurrencyGold: {
        const int32_t multiplier = getSaleMultiplier();
        // The tally first, so that the save of the new gold holds it too.
        if (multiplier == 1)
            p->addGoldPurchaseTally(7);
        p->setGold(clampedSum(p->getGold(), static_cast<int64_t>(offer.amount) * multiplier));
        break;
    }
    case kCurrencyStars:
        p->addStars(offer.amount, static_cast<uint64_t>(now()));
        break;
    default:
        break;
    }
    return true;
}

Discount* Store::getActiveDiscount() const
{
    for (const std::unique_ptr<Discount>& discount : mDiscounts)
        if (discount->getSecondsLeft() > 0)
            return discount.get();
    return nullptr;
}

void Store::buyDiscount(Discount*)
{
}

void Store::clearDiscounts()
{
    mDiscounts.clear();
}

void Store::clearOffers()
{
    mOffers.clear();
}

void Store::addDiscountForTest(std::unique_ptr<Discount> discount)
{
    if (discount)
        mDiscounts.push_back(std::move(discount));
}

void Store::addOfferForTest(const ValutaOffer& offer)
{
    mOffers.push_back(offer);
}
