// Progress bars, scroll areas, list views and text edits on a real OpenGL
// context.
#include "fast_sprite.h"
#include "file_system.h"
#include "gl_ui_fixture.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "input_manager_sdl.h"
#include "support/sdl_events.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::UIWidget;
using ZK::Vector2;
using ZKTest::Rgb;

// A shown top-level root for the widgets of each test.
class GLUIControlsTest : public ZKTest::GLUITest
{
protected:
    void SetUp() override
    {
        GLUITest::SetUp();
        root = new UIWidget("root", nullptr);
        manager->addTopLevelWidget(root);
        manager->onWidgetShown(root);
    }

    // An opaque image: the left `split` columns in `left`, the rest in `right`.
    void opaque(const std::string& id, int w, int h, std::array<unsigned char, 3> left, int split = 0,
                std::array<unsigned char, 3> right = {0, 0, 0})
    {
        image(id, w, h, [&](int x, int) {
            const auto& c = (split == 0 || x < split) ? left : right;
            return std::array<unsigned char, 4>{c[0], c[1], c[2], 255};
        });
    }
    // A sprite widget over an image, owning its fast sprite.
    ZK::UISprite* sprite(UIWidget* parent, const std::string& name, const std::string& imageId, Vector2 position)
    {
        auto* widget = new ZK::UISprite(name, fastSprites->createFromImage(imageId), parent, true);
        widget->setPosition(position);
        parent->addChild(widget);
        return widget;
    }
    // Two frames of the manager's update and render: the first one uploads
    // the textures.
    void show()
    {
        for (int i = 0; i < 2; ++i) {
            manager->update();
            frame([&] { manager->render(); });
        }
    }

    UIWidget* root = nullptr;
};

// The fill is 32 pixels: red, then green from column 16. At 0.5 its first
// half shows (all red) over 16 pixels; a squeezed fill would show green.
TEST_F(GLUIControlsTest, HalfFullBarShowsTheFirstHalfOfItsFillAndItsThumb)
{
    opaque("fill_image", 32, 8, {255, 0, 0}, 16, {0, 255, 0});
    opaque("thumb_image", 4, 4, {0, 0, 255});
    auto* bar = new ZK::UIProgressBar("bar", root);
    root->addChild(bar);
    bar->setPosition(Vector2(4.0f, 4.0f));
    bar->setFillName("fill");
    bar->setThumbName("thumb");
    sprite(bar, "fill", "fill_image", Vector2(0.0f, 0.0f));
    sprite(bar, "thumb", "thumb_image", Vector2(0.0f, 20.0f));
    bar->setValue(0.5f);
    show();

    for (int x : {4, 12, 19})
        expectNear(ws(x, 8), {255, 0, 0}, 0, "fill column " + std::to_string(x));
    for (int x : {21, 28, 35})
        expectNear(ws(x, 8), {0, 0, 0}, 0, "beyond the fill at " + std::to_string(x));
    // The thumb: 0.5 x 32 - 2 from the bar's left edge.
    expectNear(ws(4 + 15, 25), {0, 0, 255}, 0, "thumb");
    expectNear(ws(4 + 13, 25), {0, 0, 0}, 0, "left of the thumb");
    expectNear(ws(4 + 18, 25), {0, 0, 0}, 0, "right of the thumb");
}

// The view is 20 x 20 at (10, 10); the child reaches from x 22 to 38.
TEST_F(GLUIControlsTest, ScrollAreaClipsAChildCrossingItsEdge)
{
    opaque("white_image", 16, 16, {255, 255, 255});
    auto* area = new ZK::UIScrollArea("area", root);
    root->addChild(area);
    area->setPosition(Vector2(10.0f, 10.0f));
    area->setViewSize(Vector2(20.0f, 20.0f));
    sprite(area, "child", "white_image", Vector2(12.0f, 2.0f));
    show();

    expectNear(ws(24, 14), {255, 255, 255}, 0, "inside the view");
    expectNear(ws(29, 14), {255, 255, 255}, 0, "at the view's edge");
    expectNear(ws(32, 14), {0, 0, 0}, 0, "beyond the view's edge");
    expectNear(ws(24, 31), {0, 0, 0}, 0, "below the view");
}

