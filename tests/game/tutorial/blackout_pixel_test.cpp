// The blackouts on the OpenGL layer (a 64 x 48 design area): over a white
// frame the mask blackout leaves its hole white and halves the rest, the
// solid blackout halves everything, and a window's blackout lies under the
// window's own widgets.
#include "tutorial/blackout.h"

#include "dialog_scene.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "support/scene_writer.h"
#include "tutorial/tutorial_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using ZKTest::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kHalf{127, 127, 127};
constexpr Rgb kRed{255, 0, 0};
constexpr std::uint32_t kWhiteArgb = 0xFFFFFFFFu;

using Texel = std::array<unsigned char, 4>;

class BlackoutPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void SetUp() override
    {
        DialogPixelTest::SetUp();
        // A 16 x 16 mask: an opaque black border of 4 texels round a clear hole.
        image("mask", 16, 16, [](int x, int y) {
            const bool hole = x >= 4 && x < 12 && y >= 4 && y < 12;
            return hole ? Texel{0, 0, 0, 0} : Texel{0, 0, 0, 255};
        });
        image("red", 16, 16, [](int, int) { return Texel{255, 0, 0, 255}; });
        f.addFile("mask_sprites", "art/mask_sprites.lua",
                  ZKTest::spriteDescriptionLua({ZKTest::SpriteTable{"s_mask", "mask", {0, 0, 16, 16}, {}}}));
    }
};

TEST_F(BlackoutPixelTest, TheMaskBlackoutLeavesItsHoleBrightAndHalvesTheRest)
{
    MaskBlackout blackout("mask_sprites", "s_mask");
    blackout.setTarget({20.0f, 10.0f});
    frame([&] {
        quad(0, 0, 64, 48, kWhiteArgb);
        blackout.render();
    });
    // The inset mask's 10 texels span the hole's 16 pixels: its clear texels
    // 4..11 cover about x 22..34 and y 12..24.
    expectNear(ws(28, 18), kWhite, 2, "the middle of the hole");
    struct Case
    {
        int x, y;
        const char* what;
    } dimmed[] = {
        {2, 2, "the top-left corner of the design area"},
        {60, 44, "the bottom-right corner"},
        {28, 3, "above the hole"},
        {28, 40, "below the hole"},
        {8, 18, "left of the hole"},
        {50, 18, "right of the hole"},
        {20, 10, "the mask's own border"},
    };
    for (const Case& c : dimmed)
        expectNear(ws(c.x, c.y), kHalf, 2, c.what);
}

TEST_F(BlackoutPixelTest, TheSolidBlackoutHalvesTheWholeDesignArea)
{
    SolidBlackout blackout;
    frame([&] {
        quad(0, 0, 64, 48, kWhiteArgb);
        blackout.render();
    });
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 24}, std::pair{62, 46}, std::pair{5, 40}})
        expectNear(ws(x, y), kHalf, 2, "at " + std::to_string(x) + "," + std::to_string(y));
}

TEST_F(BlackoutPixelTest, TheWindowsBlackoutLiesUnderTheWindowsOwnWidgets)
{
    // A window whose scene is one red 16 x 16 square round its origin.
    ZKTest::SceneObject square = ZKTest::textureSpriteObject("#square", "red", -8.0f, -8.0f);
    ZKTest::SceneObject group;
    group.type = "Node";
    group.name = "#window";
    group.parameters = ZKTest::visibleParameters(0.0f, 0.0f);
    group.frames = {{0, group.parameters}, {2, group.parameters}};
    group.children = {square};
    const std::string markers = ZKTest::markerElement("show", {{"#window", 0, 1}}) +
                                ZKTest::markerElement("hide", {{"#window", 1, 2}});
    f.addFile("tw_scene_xml", "scenes/tw.xml", ZKTest::writeScene({group}, markers));
    f.addFile("tutorial_window_ui", "ui/tw.lua",
              "TutorialWindow = { id = \"TutorialWindow\", class = \"UIWidget\",\n" +
                  ZKScene::layoutIdleState("TutorialWindow", "  ") +
                  "  childs = { { id = \"gui\", class = \"UISceneNode\", scene = \"tw_scene_xml\",\n" +
                  ZKScene::layoutIdleState("gui", "    ") + "  } } }\n");

    TutorialWindow window(false, false, nullptr);
    window.setBlackout(new SolidBlackout());
    window.show({0.0f, 0.0f});
    for (int i = 0; i < 6; ++i)
        step();
    frame([&] {
        quad(0, 0, 64, 48, kWhiteArgb);
        ui->render();
    });
    // Scene colours blend in bytes: the square ends a few steps short of full
    // red, where under the dimmer it would be about half of it.
    expectNear(ws(32, 24), kRed, 16, "the window's square, in the middle of the design area, is not dimmed");
    expectNear(ws(4, 4), kHalf, 2, "the screen beside it is");

    window.hide();
    frame([&] {
        quad(0, 0, 64, 48, kWhiteArgb);
        ui->render();
    });
    expectNear(ws(4, 4), kWhite, 2, "hiding takes the dimming away at once");
}

} // namespace
