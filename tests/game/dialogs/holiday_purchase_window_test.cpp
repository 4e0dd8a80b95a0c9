/*
 * Checks the offer dialog for a discount in the store. show() looks for the active discount:
 * without one the window stays hidden, with one it fills its item slots, price and picture and
 * opens. The tests put discounts into the fixture's store before calling show(), then read the
 * scene nodes or click the buttons and run frames until the state settles. Buying closes the
 * dialog but alters neither the purse nor the discount.
 */
#include "dialogs/holiday_purchase_window.h"

#include "game/dialogs/map_window_fixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::MapWindowFixture;

class HolidayPurchaseWindowTest : public ::testing::Test
{
protected:
    Discount* addDiscount(std::vector<std::pair<int32_t, int32_t>> items) { return w.addDiscount(std::move(items)); }
    std::string text(AE::ISceneNode* root, const std::string& name) { return MapWindowFixture::textOf(root, name); }
    // Slots count from 0: the first pair of a discount goes to "#item0".
    AE::ISceneNode* item(int i) { return window->getRoot()->findChild(("#item" + std::to_string(i)).c_str()); }

    MapWindowFixture w;
    std::unique_ptr<HolidayPurchaseWindow> window = std::make_unique<HolidayPurchaseWindow>();
};

TEST_F(HolidayPurchaseWindowTest, WithoutAnActiveDiscountNothingOpens)
{
    // None at all, then one that has not begun yet.
    for (int round = 0; round < 2; ++round) {
        // Round 0 runs with an empty store. The discount added at its end is what round 1 finds.
        SCOPED_TRACE(round);
        for (bool exclusive : {false, true}) {
            const bool before = DialogWindowManager::getInstance()->hasShownWindows();
            window->show(exclusive);
            // A few frames are run so that an opening which starts late would also be caught.
            w.f.frames(3);
            EXPECT_EQ(window->getState(), DialogWindow::kHidden);
            EXPECT_EQ(DialogWindowManager::getInstance()->hasShownWindows(), before);
        }
        auto later = std::make_unique<Discount>();
        // Begins one hour (3600 seconds) after the store's present time and ends an hour after
        // that, so it is not active during the test.
        const std::time_t begin = w.store->now() + 3600;
        const std::time_t end = begin + 3600;
        // localtime() may return the same static buffer each time, so the value is copied out
        // before the next call.
        later->begin = *std::localtime(&begin);
        later->end = *std::localtime(&end);
        w.store->addDiscountForTest(std::move(later));
    }
}

TEST_F(HolidayPurchaseWindowTest, TheActiveDiscountsGoodsPriceAndPictureAreShown)
{
    Discount* discount = addDiscount({{3, 20}, {2, 7}});
    window->show(false);
    EXPECT_EQ(window->getState(), DialogWindow::kShowing);
    // The first number of a pair picks the picture and the second is the amount: {3, 20} shows the
    // Layer_5 sprite with "20", {2, 7} the Layer_3 sprite with "7".
    const struct
    {
        const char* sprite;
        const char* amount;
    } shown[] = {{"s_Layer_5_panel_valuta_psd", "20"}, {"s_Layer_3_panel_valuta_psd", "7"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(item(i)->isVisible());
        EXPECT_EQ(text(item(i), "#amount"), shown[i].amount);
        EXPECT_TRUE(MapWindowFixture::showsSprite(item(i), "#icon", "targets_sprites", shown[i].sprite));
    }
    EXPECT_FALSE(item(2)->isVisible()) << "only two goods";
    EXPECT_EQ(text(window->getRoot(), "#price"), "4.99");
    EXPECT_EQ(text(window->getRoot(), "#price_valuta"), "EUR");
    // The cast gives null for a missing node as well as for one that is no sprite, so the check
    // below covers both.
    auto* image = dynamic_cast<AE::SpriteSceneNode*>(window->getRoot()->findChild("#image"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->getSprite(), nullptr);
    EXPECT_NE(image->getSprite(), &discount->picture) << "a copy: the store keeps its own";
    // The sprite object is a different one, but it draws from the same texture.
    EXPECT_EQ(image->getSprite()->getTexture(0), discount->picture.getTexture(0));

    // A later discount with three goods shows the third again.
    w.store->clearDiscounts();
    addDiscount({{1, 500}, {2, 10}, {3, 5}});
    // The window is still opening from the first show(). It must be shown before its close button
    // works, and hidden before it is opened again with the new goods.
    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    w.clickNode(*window, "btnClose");
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    window->show(true);
    EXPECT_TRUE(item(2)->isVisible());
    EXPECT_EQ(text(item(0), "#amount"), "500");
    // The picture follows the goods and not the slot: slot 0 held {3, 20} before and now holds {1,
    // 500}.
    EXPECT_TRUE(MapWindowFixture::showsSprite(item(0), "#icon", "targets_sprites", "s_Layer_4_panel_valuta_psd"));
}

TEST_F(HolidayPurchaseWindowTest, BuyingAsksTheStoreForTheDiscountAndCloses)
{
    addDiscount({{3, 20}});
    const int silver = w.profile().getSilver();
    const int gold = w.profile().getGold();
    window->show(false);
    // Clicks while opening do nothing.
    w.clickNode(*window, "btnBuy");
    EXPECT_EQ(window->getState(), DialogWindow::kShowing);
    ASSERT_TRUE(w.until(*window, DialogWindow::kShown));
    // The same click as before, now that the dialog is shown. It starts the closing at once, so
    // kHiding is seen without running a frame.
    w.clickNode(*window, "btnBuy");
    EXPECT_EQ(window->getState(), DialogWindow::kHiding);
    ASSERT_TRUE(w.until(*window, DialogWindow::kHidden));
    // Buying a discount changes nothing in this game.
    EXPECT_EQ(w.profile().getSilver(), silver);
    EXPECT_EQ(w.profile().getGold(), gold);
    EXPECT_NE(w.store->getActiveDiscount(), nullptr);
}

} // namespace
