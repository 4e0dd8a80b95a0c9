// The episode map on the OpenGL layer: a drag moves what the map draws with
// the pointer, and the top panel stays in sight above an open dialog.
#include "map/main_mode_map_state.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace {

using ZKTest::Rgb;
using ZKTest::SceneObject;

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kYellow{255, 255, 0};
// A faded-in dialog ends a few steps short of full opacity.
constexpr int kFaded = 16;

class Dialog : public DialogWindow
{
public:
    Dialog() : DialogWindow("pixel_dialog_ui", "PixelDialog", "gui") {}
};

// A 256 x 192 design in the fixture's 80 x 48 window: one pixel is four
// units. The map is blue ground with a red quad of 40 units at (20, 60); its
// camera may go 200 units left or right. The interface's top panel is a
// green quad of 64 x 32 units at the top left; the dialog is yellow and
// covers the whole design.
class MapPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void SetUp() override
    {
        DialogPixelTest::SetUp();
        settings.designWidth = 256;
        settings.designHeight = 192;
        auto plain = [](std::array<unsigned char, 4> c) { return [c](int, int) { return c; }; };
        image("blue", 64, 48, plain({0, 0, 255, 255}));
        image("red", 8, 8, plain({255, 0, 0, 255}));
        image("green", 16, 8, plain({0, 255, 0, 255}));
        image("yellow", 64, 48, plain({255, 255, 0, 255}));

        SceneObject camera;
        camera.type = "MovieCamera";
        camera.name = "#camera";
        camera.parameters = ZKTest::withAttribute(ZKTest::visibleParameters(0, 0), "ParallaxEnabled", "0");
        camera.frames = {{0, camera.parameters}};
        camera.activationFrames = {0};
        camera.markers = ZKTest::markerElement("#h:bound-hor:-200,456") + ZKTest::markerElement("#h:bound-ver:0,192");
        f.addFile("pixel_map_xml", "scenes/pixel_map.xml",
                  ZKTest::writeScene({ZKTest::scaledTextureSprite("ground", "blue", -256, 0, 12.0f),
                                      ZKTest::scaledTextureSprite("mark", "red", 20, 60, 5.0f), camera}));
        f.addFile("pixel_panel_xml", "scenes/pixel_panel.xml",
                  ZKTest::writeScene({ZKTest::scaledTextureSprite("top_panel", "green", 0, 0, 4.0f)}));
        f.addFile("map_interface_ui", "ui/map_interface.lua",
                  "MapInterface = {\n  id = \"MapInterface\",\n  class = \"UIWidget\",\n" +
                      ZKScene::layoutIdleState("MapInterface", "  ") +
                      "  childs = {\n    { id = \"gui\", class = \"UISceneNode\", scene = \"pixel_panel_xml\",\n" +
                      ZKScene::layoutIdleState("gui", "      ") + "    },\n  },\n}\n");
        ZKTest::DialogScene cover;
        cover.panel = at0(ZKTest::scaledTextureSprite("panel", "yellow", 0, 0, 4.0f));
        f.addFile("pixel_dialog_scene_xml", "scenes/pixel_dialog.xml", ZKTest::dialogSceneXml(cover));
        f.addFile("pixel_dialog_ui", "ui/pixel_dialog.lua",
                  ZKTest::dialogLayoutLua("PixelDialog", "pixel_dialog_scene_xml", cover));
        // The map makes its menu (with its help and credits) at each load;
        // they are never opened here.
        const std::pair<const char*, const char*> menus[] = {
            {"map_menu_ui", "MapMenu"}, {"help_window_ui", "HelpWindow"}, {"authors_window_ui", "AuthorsWindow"}};
        for (const auto& [id, table] : menus)
            f.addFile(id, std::string("ui/") + table + ".lua",
                      ZKTest::dialogLayoutLua(table, "pixel_dialog_scene_xml", cover));

        map = std::make_unique<MainModeMapState>();
        map->setPointerSource([this] { return pointer; });
        map->setMapScene(AE::ISceneNode::loadScene("pixel_map_xml"));
        ASSERT_NE(map->getMapScene(), nullptr);
        map->load();
        ASSERT_TRUE(map->isLoaded());
        ASSERT_NE(map->getTopPanel().panel, nullptr);
    }
    void TearDown() override
    {
        map.reset();
        ui->update(); // the released interface goes
        DialogPixelTest::TearDown();
    }

    // One frame as the application runs it, with the pointer at (x, y) in
    // design units: the clock, the UI manager, the dialogs, then the map's
    // update (20 ms) and its drawing.
    void mapStep(int x, int y, bool pressed = false, bool released = false, bool down = false)
    {
        pointer = PointerSample{Point(x, y), pressed, released, down};
        step();
        map->update(0.02f);
        frame([&] { map->render(); });
    }
    void idle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            mapStep(pointer.position.x, pointer.position.y);
    }
    // The window pixel of the design point (x, y).
    Rgb design(int x, int y) const { return ws(x / 4, y / 4); }

    std::unique_ptr<MainModeMapState> map;
    PointerSample pointer;
};

TEST_F(MapPixelTest, AMarkedQuadFollowsADragAndIsDrawnAHundredUnitsFurtherRight)
{
    idle(2);
    expectNear(design(40, 80), kRed, 8, "the quad before the drag");
    expectNear(design(140, 80), kBlue, 8, "ground where the drag takes it");

    mapStep(60, 120, true, false, true);
    mapStep(110, 120, false, false, true);
    mapStep(160, 120, false, false, true);
    mapStep(160, 120, false, true, false); // released where it stopped: no throw
    idle(5);
    EXPECT_EQ(map->getCameraPosition(), ZK::Vector2(-100.0f, 0.0f)) << "within the range: no settling";
    expectNear(design(140, 80), kRed, 8, "the quad a hundred units further right");
    expectNear(design(40, 80), kBlue, 8, "ground where it was");
}

TEST_F(MapPixelTest, TheTopPanelDrawsAboveAnOpenDialog)
{
    idle(2);
    expectNear(design(20, 10), kGreen, 8, "the top panel over the map");
    expectNear(design(200, 150), kBlue, 8, "the map");
    Dialog dialog;
    dialog.show(true);
    for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kShown; ++i)
        idle(1);
    ASSERT_EQ(dialog.getState(), DialogWindow::kShown);
    idle(1);
    expectNear(design(200, 150), kYellow, kFaded, "the dialog covers the map");
    expectNear(design(20, 10), kGreen, 8, "and the top panel lies above the dialog");
    dialog.hide();
    for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kHidden; ++i)
        idle(1);
    idle(1);
    expectNear(design(200, 150), kBlue, 8, "the closed dialog uncovers the map");
    expectNear(design(20, 10), kGreen, 8, "the top panel stays");
}

} // namespace
