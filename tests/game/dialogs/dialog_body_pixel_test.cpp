// The shipped dialogs' bodies on the OpenGL layer: a dialog drawn over a
// patterned screen hides it wholly, so its body looks the same over any
// pattern (nothing of the map, the chips or another window shows through).
#include "animationeditor/scenenode.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/everyday_bonus_window.h"
#include "dialogs/ingame_menu_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "level_end_dialogs.h"
#include "map_dialogs.h"
#include "purchase_dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDesignW = 1024;
constexpr int kDesignH = 768;
// The squares of the screen's pattern, and the rim of the body left out
// (the panels' rounded corners let the screen show there by design).
constexpr int kSquare = 32;
constexpr int kRim = 24;

struct DialogCase
{
    const char* what;
    // The picture of its body.
    const char* body;
    // Makes and opens the dialog.
    std::function<std::unique_ptr<DialogWindow>()> open;
};

class DialogBodyPixelTest : public ZKTest::DialogPixelTest
{
protected:
    // The dialogs stand where the game puts them on its design screen.
    DialogBodyPixelTest()
    {
        windowSize = {kDesignW, kDesignH};
        designSize = {kDesignW, kDesignH};
    }

    void SetUp() override
    {
        DialogPixelTest::SetUp();
        // Fonts that draw nothing: the test looks at the bodies, not their texts.
        image("blank_glyph", 1, 1, [](int, int) { return std::array<unsigned char, 4>{0, 0, 0, 0}; });
        for (const char* font : {"system_font", "font2"})
            f.addFile(std::string(font) + "_fnt", std::string("fonts/") + font + ".lua",
                      "Image = \"blank_glyph\"\nCharList = { {32, 0, 0, 1, 1} }\n");
        ZKTest::addShippedArt(f, {"ui", "targets", "map", "social", "level"});
        ZKTest::addMadeFiles(f, {
                                    {"buy_bonus_window_scene_xml", "scenes/bonus.xml", ZKScene::buyBonusWindowScene},
                                    {"buy_bonus_window_ui", "ui/bonus.lua", ZKScene::buyBonusWindowLayout},
                                    {"everyday_bonus_window_scene_xml", "scenes/everyday.xml",
                                     ZKScene::everydayBonusWindowScene},
                                    {"everyday_bonus_window_ui", "ui/everyday.lua", ZKScene::everydayBonusWindowLayout},
                                    {"ingame_menu_scene_xml", "scenes/ingame.xml", ZKScene::ingameMenuScene},
                                    {"ingame_menu_ui", "ui/ingame.lua", ZKScene::ingameMenuLayout},
                                    // The menu makes its exit question and its help.
                                    {"confirm_exit_level_window_scene_xml", "scenes/confirm_exit.xml",
                                     ZKScene::confirmExitLevelWindowScene},
                                    {"confirm_exit_level_window_ui", "ui/confirm_exit.lua",
                                     ZKScene::confirmExitLevelWindowLayout},
                                    {"help_window_scene_xml", "scenes/help.xml", ZKScene::helpWindowScene},
                                    {"help_window_ui", "ui/help.lua", ZKScene::helpWindowLayout},
                                });
    }
    void TearDown() override
    {
        dialog.reset();
        DialogPixelTest::TearDown();
    }

    // A checkerboard of squares in two strongly different colours; `swapped`
    // gives every square the other colour.
    void pattern(bool swapped)
    {
        const std::uint32_t colours[2] = {0xFFFF20E0u, 0xFF10E020u};
        for (int y = 0; y < kDesignH; y += kSquare)
            for (int x = 0; x < kDesignW; x += kSquare) {
                const int which = ((x / kSquare + y / kSquare) % 2 + (swapped ? 1 : 0)) % 2;
                quad(static_cast<float>(x), static_cast<float>(y), kSquare, kSquare, colours[which]);
            }
    }

    // The screen's pixels with the dialog over the pattern.
    std::vector<unsigned char> shotOver(bool swapped)
    {
        frame([&] {
            pattern(swapped);
            ui->render();
        });
        return pixels;
    }

    std::unique_ptr<DialogWindow> dialog;
};

TEST_F(DialogBodyPixelTest, ADialogsBodyHidesWhatLiesUnderIt)
{
    const DialogCase cases[] = {
        {"the buy-bonus window", "bonus_panel",
         [] {
             auto w = std::make_unique<BuyBonusWindow>();
             w->setBonus(3, "bonus3", false);
             // Where the boosters' panel puts it: over the field's middle.
             w->moveTo(ZK::Vector2(kDesignW / 2.0f, kDesignH / 2.0f));
             return std::unique_ptr<DialogWindow>(std::move(w));
         }},
        {"the daily reward calendar", "panel",
         [] {
             auto w = std::make_unique<EverydayBonusWindow>();
             w->refresh();
             return std::unique_ptr<DialogWindow>(std::move(w));
         }},
        {"the level's menu", "panel",
         [] {
             auto w = std::make_unique<IngameMenuWindow>();
             w->open();
             return std::unique_ptr<DialogWindow>(std::move(w));
         }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        dialog = c.open();
        stepUntil([&] { return dialog->getState() == DialogWindow::kShown; });
        AE::ISceneNode* panel = dialog->getRoot()->findChild(c.body);
        ASSERT_NE(panel, nullptr);
        const ZK::Vector2 at = panel->getWorldPosition();
        const ZK::Vector2 size = panel->getSize();
        ASSERT_GT(size.x, 4.0f * kRim);
        ASSERT_GT(size.y, 4.0f * kRim);

        // The first frame loads the dialog's pictures.
        shotOver(false);
        const std::vector<unsigned char> one = shotOver(false);
        const std::vector<unsigned char> other = shotOver(true);
        ASSERT_EQ(one.size(), other.size());
        ASSERT_EQ(one.size(), static_cast<std::size_t>(kDesignW) * kDesignH * 4) << "the window is the design screen";
        EXPECT_NE(one[4], other[4]) << "the pattern beside the dialog changes between the shots";
        // The screen changes everywhere between the two shots: under the
        // body only the body may be seen.
        int seeThrough = 0;
        std::ostringstream first;
        for (int y = static_cast<int>(at.y) + kRim; y < static_cast<int>(at.y + size.y) - kRim; ++y)
            for (int x = static_cast<int>(at.x) + kRim; x < static_cast<int>(at.x + size.x) - kRim; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kDesignW + x) * 4;
                bool differs = false;
                for (int ch = 0; ch < 3; ++ch)
                    differs = differs || std::abs(one[i + ch] - other[i + ch]) > 1;
                if (!differs)
                    continue;
                if (seeThrough++ < 3)
                    first << " (" << x << ", " << y << "): " << int(one[i]) << "," << int(one[i + 1]) << ","
                          << int(one[i + 2]) << " vs " << int(other[i]) << "," << int(other[i + 1]) << ","
                          << int(other[i + 2]) << ";";
            }
        EXPECT_EQ(seeThrough, 0) << "body pixels that follow the screen under them:" << first.str();
        dialog->hide();
        stepUntil([&] { return dialog->getState() == DialogWindow::kHidden; });
        dialog.reset();
    }
}

} // namespace
