#pragma once
// The purchase dialogs over the dialog fixture: the game's own scenes and
// layouts of the currency store, its row, the buy-bonus window and the
// message of want of money (from the scene maker), the shipped pictures they
// draw, the store, a bare profile, the shared currency store and the texts
// the dialogs format.
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_window.h"
#include "dialogs/short_of_money_window.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "game_properties.h"
#include "level_end_dialogs.h"
#include "profile.h"
#include "purchase_dialogs.h"
#include "sprite_manager.h"
#include "store/store.h"
#include "string_utils.h"
#include "support/dialog_fixture.h"
#include "support/temp_dir.h"
#include "ui/text_manager.h"

#include <memory>
#include <string>

namespace ZKTest {

// The purchase dialogs' scenes, layouts and pictures.
inline void addPurchaseContent(LevelFixture& level)
{
    addShippedArt(level, {"ui", "targets", "map"});
    addMadeFiles(level, {
                            {"buy_valuta_window_scene_xml", "scenes/valuta.xml", ZKScene::buyValutaWindowScene},
                            {"buy_valuta_window_ui", "ui/valuta.lua", ZKScene::buyValutaWindowLayout},
                            {"valuta_purchase_item_xml", "scenes/valuta_item.xml", ZKScene::valutaPurchaseItemScene},
                            {"buy_bonus_window_scene_xml", "scenes/bonus.xml", ZKScene::buyBonusWindowScene},
                            {"buy_bonus_window_ui", "ui/bonus.lua", ZKScene::buyBonusWindowLayout},
                            {"short_of_money_window_scene_xml", "scenes/short_of_money.xml",
                             ZKScene::shortOfMoneyWindowScene},
                            {"short_of_money_window_ui", "ui/short_of_money.lua", ZKScene::shortOfMoneyWindowLayout},
                        });
}

// The texts of the message of want of money, as the shipped strings give them.
inline void setShortOfMoneyTexts(ZK::TextManager& texts)
{
    texts.setText("NOT_ENOUGH_SILVER_TEXT", u"This costs %d silver; you have %d.");
    texts.setText("NOT_ENOUGH_GOLD_TEXT", u"This costs %d gold; you have %d.");
}

// The message of want of money, if the shared store has made it.
inline ShortOfMoneyWindow* shortOfMoneyMessage()
{
    return BuyValutaWindowSingleton::hasInstance() ? BuyValutaWindowSingleton::getInstance()->findShortOfMoneyWindow()
                                                   : nullptr;
}

// What the message says while it is on screen: its title and text, or
// "(no message)" while it is not shown.
inline std::string shortOfMoneyShown()
{
    ShortOfMoneyWindow* message = shortOfMoneyMessage();
    if (message == nullptr || message->getState() == DialogWindow::kHidden)
        return "(no message)";
    auto textOf = [&](const char* name) {
        auto* node = dynamic_cast<AE::TextSceneNode*>(message->getRoot()->findChild(name));
        return node != nullptr ? ZK::wstringToString(node->getText()) : std::string();
    };
    return textOf("#title") + " / " + textOf("#text");
}

// The message is closed by its button, as the player closes it.
template <class Fixture>
void closeShortOfMoneyMessage(Fixture& f)
{
    ShortOfMoneyWindow* message = shortOfMoneyMessage();
    if (message == nullptr)
        return;
    f.framesUntil([&] { return message->getState() == DialogWindow::kShown; });
    AE::ISceneNode* button = message->getRoot()->findChild("btnClose");
    button->updateTransform();
    const ZK::Vector2 size = button->getSize();
    f.click(button->getWorldPosition() + ZK::Vector2(size.x * button->getScaleX(), size.y * button->getScaleY()) * 0.5f);
    f.framesUntil([&] { return message->getState() == DialogWindow::kHidden; });
}

class PurchaseWindowFixture
{
public:
    PurchaseWindowFixture()
    {
        addPurchaseContent(f.level());
        texts = std::make_unique<ZK::TextManager>();
        texts->setText("ACTION_LEFT_TIME", u"Sale ends in %02d:%02d:%02d");
        setShortOfMoneyTexts(*texts);
        setPurseAndPriceTexts(*texts);
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
        BuyValutaWindowSingleton::createInstance();
    }

    // The shared store goes as the application's destroy step lets it go.
    ~PurchaseWindowFixture() { BuyValutaWindowSingleton::destroyInstance(); }

    Profile& profile() { return *GameProperties::getInstance()->getProfile(); }
    BuyValutaWindow& sharedStore() { return *BuyValutaWindowSingleton::getInstance(); }

    // The text a node below `root` shows (empty when there is no such text node).
    static std::string textOf(AE::ISceneNode* root, const std::string& name)
    {
        auto* node = root != nullptr ? dynamic_cast<AE::TextSceneNode*>(root->findChild(name.c_str())) : nullptr;
        return node != nullptr ? ZK::wstringToString(node->getText()) : std::string();
    }

    // True when the sprite node `name` below `root` draws the sprite
    // `sprite` of the table `table` (the same texture).
    static bool showsSprite(AE::ISceneNode* root, const char* name, const char* table, const std::string& sprite)
    {
        auto* node = root != nullptr ? dynamic_cast<AE::SpriteSceneNode*>(root->findChild(name)) : nullptr;
        if (node == nullptr || node->getSprite() == nullptr)
            return false;
        ZK::Sprite* expected = ZK::SpriteManagerS::getInstance()->tryCreate(table, sprite);
        if (expected == nullptr)
            return false;
        const bool same = expected->getTexture(0) == node->getSprite()->getTexture(0);
        ZK::SpriteManagerS::getInstance()->release(expected);
        return same;
    }

    static bool playing(AE::ISceneNode* root, const char* marker)
    {
        AE::Marker* m = root != nullptr ? root->findMarker(marker) : nullptr;
        return m != nullptr && m->isPlaying();
    }

    // The row's best-offer badge is drawn ("profit" rather than "default").
    static bool badgeShown(AE::ISceneNode* row)
    {
        AE::ISceneNode* badge = row->findChild("profit_mark");
        return badge != nullptr && badge->isVisible() && badge->getColor().getAlphaByte() > 0;
    }

    // The middle of a sprite node, where a click hits it.
    static ZK::Vector2 centreOf(AE::ISceneNode* node)
    {
        node->updateTransform();
        const ZK::Vector2 size = node->getSize();
        return node->getWorldPosition() + ZK::Vector2(size.x * node->getScaleX(), size.y * node->getScaleY()) * 0.5f;
    }

    // A click on a list's row: the pointer rests over it, is pressed and
    // let go, a frame each (the list follows the pointer in its update).
    void clickRow(const ZK::Vector2& point)
    {
        f.press(point);
        f.frames(2);
        f.release(point);
        f.frames(1);
    }

    DialogFixture f;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
};

} // namespace ZKTest
