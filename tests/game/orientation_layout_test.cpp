/*
 * Checks the command language in marker names that places, scales, turns, shows or hides a scene
 * node for the orientation the screen is in. The tests hang such markers on nodes, run the layout
 * and compare the result with design coordinates worked out by hand. The orientation and the
 * visible corner belong to the manager that the fixture makes for each test, so the fixture's
 * window decides the expected numbers. The last tests reach the same layout through a widget tree
 * and call the number readers directly, without a manager.
 */
#include "orientation_layout.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game_state_fixture.h"
#include "support/decimal_comma_locale.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 1280 x 720 design in a 1024 x 768 window, fitted by height down to the
// aspect 1.5: the window shows it at scale 1.2 and crops 256 pixels on each
// side and 48 above and below, so the visible top-left corner is the design
// point (213.33, 40).
constexpr float kW = 1280.0f;
constexpr float kH = 720.0f;
constexpr float kOx = 256.0f / 1.2f;
constexpr float kOy = 40.0f;

// Markers are added in the order given, which matters where a node carries several commands. A
// node made without a parent is the caller's to delete or hand on; one hung under a parent is left
// to the tree, and no test here deletes it.
AE::ISceneNode* nodeWithMarkers(std::initializer_list<const char*> markers, AE::ISceneNode* parent = nullptr)
{
    auto* node = new AE::ISceneNode;
    for (const char* name : markers)
        node->addMarker(new AE::Marker(name));
    if (parent != nullptr)
        parent->addChild(node, true);
    return node;
}

class OrientationLayoutTest : public ZKTest::GameStateTest
{
protected:
    // The cropped screen is set before the manager is made, so the manager starts out with it.
    // Another window or design size here would shift every expectation built on kOx and kOy.
    void SetUp() override
    {
        GameStateTest::SetUp();
        setScreen(1280, 720, 1024, 768, 1, 1.5f);
        makeManager();
    }
};

// Pins the numbers the other tests calculate with: if this one fails, their failures say little
// about the layout itself. It also fixes the starting orientation as 0, the one in which "#hor:"
// commands apply; "#ver:" ones apply in 1.
TEST_F(OrientationLayoutTest, TheFixtureWindowCropsTheDesign)
{
    const ZK::Vector2 origin = manager->getScreenOrigin();
    EXPECT_NEAR(origin.x, kOx, 0.01f);
    EXPECT_NEAR(origin.y, kOy, 0.01f);
    EXPECT_EQ(manager->getDesignSize().x, kW);
    EXPECT_EQ(manager->getDesignSize().y, kH);
    EXPECT_EQ(manager->getOrientation(), 0);
}

