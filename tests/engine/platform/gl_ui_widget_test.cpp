// Widgets drawn on a real OpenGL context: a label, a tinted sprite widget and
// a scene widget land where their widgets are.
#include "animationeditor/scenenode.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "gl_ui_fixture.h"
#include "lex_binder.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "support/scene_writer.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_sprite.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using ZK::Color;
using ZK::Vector2;
using ZKTest::Rgb;

using GLUIWidgetTest = ZKTest::GLUITest;

TEST_F(GLUIWidgetTest, LabelInTheSystemFontLightsItsGlyphAtItsPlace)
{
    image("glyph_image", 16, 16, {255, 0, 0, 255});
    // Entry 97 is the character code of 'a', the label's text, and its cell is the 8 x 8 square at
    // the image's top left. The image is red all over, so a lit pixel is red wherever in the image
    // it was read.
    file("system_font_fnt", "Image = \"glyph_image\"\nCharList = { {97, 0, 0, 8, 8} }\n", ".lua");
    file("label_ui", "Label = { id = 'label', class = 'UILabel', text = 'a', position = {20, 10}, size = {30, 20},"
                     " color = {255, 255, 255, 255} }\n",
         ".lua");
    ZK::UIWidget parent("parent", nullptr);
    parent.setPosition(Vector2(2, 2));
    ZK::UIWidget* label = manager->loadUI("label_ui", "Label", &parent, "default");
    label->setTransparency(1.0f);
    // The parent is rendered, not the label, so the label is reached through the tree and its
    // place includes the parent's. The marks are cleared after each render because the same tree
    // is drawn again in the second frame.
    frames([&] { parent.render(); parent.clearDrawnMarks(); });
    const Rgb red{255, 0, 0}, black{0, 0, 0};
    // Parent (2, 2) plus label (20, 10) puts the glyph at (22, 12); 8 texels each way end at (29,
    // 19).
    expectNear(ws(22, 12), red, 0, "the glyph's top left");
    expectNear(ws(29, 19), red, 0, "its bottom right");
    expectNear(ws(21, 15), black, 0, "left of the glyph");
    expectNear(ws(30, 15), black, 0, "right of the glyph");
    // This point and the one to the right of the glyph still lie in the label's 30 x 20 area, so
    // black there shows that only the glyph is painted.
    expectNear(ws(25, 20), black, 0, "below the glyph");
}

TEST_F(GLUIWidgetTest, TintedSpriteWidgetShowsTheSamePixelsEveryFrameInsideItsContentRect)
{
    // White texels leave the widget's colour alone to decide the grey that is expected.
    image("white", 16, 16, {255, 255, 255, 255});
    file("tiles", "Tile = { Image0 = \"white\" }\n", ".lua");
    ZK::FastSprite* sprite = fastSprites->create("tiles", "Tile", "default");
    ZK::UISprite widget("sprite", sprite, nullptr, true);
    widget.setPosition(Vector2(10, 10));
    widget.setColor(Color(128, 128, 128, 255));
    const auto draw = [&] { widget.render(); widget.clearDrawnMarks(); };
    frames(draw);
    // A copy, since the frames drawn below change what is compared with it.
    const std::vector<unsigned char> first = pixels;
    expectNear(ws(12, 12), {128, 128, 128}, 2, "50 % grey");
    frame(draw);
    EXPECT_EQ(pixels, first) << "the tint does not build up from frame to frame";
    // 16 texels from 10 on cover 10 to 25, so 26 is the first pixel outside on both axes.
    expectNear(ws(25, 25), {128, 128, 128}, 2, "the bottom right texel");
    expectNear(ws(26, 26), {0, 0, 0}, 0, "past the sprite");

    // The rectangle counts from the workspace's corner, not the widget's: columns 0 to 17 keep the
    // sprite's columns 10 to 17. Measured from the widget, 18 columns would hold the whole sprite
    // and x = 20 would stay grey.
    widget.setContentRect(ZK::Rect(0, 0, 18, 48));
    frame(draw);
    expectNear(ws(16, 12), {128, 128, 128}, 2, "inside the content rect");
    expectNear(ws(20, 12), {0, 0, 0}, 0, "outside the content rect");
}

TEST_F(GLUIWidgetTest, SceneWidgetDrawsItsSceneAtTheWidgetsPosition)
{
    image("white", 16, 8, {255, 255, 255, 255});
    // The object's offset (4, 2) inside the scene adds to the widget's (20, 10), which gives the
    // (24, 12) checked below.
    file("icon_xml", ZKTest::writeScene({ZKTest::textureSpriteObject("icon", "white", 4, 2)}), ".xml");
    file("scene_ui", "Scene = { id = 'scene', class = 'UISceneNode', scene = 'icon_xml', position = {20, 10} }\n",
         ".lua");
    ZK::UIWidget* widget = manager->loadUI("scene_ui", "Scene", nullptr, "default");
    widget->setTransparency(1.0f);
    widget->updateTree(0.0f);
    frames([&] { widget->render(); widget->clearDrawnMarks(); });
    // The sprite: 16 x 8 at (24, 12).
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    expectNear(ws(24, 12), white, 6, "top left (white times white loses a little)");
    expectNear(ws(39, 19), white, 6, "bottom right");
    expectNear(ws(23, 15), black, 0, "left of it");
    expectNear(ws(40, 15), black, 0, "right of it");
    expectNear(ws(30, 20), black, 0, "below it");
    // The sprite would cover this point if the widget's position were left out.
    expectNear(ws(4, 2), black, 0, "not at the scene's own origin");
}

} // namespace
