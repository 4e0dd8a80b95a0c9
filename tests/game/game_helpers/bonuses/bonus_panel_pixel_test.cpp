// The boosters panel on the OpenGL layer: at a turned "bonusPanel" anchor
// the row of slots turns with it and every button stays upright.
#include "game_helpers/bonuses/bonus_gold_helper.h"

#include "dialogs/dialog_window_manager.h"
#include "game/game_helpers/bonuses/bonus_panel_fixture.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "profile.h"
#include "store/store.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "tutorial/tutorial_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using ZKTest::FieldFixture;
using ZKTest::Rgb;
using ZKTest::SceneObject;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};

// A node without key frames: its turn is the panel's to set.
SceneObject plainNode(const std::string& name, float x, float y)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = ZKTest::visibleParameters(x, y);
    return o;
}

class BonusPanelPixelTest : public ZKTest::GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        ZKTest::addShippedContent([&](const std::string& id, const std::string& file, const std::string& bytes) {
            f.addFile(id, file, bytes);
        });
        // A 16 x 16 picture, red above its middle and blue below.
        image("two_tone", 16, 16, [](int, int y) {
            return y < 8 ? std::array<unsigned char, 4>{255, 0, 0, 255} : std::array<unsigned char, 4>{0, 0, 255, 255};
        });
        // Slots 16 pixels apart along the row; each button the picture
        // centred on its slot.
        std::vector<SceneObject> slots;
        for (int i = 0; i < 5; ++i) {
            SceneObject slot = plainNode("#bonus:" + std::to_string(i), 16.0f * i, 0.0f);
            slot.children = {plainNode("#lock_icon", 0, 0)};
            slots.push_back(slot);
        }
        f.addFile("busters_panel_scene_xml", "scenes/pixel_panel.xml", ZKTest::writeScene(slots));
        const std::string button = ZKTest::writeScene(
            {ZKTest::textureSpriteObject("#face", "two_tone", -8.0f, -8.0f), plainNode("#center", 0, 0)});
        f.addFile("artemida_bonus_button_xml", "scenes/pixel_artemida.xml", button);
        f.addFile("ares_bonus_button_xml", "scenes/pixel_ares.xml", button);

        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        ui = std::make_unique<ZK::UIManager>();
        states = std::make_unique<GameStateManager>();
        dialogs = std::make_unique<ZKTest::DialogsForTests>();
        texts = std::make_unique<ZK::TextManager>();
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
    }
    void TearDown() override
    {
        panel.reset();
        if (dialogs)
            dialogs->update(0.0f);
        properties.reset();
        store.reset();
        texts.reset();
        dialogs.reset();
        states.reset();
        TutorialManager::destroyInstance();
        ui.reset();
        commands.reset();
        GLRenderTest::TearDown();
    }

    FieldFixture f;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> ui;
    std::unique_ptr<GameStateManager> states;
    std::unique_ptr<ZKTest::DialogsForTests> dialogs;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<BonusGoldHelper> panel;
};

TEST_F(BonusPanelPixelTest, AtATurnedAnchorTheRowTurnsAndTheButtonsStayUpright)
{
    properties->getProfile()->addUnlockedBonus(3);
    properties->getProfile()->addUnlockedBonus(4);
    panel = std::make_unique<BonusGoldHelper>(nullptr);
    panel->reset();
    panel->setPanelPlacement(ZK::Vector2(32.0f, 12.0f), 90.0f);
    frame([&] { panel->drawOverField(); });

    // The second button lies 16 pixels along the turned row: straight
    // below or above the first.
    const ZK::Vector2 second = panel->getBonusButtonCenter(4);
    ASSERT_NEAR(second.x, 32.0f, 0.01f);
    ASSERT_NEAR(std::abs(second.y - 12.0f), 16.0f, 0.01f);
    struct Button
    {
        int x, y;
        const char* what;
    } buttons[] = {{32, 12, "first button"}, {32, static_cast<int>(second.y), "second button"}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.what);
        // Upright: red over blue; a button turned with the row would have
        // its colours side by side.
        expectNear(ws(b.x, b.y - 5), kRed, 16, "above the middle");
        expectNear(ws(b.x, b.y + 5), kBlue, 16, "below the middle");
        expectNear(ws(b.x - 5, b.y - 5), kRed, 16, "above the middle, left");
        expectNear(ws(b.x + 5, b.y + 5), kBlue, 16, "below the middle, right");
    }
    expectNear(ws(12, 12), kBlack, 8, "nothing beside the turned row");
}

} // namespace
