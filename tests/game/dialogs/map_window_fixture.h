#pragma once
// The episode map's small dialogs over the purchase dialogs' fixture: the
// game's own scenes and layouts of the calendar, the holiday offer, the
// purchase of a life and the closed part's message (from the scene maker),
// with the shared currency store, the store and a profile.
#include "animationeditor/vector_stream.h"
#include "game/dialogs/purchase_window_fixture.h"
#include "map_dialogs.h"
#include "request_windows.h"
#include "profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace ZKTest {

// The daily-reward day only ever comes from a profile file: the profile
// reads its blob back with the day changed.
inline void setDailyRewardDay(Profile& profile, int32_t day)
{
    std::vector<char> blob;
    {
        AE::VectorStream out(blob);
        profile.save(out);
    }
    // The day follows the creation time and the day start.
    std::vector<char> before(16);
    const uint64_t head[2] = {profile.getCreationTime(), profile.getDayStart()};
    std::memcpy(before.data(), head, sizeof head);
    auto at = std::search(blob.begin(), blob.end(), before.begin(), before.end());
    ASSERT_NE(at, blob.end());
    std::memcpy(&*(at + 16), &day, sizeof day);
    AE::VectorStream in(blob);
    ASSERT_TRUE(profile.load(in));
    ASSERT_EQ(profile.getEverydayBonusDay(), day);
}

// The scenes and layouts of the map's small dialogs, as the game ships them:
// every map with a main mode makes all six (the calendar, the holiday offer,
// the life purchase, the closed part's message, the friends' requests and
// the help-friends window, with their row).
inline void addMapWindowFiles(LevelFixture& level)
{
    addMadeFiles(level,
                 {
                     {"everyday_bonus_window_scene_xml", "scenes/everyday.xml", ZKScene::everydayBonusWindowScene},
                     {"everyday_bonus_window_ui", "ui/everyday.lua", ZKScene::everydayBonusWindowLayout},
                     {"holiday_purchase_window_scene_xml", "scenes/holiday.xml",
                      ZKScene::holidayPurchaseWindowScene},
                     {"holiday_purchase_window_ui", "ui/holiday.lua", ZKScene::holidayPurchaseWindowLayout},
                     {"buy_heart_window_scene_xml", "scenes/heart.xml", ZKScene::buyHeartWindowScene},
                     {"buy_heart_window_ui", "ui/heart.lua", ZKScene::buyHeartWindowLayout},
                     {"blocker_message_window_scene_xml", "scenes/blocker.xml",
                      ZKScene::blockerMessageWindowScene},
                     {"blocker_message_window_ui", "ui/blocker.lua", ZKScene::blockerMessageWindowLayout},
                     {"requests_wnd_scene_xml", "scenes/requests.xml", ZKScene::requestsWindowScene},
                     {"requests_wnd_ui", "ui/requests.lua", ZKScene::requestsWindowLayout},
                     {"help_random_friends_wnd_scene_xml", "scenes/help_friends.xml",
                      ZKScene::helpRandomFriendsWindowScene},
                     {"help_random_friends_wnd_ui", "ui/help_friends.lua", ZKScene::helpRandomFriendsWindowLayout},
                     {"request_item_xml", "scenes/request_item.xml", ZKScene::requestItemScene},
                 });
    // The lists' window ("#mask") is a picture of the dialogs' table, and
    // the rows' placeholder photo the social layer's stock portrait.
    addShippedArt(level, {"ui", "social"});
}

class MapWindowFixture : public PurchaseWindowFixture
{
public:
    MapWindowFixture() { addMapWindowFiles(f.level()); }

    void setDailyRewardDay(int32_t day) { ZKTest::setDailyRewardDay(profile(), day); }

    // A discount that began an hour ago and runs for a day, selling
    // `items` for "4.99 EUR" with the heart as its picture; the store owns it.
    Discount* addDiscount(std::vector<std::pair<int32_t, int32_t>> items)
    {
        auto discount = std::make_unique<Discount>();
        discount->identifier = "spring";
        discount->goods.items = std::move(items);
        discount->goods.priceText = "4.99";
        discount->goods.currencyText = "EUR";
        discount->picture.load("map_sprites", "default", "s_map_heart");
        const std::time_t begin = store->now() - 3600;
        const std::time_t end = store->now() + 86400;
        discount->begin = *std::localtime(&begin);
        discount->end = *std::localtime(&end);
        Discount* kept = discount.get();
        store->addDiscountForTest(std::move(discount));
        return kept;
    }

    // Frames until `dialog` is in `state`; false when it never came.
    bool until(DialogWindow& dialog, int state)
    {
        return f.framesUntil([&] { return dialog.getState() == state; });
    }
    // A click in the middle of the scene node `name` of `dialog`.
    void clickNode(DialogWindow& dialog, const char* name)
    {
        f.click(centreOf(dialog.getRoot()->findChild(name)));
    }
};

} // namespace ZKTest