// Left and top offsets count from the near edge, right and bottom ones back from the far edge:
// "l-10" gives x = 10 + 213.33 = 223.33, "r-10" gives 1280 - 10 - 213.33 = 1056.67. The first dash
// only introduces the number and a second is its sign, so "ch--50" gives 640 - 50 = 590. Opposite
// edges in one command centre the axis: "l-10r-20" gives 640 + 20 = 660.
TEST_F(OrientationLayoutTest, MarkerCommandsPlaceRotateScaleAndShowTheNode)
{
    // Every node starts at (7, 9), scale (2, 3), rotation 0, visible.
    struct Case
    {
        // The defaults below repeat the starting scale, rotation and visibility, so a row lists
        // these only up to the last one it changes. A row that turns the node must therefore spell
        // out the scale 2, 3 first.
        std::vector<const char*> markers;
        int orientation;
        float x, y;
        float scaleX = 2, scaleY = 3;
        float rotation = 0;
        bool visible = true;
    } cases[] = {
        {{"#hor:l-10t-10", "#ver:r-10b-10"}, 0, 10 + kOx, 10 + kOy},
        {{"#hor:l-10t-10", "#ver:r-10b-10"}, 1, kW - 10 - kOx, kH - 10 - kOy},
        {{"#ver:r-10b-10"}, 0, 7, 9},                       // no landscape command
        {{"#hor:l10"}, 0, kOx, 9},                           // digits without "-" are skipped
        {{"#hor:l!-0"}, 0, 0, 9},                            // no crop correction
        {{"#hor:r!-5b!-6"}, 0, kW - 5, kH - 6},
        {{"#hor:t!--7"}, 0, 7, -7},
        {{"#hor:l--10"}, 0, -10 + kOx, 9},
        {{"#hor:cv-100"}, 0, 7, kH / 2 + 100},
        {{"#hor:ch--50"}, 0, kW / 2 - 50, 9},
        {{"#hor:l-10r-20"}, 0, kW / 2 + 20, 9},              // both edges centre; the last argument counts
        {{"#hor:t-30b-5"}, 0, 7, kH / 2 + 5},
        {{"#hor:t-5t-25"}, 0, 7, 25 + kOy},
        {{"#hor:sh-0.5sv-0.5"}, 0, 7, 9, 0.5f, 0.5f},
        {{"#hor:sh--1.25"}, 0, 7, 9, -1.25f, 3},
        {{"#hor:sv-2.5l-1"}, 0, 1 + kOx, 9, 2, 2.5f},
        {{"#hor:a-90"}, 0, 7, 9, 2, 3, 90},
        {{"#hor:a--45ch-0"}, 0, kW / 2, 9, 2, 3, -45},
        {{"#hor:e0"}, 0, 7, 9, 2, 3, 0, false},
        {{"#hor:e1"}, 0, 7, 9},
        {{"#hor:e-1"}, 0, 7, 9},
        {{"#hor: zxl-10 q"}, 0, 10 + kOx, 9},                // other characters are skipped
        {{"#hor:cl-10"}, 0, 10 + kOx, 9},                    // "c" without its axis letter
        {{"#hor:st-10"}, 0, 7, 10 + kOy},                    // "s" without its axis letter
        {{"show", "#hor:l-1", "#hor:l-2"}, 0, 1 + kOx, 9},   // the first command counts
        {{"#horl-1", "#Hor:l-1", "hor:l-1"}, 0, 7, 9},       // none of these is a command
        {{"#hor:t--12345678"}, 0, 7, -123456 + kOy},         // sign and six digits are read
        {{"#hor:"}, 0, 7, 9},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.markers.back()) + (c.orientation == 1 ? " portrait" : " landscape");
        // Set for every row, because the manager outlives the row and the second one turns it to
        // portrait.
        manager->setOrientation(c.orientation);
        std::unique_ptr<AE::ISceneNode> node(new AE::ISceneNode);
        for (const char* name : c.markers)
            node->addMarker(new AE::Marker(name));
        node->setPosition(ZK::Vector2(7, 9));
        node->setScaleX(2);
        node->setScaleY(3);
        applyOrientationLayout(node.get());
        EXPECT_NEAR(node->getPosition().x, c.x, 0.01f) << label;
        EXPECT_NEAR(node->getPosition().y, c.y, 0.01f) << label;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scaleX) << label;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scaleY) << label;
        EXPECT_FLOAT_EQ(node->getRotation(), c.rotation) << label;
        EXPECT_EQ(node->isVisible(), c.visible) << label;
    }
}

// The update settles the world transforms while the node is still at its old place, and none
// follows the layout. The world position can match only if the layout itself brings it up to date;
// the root stays at the origin, so world and local coordinates agree.
TEST_F(OrientationLayoutTest, TheNodesTransformIsCurrentAfterTheLayout)
{
    std::unique_ptr<AE::ISceneNode> root(new AE::ISceneNode);
    AE::ISceneNode* node = nodeWithMarkers({"#hor:l-10t-20"}, root.get());
    root->update(0);
    applyOrientationLayout(node);
    EXPECT_NEAR(node->getWorldPosX(), 10 + kOx, 0.01f);
    EXPECT_NEAR(node->getWorldPosY(), 20 + kOy, 0.01f);
}

TEST_F(OrientationLayoutTest, HidingAndShowingCoverTheSubtree)
{
    // Only the root carries commands, so the change seen in the nodes below it must come down from
    // the root.
    std::unique_ptr<AE::ISceneNode> root(nodeWithMarkers({"#hor:e0", "#ver:e1"}));
    AE::ISceneNode* child = nodeWithMarkers({}, root.get());
    AE::ISceneNode* grandchild = nodeWithMarkers({}, child);
    applyOrientationLayout(root.get());
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(grandchild->isVisible());

    manager->setOrientation(1);
    applyOrientationLayout(root.get());
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(grandchild->isVisible());
}

