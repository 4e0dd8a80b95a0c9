// The shipped scenes of the map's small dialogs carry every node and marker
// their dialogs look up, draw pictures that exist and name texts that the
// strings hold.
#include "map_dialogs.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/shipped_media_fixture.h"
#include "sprite_manager.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Table-driven checks for four small dialogs of the map. One pass loads each scene through the
// fixture's load and tries the names its dialog uses, the shared markers and every sprite node.
// Closer checks then follow inside the calendar's days, the holiday's items and the heart's buy
// panel, where the same child names repeat or the parent matters. The fixture's sprite and text
// managers answer the last two lists, which no scene lookup covers.
class ShippedMapDialogsTest : public ZKTest::ShippedScenesTest
{
};

TEST_F(ShippedMapDialogsTest, EachSceneHoldsWhatItsDialogLooksUp)
{
    struct Case
    {
        const char* scene;
        std::vector<std::string> nodes;
        // Names from the list above that must be text nodes as well; an empty list, as in the
        // blocker's case, skips that check.
        std::vector<std::string> texts;
    } cases[] = {
        {"everyday_bonus_window_scene_xml",
         {"#award", "#today_panel_1", "#today_panel_2", "#today_1", "#today_2:silver", "#today_2:gold", "btnOk"},
         {"#today_1", "#today_2:silver", "#today_2:gold"}},
        {"holiday_purchase_window_scene_xml",
         {"#item0", "#item1", "#item2", "#price", "#price_valuta", "#image", "btnBuy", "btnClose"},
         {"#price", "#price_valuta"}},
        {"buy_heart_window_scene_xml",
         {"#timeText", "#timeTextTitle", "buy_panel", "btnBuy", "#heart_price", "btnAskFriends", "btnClose"},
         {"#timeText", "#heart_price"}},
        {"blocker_message_window_scene_xml", {"btnBuyStars", "btnClose"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        AE::ISceneNode* scene = load(c.scene);
        // A null scene ends the whole test, later cases included, because the lookups below go
        // through the pointer.
        ASSERT_NE(scene, nullptr);
        for (const std::string& name : c.nodes)
            EXPECT_NE(scene->findChild(name.c_str()), nullptr) << name;
        // The cast yields null both for a missing node and for a node of another kind, so either
        // one fails here.
        for (const std::string& name : c.texts)
            EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(scene->findChild(name.c_str())), nullptr) << name;
        for (const char* marker : {"init", "show", "hide"})
            EXPECT_NE(scene->findMarker(marker), nullptr) << marker;
        // Goes by node type and not by name, so a sprite that the table does not list still needs
        // its picture.
        for (AE::ISceneNode* node : scene->getDescendants()) {
            if (auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(node)) {
                EXPECT_NE(sprite->getSprite(), nullptr) << node->getName();
            }
        }
    }

    AE::ISceneNode* calendar = load("everyday_bonus_window_scene_xml");
    for (int d = 1; d <= 5; ++d) {
        AE::ISceneNode* day = calendar->findChild(("#day_" + std::to_string(d)).c_str());
        ASSERT_NE(day, nullptr) << d;
        // The search starts at the day, so each of "#day_1" to "#day_5" needs its own set of these
        // children.
        for (const char* child : {"#silver", "#check", "#sub_next", "#sub_current"})
            EXPECT_NE(day->findChild(child), nullptr) << d << child;
        for (const char* amount : {"#amount_s", "#amount_g"})
            EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(day->findChild(amount)), nullptr) << d << amount;
    }
    AE::ISceneNode* holiday = load("holiday_purchase_window_scene_xml");
    for (int i = 0; i < 3; ++i) {
        AE::ISceneNode* item = holiday->findChild(("#item" + std::to_string(i)).c_str());
        EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(item->findChild("#icon")), nullptr) << i;
        EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(item->findChild("#amount")), nullptr) << i;
    }
    EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(holiday->findChild("#image")), nullptr);
    // The buy button lies in its panel, which the layout hides as its parent.
    AE::ISceneNode* heart = load("buy_heart_window_scene_xml");
    // Compares node pointers: the "btnBuy" found from the root has to be the very node inside the
    // panel, not a second one of the same name.
    EXPECT_EQ(heart->findChild("buy_panel")->findChild("btnBuy"), heart->findChild("btnBuy"));

    for (const char* sprite : {"s_Layer_3_panel_valuta_psd", "s_Layer_4_panel_valuta_psd", "s_Layer_5_panel_valuta_psd"})
        EXPECT_NE(sprites->tryCreate("targets_sprites", sprite, "default"), nullptr) << sprite;
    // A key the strings lack comes back as the error text, so differing from it means the key is
    // there.
    for (const char* key :
         {"EVERYDAY_BONUS_TITLE", "EVERYDAY_DAY_1", "EVERYDAY_DAY_5", "EVERYDAY_TAKEN", "EVERYDAY_TODAY", "EVERYDAY_OK",
          "HOLIDAY_TITLE", "HOLIDAY_PRICE", "BUY_HEART_TITLE", "BUY_HEART_TIME_TITLE", "BUY_HEART_BUY",
          "BUY_HEART_ASK_FRIENDS", "BLOCKER_TITLE", "BLOCKER_TEXT", "BLOCKER_BUY_STARS", "INFO_BUY"})
        EXPECT_NE(texts->getText(key), ZK::TextManager::getErrorText()) << key;
}

} // namespace
