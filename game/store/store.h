#pragma once
#include "singleton.h"
#include "sprite.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ChipInfo;

// Currencies, numbered the same throughout the game. A price in currency 0 is
// a price in real money.
enum : int32_t { kCurrencyMoney = 0, kCurrencySilver = 1, kCurrencyGold = 2, kCurrencyStars = 3 };

// An amount of one currency: 1 silver, 2 gold, 3 stars.
struct CurrencyAmount
{
    int32_t amount = 0;
    int32_t currency = 0;

    bool operator==(const CurrencyAmount&) const = default;
};

// One row of the currency store: `amount` of the goods `kind` (1 silver,
// 2 gold, 3 stars) for `price` in `priceCurrency`. The store fills the first
// four fields; the texts stay empty and the flag false unless an offer's
// source sets them.
struct ValutaOffer
{
    int32_t kind = 0;
    int32_t amount = 0;
    float price = 0.0f;
    int32_t priceCurrency = 0;
    std::string currencyText;
    // The row shows its "profit" mark.
    bool bestOffer = false;
    std::string secondText;
};

// What a discount sells: (kind of goods, amount) pairs numbered as in
// ValutaOffer, and the texts of its price: the price itself and its
// currency, as the holiday offer shows them.
struct DiscountGoods
{
    std::vector<std::pair<int32_t, int32_t>> items;
    std::string priceText;
    std::string currencyText;
};

// A time-limited offer, owned by the store. It runs from `begin` to `end`
// (local calendar times, the end second included) and can be used once, once
// a year or once a month: the profile's string map holds the use key of a
// used one.
class Discount
{
public:
    enum Kind : int32_t { kOnce = 0, kYearly = 1, kMonthly = 2 };

    DiscountGoods goods;
    std::string identifier;
    std::string title;
    std::string description;
    // The holiday offer copies it into its picture node.
    ZK::Sprite picture;
    int32_t kind = kOnce;
    std::tm begin = {};
    std::tm end = {};

    // Seconds until the end, by the store's clock: 0 before the begin, after
    // the end, at the end second itself and once the use key is in the
    // profile.
    int64_t getSecondsLeft() const;
    bool isActive() const { return getSecondsLeft() > 0; }
    // The profile key that marks this discount used: the identifier; for a
    // yearly one "identifier:year" (years since 1900 of the begin), for a
    // monthly one "identifier:month" (0..11 of the begin, whatever the year).
    std::string getUseKey() const;
};

// The game's economy: what the game's goods cost, which won levels unlock
// which bonuses, what the player earns and which currency packs are sold, and
// how a purchase changes the profile. Every table is fixed here and nothing is
// read from a file; each answer is a fresh value. It also owns a list of
// discounts and one of further offers, both empty unless a test fills them:
// nothing in the game adds to them.
//
// The game application's constructor creates it before the dialog manager
// and its destroy step deletes it. Main thread only.
class Store : public ZK::Singleton<Store>
{
public:
    using Clock = std::function<std::time_t()>;

    Store();
    ~Store() override;

    // The rewards of a day (1..5) of the everyday bonus; none for any other day.
    std::vector<CurrencyAmount> getDailyReward(int day) const;
    // The stars that open the part of the map with that id (over all
    // episodes, from 0). Only parts 0..7 are priced: any other id is logged
    // and answers the last part's need.
    int32_t getPartStarsNeeded(int partId) const;
    // The price of an active bonus (0..4), in silver; 0 silver for any other.
    CurrencyAmount getBonusPrice(int bonus) const;
    // The price of a passive bonus (0 colours, 1 moves, 2 blast), in silver;
    // 0 silver for any other index.
    CurrencyAmount getPassiveBonusPrice(int bonus) const;
    // What an extension of the level's limit costs (0 moves, any other
    // type time); the window that sells it names the currency.
    int32_t getLimitExtensionPrice(int limitType) const;
    // How much an extension adds: moves for type 0, seconds for any other.
    int32_t getLimitExtension(int limitType) const;
    // The gold price of one life.
    int32_t getHeartPrice() const { return 11; }
    // The active and the passive bonuses that winning the level (its id over
    // all episodes, from 0) unlocks.
    std::vector<int32_t> getBonusUnlocks(int levelId) const;
    std::vector<int32_t> getPassiveBonusUnlocks(int levelId) const;
    // The silver a destroyed special chip earns: the first of its behaviour
    // types that the table knows decides; 0 for a chip without one.
    int32_t getChipReward(const ChipInfo& info) const;
    // The silver paid per point of a won level's score.
    float getScoreSilverFactor() const { return 0.001f; }
    // The currency store's rows for a kind of goods: four star packs paid in
    // silver for kind 3, nothing for silver or gold; then the further offers
    // of that kind.
    std::vector<ValutaOffer> getValutaOffers(int kind) const;
    // The factor of gold packs during a sale: 1, there is no sale.
    int32_t getSaleMultiplier() const { return mSaleMultiplier; }
    // The store's clock plus one second.
    uint64_t getTimeStamp() const { return static_cast<uint64_t>(now()) + 1; }
    // The store's clock: the system time unless a test set another.
    std::time_t now() const;

    // Pays the offer's price and grants its goods; false, with nothing
    // changed, when the player cannot pay or the price is not one the game
    // takes. Currency changes save the profile file. Needs the game's
    // properties with a profile.
    bool applyPurchase(const ValutaOffer& offer);
    // True when applyPurchase fails for want of money alone: the price is
    // one the game takes and is more than the player's balance of its
    // currency. Needs the game's properties with a profile.
    bool isShortOfMoney(const ValutaOffer& offer) const;
    // The offer's price as a whole amount of its currency, rounded up (the
    // amount a fractional price asks for); 0 for a price that cannot be paid.
    int32_t getPriceAmount(const ValutaOffer& offer) const;

    // The first discount in list order with seconds left, or null. Owned by
    // the store.
    Discount* getActiveDiscount() const;
    // Buying a discount has no effect.
    void buyDiscount(Discount* discount);
    // Delete every discount / every further offer.
    void clearDiscounts();
    void clearOffers();

    // Test hooks: nothing in the game calls them.
    void addDiscountForTest(std::unique_ptr<Discount> discount);
    void addOfferForTest(const ValutaOffer& offer);
    void setSaleMultiplierForTest(int32_t multiplier) { mSaleMultiplier = multiplier; }
    // Null gives back the system time.
    void setClock(Clock clock) { mClock = std::move(clock); }

private:
    std::vector<std::unique_ptr<Discount>> mDiscounts;
    std::vector<ValutaOffer> mOffers;
    int32_t mSaleMultiplier = 1;
    Clock mClock;
};
