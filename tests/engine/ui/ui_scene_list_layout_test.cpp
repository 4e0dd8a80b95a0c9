// Scene lists made by the layout loader from scene files in a media root.
#include "scene_list_fixture.h"
#include "support/fatal_answer.h"
#include "support/scene_writer.h"
#include "ui/book_scrolling_helper.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

namespace {

using AE::ISceneNode;
using ZK::UISceneList;
using ZK::Vector2;
using ZKTest::SceneObject;

// SetUp writes the three scene files and registers their ids before each test, so a test has to
// add a script that names them, load it and look the widgets up by name.
class UISceneListLayoutTest : public ZKTest::SceneListFixture
{
protected:
    void SetUp() override
    {
        SceneListFixture::SetUp();
        texture("maskTex", 200, 100)->addRef();
        // A list scene: the mask, and "#list" holding a ready-made row "#pre".
        SceneObject mask = ZKTest::textureSpriteObject("#mask", "maskTex", 0, 0);
        SceneObject pre = plain("#pre");
        // 200 x 30, lower than the 50 of "row_xml", so the place of the row after it shows that
        // its own height was counted.
        pre.markers = R"(<m name="#size:200/30"/>)";
        SceneObject list = plain("#list");
        list.markers = R"(<m name="#padding:10/10"/><m name="#indent:5"/>)";
        list.children.push_back(pre);
        scene("list_scene_xml", ZKTest::writeScene({mask, list}));
        // A panel holding the same, for a list found in an ancestor's scene.
        SceneObject panel = plain("panel");
        // Here "#list" sits below the node "panel" and not directly under the scene root, so the
        // list has to be given that node as its scene.
        panel.children = {mask, list};
        scene("panel_scene_xml", ZKTest::writeScene({plain("backdrop"), panel}));
        // A row: its size on the scene root, a button.
        scene("row_xml", ZKTest::writeScene({ZKTest::textureSpriteObject("#btn:ok", "white", 0, 0)}, R"(<m name="#size:200/50"/>)"));
    }

    static SceneObject plain(const std::string& name)
    {
        SceneObject o;
        o.type = "Group";
        o.name = name;
        o.parameters = ZKTest::visibleParameters(0, 0);
        return o;
    }
    void scene(const std::string& id, const std::string& text)
    {
        root.write(id + ".xml", text);
        // The id given here is what a script writes in its scene key; it maps to the file written
        // just above.
        fileSystem->setFileLocation(id, "/" + id + ".xml", "default");
    }
    // Null both when no widget has the name and when the widget is of another class, so the
    // ASSERT_NE after each lookup checks the class as well.
    UISceneList* find(const std::string& name) { return dynamic_cast<UISceneList*>(manager->findWidget(name)); }
};

TEST_F(UISceneListLayoutTest, KeysMakeTheListItsHelperAndItsRows)
{
    addScript("lists_ui", R"(
Lists = { id = "lists", class = "UIWidget", childs = {
  { id = "strip", class = "UISceneList", scene = "list_scene_xml", package = "other", scrolling = 3,
    items = { { scene = "row_xml", id = "r1" }, { scene = "/#list/#pre", id = "pre" }, { scene = "row_xml", id = "r2" } } },
  { id = "book", class = "UISceneList", scene = "list_scene_xml", type = "book", orient = "hor", scrolling = 1 },
  { id = "other", class = "UISceneList", scene = "list_scene_xml", type = "pages", orient = "ver" },
} }
)");
    manager->loadUI("lists_ui", "Lists", nullptr, "default");

    UISceneList* strip = find("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getKind(), UISceneList::kStrip);
    EXPECT_TRUE(strip->ownsScene());
    EXPECT_EQ(strip->getScrollingFlags(), 3);
    EXPECT_TRUE(strip->isVertical());
    ASSERT_EQ(strip->getItemCount(), 3);
    const char* names[] = {"r1", "pre", "r2"};
    // Each row starts at the previous start plus that row's height plus the indent: 10 is the
    // padding, 10 + 50 + 5 = 65, and 65 + 30 + 5 = 100.
    const float ys[] = {10, 65, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strip->getItem(i)->getName(), names[i]);
        EXPECT_EQ(strip->getItem(i)->getNode()->getPosition(), Vector2(10, ys[i])) << i;
    }
    // A scene key that is a path takes the node already in the list's own scene: the same pointer,
    // not a loaded copy.
    EXPECT_EQ(strip->getItem(1)->getNode(), strip->getScene()->findChild("#pre"));
    EXPECT_EQ(strip->getItem(0)->getElements().size(), 1u);

    UISceneList* book = find("book");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getKind(), UISceneList::kBook);
    EXPECT_NE(dynamic_cast<ZK::BookScrollingHelper*>(book->getHelper()), nullptr);
    EXPECT_FALSE(book->isVertical());
    EXPECT_EQ(book->getScrollingFlags(), 1);
    EXPECT_EQ(book->getItemCount(), 0);

    // The type "pages" is not a known one and falls back to a strip; without a scrolling key the
    // flags are 0.
    UISceneList* other = find("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getKind(), UISceneList::kStrip);
    EXPECT_TRUE(other->isVertical());
    EXPECT_EQ(other->getScrollingFlags(), 0);
}

// The list's direct parent "group" is a plain widget without a scene, so "@parent/panel" has to be
// looked for further up, in the scene of the UISceneNode above it.
TEST_F(UISceneListLayoutTest, AtParentFindsTheListInAnAncestorsScene)
{
    addScript("panel_ui", R"(
Panel = { id = "panel", class = "UISceneNode", scene = "panel_scene_xml", childs = {
  { id = "group", class = "UIWidget", childs = {
    { id = "list", class = "UISceneList", scene = "@parent/panel", items = { { scene = "/#list/#pre", id = "pre" } } },
  } },
} }
)");
    manager->loadUI("panel_ui", "Panel", nullptr, "default");
    auto* panel = dynamic_cast<ZK::UISceneNode*>(manager->findWidget("panel"));
    UISceneList* list = find("list");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->ownsScene());
    // The list works on the panel's own node and does not own it; owning it would mean a second
    // delete when the widgets go.
    EXPECT_EQ(list->getScene(), panel->getNode()->findChild("panel"));
    ASSERT_EQ(list->getItemCount(), 1);
    // "#pre" already hangs under "#list" and must still be there once it has become a row.
    EXPECT_EQ(list->getItem(0)->getNode()->getParent(), list->getListNode());
    // The widget tree goes with the manager: the panel's scene is deleted
    // once, by the panel (ASan).
}

using UISceneListLayoutDeathTest = UISceneListLayoutTest;

// EXPECT_EXIT runs its block in a child process, so the answer set for fatal errors and the exit
// do not touch the other tests.
TEST_F(UISceneListLayoutDeathTest, AListWhoseSceneCannotBeLoadedIsFatal)
{
    // SetUp registers no "missing_xml". The failed load shows up as the missing "#list" node,
    // since that is the message the list ends with.
    addScript("broken_ui", R"(Broken = { id = "broken", class = "UISceneList", scene = "missing_xml" })");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            manager->loadUI("broken_ui", "Broken", nullptr, "default");
        },
        testing::ExitedWithCode(255), "Not found #list scene node!");
}

} // namespace