// Neither a marker that is no command nor a command for the other orientation may stop the walk
// down the tree. Both upper nodes keep their places while the two leaves move, the second to y =
// 720 - 10 - 40 = 670.
TEST_F(OrientationLayoutTest, AnUnmarkedNodesChildrenStillMove)
{
    std::unique_ptr<AE::ISceneNode> root(nodeWithMarkers({"intro"}));
    root->setPosition(ZK::Vector2(3, 4));
    AE::ISceneNode* plain = nodeWithMarkers({"#ver:l-1"}, root.get());
    plain->setPosition(ZK::Vector2(5, 6));
    AE::ISceneNode* first = nodeWithMarkers({"#hor:l-10"}, plain);
    AE::ISceneNode* second = nodeWithMarkers({"#hor:b-10"}, plain);

    applyOrientationLayout(root.get());
    EXPECT_EQ(root->getPosition().x, 3);
    EXPECT_EQ(root->getPosition().y, 4);
    EXPECT_EQ(plain->getPosition().x, 5);
    EXPECT_EQ(plain->getPosition().y, 6);
    EXPECT_NEAR(first->getPosition().x, 10 + kOx, 0.01f);
    EXPECT_NEAR(second->getPosition().y, kH - 10 - kOy, 0.01f);

    // A null node must be accepted; there is nothing to compare, the call only has to return.
    applyOrientationLayout(nullptr);
}

// A command may end anywhere: a letter at the very end of the name reads
// nothing past it. The names are long enough to live on the heap, so reading
// past their end would not go unseen by the address checker.
TEST_F(OrientationLayoutTest, CommandsCutShortAtTheEndOfTheName)
{
    // Each of these six commands puts the node at y = 0 + 40, which is why every row expects kOy.
    const std::string pad = "t-0t-0t-0t-0t-0t-0";
    struct Case
    {
        std::string marker;
        float x, y, scaleX, rotation;
        bool visible;
    } cases[] = {
        {"#hor:" + pad + "l", kOx, kOy, 2, 0, true},
        {"#hor:" + pad + "l-", kOx, kOy, 2, 0, true},
        {"#hor:" + pad + "l!", 0, kOy, 2, 0, true},
        {"#hor:" + pad + "r--", kW - kOx, kOy, 2, 0, true},
        {"#hor:" + pad + "sh", 7, kOy, 0, 0, true},
        {"#hor:" + pad + "sh-", 7, kOy, 0, 0, true},
        {"#hor:" + pad + "s", 7, kOy, 2, 0, true},
        {"#hor:" + pad + "c", 7, kOy, 2, 0, true},
        {"#hor:" + pad + "a", 7, kOy, 2, 0, true},
        {"#hor:" + pad + "e", 7, kOy, 2, 0, false},
    };
    // A missing number counts as zero: "l" lands on the visible edge at 213.33, "l!" on the
    // design's edge at 0, "sh" scales to 0 and "e" hides the node. A lone "s" or "c" lacks its
    // axis letter and changes nothing.
    for (const Case& c : cases) {
        std::unique_ptr<AE::ISceneNode> node(new AE::ISceneNode);
        node->addMarker(new AE::Marker(c.marker));
        node->setPosition(ZK::Vector2(7, 9));
        node->setScaleX(2);
        // Starts away from zero so that a bare "a", which turns the node to 0, can be told from a
        // row that leaves the rotation alone.
        node->setRotation(30);
        applyOrientationLayout(node.get());
        EXPECT_NEAR(node->getPosition().x, c.x, 0.01f) << c.marker;
        EXPECT_NEAR(node->getPosition().y, c.y, 0.01f) << c.marker;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scaleX) << c.marker;
        EXPECT_FLOAT_EQ(node->getRotation(), c.marker.back() == 'a' ? 0.0f : 30.0f) << c.marker;
        EXPECT_EQ(node->isVisible(), c.visible) << c.marker;
    }
}

TEST_F(OrientationLayoutTest, ScaleReadsADecimalPointUnderADecimalCommaLocale)
{
    // Under such a locale the C library's own readers take the comma as the decimal sign and would
    // stop "0.5" at its point, giving 0.
    ZKTest::DecimalCommaLocale german;
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::unique_ptr<AE::ISceneNode> node(nodeWithMarkers({"#hor:sh-0.5sv-1.75"}));
    applyOrientationLayout(node.get());
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.75f);
    float value = 0;
    // The reader returns where it stopped, so the comma must end the number even while the locale
    // would accept it.
    EXPECT_STREQ(parseFloat("2.25,5", value), ",5");
    EXPECT_FLOAT_EQ(value, 2.25f);
}

