// Every shipped dialog as the game shows it, over the whole game on the
// shipped content, in landscape and in portrait and in each state a player
// meets: every text it shows lies on its panel, and no shown text overlaps
// another text or a picture (a picture drawn under a text and holding it
// whole is its background); everything it draws lies on the design screen.
// A dialog that shows the player's money and a price says which is which:
// each number in its words ("You have 190", "Price 90"), drawn whole within
// its own box; the out-of-moves offer, which shows both purses, sets each
// beside its own coin and the one that pays on the price's line. The map's
// interface shows its texts on the screen.
#include "game/dialogs/shipped_dialog_states.h"
#include "game/recorded_game_fixture.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"

#include "animationeditor/spritescenenode.h"
#include "dialogs/dialog_window.h"
#include "job_manager.h"
#include "map/main_mode_map_state.h"
#include "render_system.h"
#include "sprite.h"
#include "store/store.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t sLayoutTicks = 0;
int64_t layoutTicks()
{
    return sLayoutTicks;
}

std::string describe(const ZKTest::DrawnBox& b)
{
    std::ostringstream out;
    out << b.name;
    if (b.isText)
        out << " \"" << b.text << "\"";
    out << " (" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
    return out.str();
}

bool isPanel(const ZKTest::DrawnBox& b)
{
    const std::string last = b.name.substr(b.name.rfind('/') + 1);
    const std::string suffix = "panel";
    return !b.isText && last.size() >= suffix.size() &&
           last.compare(last.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The player's money through the walk: numbers no price has, wide enough
// to try the boxes they are drawn in.
constexpr int kWalkSilver = 12345;
constexpr int kWalkGold = 678;

// The words each number of the money and of a price is shown in, by the
// node that shows it, as the shipped strings give them; none for a dialog
// that shows no such number.
std::map<std::string, std::string> wordedNumbers(DialogWindow& dialog)
{
    const std::string purseSilver = "You have " + std::to_string(kWalkSilver);
    auto price = [](int amount) { return "Price " + std::to_string(amount); };
    const Store* store = Store::getInstance();
    // A purchase's purse is the money its price is paid in.
    if (auto* offer = dynamic_cast<PurchaseOfferWindow*>(&dialog))
        return {{"#purse", "You have " + std::to_string(offer->getPrice().currency == 1 ? kWalkSilver : kWalkGold)},
                {"#price", price(offer->getPrice().amount)}};
    // The offer shows both purses, each named by its currency.
    if (auto* nomoves = dynamic_cast<NomovesLevelWindow*>(&dialog))
        return {{"#silver", purseSilver + " silver"},
                {"#gold", "You have " + std::to_string(kWalkGold) + " gold"},
                {"#price", price(store->getLimitExtensionPrice(nomoves->getLimitType()))}};
    if (auto* info = dynamic_cast<InfoPassiveBonusWindow*>(&dialog))
        return {{"#price", price(store->getPassiveBonusPrice(info->getBonus()).amount)}};
    if (dynamic_cast<PlayLevelWindow*>(&dialog) != nullptr)
        return {{"#silver", purseSilver}};
    return {};
}

class ShippedDialogLayoutTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override
    {
        sLayoutTicks = 1000000;
        useClock(layoutTicks, 1000);
    }

    // One frame of the game on a stepped clock.
    void frame()
    {
        sLayoutTicks += 33;
        ZK::JobManager::getInstance()->update();
        ZK::TimerManager::getInstance()->update();
        ZK::UIManager::getInstance()->update();
        app->onUpdate();
    }

    // The whole game in a window of `width` x `height` on its episode map;
    // in portrait over the shipped content whose platform stands upright.
    void startOnMap(int width, int height)
    {
        std::string folder = ZK_MEDIA_DIR;
        if (height > width) {
            folder = uprightMedia();
            ASSERT_FALSE(folder.empty());
        }
        start(width, height, folder);
        mode = enterMap();
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getMapState(), nullptr);
        ASSERT_TRUE(mode->getMapState()->isLoaded());
        ZK::RenderSystem::getDesignResolution(designWidth, designHeight);
    }

    // Every failure of the rules on what `dialog` draws now.
    std::vector<std::string> faults(DialogWindow& dialog)
    {
        std::vector<std::string> found;
        const std::vector<ZKTest::DrawnBox> boxes = ZKTest::drawnBoxes(dialog.getRoot());
        std::vector<const ZKTest::DrawnBox*> panels;
        for (const ZKTest::DrawnBox& b : boxes)
            if (isPanel(b))
                panels.push_back(&b);
        if (panels.empty())
            found.push_back("no panel is shown");
        // A title stands over what it names: a bonus slot, a friend's row.
        const struct
        {
            const char* title;
            const char* content;
        } titled[] = {{"/#bonuses_title", "/#bonus"},
                      {"/#left_list_title", "leftList/#list/"},
                      {"/#bottom_list_title", "bottomList/#list/"}};
        for (const auto& t : titled) {
            const std::string title = t.title;
            for (const ZKTest::DrawnBox& b : boxes) {
                if (!b.isText || b.name.size() < title.size() ||
                    b.name.compare(b.name.size() - title.size(), title.size(), title) != 0)
                    continue;
                bool content = false;
                for (const ZKTest::DrawnBox& c : boxes)
                    content = content || (!c.isText && c.name.find(t.content) != std::string::npos);
                if (!content)
                    found.push_back(describe(b) + " stands over nothing it names");
            }
        }
        for (const ZKTest::DrawnBox& b : boxes) {
            if (b.left < -1 || b.top < -1 || b.right > designWidth + 1 || b.bottom > designHeight + 1)
                found.push_back(describe(b) + " lies off the screen");
            if (!b.isText)
                continue;
            bool onPanel = false;
            for (const ZKTest::DrawnBox* panel : panels)
                onPanel = onPanel || (panel->order < b.order && panel->holds(b));
            if (!onPanel)
                found.push_back(describe(b) + " lies off its panel");
            for (const ZKTest::DrawnBox& other : boxes) {
                if (&other == &b || b.overlap(other) <= 0.0f)
                    continue;
                if (other.isText) {
                    if (&other < &b)
                        found.push_back(describe(b) + " overlaps " + describe(other));
                } else if (!(other.order < b.order && other.holds(b))) {
                    found.push_back(describe(b) + (other.order > b.order ? " is covered by " : " overlaps ") +
                                    describe(other));
                }
            }
        }
        return found;
    }

    // The numbers of money and prices `dialog` draws, each in its words and
    // whole within its own box; the names of those it draws go to `drawn`.
    static void checkWordedNumbers(DialogWindow& dialog, std::set<std::string>& drawn)
    {
        const std::map<std::string, std::string> expected = wordedNumbers(dialog);
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(dialog.getRoot())) {
            const std::string last = b.name.substr(b.name.rfind('/') + 1);
            const auto it = expected.find(last);
            if (!b.isText || it == expected.end())
                continue;
            drawn.insert(last);
            EXPECT_EQ(b.text, it->second) << b.name;
            auto* node = dynamic_cast<AE::TextSceneNode*>(dialog.getRoot()->findChild(last.c_str()));
            ASSERT_NE(node, nullptr) << last;
            ZKTest::DrawnBox own;
            ZKTest::boxOfCorners(node->getWorldMatrix(), 0, 0, node->getTextArea().x, node->getTextArea().y, own);
            EXPECT_TRUE(own.holds(b)) << describe(b) << " runs out of its box " << describe(own);
        }
    }

    // A purchase's purse stands beside the coin of its price.
    static void checkPurseCoin(DialogWindow& dialog)
    {
        if (dynamic_cast<PurchaseOfferWindow*>(&dialog) == nullptr)
            return;
        auto* purse = dynamic_cast<AE::SpriteSceneNode*>(dialog.getRoot()->findChild("#purseIcon"));
        auto* price = dynamic_cast<AE::SpriteSceneNode*>(dialog.getRoot()->findChild("#priceIcon"));
        ASSERT_TRUE(purse != nullptr && price != nullptr);
        ASSERT_TRUE(purse->getSprite() != nullptr && price->getSprite() != nullptr);
        EXPECT_EQ(purse->getSprite()->getTexture(0), price->getSprite()->getTexture(0))
            << "the purse's coin is the price's";
    }

    // The out-of-moves offer's price stands beside the coin it is paid in
    // (silver), and each purse beside its own coin; the purse that pays is
    // on the price's line, the other purse off it, so the player reads
    // which purse pays.
    static void checkOfferPurses(DialogWindow& dialog)
    {
        if (dynamic_cast<NomovesLevelWindow*>(&dialog) == nullptr)
            return;
        std::map<std::string, ZKTest::DrawnBox> drawn;
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(dialog.getRoot()))
            drawn[b.name.substr(b.name.rfind('/') + 1)] = b;
        auto centre = [](const ZKTest::DrawnBox& b) { return (b.top + b.bottom) / 2.0f; };
        auto picture = [&](const char* name) -> const ZK::Sprite* {
            auto* node = dynamic_cast<AE::SpriteSceneNode*>(dialog.getRoot()->findChild(name));
            return node != nullptr ? node->getSprite() : nullptr;
        };
        auto same = [](const ZK::Sprite* a, const ZK::Sprite* b) {
            return a != nullptr && b != nullptr && a->getTexture(0) == b->getTexture(0) &&
                   a->getSrcRect(0) == b->getSrcRect(0);
        };
        const struct
        {
            const char* text;
            const char* coin;
        } pairs[] = {{"#price", "#priceIcon"}, {"#silver", "#silverIcon"}, {"#gold", "#goldIcon"}};
        for (const auto& p : pairs) {
            SCOPED_TRACE(p.text);
            ASSERT_TRUE(drawn.count(p.text) != 0 && drawn.count(p.coin) != 0) << "the text and its coin are drawn";
            const ZKTest::DrawnBox& text = drawn[p.text];
            const ZKTest::DrawnBox& coin = drawn[p.coin];
            EXPECT_NEAR(centre(text), centre(coin), 4.0f) << describe(text) << " stands on the line of "
                                                           << describe(coin);
            EXPECT_TRUE(coin.right <= text.left + 1.0f && text.left - coin.right <= 12.0f)
                << describe(coin) << " stands just left of " << describe(text);
        }
        EXPECT_TRUE(same(picture("#priceIcon"), picture("#silverIcon"))) << "the price's coin is the silver's";
        EXPECT_FALSE(same(picture("#goldIcon"), picture("#silverIcon"))) << "the gold has a coin of its own";
        EXPECT_NEAR(centre(drawn["#silver"]), centre(drawn["#price"]), 4.0f) << "the purse that pays is on the price's line";
        EXPECT_GT(std::abs(centre(drawn["#gold"]) - centre(drawn["#price"])), drawn["#gold"].height())
            << "the gold, which does not pay, is off the price's line";
    }

    // Shows each state of `states` in turn and checks it; `orientation`
    // names the window in the failures.
    void checkAll(const std::string& orientation)
    {
        Profile* profile = GameProperties::getInstance()->getProfile();
        profile->setSilver(kWalkSilver);
        profile->setGold(kWalkGold);
        // The money and price nodes drawn, by the dialog's layout.
        std::map<std::string, std::set<std::string>> worded;
        ZKTest::ShippedDialogStates states(*mode);
        std::set<std::string> seen;
        states.forEach([&](DialogWindow& dialog, const std::string& state) {
            seen.insert(ZKTest::dialogKind(dialog));
            SCOPED_TRACE(orientation + ": " + state);
            for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kShown; ++i)
                frame();
            ASSERT_EQ(dialog.getState(), DialogWindow::kShown) << "the dialog opens";
            // The animations the opening started come to their end.
            for (int i = 0; i < 30; ++i)
                frame();
            for (const std::string& fault : faults(dialog))
                ADD_FAILURE() << fault;
            checkPurseCoin(dialog);
            checkOfferPurses(dialog);
            checkWordedNumbers(dialog, worded[dialog.getWidget() != nullptr ? dialog.getWidget()->getName() : state]);
            dialog.hide();
            for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kHidden; ++i)
                frame();
            ASSERT_EQ(dialog.getState(), DialogWindow::kHidden) << "the dialog closes";
        });
        EXPECT_EQ(seen, ZKTest::ShippedDialogStates::walkedDialogs()) << "the dialogs shown";
        // Each dialog with money and a price showed them, in its words.
        const std::map<std::string, std::set<std::string>> wanted = {
            {"BuyBonusWindow", {"#purse", "#price"}},
            {"NomovesLevelWindow", {"#silver", "#gold", "#price"}},
            {"InfoPassiveBonusWindow", {"#price"}},
            {"PlayLevelWindow", {"#silver"}},
        };
        for (const auto& [layout, nodes] : wanted)
            EXPECT_EQ(worded[layout], nodes) << orientation << ": " << layout;
    }

    // Every text the map's interface shows lies on the screen.
    void checkMapInterface()
    {
        ZK::UIWidget* ui = mode->getMapState()->getInterface();
        ASSERT_NE(ui, nullptr);
        std::vector<ZK::UIWidget*> widgets{ui};
        int texts = 0;
        while (!widgets.empty()) {
            ZK::UIWidget* w = widgets.back();
            widgets.pop_back();
            if (!w->isVisible())
                continue;
            for (ZK::UIWidget* child : w->getChildren())
                widgets.push_back(child);
            auto* scene = dynamic_cast<ZK::UISceneNode*>(w);
            if (scene == nullptr || scene->getNode() == nullptr || scene->getNode()->getParent() != nullptr)
                continue;
            for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(scene->getNode())) {
                if (!b.isText)
                    continue;
                ++texts;
                EXPECT_TRUE(b.left >= -1 && b.top >= -1 && b.right <= designWidth + 1 &&
                            b.bottom <= designHeight + 1)
                    << w->getName() << ": " << describe(b) << " lies off the screen";
            }
        }
        EXPECT_GT(texts, 0);
    }

    MainMode* mode = nullptr;
    int designWidth = 0;
    int designHeight = 0;
};

TEST_F(ShippedDialogLayoutTest, LandscapeDialogsShowTheirTextsWholeOnTheirPanels)
{
    startOnMap(1024, 768);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 1024);
    checkMapInterface();
    checkAll("landscape");
}

TEST_F(ShippedDialogLayoutTest, PortraitDialogsShowTheirTextsWholeOnTheirPanels)
{
    startOnMap(768, 1024);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 768);
    checkMapInterface();
    checkAll("portrait");
}

} // namespace
