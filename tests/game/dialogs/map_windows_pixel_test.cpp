// The daily reward calendar on the OpenGL layer: after a refresh on day 3
// the first three days draw their check and the last two their coin.
#include "dialogs/everyday_bonus_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "game/dialogs/map_window_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using ZKTest::DialogScene;
using ZKTest::SceneObject;

// White and green differ by 255 in red and in blue, so the tolerance of 28 used below can't take
// one for the other.
constexpr ZKTest::Rgb kCoin{255, 255, 255};
constexpr ZKTest::Rgb kCheck{0, 255, 0};

// Builds a calendar out of flat coloured squares, so that one pixel read from the frame tells
// which sprite of a day is visible.
class MapWindowsPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void TearDown() override
    {
        // The window goes before the base fixture is torn down. Left to its member's destructor,
        // it would go only afterwards.
        calendar.reset();
        DialogPixelTest::TearDown();
    }
    // Registers a 6 x 6 opaque image of one colour. The callback ignores the pixel's place, so a
    // sample anywhere inside gives the same answer.
    void solid(const std::string& name, ZKTest::Rgb rgb)
    {
        image(name, 6, 6, [rgb](int, int) {
            return std::array<unsigned char, 4>{static_cast<unsigned char>(rgb.r), static_cast<unsigned char>(rgb.g),
                                                static_cast<unsigned char>(rgb.b), 255};
        });
    }

    std::unique_ptr<EverydayBonusWindow> calendar;
};

TEST_F(MapWindowsPixelTest, TheCalendarChecksTheDaysTakenAndShowsTheCoinsOfTheOthers)
{
    solid("coin", kCoin);
    solid("check", kCheck);
    f.addFile("test_sprites", "test.lua", "s_coin = { Image0 = \"coin\" }\ns_check = { Image0 = \"check\" }\n");
    // Day d's coin and check on one 6 x 6 square at (2 + 10 (d - 1), 2).
    DialogScene scene;
    scene.panel = at0(objectAt("Node", "panel", 0, 0));
    for (int d = 1; d <= 5; ++d) {
        SceneObject day = objectAt("Node", "#day_" + std::to_string(d), 2.0f + 10.0f * (d - 1), 2.0f);
        // Both sprites share one place, so the colour read there shows which one the window left
        // visible.
        day.children = {spriteAt("#silver", "test_sprites", "s_coin", 0, 0), spriteAt("#check", "test_sprites", "s_check", 0, 0)};
        scene.texts.push_back(at0(day));
    }
    const std::string sceneId = "everyday_bonus_window_scene_xml";
    f.addFile(sceneId, "scenes/everyday.xml", ZKTest::dialogSceneXml(scene));
    f.addFile("everyday_bonus_window_ui", "ui/everyday.lua",
              ZKTest::dialogLayoutLua("EverydayBonusWindow", sceneId, scene));

    // The day is set before the window is built and refreshed, so the refresh already finds day 3.
    ZKTest::setDailyRewardDay(*GameProperties::getInstance()->getProfile(), 3);
    calendar = std::make_unique<EverydayBonusWindow>();
    calendar->refresh();
    stepUntil([&] { return calendar->getState() == DialogWindow::kShown; });
    frame([&] { ui->render(); });

    for (int d = 1; d <= 5; ++d) {
        SCOPED_TRACE(d);
        // For day 3 x is 22 and the square covers 22 to 27: x + 3 = 25 falls inside it, x + 8 = 30
        // in the gap before day 4 at 32.
        const int x = 2 + 10 * (d - 1);
        // The dialog's fade-in ends a little short of opaque.
        expectNear(ws(x + 3, 5), d <= 3 ? kCheck : kCoin, 28, d <= 3 ? "the day's check" : "the day's coin");
        expectNear(ws(x + 8, 5), {0, 0, 0}, 16, "between two days");
    }
}

} // namespace