// The nested scene hangs below a plain widget that shows no scene, so the walk has to pass through
// it, and the widget with a null scene must be passed over. Scenes are laid out with their own
// children: nestedChild ends at 1280 - 30 - 213.33 = 1036.67.
TEST_F(OrientationLayoutTest, WidgetsLayOutTheScenesOfEverySceneNodeWidget)
{
    auto* rootScene = nodeWithMarkers({"#hor:l-10"});
    auto* nestedScene = nodeWithMarkers({"#hor:t-20"});
    AE::ISceneNode* nestedChild = nodeWithMarkers({"#hor:r-30"}, nestedScene);
    // Carries a valid command but is given to no widget, so it must stay at 0.
    std::unique_ptr<AE::ISceneNode> plainScene(nodeWithMarkers({"#hor:l-40"}));

    ZK::UISceneNode root("root", rootScene, nullptr, true);
    auto* panel = new ZK::UIWidget("panel", &root);
    root.addChild(panel);
    auto* nested = new ZK::UISceneNode("nested", nestedScene, panel, true);
    panel->addChild(nested);
    auto* empty = new ZK::UISceneNode("empty", nullptr, panel, false);
    panel->addChild(empty);

    applyOrientationLayoutToWidgets(&root);
    EXPECT_NEAR(rootScene->getPosition().x, 10 + kOx, 0.01f);
    EXPECT_NEAR(nestedScene->getPosition().y, 20 + kOy, 0.01f);
    EXPECT_NEAR(nestedChild->getPosition().x, kW - 30 - kOx, 0.01f);
    EXPECT_EQ(plainScene->getPosition().x, 0) << "a scene no widget shows is left alone";

    applyOrientationLayoutToWidgets(nullptr);
}

TEST(OrientationLayoutReadersTest, NumbersStopWhereTheirCharactersEnd)
{
    // One table drives both integer readers. parseDashInt wants a leading dash and then takes at
    // most seven characters, sign included: "-12345678" gives 1234567, "--12345678" only -123456.
    // parseInt takes up to 31 characters, dashes among them, before converting, so "--3" is used
    // up whole yet gives 0, and a number too large stops at the limit of int.
    struct IntCase
    {
        const char* (*read)(const char*, int&);
        const char* text;
        int value;
        int consumed;
    } ints[] = {
        {parseDashInt, "-10t", 10, 3},
        {parseDashInt, "--10", -10, 4},
        {parseDashInt, "10", 0, 0},
        {parseDashInt, "", 0, 0},
        {parseDashInt, "-", 0, 1},
        {parseDashInt, "--", 0, 2},
        {parseDashInt, "---5", 0, 2},
        {parseDashInt, "-12345678", 1234567, 8},
        {parseDashInt, "--12345678", -123456, 8},
        {parseInt, "12ab", 12, 2},
        {parseInt, "-3-", -3, 3},
        {parseInt, "--3", 0, 3},
        {parseInt, "x", 0, 0},
        {parseInt, "", 0, 0},
        {parseInt, "99999999999999999999999999999999999", 2147483647, 31},
        {parseInt, "-9999999999999999999999999999999999", -2147483647 - 1, 31},
    };
    for (const IntCase& c : ints) {
        // Preset to a value no row expects, so a reader that leaves it unwritten on empty input is
        // caught.
        int value = 12345;
        const char* end = c.read(c.text, value);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }

    // The same limit of 31 characters cuts the last row off before its point, leaving 1. Dashes
    // and points are taken even where they cannot belong to the number, so "0.5-1" is consumed
    // whole but gives 0.5, while an exponent's "e" ends the reading.
    struct FloatCase
    {
        const char* text;
        float value;
        int consumed;
    } floats[] = {
        {"1.25x", 1.25f, 4}, {"-.5", -0.5f, 3}, {"0.5-1", 0.5f, 5}, {"..", 0, 2},
        {"", 0, 0},          {"1e5", 1, 1},     {"7,5", 7, 1},      {"0000000000000000000000000000001.5", 1, 31},
    };
    for (const FloatCase& c : floats) {
        float value = 123;
        const char* end = parseFloat(c.text, value);
        EXPECT_FLOAT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }
}

} // namespace