// The caret of an empty text edit with a white font: hidden for a blink
// timer of 0.5, shown at 1.5, hidden again at 2.5.
TEST_F(GLUIControlsTest, CaretShowsThenHidesAcrossABlink)
{
    opaque("glyph_image", 16, 16, {255, 255, 255});
    file("edit_fnt", "Image = \"glyph_image\"\nCharList = { {32, 0, 0, 4, 12}, {87, 0, 0, 8, 12}, {124, 0, 0, 2, 12} }\n",
         ".lua");
    auto* edit = new ZK::UITextEdit("edit", root);
    root->addChild(edit);
    edit->setPosition(Vector2(32.0f, 24.0f));
    edit->setMaxLength(4);
    auto* caption = new ZK::UILabel("caption", edit);
    edit->addChild(caption);
    caption->setFont(fonts->getFont("edit_fnt"));
    caption->setSize(Vector2(32.0f, 12.0f));

    // The box is 4 x 8 = 32 wide around (32, 24); the caption's origin is the
    // box's centre; the caret stands at 32/2 - 0 + 0 - 1 = 15 from it.
    const auto caretShown = [&](float dt) {
        edit->update(dt);
        show();
        return at(ZKTest::GLRenderTest::kBar + 32 + 15, 24 + 6).r == 255;
    };
    EXPECT_FALSE(caretShown(0.25f)) << "timer 0.5";
    EXPECT_TRUE(caretShown(0.5f)) << "timer 1.5";
    expectNear(ws(32 + 17, 30), {0, 0, 0}, 0, "the caret is 2 pixels wide");
    EXPECT_FALSE(caretShown(0.5f)) << "timer 2.5";
}

// Rows of green 20 x 10 sprites in a 40 x 30 view at (8, 8); the red 48 x 8
// selection is centred on row 1 across the view: it shows beside the row,
// not over it, and not outside the view.
TEST_F(GLUIControlsTest, SelectionLiesBehindTheSelectedRowAndInsideTheView)
{
    opaque("row_image", 20, 10, {0, 255, 0});
    opaque("selection_image", 48, 8, {255, 0, 0});
    ZK::InputManager input(nullptr);
    input.initialize();
    auto* list = new ZK::UIListView("list", root);
    root->addChild(list);
    list->setPosition(Vector2(8.0f, 8.0f));
    list->setLineHeight(10.0f);
    list->setSelectionSprite(sprites->createFromImage("selection_image"));
    auto* area = new ZK::UIScrollArea("childScrollArea", list);
    area->setViewSize(Vector2(40.0f, 30.0f));
    list->setScrollArea(area);
    for (int i = 0; i < 3; ++i)
        sprite(area, "row" + std::to_string(i), "row_image", Vector2(0.0f, 10.0f * static_cast<float>(i)));
    const auto inputFrame = [&](SDL_Event event) {
        input.handleEvent(event);
        input.update();
        show();
    };
    // Window pixels: the workspace starts after the 8-pixel bar.
    inputFrame(ZKTest::mouseMotion(kBar + 12, 23));
    inputFrame(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, kBar + 12, 23));
    inputFrame(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, kBar + 12, 23));
    ASSERT_EQ(list->getSelectedRow(), 1);

    expectNear(ws(14, 22), {0, 255, 0}, 0, "the row over the selection");
    expectNear(ws(36, 22), {255, 0, 0}, 0, "the selection beside the row");
    expectNear(ws(6, 22), {0, 0, 0}, 0, "left of the view");
    expectNear(ws(50, 22), {0, 0, 0}, 0, "right of the view");
    expectNear(ws(36, 12), {0, 0, 0}, 0, "beside row 0");
}

} // namespace
