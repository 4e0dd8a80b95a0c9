// A scene list drawn on a real OpenGL context: its rows show through the
// stencil of its masking "#mask" sprite, at their laid-out places, and
// nothing of them outside the mask, before and after a wheel step.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "support/gl_render_fixture.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <array>

namespace ZKTest {
namespace {

using Texel = std::array<unsigned char, 4>;

class GLSceneListTest : public GLRenderTest
{
protected:
    static AE::SpriteSceneNode* sprite(AE::ISceneNode* parent, const char* name, const char* tex, float x, float y,
                                       int stencil)
    {
        auto* node = new AE::SpriteSceneNode;
        node->setName(name);
        node->setTexture(tex);
        node->setPosition(ZK::Vector2(x, y));
        node->setStencilMode(stencil);
        if (parent != nullptr)
            parent->addChild(node, true);
        return node;
    }
};

TEST_F(GLSceneListTest, RowsShowInsideTheMaskOnlyBeforeAndAfterAWheelStep)
{
    image("mask", 40, 30, [](int, int) { return Texel{0, 255, 0, 255}; });
    image("row", 40, 20, [](int, int) { return Texel{255, 0, 0, 255}; });

    // The mask at (8, 8), 40 x 30; the strip inside it; rows 20 high every 26.
    auto* scene = new AE::ISceneNode;
    scene->setName("scene");
    AE::SpriteSceneNode* mask = sprite(scene, "#mask", "mask", 8, 8, 1);
    auto* strip = new AE::ISceneNode;
    strip->setName("#list");
    strip->addMarker(new AE::Marker("#indent:6"));
    mask->addChild(strip, true);
    scene->update(0.0f);

    ZK::UISceneList list("list", scene, ZK::UISceneList::kStrip, true, nullptr);
    list.setScrollingFlags(ZK::UISceneList::kWheelScrolls);
    for (int i = 0; i < 3; ++i) {
        auto* row = new AE::ISceneNode;
        row->setName("row");
        row->addMarker(new AE::Marker("#size:40/20"));
        sprite(row, "face", "row", 0, 0, 2);
        list.addItem(new ZK::UISceneListItem(row, ""));
    }
    ASSERT_EQ(list.getMinScroll(), -48.0f);

    // Red exactly where `rowsAt` (the rows' top edges on screen) puts a row
    // and the mask lets it through; one pixel of tolerance along each edge.
    auto check = [&](const std::vector<int>& rowsAt, const char* when) {
        list.updateTree(0.0f);
        list.clearDrawnMarks();
        frame([&] {
            renderer->clearStencil();
            list.render();
        });
        int red = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgb p = ws(x, y);
                EXPECT_LT(p.g, 40) << when << ": the mask never shows at " << x << "," << y;
                bool inRow = false;
                bool edge = x == 7 || x == 8 || x == 47 || x == 48 || y == 7 || y == 8 || y == 37 || y == 38;
                for (int top : rowsAt) {
                    inRow = inRow || (y >= top && y < top + 20);
                    edge = edge || y == top - 1 || y == top || y == top + 19 || y == top + 20;
                }
                const bool shown = inRow && x >= 8 && x < 48 && y >= 8 && y < 38;
                if (p.r > 200)
                    ++red;
                if (!edge) {
                    EXPECT_EQ(p.r > 200, shown) << when << ": " << x << "," << y;
                }
            }
        EXPECT_GT(red, 30 * 20) << when;
    };
    check({8, 34, 60}, "at the start");
    list.processMessage(8);
    ASSERT_EQ(list.getListPositionAlong(), -24.0f);
    check({-16, 10, 36}, "after a wheel step");
}

} // namespace
} // namespace ZKTest
