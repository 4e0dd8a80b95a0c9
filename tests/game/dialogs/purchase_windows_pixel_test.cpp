// The purchase dialogs on the OpenGL layer: the star store's rows stand one
// under another inside the list's window, each with its picture and its
// price's mark, and the buy-bonus window draws its panel where it is moved.
#include "animationeditor/scenenode.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/buy_valuta_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::DialogScene;
using ZKTest::SceneObject;

// Pairs a picture's name with the one colour it is filled with, so that a pixel read from the
// screen tells which picture was drawn there.
struct Colour
{
    const char* image;
    ZKTest::Rgb rgb;
};

// The pictures of the four star packs.
constexpr Colour kPacks[] = {
    {"pack1", {255, 0, 0}}, {"pack2", {0, 255, 0}}, {"pack3", {0, 0, 255}}, {"pack4", {255, 255, 0}}};

class PurchaseWindowsPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void SetUp() override
    {
        DialogPixelTest::SetUp();
    }
    void TearDown() override
    {
        // The dialogs go before the base class takes down the layer they were built on; left to
        // the destructor, they would outlive it.
        bonus.reset();
        valuta.reset();
        DialogPixelTest::TearDown();
    }

    void solid(const std::string& name, int w, int h, ZKTest::Rgb rgb)
    {
        // The painter ignores the coordinates, so each pixel gets the same colour, and the alpha
        // of 255 keeps what lies behind from mixing in.
        image(name, w, h, [rgb](int, int) {
            return std::array<unsigned char, 4>{static_cast<unsigned char>(rgb.r), static_cast<unsigned char>(rgb.g),
                                                static_cast<unsigned char>(rgb.b), 255};
        });
    }

    std::unique_ptr<BuyValutaWindow> valuta;
    std::unique_ptr<BuyBonusWindow> bonus;
};

TEST_F(PurchaseWindowsPixelTest, TheStarStoresRowsStandInsideTheListWithTheirPictures)
{
    std::string packs;
    for (int i = 0; i < 4; ++i) {
        solid(kPacks[i].image, 8, 8, kPacks[i].rgb);
        packs += "s_star_valuta_sale_" + std::to_string(i + 1) + " = { Image0 = \"" + kPacks[i].image + "\" }\n";
    }
    // The four sprites are gathered into one table and registered once, after the pictures they
    // name have been made.
    f.addFile("map_sprites", "map.lua", packs);
    solid("silver_mark", 4, 4, {255, 255, 255});
    f.addFile("targets_sprites", "targets.lua", "s_Layer_4_panel_valuta_psd = { Image0 = \"silver_mark\" }\n");
    // The list's window: 60 x 44 at (2, 2), unseen.
    image("mask", 60, 44, [](int, int) { return std::array<unsigned char, 4>{0, 0, 0, 0}; });
    // The mask has an alpha of 0, so it gives the list its size without drawing anything itself.
    f.addFile("test_sprites", "test.lua", "s_mask = { Image0 = \"mask\" }\n");
    SceneObject list = objectAt("Node", "list", 2, 2);
    SceneObject rows = objectAt("Node", "#list", 0, 0);
    // Sets the gap between rows to 1 pixel; with rows 10 high, each row starts 11 below the one
    // before.
    rows.markers = ZKTest::markerElement("#indent:1");
    list.children = {spriteAt("#mask", "test_sprites", "s_mask", 0, 0), rows};
    DialogScene scene;
    scene.panel = at0(objectAt("Node", "panel", 0, 0));
    scene.texts = {at0(list)};
    const std::string sceneId = "buy_valuta_window_scene_xml";
    f.addFile(sceneId, "scenes/valuta.xml", ZKTest::dialogSceneXml(scene));
    std::string layout = ZKTest::dialogLayoutLua("BuyValutaWindow", sceneId, scene);
    // The list widget is put in just before the end of the last list of children in the generated
    // layout. The searched text has to match that ending character for character: if it is not
    // found, rfind gives npos and insert throws std::out_of_range.
    layout.insert(layout.rfind("      } },\n  },\n}\n"),
                  "        { id = \"list\", class = \"UISceneList\", scene = \"@parent" + sceneId + "/" +
                      ZKTest::kDialogGroup + "/" + ZKTest::dialogPlaceName("list") +
                      "/list\",\n          states = { { id = \"onIdle\", propertyChanges = {\n"
                      "            { target = \"list\", property = \"transparency\", duration = 0, value = 1 } } } } },\n");
    f.addFile("buy_valuta_window_ui", "ui/valuta.lua", layout);
    // A row: 60 x 10, its picture 8 x 8 at (2, 1), the price's mark at (50, 3).
    SceneObject button = objectAt("Node", "#btn:purchaseItem", 40, 0);
    button.children = {spriteAt("#btnIcon", "targets_sprites", "s_Layer_4_panel_valuta_psd", 10, 3)};
    // The row's scene names the first pack's sprite for every row, so the colours checked later
    // prove that the window puts each pack's own picture in. The "#size" marker gives the row its
    // 60 x 10.
    f.addFile("valuta_purchase_item_xml", "scenes/row.xml",
              ZKTest::writeScene({spriteAt("#icon", "map_sprites", "s_star_valuta_sale_1", 2, 1), button},
                                 ZKTest::markerElement("#size:60/10")));

    valuta = std::make_unique<BuyValutaWindow>();
    valuta->open(3, true);
    ASSERT_EQ(valuta->getList()->getItemCount(), 4);
    stepUntil([&] { return valuta->getState() == DialogWindow::kShown; });
    frame([&] { ui->render(); });

    // Row i's top at 2 + 11 i: the list's top plus the rows and gaps above.
    for (int i = 0; i < 4; ++i) {
        const int top = 2 + 11 * i;
        SCOPED_TRACE(i);
        // The dialog's fade-in ends a little short of opaque.
        expectNear(ws(4 + 4, top + 1 + 4), kPacks[i].rgb, 28, "the row's own picture");
        // The 4 x 4 mark starts at 2 + 40 + 10 = 52 across and 3 below the row's top; adding 2
        // both ways reads its middle.
        expectNear(ws(2 + 50 + 2, top + 3 + 2), {255, 255, 255}, 28, "the silver mark on its button");
        // The first line below the 10-high row: for row 0 that is y = 12. It would be coloured if
        // the rows stood without a gap or overlapped.
        expectNear(ws(4 + 4, top + 10), {0, 0, 0}, 16, "the gap under the row");
    }
    // The picture ends at x = 10 and the mark starts at 52, so black at 30 also shows that the
    // mask is not drawn.
    expectNear(ws(30, 5), {0, 0, 0}, 16, "between a row's picture and its button");
}

