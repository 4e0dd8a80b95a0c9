// A menu's volume bar on the OpenGL layer: the thumb stands where its key
// frames put the value.
#include "dialogs/ingame_menu_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using ZKTest::DialogScene;
using ZKTest::SceneObject;

// Draws the in-game menu with a bar made by hand, whose numbers are small enough to read the
// thumb's place from single pixels.
class MenuPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void TearDown() override
    {
        // The menu is destroyed while the base fixture still stands. Its own member destructor
        // would run only after the base's TearDown.
        menu.reset();
        DialogPixelTest::TearDown();
    }

    // Writes a scene of an empty panel plus the given parts, and a layout script that names that
    // scene. The parts come by value so that they can be moved in; an empty list leaves a dialog
    // with just its panel.
    void addDialog(const std::string& uiScript, const std::string& table, std::vector<SceneObject> parts)
    {
        DialogScene scene;
        SceneObject panel;
        panel.type = "Node";
        panel.name = "panel";
        panel.parameters = ZKTest::visibleParameters(0, 0);
        scene.panel = at0(panel);
        for (SceneObject& part : parts)
            scene.texts.push_back(at0(std::move(part)));
        const std::string sceneId = uiScript + "_scene_xml";
        f.addFile(sceneId, "scenes/" + sceneId + ".xml", ZKTest::dialogSceneXml(scene));
        f.addFile(uiScript, "ui/" + uiScript + ".lua", ZKTest::dialogLayoutLua(table, sceneId, scene));
    }

    std::unique_ptr<IngameMenuWindow> menu;
};

TEST_F(MenuPixelTest, TheThumbStandsWhereItsKeysPutTheValue)
{
    image("red", 4, 4, [](int, int) { return std::array<unsigned char, 4>{255, 0, 0, 255}; });
    // The bar at (8, 20); its thumb, a red 4 x 4 square, travels 40 pixels
    // from its first key to its last.
    SceneObject thumb;
    thumb.type = "Node";
    thumb.name = "#thumb";
    thumb.parameters = ZKTest::visibleParameters(0, 0);
    // The keys at frames 0 and 24 lie 40 pixels apart, and the marker below names the same range
    // for the thumb.
    thumb.frames = {{0, thumb.parameters}, {24, ZKTest::visibleParameters(40, 0)}};
    thumb.children = {ZKTest::textureSpriteObject("knob", "red", 0, 0)};
    SceneObject bar;
    bar.type = "Node";
    bar.name = "#soundBar";
    bar.parameters = ZKTest::visibleParameters(8, 20);
    bar.frames = {{0, bar.parameters}, {24, bar.parameters}};
    bar.children = {thumb};
    bar.markers = ZKTest::markerElement("#thumbs", {{"#thumb", 0, 24}});
    addDialog("ingame_menu_ui", "InGameMenu", {bar});
    // Bare panels do for these two dialogs, since the test never opens them.
    addDialog("confirm_exit_level_window_ui", "ConfirmExitLevelWindow", {});
    addDialog("help_window_ui", "HelpWindow", {});
    menu = std::make_unique<IngameMenuWindow>();
    menu->open();
    stepUntil([&] { return menu->getState() == DialogWindow::kShown; });

    struct Case
    {
        // The bar starts at 8 and the travel is 40, so 0.5 puts the thumb at 8 + 0.5 * 40 = 28.
        float value;
        int thumbX; // the square's left edge in the workspace
    } cases[] = {{0.5f, 28}, {0.0f, 8}, {1.0f, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is set on the bar without the mouse, and one step passes before the frame is
        // drawn.
        menu->getSoundBar()->setValue(c.value);
        step();
        frame([&] { ui->render(); });
        // The dialog's fade-in ends a little short of opaque.
        for (int x : {8, 28, 48}) {
            // Each of the three places is read every time, so a thumb left at its former place
            // fails as well as one missing from the new place.
            const bool here = x == c.thumbX;
            expectNear(ws(x + 1, 21), here ? ZKTest::Rgb{255, 0, 0} : ZKTest::Rgb{0, 0, 0}, 32,
                       "x " + std::to_string(x));
        }
        // The square covers thumbX to thumbX + 3, so this pixel lies just beyond its right edge
        // and catches a stretched thumb.
        expectNear(ws(c.thumbX + 5, 21), {0, 0, 0}, 32, "past the square");
    }
}

} // namespace
