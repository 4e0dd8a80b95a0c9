/*
 * Checks the store's price and reward tables, purchases that change a player's profile, and
 * discounts that run for a limited time. The table tests need only a Store, while the purchase and
 * discount tests use a fixture that adds a profile, a save folder and a clock set by hand. A
 * purchase goes from an offer through applyPurchase into the profile and its file, so balances and
 * file writes are both compared. Goods and prices share one numbering: 1 is silver, 2 gold and 3
 * stars, with 0 as a price in real money. Discounts hold local calendar times, so the zone is
 * pinned where an exact instant matters.
 */
#include "store/store.h"

#include "chip_info.h"
#include "game_properties.h"
#include "profile.h"
#include "progress_saver.h"
#include "tutorial/tutorial_manager.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

ChipInfo chipWith(std::vector<int32_t> types)
{
    ChipInfo info;
    info.mTypes = std::move(types);
    return info;
}

ValutaOffer offer(int32_t kind, int32_t amount, float price, int32_t priceCurrency)
{
    ValutaOffer o;
    o.kind = kind;
    o.amount = amount;
    o.price = price;
    o.priceCurrency = priceCurrency;
    return o;
}

// The list is read in order and the first type with a reward decides. For {1, 19, 10} neither 1
// nor 19 pays anything, so the 4 of type 10 is the answer. An empty list earns 0.
TEST(StoreTest, SpecialChipsEarnTheSilverOfTheirFirstKnownBehaviour)
{
    Store store;
    struct Case
    {
        std::vector<int32_t> types;
        int32_t silver;
    } cases[] = {
        {{}, 0},
        {{1}, 0},           // a plain chip
        {{1, 10}, 4},       // bomb
        {{11}, 5}, {{12}, 5}, {{13}, 5},
        {{14}, 6}, {{15}, 7},
        {{16}, 8}, {{17}, 8}, {{18}, 8},
        {{19}, 0},          // super cross earns nothing
        {{20}, 10}, {{21}, 12},
        {{22}, 0},          // storm earns nothing
        {{1, 19, 10}, 4},   // the super cross is passed over, the bomb decides
        {{21, 10}, 12},     // the first known type decides, not the richest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        EXPECT_EQ(store.getChipReward(chipWith(c.types)), c.silver);
    }
}

TEST(StoreTest, WonLevelsUnlockTheirBonuses)
{
    Store store;
    struct Case
    {
        int levelId;
        std::vector<int32_t> active;
        std::vector<int32_t> passive;
    } cases[] = {
        {0, {}, {}},   {5, {3}, {}},  {11, {}, {1}}, {17, {4}, {}}, {22, {}, {2}},
        {25, {0}, {}}, {33, {1}, {}}, {36, {}, {0}}, {41, {2}, {}}, {42, {}, {}}, {-1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelId);
        EXPECT_EQ(store.getBonusUnlocks(c.levelId), c.active);
        EXPECT_EQ(store.getPassiveBonusUnlocks(c.levelId), c.passive);
    }
}