TEST_F(PurchaseWindowsPixelTest, TheBuyBonusWindowDrawsItsPanelWhereItIsMoved)
{
    solid("bonus_panel", 12, 10, {255, 0, 255});
    f.addFile("test_sprites", "test.lua", "s_panel = { Image0 = \"bonus_panel\" }\n");
    // The art the window loads for the bonus; this scene draws none of it.
    solid("unseen", 1, 1, {0, 0, 0});
    f.addFile("ui_sprites", "ui.lua",
              "s_buster_artem_busters_psd = { Image0 = \"unseen\" }\n"
              "s_bonus_valuta_silver_ui_p_psd = { Image0 = \"unseen\" }\n");
    // "root_group" has no key, which would put it back at every update.
    SceneObject group = objectAt("Node", "root_group", 0, 0);
    group.frames.clear();
    // The panel is the only thing drawn in this scene and hangs from "root_group", so its pixels
    // show where the move has put that group.
    group.children = {spriteAt("panel", "test_sprites", "s_panel", 0, 0)};
    SceneObject holder = objectAt("Node", "holder", 0, 0);
    holder.children = {group};
    DialogScene scene;
    scene.panel = at0(objectAt("Node", "back", 0, 0));
    scene.texts = {at0(holder)};
    const std::string sceneId = "buy_bonus_window_scene_xml";
    f.addFile(sceneId, "scenes/bonus.xml", ZKTest::dialogSceneXml(scene));
    f.addFile("buy_bonus_window_ui", "ui/bonus.lua", ZKTest::dialogLayoutLua("BuyBonusWindow", sceneId, scene));

    bonus = std::make_unique<BuyBonusWindow>();
    // There is no separate call to open: after setBonus and moveTo, running frames is enough to
    // bring the window to kShown.
    bonus->setBonus(3, "bonus3", false);
    bonus->moveTo(ZK::Vector2(30.0f, 20.0f));
    stepUntil([&] { return bonus->getState() == DialogWindow::kShown; });
    frame([&] { ui->render(); });
    // Moved to (30, 20), the 12 x 10 panel covers x 30 to 41 and y 20 to 29. This point and the
    // next lie at opposite corners inside it, and the two after them just outside.
    expectNear(ws(31, 21), {255, 0, 255}, 28, "the panel's top left at the point");
    expectNear(ws(41, 29), {255, 0, 255}, 28, "its bottom right");
    expectNear(ws(29, 19), {0, 0, 0}, 16, "before the point");
    expectNear(ws(43, 31), {0, 0, 0}, 16, "past the panel");
    // An unmoved panel would cover x 0 to 11 and y 0 to 9, so this point would be magenta.
    expectNear(ws(5, 5), {0, 0, 0}, 16, "nothing left at the origin");
}

} // namespace