TEST(StoreTest, PricesAndTheScoreFactor)
{
    Store store;
    EXPECT_EQ(store.getPassiveBonusPrice(0), (CurrencyAmount{110, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(1), (CurrencyAmount{50, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(2), (CurrencyAmount{75, 1}));
    EXPECT_EQ(store.getPassiveBonusPrice(3).amount, 0) << "no such bonus: nothing to pay";
    EXPECT_EQ(store.getPassiveBonusPrice(-1).amount, 0);
    EXPECT_EQ(store.getLimitExtensionPrice(0), 250);
    EXPECT_EQ(store.getLimitExtensionPrice(1), 4);
    EXPECT_EQ(store.getLimitExtensionPrice(7), 4) << "every type but moves is priced as time";
    EXPECT_EQ(store.getLimitExtension(0), 5);
    EXPECT_EQ(store.getLimitExtension(1), 15);
    // The product is cut to a whole number, so 12.345 counts as 12. A factor from about 0.000973
    // to just under 0.001053 passes, so this pins the factor's size and not its last digits.
    EXPECT_EQ(static_cast<int>(12345 * store.getScoreSilverFactor()), 12);
}

// Chip rewards and unlocks have their own tables above.
TEST(StoreTest, TablesOfTheEconomy)
{
    Store store;
    // Static, so the lambda below can read it without a capture.
    static constexpr std::time_t fixed = 1700000000;
    store.setClock([] { return fixed; });

    struct DayCase
    {
        int day;
        std::vector<CurrencyAmount> rewards;
    } days[] = {
        {0, {}},           {1, {{50, 1}}},           {2, {{100, 1}}}, {3, {{150, 1}}},
        {4, {{200, 1}}},   {5, {{250, 1}, {5, 2}}},  {6, {}},         {-1, {}},
    };
    for (const DayCase& c : days) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(store.getDailyReward(c.day), c.rewards);
    }

    struct PartCase
    {
        int partId;
        int32_t stars;
    } parts[] = {
        {0, 0}, {1, 40}, {2, 85}, {3, 135}, {4, 180}, {5, 220}, {6, 260}, {7, 320},
        // Beyond the table: the last part's need, nothing read past its end.
        {8, 320}, {1000, 320}, {-1, 320},
    };
    for (const PartCase& c : parts) {
        SCOPED_TRACE(c.partId);
        EXPECT_EQ(store.getPartStarsNeeded(c.partId), c.stars);
    }

    struct PriceCase
    {
        int bonus;
        CurrencyAmount price;
    } bonusPrices[] = {
        {0, {110, 1}}, {1, {150, 1}}, {2, {200, 1}}, {3, {50, 1}}, {4, {90, 1}}, {5, {0, 1}}, {-1, {0, 1}},
    };
    for (const PriceCase& c : bonusPrices) {
        SCOPED_TRACE(c.bonus);
        EXPECT_EQ(store.getBonusPrice(c.bonus), c.price);
    }

    struct LimitCase
    {
        int limitType;
        int32_t price;
        int32_t extension;
    } limits[] = {{0, 250, 5}, {1, 4, 15}, {7, 4, 15}};
    for (const LimitCase& c : limits) {
        SCOPED_TRACE(c.limitType);
        EXPECT_EQ(store.getLimitExtensionPrice(c.limitType), c.price);
        EXPECT_EQ(store.getLimitExtension(c.limitType), c.extension);
    }
    EXPECT_EQ(store.getHeartPrice(), 11);

    const std::vector<ValutaOffer> stars = store.getValutaOffers(3);
    struct PackCase
    {
        int32_t stars;
        float silver;
    } packs[] = {{1, 75.0f}, {5, 150.0f}, {15, 450.0f}, {20, 600.0f}};
    // Has to stop the test on a different size, as the loop below runs to the store's size and
    // would read past the end of packs.
    ASSERT_EQ(stars.size(), std::size(packs));
    for (size_t i = 0; i < stars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stars[i].kind, 3);
        EXPECT_EQ(stars[i].amount, packs[i].stars);
        EXPECT_EQ(stars[i].price, packs[i].silver);
        EXPECT_EQ(stars[i].priceCurrency, 1);
        EXPECT_TRUE(stars[i].currencyText.empty());
        EXPECT_FALSE(stars[i].bestOffer);
        EXPECT_TRUE(stars[i].secondText.empty());
    }
    for (int kind : {0, 1, 2, 4}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(store.getValutaOffers(kind).empty());
    }
    EXPECT_EQ(store.getSaleMultiplier(), 1);
    // The stamp runs one second ahead of the clock, 1700000001 here, while now() gives the clock's
    // own value.
    EXPECT_EQ(store.getTimeStamp(), static_cast<uint64_t>(fixed) + 1);
    EXPECT_EQ(store.now(), fixed);
    EXPECT_EQ(store.getActiveDiscount(), nullptr) << "nothing adds discounts";

    // Without a clock of the test's the store reads the system time.
    store.setClock(nullptr);
    // The system time is read before and after the call, so the check holds even if the second
    // changes in between.
    const std::time_t before = std::time(nullptr);
    const uint64_t stamp = store.getTimeStamp();
    EXPECT_GE(stamp, static_cast<uint64_t>(before) + 1);
    EXPECT_LE(stamp, static_cast<uint64_t>(std::time(nullptr)) + 1);
}

// An added offer is listed under its own kind, behind the fixed packs: the star offer lands at
// index 4, and kind 2 holds just the added gold offer.
TEST(StoreTest, FurtherOffersFollowTheTableOfTheirKindUntilCleared)
{
    Store store;
    ValutaOffer gold{2, 10, 1.99f, 0, "EUR", true, "sale"};
    ValutaOffer star = offer(3, 50, 1000.0f, 1);
    store.addOfferForTest(gold);
    store.addOfferForTest(star);
    ASSERT_EQ(store.getValutaOffers(2).size(), 1u);
    EXPECT_EQ(store.getValutaOffers(2)[0].currencyText, "EUR");
    EXPECT_TRUE(store.getValutaOffers(2)[0].bestOffer);
    const std::vector<ValutaOffer> stars = store.getValutaOffers(3);
    ASSERT_EQ(stars.size(), 5u);
    EXPECT_EQ(stars[0].amount, 1);
    EXPECT_EQ(stars[4].amount, 50);
    EXPECT_TRUE(store.getValutaOffers(1).empty());
    store.clearOffers();
    EXPECT_TRUE(store.getValutaOffers(2).empty());
    EXPECT_EQ(store.getValutaOffers(3).size(), 4u) << "the fixed packs stay";
}

// A store, the game's properties and the progress saver, so that purchases
// change a real profile and write the profile file into a folder of the test's.
class StoreProfileTest : public testing::Test
{
protected:
    // The store reads the time through the member on each call, so a test moves time by assigning
    // to clock. The instances must exist before a test asks for the profile.
    void SetUp() override
    {
        GameProperties::createInstance();
        ProgressSaver::createInstance();
        store.setClock([this] { return clock; });
    }
    void TearDown() override
    {
        ProgressSaver::destroyInstance();
        GameProperties::destroyInstance();
        TutorialManager::destroyInstance();
    }
    // Looks the profile up anew on each call. Don't keep the reference: one test below destroys
    // and recreates the properties, which would leave it dangling.
    Profile& profile() { return *GameProperties::getInstance()->getProfile(); }
    // Whether the profile file was written since the last call.
    bool saved()
    {
        // Asking also deletes the file, so the next call speaks only of later writes. Tests use
        // this to drop the file their own setup has written; removing a file that isn't there does
        // nothing.
        const bool there = std::filesystem::exists(folder.file("profile_0.dat"));
        std::filesystem::remove(folder.file("profile_0.dat"));
        return there;
    }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = {}"};
    Store store;
    std::time_t clock = 1700000000;
};

TEST_F(StoreProfileTest, StarsBoughtWithTheExactSilverAreGrantedStampedAndWritten)
{
    const ValutaOffer fiveStars = store.getValutaOffers(3)[1];
    ASSERT_EQ(fiveStars.amount, 5);

    // One silver below the price. setSilver writes the file itself; the assertion on saved()
    // confirms that and removes the file, so a later write can only come from the purchase.
    profile().setSilver(149);
    ASSERT_TRUE(saved());
    EXPECT_FALSE(store.applyPurchase(fiveStars));
    EXPECT_EQ(profile().getSilver(), 149);
    EXPECT_EQ(profile().getStars(), 0);
    EXPECT_TRUE(profile().getStarGrants().empty());
    EXPECT_FALSE(saved()) << "a refused purchase writes nothing";

    profile().setSilver(150);
    ASSERT_TRUE(saved());
    EXPECT_TRUE(store.applyPurchase(fiveStars));
    EXPECT_EQ(profile().getSilver(), 0);
    ASSERT_EQ(profile().getStarGrants().size(), 1u);
    EXPECT_EQ(profile().getStarGrants()[0].amount, 5);
    EXPECT_EQ(profile().getStarGrants()[0].time, static_cast<uint64_t>(clock));
    EXPECT_TRUE(saved());

    // What was written holds both the payment and the grant.
    profile().setSilver(150);
    ASSERT_TRUE(store.applyPurchase(fiveStars));
    // These three stars are in memory only and make 13. The load must replace them with what the
    // last purchase wrote: 5 + 5 = 10 stars in two grants, and no silver.
    profile().addStars(3, 0);
    ASSERT_TRUE(GameProperties::getInstance()->load(UserId()));
    EXPECT_EQ(profile().getSilver(), 0);
    EXPECT_EQ(profile().getStars(), 10);
    EXPECT_EQ(profile().getStarGrants().size(), 2u);
}

TEST_F(StoreProfileTest, PurchasesPayTheirCurrencyAndGrantTheirGoods)
{
    // A row gives the balances before and after. The check uses the exact price while the payment
    // drops the fraction: at 75.9, a balance of 75 is too small, but 76 pays 75 and keeps 1. A
    // silver pack of 300 for 10 gold turns 7 silver into 307.
    struct Case
    {
        const char* what;
        // A negative price would pass a plain balance check and pay the player. A less-than or
        // greater-than comparison with a NaN is false, so a check for too little money would let
        // that through. Both need a refusal of their own.
        ValutaOffer offer;
        // Scales the gold granted and not the price: at 2, a pack of 10 turns 3 gold into 23 for
        // the same 100 silver.
        int multiplier;
        int silver, gold;
        bool bought;
        // A grant of 2147483647 on top of 10 would overflow 32 bits, so the balance has to stop at
        // 2147483647.
        int silverAfter, goldAfter, starsAfter;
        uint64_t tally;
    } cases[] = {
        {"price truncated", offer(3, 1, 75.9f, 1), 1, 76, 0, true, 1, 0, 1, 0},
        {"just short of a fractional price", offer(3, 1, 75.9f, 1), 1, 75, 0, false, 75, 0, 0, 0},
        {"gold price, exact", offer(3, 5, 20.0f, 2), 1, 0, 20, true, 0, 0, 5, 0},
        {"gold price, short", offer(3, 5, 20.0f, 2), 1, 500, 19, false, 500, 19, 0, 0},
        {"silver pack", offer(1, 300, 10.0f, 2), 1, 7, 10, true, 307, 0, 0, 0},
        {"gold pack", offer(2, 10, 100.0f, 1), 1, 100, 3, true, 0, 13, 0, 7},
        {"gold pack during a sale", offer(2, 10, 100.0f, 1), 2, 100, 3, true, 0, 23, 0, 0},
        {"unknown goods are paid for and grant nothing", offer(9, 10, 5.0f, 1), 1, 5, 0, true, 0, 0, 0, 0},
        {"real money: granted without payment", offer(3, 20, 1.99f, 0), 1, 0, 0, true, 0, 0, 20, 0},
        {"real money up to the imitation's balance", offer(3, 20, 100500.0f, 0), 1, 0, 0, true, 0, 0, 20, 0},
        {"real money above the imitation's balance", offer(3, 20, 100500.5f, 0), 1, 0, 0, false, 0, 0, 0, 0},
        {"priced in stars: refused", offer(1, 100, 1.0f, 3), 1, 0, 0, false, 0, 0, 0, 0},
        {"unknown currency: refused", offer(3, 100, 1.0f, 9), 1, 0, 0, false, 0, 0, 0, 0},
        {"negative price: refused", offer(3, 5, -10.0f, 1), 1, 0, 0, false, 0, 0, 0, 0},
        {"no price at all: refused", offer(3, 5, std::nanf(""), 1), 1, 0, 0, false, 0, 0, 0, 0},
        {"grant stops at the largest balance", offer(1, 2147483647, 0.0f, 1), 1, 10, 0, true, 2147483647, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile().reset();
        profile().setSilver(c.silver);
        profile().setGold(c.gold);
        const uint64_t tallyBefore = profile().getGoldPurchaseTally();
        // The answer is ignored: the call removes the file written by the setters, which the check
        // for a refused purchase would otherwise find.
        saved();
        store.setSaleMultiplierForTest(c.multiplier);
        EXPECT_EQ(store.applyPurchase(c.offer), c.bought);
        EXPECT_EQ(profile().getSilver(), c.silverAfter);
        EXPECT_EQ(profile().getGold(), c.goldAfter);
        EXPECT_EQ(profile().getStars(), c.starsAfter);
        EXPECT_EQ(profile().getGoldPurchaseTally() - tallyBefore, c.tally);
        if (!c.bought) {
            EXPECT_FALSE(saved()) << "a refused purchase writes nothing";
        }
    }
}

// Without the fixture there are no game properties, so the purchase must answer false instead of
// reaching for a profile. This relies on the fixture's TearDown having destroyed its instances.
TEST(StoreTest, PurchaseWithoutAProfileIsRefused)
{
    Store store;
    EXPECT_FALSE(store.applyPurchase(store.getValutaOffers(3)[0]));
}

// The local time zone pinned while the object lives; the C library reads the
// zone again on both ends, so later tests see the process's own.
class PinnedZone
{
public:
    explicit PinnedZone(const char* zone) : mEnv("TZ", zone) { tzset(); }

private:
    // This can't be done in the body of ~PinnedZone, which would run before mEnv puts the variable
    // back. Members go in reverse order of declaration, so mEnv restores TZ first and then this
    // rereads it. Keep the two members in this order.
    struct Reread
    {
        ~Reread() { tzset(); }
    } mReread;  // destroyed after the variable is back
    ZKTest::ScopedEnv mEnv;
};

// The C library counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
// The keys of used discounts contain the same numbers.
std::tm localTime(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime find out whether summer time applies; a fixed 0 would put summer times an hour
    // off.
    t.tm_isdst = -1;
    return t;
}

std::unique_ptr<Discount> discount(const std::string& id, int kind, std::tm begin, std::tm end)
{
    auto d = std::make_unique<Discount>();
    d->identifier = id;
    d->kind = kind;
    d->begin = begin;
    d->end = end;
    return d;
}

// Begin and end are local calendar times: the same dates are other instants
// in another zone, and a window over the spring change of the clocks is an
// hour shorter where the clocks change.
TEST_F(StoreProfileTest, DiscountsRunInLocalTime)
{
    // Noon in Berlin on 10 March is 11:00 UTC, so the two begin values are 3600 seconds apart. On
    // 31 March Berlin skips from 02:00 to 03:00, so 01:00 to 04:00 lasts two hours there and three
    // in UTC.
    struct Zone
    {
        const char* name;
        std::time_t begin;       // 2024-03-10 12:00 local
        int64_t springWindow;    // 2024-03-31 01:00 to 04:00 local
    } zones[] = {
        {"Europe/Berlin", 1710068400, 2 * 3600},
        {"UTC", 1710072000, 3 * 3600},
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.name);
        PinnedZone tz(zone.name);
        store.clearDiscounts();
        store.addDiscountForTest(discount("promo", Discount::kOnce, localTime(2024, 3, 10, 12), localTime(2024, 3, 10, 13)));
        clock = zone.begin;
        Discount* d = store.getActiveDiscount();
        ASSERT_NE(d, nullptr);

        // The window includes its first second and excludes its end: 3600 left at the begin, 1
        // after 3599 seconds, 0 after 3600. Before the begin the answer is also 0, not the time
        // until it opens.
        struct Case
        {
            std::time_t at;
            int64_t left;
        } cases[] = {
            {zone.begin - 1, 0}, {zone.begin, 3600}, {zone.begin + 3599, 1}, {zone.begin + 3600, 0},
            {zone.begin + 3601, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.at - zone.begin);
            clock = c.at;
            EXPECT_EQ(d->getSecondsLeft(), c.left);
            EXPECT_EQ(d->isActive(), c.left > 0);
            EXPECT_EQ(store.getActiveDiscount(), c.left > 0 ? d : nullptr);
        }

        auto spring = discount("spring", Discount::kOnce, localTime(2024, 3, 31, 1), localTime(2024, 3, 31, 4));
        // mktime may rewrite the structure it is given, so a copy is converted and the discount
        // keeps its fields as made.
        std::tm begin = spring->begin;
        clock = std::mktime(&begin);
        EXPECT_EQ(spring->getSecondsLeft(), zone.springWindow);
    }
}

TEST_F(StoreProfileTest, UsedDiscountsHaveNoTimeLeft)
{
    PinnedZone tz("Europe/Berlin");
    // A string in the profile marks a discount as used, and its key depends on the kind: the
    // identifier alone for kOnce, followed by :124 for kYearly in 2024, or by :2 for kMonthly in
    // March. A key in another kind's form leaves the full 3000 seconds.
    struct Case
    {
        int kind;
        int year;
        const char* usedKey;
        bool used;
    } cases[] = {
        {Discount::kOnce, 2024, "promo", true},
        {Discount::kOnce, 2024, "promo:124", false},
        {Discount::kYearly, 2024, "promo:124", true},
        {Discount::kYearly, 2025, "promo:124", false},  // a yearly one is used per year
        {Discount::kYearly, 2024, "promo", false},
        {Discount::kMonthly, 2024, "promo:2", true},
        // The month key has no year: used in March 2024, used in March 2025.
        {Discount::kMonthly, 2025, "promo:2", true},
        {Discount::kMonthly, 2024, "promo:3", false},
        {Discount::kMonthly, 2024, "other:2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.year) + " " + c.usedKey);
        // A fresh profile: no used keys.
        GameProperties::destroyInstance();
        GameProperties::createInstance();
        ASSERT_TRUE(profile().getStrings().empty());
        auto d = discount("promo", c.kind, localTime(c.year, 3, 10, 12), localTime(c.year, 3, 10, 13));
        std::tm begin = d->begin;
        clock = std::mktime(&begin) + 600;
        EXPECT_EQ(d->getSecondsLeft(), 3000) << "unused";
        // The key is set between two questions to the same object, so the discount must look in
        // the profile again and not remember its first answer.
        profile().setString(c.usedKey, "1");
        EXPECT_EQ(d->getSecondsLeft(), c.used ? 0 : 3000);
        EXPECT_EQ(d->isActive(), !c.used);
    }
}

// Discounts are tried in the order they were added. In March "over" has ended and "used" is marked
// in the profile, so "first" is found ahead of "second", which is open too.
TEST_F(StoreProfileTest, TheFirstActiveDiscountIsTheActiveOne)
{
    PinnedZone tz("UTC");
    EXPECT_EQ(store.getActiveDiscount(), nullptr);
    store.addDiscountForTest(discount("over", Discount::kOnce, localTime(2024, 1, 1, 0), localTime(2024, 1, 2, 0)));
    store.addDiscountForTest(discount("used", Discount::kOnce, localTime(2024, 1, 1, 0), localTime(2024, 12, 1, 0)));
    store.addDiscountForTest(discount("first", Discount::kOnce, localTime(2024, 1, 1, 0), localTime(2024, 6, 1, 0)));
    store.addDiscountForTest(discount("second", Discount::kOnce, localTime(2024, 1, 1, 0), localTime(2024, 12, 1, 0)));
    profile().setString("used", "1");
    clock = 1710072000;  // 2024-03-10
    Discount* active = store.getActiveDiscount();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->identifier, "first");
    store.buyDiscount(active);
    EXPECT_EQ(store.getActiveDiscount(), active) << "buying a discount changes nothing";
    EXPECT_FALSE(profile().hasString("first"));
    clock = 1720000000;  // July: the first is over
    ASSERT_NE(store.getActiveDiscount(), nullptr);
    EXPECT_EQ(store.getActiveDiscount()->identifier, "second");
    store.clearDiscounts();
    EXPECT_EQ(store.getActiveDiscount(), nullptr);
}

// A calendar time the C library cannot convert gives no time window.
TEST_F(StoreProfileTest, AnUnconvertibleTimeGivesNoTimeLeft)
{
    std::tm broken = localTime(2024, 3, 10, 12);
    // No time_t comes out of such a date, so mktime returns -1. Read as an instant, that is one
    // second before 1970, and a window from there to the end date would look open for over fifty
    // years.
    broken.tm_year = broken.tm_mon = broken.tm_mday = std::numeric_limits<int>::max();
    auto d = discount("promo", Discount::kOnce, broken, localTime(2024, 3, 10, 13));
    clock = 1710072000;
    EXPECT_EQ(d->getSecondsLeft(), 0) << "not a window open since the failure value";
    EXPECT_EQ(store.getActiveDiscount(), nullptr);
}

// The constructor registers the store and the destructor takes it back, so the inner block sets
// how long there is an instance.
TEST(StoreTest, IsTheOneInstanceWhileItLives)
{
    EXPECT_FALSE(Store::hasInstance());
    {
        Store store;
        EXPECT_EQ(Store::getInstance(), &store);
    }
    EXPECT_FALSE(Store::hasInstance());
}

} // namespace
