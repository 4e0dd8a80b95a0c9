/*
 * Builds scene lists from node trees made in code and checks how they place rows, read their
 * markers, answer the pointer and scroll. Most tests make a list with makeList and addRow, then
 * feed it one pointer sample per frame and look at positions, states and logged clicks. The order
 * of samples matters: a press, a drag and a release are told apart by what the frames before them
 * held. Several tests share the same geometry, a mask 100 high over rows of 50, so their expected
 * offsets follow from one sum. The last tests cover who deletes items and scenes, and the errors
 * that end the program.
 */
#include "animationeditor/text_scene_node.h"
#include "scene_list_fixture.h"
#include "support/fatal_answer.h"
#include "ui/strip_scrolling_helper.h"

#include <gtest/gtest.h>

namespace {

using AE::ISceneNode;
using ZK::UISceneList;
using ZK::UISceneListItem;
using ZK::Vector2;
using ZKTest::ClickLog;

class UISceneListTest : public ZKTest::SceneListFixture
{
protected:
    // Three rows of 200 x 50 with padding (10, 10) and indent 5 in a mask of
    // 200 x 100, pulled up to 20 pixels past either end.
    UISceneList* threeRows(const std::string& outside = "#outside:20")
    {
        // Each row takes 50 + 5, the last one included, and the padding counts at both ends: 10 +
        // 3 * 55 + 10 = 185. With a mask of 100 the minimum scroll is 100 - 185 = -85, and
        // "#outside:20" lets a drag reach -105.
        UISceneList* list = makeList(listScene(200, 100, {"#padding:10/10", "#indent:5", outside}));
        for (const char* name : {"a", "b", "c"})
            addRow(list, name);
        return list;
    }
    // Six rows as above: minimum scroll -250.
    UISceneList* sixRows()
    {
        // The content is 10 + 6 * 55 + 10 = 350 high, so the minimum is 100 - 350 = -250. That
        // leaves a throw room to glide before it meets the end.
        UISceneList* list = makeList(listScene(200, 100, {"#padding:10/10", "#indent:5", "#outside:20"}));
        addSixRows(list);
        return list;
    }
    void addSixRows(UISceneList* list)
    {
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            addRow(list, name);
    }
    static ZK::StripScrollingHelper* strip(UISceneList* list)
    {
        // The cast is unchecked: pass only lists of the strip kind, since a book list has another
        // helper class.
        return static_cast<ZK::StripScrollingHelper*>(list->getHelper());
    }
    // From 40 into the list, a press beside the row buttons dragged up 10
    // pixels a frame and let go: a throw towards the end.
    void flick(UISceneList* list)
    {
        // An offset of 40 is a list position of -40; the sign is turned round between the two.
        list->getHelper()->setScrollOffset(40);
        frame(list, Vector2(150, 90), true);
        frame(list, Vector2(150, 90), true);
        frame(list, Vector2(150, 80), true);
        // The release sample is itself 10 pixels further on, so the pointer is still moving when
        // it lets go.
        frame(list, Vector2(150, 70), false);
        // A failed ASSERT leaves this helper but not the test that called it, which then runs on
        // with a list that was not thrown.
        ASSERT_TRUE(strip(list)->hasInertia());
    }
    // Frames with the pointer resting off the list.
    void rest(UISceneList* list, int frames)
    {
        // The point (500, 500) lies outside every mask used with this helper, so these frames pass
        // time without touching a row.
        for (int i = 0; i < frames; ++i)
            frame(list, Vector2(500, 500), false);
    }
};

TEST_F(UISceneListTest, RowsFollowAtSizePlusIndentFromThePadding)
{
    UISceneList* list = threeRows();
    EXPECT_EQ(list->getType(), 11);
    ASSERT_EQ(list->getItemCount(), 3);
    const float ys[] = {10, 65, 120};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->getItem(i)->getNode()->getPosition(), Vector2(10, ys[i])) << i;
        EXPECT_EQ(list->getItem(i)->getNode()->getParent(), list->getListNode());
    }
    // An index past either end gives null and is not an error.
    EXPECT_EQ(list->getItem(3), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
    // The sum is 10 + 3 * 55 + 10: the indent after the last row counts too. Without it the
    // content would be 180 and the minimum scroll -80.
    EXPECT_EQ(list->getContentSize().y, 185.0f);
    EXPECT_EQ(list->getMinScroll(), -85.0f);
    EXPECT_TRUE(list->needsScrolling());
    EXPECT_EQ(list->getItem(0)->getSize(), Vector2(200, 50));

    // Horizontal: the same rows side by side, 10 from the top.
    UISceneList* wide = makeList(listScene(300, 100, {"#padding:10/10", "#indent:5"}));
    wide->setVertical(false);
    addRow(wide, "x");
    addRow(wide, "y");
    // Sideways the row's width counts: 10 + 200 + 5 = 215. The content is 10 + 2 * 205 + 10 = 430
    // wide, and 300 - 430 gives the minimum of -130.
    EXPECT_EQ(wide->getItem(1)->getNode()->getPosition(), Vector2(215, 10));
    EXPECT_EQ(wide->getMinScroll(), -130.0f);
}

TEST_F(UISceneListTest, ConfigurationMarkers)
{
    struct Case
    {
        std::vector<std::string> markers;
        Vector2 padding;
        float indent, outside, correctionTime;
        Vector2 mask;
    };
    // The correction time stays at 0.25 unless a marker gives a value above zero, so 0 and -1
    // leave it alone. "#area_scale" multiplies the mask of 200 x 100: 0.5/2 makes it 100 x 200,
    // and a single 2 scales both sides to 400 x 200.
    const Case cases[] = {
        {{"#correctionTime:0"}, {0, 0}, 0, 0, 0.25f, {200, 100}},
        {{"#correctionTime:-1", "#indent:3.5"}, {0, 0}, 3.5f, 0, 0.25f, {200, 100}},
        {{"#correctionTime:0.5", "#outside:12"}, {0, 0}, 0, 12, 0.5f, {200, 100}},
        // A single-value padding ends the scan: the indent after it is not read.
        {{"#padding:7", "#indent:5"}, {7, 7}, 0, 0, 0.25f, {200, 100}},
        {{"#indent:5", "#padding:4/6", "#outside:3"}, {4, 6}, 5, 3, 0.25f, {200, 100}},
        {{"#area_scale:0.5/2"}, {0, 0}, 0, 0, 0.25f, {100, 200}},
        {{"#area_scale:2"}, {0, 0}, 0, 0, 0.25f, {400, 200}},
        // Prefixes count only at the start of the name.
        {{"x#indent:5", "indent:5"}, {0, 0}, 0, 0, 0.25f, {200, 100}},
    };
    // The first marker of a case names it in a failure message, so every case needs at least one
    // marker.
    for (const Case& c : cases) {
        UISceneList* list = makeList(listScene(200, 100, c.markers));
        const std::string what = c.markers.front();
        EXPECT_EQ(list->getPadding(), c.padding) << what;
        EXPECT_EQ(list->getIndent(), c.indent) << what;
        EXPECT_EQ(list->getOutside(), c.outside) << what;
        EXPECT_EQ(list->getCorrectionTime(), c.correctionTime) << what;
        EXPECT_EQ(list->getMaskSize(), c.mask) << what;
    }
}

TEST_F(UISceneListTest, MarkerNumbersIgnoreTheNumericLocale)
{
    Vector2 v;
    // The result tells whether there was a slash. A single number returns false yet still fills
    // both halves, so a caller that takes false for "nothing read" would drop a valid value.
    EXPECT_TRUE(ZK::parseMarkerPair("200/50", &v));
    EXPECT_EQ(v, Vector2(200, 50));
    EXPECT_FALSE(ZK::parseMarkerPair("2.5", &v));
    EXPECT_EQ(v, Vector2(2.5f, 2.5f));
    // Reading stops at the first character that is not part of a number: "1.5x" gives 1.5, and
    // "abc", with no digits at all, gives 0.
    EXPECT_TRUE(ZK::parseMarkerPair("1.5x/abc", &v));
    EXPECT_EQ(v, Vector2(1.5f, 0));
}

TEST_F(UISceneListTest, ItemTemplateGivesThePaddingAndGoes)
{
    ISceneNode* scene = group(nullptr, "scene");
    box(scene, "#mask", 0, 0, 200, 100);
    ISceneNode* listNode = group(scene, "#list", 30, 40);
    // The template's position inside "#list" becomes the padding, here 12 across and 8 down.
    group(listNode, "#item", 12, 8);
    scene->update(0.0f);
    UISceneList* list = makeList(scene);
    EXPECT_EQ(list->getPadding(), Vector2(12, 8));
    // The template node is removed from the scene once it has been read, so it is neither drawn
    // nor taken for a row.
    EXPECT_EQ(scene->findChild("#item"), nullptr);
    // The list node was authored at (30, 40) but is put back to the origin, since scrolling counts
    // its position from 0.
    EXPECT_EQ(listNode->getPosition(), Vector2(0, 0));
    // With no rows the content is just the padding at both ends: 2 * 12 by 2 * 8.
    EXPECT_EQ(list->getContentSize(), Vector2(24, 16));
    addRow(list, "a");
    EXPECT_EQ(list->getItem(0)->getNode()->getPosition(), Vector2(12, 8));
}

TEST_F(UISceneListTest, AMaskTurnedByNinetyDegreesSwapsItsSize)
{
    // A quarter turn either way swaps the sides and 90.7 still counts as one, so the angle is not
    // compared exactly. At 45 degrees the size stays as authored.
    for (float angle : {90.0f, -90.0f, 90.7f, 45.0f}) {
        ISceneNode* scene = group(nullptr, "scene");
        box(scene, "#mask", 0, 0, 200, 100)->setRotation(angle);
        group(scene, "#list");
        scene->update(0.0f);
        UISceneList* list = makeList(scene);
        const bool swapped = angle != 45.0f;
        EXPECT_EQ(list->getMaskSize(), swapped ? Vector2(100, 200) : Vector2(200, 100)) << angle;
    }
}

TEST_F(UISceneListTest, ItemSizeIsTheFirstSizeMarkerOrAHundredSquare)
{
    ISceneNode* plain = group(nullptr, "plainRoot");
    // An empty name makes the item take the name of its node; a name that is given wins, as with
    // "named" below.
    UISceneListItem a(plain, "");
    EXPECT_EQ(a.getSize(), Vector2(100, 100));
    EXPECT_EQ(a.getName(), "plainRoot");

    ISceneNode* sized = group(nullptr, "sized");
    marker(sized, "#size:200/50");
    // A second size marker is ignored. If the last one won, the row would be 1 x 1 and the rows
    // after it would lie on top of it.
    marker(sized, "#size:1/1");
    UISceneListItem b(sized, "named");
    EXPECT_EQ(b.getSize(), Vector2(200, 50));
    EXPECT_EQ(b.getName(), "named");

    ISceneNode* square = group(nullptr, "square");
    marker(square, "#size:30");
    UISceneListItem c(square, "");
    // A single number gives a square, just as it gives equal padding on both axes.
    EXPECT_EQ(c.getSize(), Vector2(30, 30));

    // A scene that cannot be loaded gives an empty row.
    testing::internal::CaptureStdout();
    // The captured output is thrown away; capturing merely keeps what the failed load prints out
    // of the test log.
    UISceneListItem missing("no_such_scene_xml", "m");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing.getNode(), nullptr);
    // The pointer may still be passed to a row without a node, and it must answer kNothing without
    // reading the node.
    EXPECT_EQ(missing.processPointer(Vector2(), true), UISceneListItem::kNothing);
}

TEST_F(UISceneListTest, ElementsAreCollectedDepthFirst)
{
    ISceneNode* row = group(nullptr, "row");
    ISceneNode* first = group(row, "first");
    box(first, "#btn:deep", 0, 0, 10, 10);
    box(row, "#icon:pic", 0, 0, 10, 10);
    group(row, "#icon:plain");
    box(row, "#btn:ok", 0, 0, 10, 10);
    box(row, "x#btn:no", 0, 0, 10, 10);
    // Added to "first" after the row already has its other children, yet listed second: the order
    // follows the tree, not the time of adding.
    auto* title = new AE::TextSceneNode("", u"");
    title->setName("#text:title");
    first->addChild(title, true);
    UISceneListItem item(row, "");
    std::vector<std::string> names;
    for (const UISceneListItem::Element* e : item.getElements())
        names.push_back(e->getName() + (e->isButton() ? "/button" : ""));
    // A branch is finished before its next sibling, so "deep" and "title" under "first" come
    // before "pic". Names lose their prefix. "x#btn:no" is left out because the prefix must open
    // the name, while the plain "#icon:plain" node is still collected.
    EXPECT_EQ(names, (std::vector<std::string>{"deep/button", "title", "pic", "plain", "ok/button"}));

    // A plain node under "#icon:" counts as a missing slot.
    ZK::Sprite* sprite = sprites->createFromTexture(nullptr);
    item.setIcon("pic", sprite);
    EXPECT_EQ(static_cast<AE::SpriteSceneNode*>(row->findChild("#icon:pic"))->getSprite(), sprite);
}

TEST_F(UISceneListTest, TextSlotsTakeTheirTextAndTheTextKeyFlag)
{
    ISceneNode* row = group(nullptr, "row");
    auto* title = new AE::TextSceneNode("", u"");
    title->setName("#text:title");
    row->addChild(title, true);
    auto* second = new AE::TextSceneNode("", u"");
    second->setName("#text:title");
    row->addChild(second, true);
    // The item collects its slots when it is constructed, so both title nodes have to be in the
    // row before this line.
    UISceneListItem item(row, "");
    item.setText("title", u"Caf\u00e9 \u2764");
    EXPECT_EQ(title->getText(), u"Caf\u00e9 \u2764");
    EXPECT_EQ(second->getText(), u"") << "the first slot of the name only";
    item.setTextLocaleEnabled("title", true);
    EXPECT_TRUE(title->getLocaleEnabled());
    item.setTextLocaleEnabled("title", false);
    EXPECT_FALSE(title->getLocaleEnabled());
}

TEST_F(UISceneListTest, PressAndReleaseOnAButtonTellsEveryListenerOnce)
{
    UISceneList* list = threeRows();
    UISceneListItem* b = list->getItem(1);
    ClickLog first, second;
    b->addListener(&first);
    b->addListener(&second);
    // Adding a listener again must not add a second entry, or one click would be reported to it
    // twice.
    b->addListener(&first);
    EXPECT_EQ(b->getListeners().size(), 2u);

    const Vector2 onB(20, 80); // the button of row b (y 65..115), inside the mask
    frame(list, onB, false);
    // Resting on the button is enough to make b the pressed item; the button need not be down yet.
    EXPECT_EQ(list->getPressedItem(), b);
    EXPECT_EQ(b->getActiveElement()->getState(), UISceneListItem::kSelect);
    frame(list, onB, true);
    EXPECT_EQ(b->getActiveElement()->getState(), UISceneListItem::kPressed);
    // A shift of 3 pixels while held is too small to start a drag. Nothing is reported until the
    // release, and the list stays at 0.
    frame(list, onB + Vector2(0, 3), true);
    EXPECT_TRUE(first.clicks.empty());
    frame(list, onB + Vector2(0, 3), false);
    EXPECT_EQ(first.clicks, (std::vector<std::string>{"b:ok"}));
    EXPECT_EQ(second.clicks, (std::vector<std::string>{"b:ok"}));
    EXPECT_EQ(b->getActiveElement()->getState(), UISceneListItem::kSelect);
    EXPECT_EQ(list->getListPosition(), Vector2(0, 0));

    // Leaving the button with the button up lets go.
    frame(list, Vector2(150, 80), false);
    frame(list, Vector2(150, 80), false);
    EXPECT_EQ(b->getActiveElement(), nullptr);
    EXPECT_EQ(list->getPressedItem(), nullptr);
    // Moving off the button must not report again: the count is still the one from the release.
    EXPECT_EQ(first.clicks.size(), 1u);
}

// The pointer's samples, a frame each, from far off the list: a pointer
// that arrives pressed clicks when let go; one pressed elsewhere and
// dragged onto the button does not.
TEST_F(UISceneListTest, APointerThatArrivesPressedClicksOneDraggedInDoesNot)
{
    const Vector2 onB(20, 80);
    const Vector2 away(150, 300); // outside the mask
    struct Sample
    {
        Vector2 at;
        bool held;
    };
    struct Case
    {
        const char* name;
        std::vector<Sample> samples;
        bool clicks;
    } cases[] = {
        {"arrives pressed, let go next frame", {{onB, true}, {onB, false}}, true},
        {"arrives pressed, held, let go", {{onB, true}, {onB, true}, {onB, false}}, true},
        {"rests, pressed, let go", {{onB, false}, {onB, true}, {onB, false}}, true},
        {"pressed away, dragged on, let go", {{away, true}, {onB, true}, {onB, false}}, false},
        {"pressed on the list's blank part, dragged on, let go", {{Vector2(150, 80), true}, {onB, true}, {onB, false}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISceneList* list = threeRows();
        ClickLog log;
        list->getItem(1)->addListener(&log);
        // Two frames away from the list come first, so each case starts from a pointer already
        // known to be up and outside the mask.
        frame(list, away, false);
        frame(list, away, false);
        for (const Sample& sample : c.samples)
            frame(list, sample.at, sample.held);
        // A click needs the press to begin on the button. In the last two cases the button is
        // already down when the pointer reaches row b, so the release there reports nothing.
        EXPECT_EQ(log.clicks.size(), c.clicks ? 1u : 0u);
        // The list goes at the end of each round, while the log its row reports to still exists.
        manager->unloadUI(list);
    }
}

TEST_F(UISceneListTest, SixteenPixelsStillClickTwentyScrollTheList)
{
    UISceneList* list = threeRows();
    ClickLog log;
    for (int i = 0; i < 3; ++i)
        list->getItem(i)->addListener(&log);
    const Vector2 onB(20, 80);

    frame(list, onB, false);
    frame(list, onB, true);
    // Moved 16 pixels down from the press, to y 96: still on the button of row b, which ends at
    // 115, and still short of a drag.
    frame(list, onB + Vector2(0, 16), true);
    frame(list, onB + Vector2(0, 16), false);
    EXPECT_EQ(log.clicks, (std::vector<std::string>{"b:ok"}));

    log.clicks.clear();
    // Two frames beside the button make the row let go, so the second half starts from a fresh
    // press.
    frame(list, Vector2(150, 80), false);
    frame(list, Vector2(150, 80), false);
    frame(list, onB, false);
    frame(list, onB, true);
    // 20 pixels in one step is past the limit for a click. The loop then goes on upwards from 60
    // to 40 in steps of 5.
    frame(list, onB - Vector2(0, 20), true);
    float y = 60;
    for (; y >= 40; y -= 5)
        frame(list, Vector2(20, y), true);
    EXPECT_EQ(list->getItem(1)->getActiveElement(), nullptr) << "the drag cancels the row";
    EXPECT_TRUE(list->getHelper()->isScrolling());
    // Dragging up scrolls towards the end, which is the negative direction. The check is a bound
    // and not an exact place, as part of the movement may go into starting the drag.
    EXPECT_LT(list->getListPositionAlong(), -10.0f);
    // The loop leaves y at 35, so the release comes one step further along the drag. It must not
    // count as a click on whatever row is now under the pointer.
    frame(list, Vector2(20, y), false);
    EXPECT_TRUE(log.clicks.empty());
}

TEST_F(UISceneListTest, ElementsThatAreInvisibleOrTransparentOrNotButtonsNeverClick)
{
    UISceneList* list = makeList(listScene(200, 200, {}));
    ISceneNode* row = group(nullptr, "row");
    marker(row, "#size:200/100");
    stateMarkers(box(row, "#btn:clear", 0, 0, 50, 50));
    stateMarkers(box(row, "#btn:hidden", 50, 0, 50, 50));
    stateMarkers(box(row, "#icon:pic", 100, 0, 50, 50));
    box(row, "#btn:dead", 150, 0, 50, 50); // no state markers: not interactive
    auto* item = new UISceneListItem(row, "r");
    // Added without padding, so the row sits at the origin and its boxes start at x 0, 50, 100 and
    // 150. The clicks at 20, 70, 120 and 170 each fall into one of them.
    list->addItem(item);
    ClickLog log;
    item->addListener(&log);
    // The button gets alpha 0 after the row was built, so whether it can be hit has to be judged
    // at the time of the pointer and not at construction.
    row->findChild("#btn:clear")->setColor(ZK::Color(static_cast<unsigned char>(255), 255, 255, 0));
    row->findChild("#btn:hidden")->setVisible(false);

    auto click = [&](float x) {
        frame(list, Vector2(x, 20), false);
        frame(list, Vector2(x, 20), true);
        frame(list, Vector2(x, 20), false);
    };
    // 20 is the transparent button, 70 the hidden one and 170 the one without state markers. None
    // of them becomes active, so none can reach a click.
    for (float x : {20.0f, 70.0f, 170.0f}) {
        click(x);
        EXPECT_EQ(item->getActiveElement(), nullptr) << x;
    }
    click(120);
    ASSERT_NE(item->getActiveElement(), nullptr);
    EXPECT_EQ(item->getActiveElement()->getName(), "pic");
    // It went regular > select > pressed > select, yet reported nothing.
    EXPECT_EQ(item->getActiveElement()->getState(), UISceneListItem::kSelect);
    EXPECT_TRUE(log.clicks.empty());
}

TEST_F(UISceneListTest, StateChangesPlayTheirMarkers)
{
    ISceneNode* row = group(nullptr, "row");
    ISceneNode* button = box(row, "#btn:ok", 0, 0, 50, 50);
    stateMarkers(button);
    UISceneListItem item(row, "");
    // The constructor already plays "regular", so a row shows its resting look before any pointer
    // has come near.
    EXPECT_TRUE(button->findMarker("regular")->isPlaying()) << "played at construction";
    UISceneListItem::Element* e = item.getElements().front();
    e->setState(UISceneListItem::kSelect);
    EXPECT_FALSE(button->findMarker("regular")->isPlaying());
    // A change of state plays the marker named "from>to" and stops the one before it. The names
    // depend on the state being left, so setting states in another order plays other markers.
    EXPECT_TRUE(button->findMarker("regular>select")->isPlaying());
    e->setState(UISceneListItem::kPressed);
    EXPECT_FALSE(button->findMarker("regular>select")->isPlaying());
    EXPECT_TRUE(button->findMarker("select>pressed")->isPlaying());
    // The states were set directly and not through the pointer, so the item has no active element
    // and cancel leaves the button pressed.
    item.cancel();
    EXPECT_EQ(e->getState(), UISceneListItem::kPressed) << "cancel only touches the active element";
}

TEST_F(UISceneListTest, UnderAHigherShownDialogTheSceneUpdatesButTakesNoPointer)
{
    UISceneList* list = threeRows();
    auto* dialog = new ZK::UIWidget("dialog", nullptr);
    // Added after the list, the dialog becomes the top shown widget. That alone is what keeps the
    // pointer from the list in the next frames.
    manager->addTopLevelWidget(dialog);
    ASSERT_EQ(manager->getTopShownWidget(), dialog);

    list->setTransparency(0.5f);
    list->setPosition(Vector2(5, 6));
    frame(list, Vector2(20, 80), false);
    EXPECT_EQ(list->getPressedItem(), nullptr);
    // Half of 255 is 127.5, cut down to 127. Color and position reach the scene during the frame
    // even though the pointer does not.
    EXPECT_EQ(list->getScene()->getColor().getAlphaByte(), 127);
    EXPECT_EQ(list->getScene()->getPosition(), Vector2(5, 6));
    frame(list, Vector2(20, 80), true);
    frame(list, Vector2(20, 40), true);
    // The pointer goes from 80 to 20 while held; 60 pixels would scroll a list that takes the
    // pointer.
    frame(list, Vector2(20, 20), true);
    EXPECT_FALSE(list->getHelper()->isScrolling());
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);

    // A hidden tree does nothing at all.
    list->addDefaultHideStates();
    // The dialog goes first, so it no longer stands above the list. What stops the update below is
    // the list's own hidden state.
    dialog->hideForcibly();
    list->hideForcibly();
    list->setTransparency(1.0f);
    frame(list, Vector2(20, 80), false);
    // Still the old value: the transparency of 1.0 set on the hidden list has not been passed on
    // to the scene.
    EXPECT_EQ(list->getScene()->getColor().getAlphaByte(), 127);
}

// A disabled list (its dialog still opening) takes no pointer: no row is
// pressed or clicked and no drag scrolls it; a row it was pressing lets go.
// Enabled again it answers as before.
TEST_F(UISceneListTest, ADisabledListTakesNoPointerAndLetsGoOfItsRow)
{
    UISceneList* list = threeRows();
    UISceneListItem* b = list->getItem(1);
    ClickLog log;
    b->addListener(&log);
    const Vector2 onB(20, 80);

    // Disabled before the first frame, so this part shows that no press begins. The part after
    // setEnabled(true) covers a press that was already under way.
    list->setEnabled(false);
    frame(list, onB, false);
    frame(list, onB, true);
    frame(list, onB, false);
    EXPECT_EQ(list->getPressedItem(), nullptr);
    EXPECT_TRUE(log.clicks.empty()) << "a click on a row of a disabled list";
    frame(list, Vector2(20, 80), true);
    frame(list, Vector2(20, 40), true);
    frame(list, Vector2(20, 20), true);
    frame(list, Vector2(20, 20), false);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f) << "a drag over a disabled list";

    list->setEnabled(true);
    frame(list, onB, false);
    frame(list, onB, true);
    ASSERT_EQ(list->getPressedItem(), b);
    list->setEnabled(false);
    frame(list, onB, true);
    // The pressed row is dropped in the first frame after disabling, although the button is still
    // held on it.
    EXPECT_EQ(list->getPressedItem(), nullptr);
    EXPECT_EQ(b->getActiveElement(), nullptr) << "the pressed row let go";
    list->setEnabled(true);
    // The release arrives when the list is enabled again. Had the row only been paused, this would
    // report a click.
    frame(list, onB, false);
    EXPECT_TRUE(log.clicks.empty()) << "the release of a press the list let go of";

    frame(list, onB, false);
    frame(list, onB, true);
    frame(list, onB, false);
    EXPECT_EQ(log.clicks, (std::vector<std::string>{"b:ok"}));
}

// Its dialog disables the list through both fades: pulled past its end it
// springs back all the same, whether the drag was let go of or still held
// (the list lets go of it, and the pointer moved meanwhile throws nothing).
TEST_F(UISceneListTest, ADisabledListPulledPastItsEndSpringsBack)
{
    struct Case
    {
        const char* name;
        bool heldWhileDisabled;
    } cases[] = {{"let go, then disabled", false}, {"disabled while held", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISceneList* list = threeRows();
        // x 150 is beside the row buttons, so the press falls on the blank part of a row and
        // starts a drag of the list.
        frame(list, Vector2(150, 90), true);
        frame(list, Vector2(150, 90), true);
        ASSERT_TRUE(list->getHelper()->isScrolling());
        frame(list, Vector2(150, -100), true);
        frame(list, Vector2(150, -100), true);
        // The pointer moved 190 pixels up, but the list stops at -85 - 20 = -105, the furthest
        // that "#outside:20" allows.
        ASSERT_FLOAT_EQ(list->getListPositionAlong(), -105.0f);
        if (!c.heldWhileDisabled)
            frame(list, Vector2(150, -100), false);

        list->setEnabled(false);
        // The pointer travels back down 10 pixels a frame, from -100 to 190. If the list still
        // followed a held drag it would be pulled off its end; it must come to rest at -85
        // instead.
        for (int i = 0; i < 30; ++i)
            frame(list, Vector2(150, -100.0f + 10.0f * i), c.heldWhileDisabled);
        EXPECT_FALSE(list->getHelper()->isScrolling());
        EXPECT_FLOAT_EQ(list->getListPositionAlong(), -85.0f);

        list->setEnabled(true);
        // Enabled again, the list must stay where it is: a throw kept from the pointer's movement
        // while disabled would show in these frames.
        rest(list, 10);
        EXPECT_FLOAT_EQ(list->getListPositionAlong(), -85.0f);
        manager->unloadUI(list);
    }
}

// A throw glides on through its dialog's fades and comes to rest where it
// would have enabled.
TEST_F(UISceneListTest, AFlickedListGlidesOnWhileDisabled)
{
    // An enabled list with the same throw gives the place to compare with, so the test need not
    // know the gliding formula.
    UISceneList* reference = sixRows();
    flick(reference);
    rest(reference, 120);
    // The reference must have stopped by itself. If it were still gliding, the position read next
    // would be no resting place.
    ASSERT_FALSE(strip(reference)->hasInertia());
    const float resting = reference->getListPositionAlong();
    manager->unloadUI(reference);

    UISceneList* list = sixRows();
    flick(list);
    const float released = list->getListPositionAlong();
    list->setEnabled(false);
    rest(list, 1);
    // The first frame is checked apart from the rest: a list that froze while disabled would still
    // be at the released position.
    EXPECT_LT(list->getListPositionAlong(), released) << "the first disabled frame moves it on";
    // 1 + 119 frames make the same 120 the reference had, so both glide for the same time.
    rest(list, 119);
    EXPECT_FALSE(strip(list)->hasInertia());
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), resting);
}

// The next opening refills the list: a throw of the old rows must not scroll
// the new ones by itself.
TEST_F(UISceneListTest, RefilledRowsDropTheOldThrow)
{
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "refilled while disabled" : "refilled while enabled");
        UISceneList* list = sixRows();
        flick(list);
        list->setEnabled(!disabled);
        // Clearing the rows has to drop the throw and put the list back to 0. The check for
        // inertia comes before the list is enabled again, so it cannot be enabling that stops it.
        list->clearItems();
        addSixRows(list);
        EXPECT_FALSE(strip(list)->hasInertia());
        list->setEnabled(true);
        rest(list, 30);
        EXPECT_EQ(list->getListPositionAlong(), 0.0f);
        manager->unloadUI(list);
    }
}

TEST_F(UISceneListTest, PulledPastItsEndTheListSpringsBackLinearly)
{
    UISceneList* list = threeRows();
    // Placed by hand past the end, without any drag, so only the spring moves the list.
    list->setListNodePosition(Vector2(0, -105)); // -85 - outside
    frame(list, Vector2(500, 500), false);
    // The first frame starts the timer at its full 0.25; the way back begins with the next one.
    EXPECT_EQ(list->getCorrectionTimer(), 0.25f);
    frame(list, Vector2(500, 500), false, 0.125f);
    // 20 pixels are to be covered in 0.25 seconds. After 0.125 half is left, so the list is at -85
    // - 10 = -95.
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -95.0f);
    frame(list, Vector2(500, 500), false, 0.1f);
    // 0.025 seconds remain, a tenth of the time, so a tenth of the 20 pixels is left: -87.
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -87.0f);
    frame(list, Vector2(500, 500), false, 0.1f);
    // This step of 0.1 is longer than the 0.025 left. It must end exactly at -85 and not run past
    // it.
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -85.0f);
    frame(list, Vector2(500, 500), false, 0.1f);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -85.0f);

    // Past the start it returns to 0.
    list->setListNodePosition(Vector2(0, 20));
    frame(list, Vector2(500, 500), false);
    frame(list, Vector2(500, 500), false, 0.25f);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), 0.0f);
}

TEST_F(UISceneListTest, RefilledWithFewerRowsTheListShowsFromTheStart)
{
    UISceneList* list = threeRows("#outside:0");
    list->getHelper()->setScrollOffset(85);
    // With "#outside:0" this is the very end of three rows, so any place kept from before would
    // lie beyond the end of the shorter list that follows.
    EXPECT_EQ(list->getListPositionAlong(), -85.0f);
    list->clearItems();
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
    EXPECT_EQ(list->getMinScroll(), 0.0f);
    addRow(list, "d");
    addRow(list, "e");
    // Two rows make 10 + 2 * 55 + 10 = 130, and 100 - 130 = -30. With the old -85 kept, the new
    // rows would open past their end and spring back.
    EXPECT_EQ(list->getMinScroll(), -30.0f);
    for (int i = 0; i < 20; ++i)
        frame(list, Vector2(500, 500), false);
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
    EXPECT_EQ(list->getItem(0)->getNode()->getPosition(), Vector2(10, 10));

    // removeItem down to rows that fit does the same.
    list->getHelper()->setScrollOffset(30);
    EXPECT_EQ(list->getListPositionAlong(), -30.0f);
    UISceneListItem* e = list->getItem(1);
    list->removeItem(e);
    EXPECT_EQ(e->getList(), nullptr);
    // One row makes 10 + 55 + 10 = 75, which fits into the mask of 100, so the list returns to 0.
    EXPECT_FALSE(list->needsScrolling());
    EXPECT_EQ(list->getListPositionAlong(), 0.0f);
    EXPECT_EQ(e->getNode()->getParent(), list->getListNode()) << "the node stays until the item goes";
    // A removed item belongs to the caller again. Deleting it takes its node out of the list node,
    // which leaves just the node of row "d".
    delete e;
    EXPECT_EQ(list->getListNode()->getChildrenCount(), 1);
    list->removeItem(e); // not in the list: nothing
    EXPECT_EQ(list->getItemCount(), 1);
}

TEST_F(UISceneListTest, AddingTheSameItemTwiceKeepsOneEntry)
{
    UISceneList* list = makeList(listScene(200, 100, {}));
    UISceneListItem* a = addRow(list, "a");
    // addItem returns the number of rows. A row already in the list and a null both leave it at 1;
    // a second entry would give the row two places and have it deleted twice.
    EXPECT_EQ(list->addItem(a), 1);
    EXPECT_EQ(list->addItem(nullptr), 1);
}

TEST_F(UISceneListTest, WidgetStepsReachTheScene)
{
    UISceneList* list = threeRows();
    ISceneNode* scene = list->getScene();
    marker(scene, "onIdle");
    list->addState("onIdle", new ZK::UIState("onIdle"));
    // Adding the state plays the marker of the same name on the scene root at once, with no frame
    // in between.
    EXPECT_TRUE(scene->findMarker("onIdle")->isPlaying());

    list->setVisible(false);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(scene->findChild("#mask")->isVisible());
    list->setVisible(true);

    // Without a content rect the hit area is the mask of 200 x 100: x 50 is inside, 250 is not.
    // The 40 x 40 rect set below then narrows it.
    EXPECT_TRUE(list->hitTest(Vector2(50, 50)));
    EXPECT_FALSE(list->hitTest(Vector2(250, 50)));
    list->setContentRect(ZK::Rect(0, 0, 40, 40));
    EXPECT_FALSE(list->hitTest(Vector2(50, 50)));
    EXPECT_TRUE(list->hitTest(Vector2(30, 30)));
    EXPECT_EQ(list->processMessage(7), 0);

    // An owned scene draws; one borrowed from another widget does not.
    ISceneNode* borrowed = listScene(100, 100, {});
    {
        // The inner block ends the list's life before the scene is looked at again. The scene was
        // passed as not owned, so the test still has to delete it.
        UISceneList notOwned("n", borrowed, UISceneList::kStrip, false, nullptr);
        EXPECT_FALSE(notOwned.ownsScene());
    }
    EXPECT_NE(borrowed->findChild("#list"), nullptr) << "a borrowed scene outlives the list";
    delete borrowed;
}

TEST_F(UISceneListTest, DeletingTheListLeavesItemsAndSceneCleanlyDeleted)
{
    // Items deleted first (with the list still set they leave their nodes
    // to the scene), then the scene: nothing is deleted twice (ASan).
    struct CountingItem : UISceneListItem
    {
        CountingItem(ISceneNode* node, int* deleted) : UISceneListItem(node, "c"), mDeleted(deleted) {}
        ~CountingItem() override
        {
            // This runs before the base destructor, while the node is still there. A parent that
            // is not null shows that the row is still attached to the list's scene at that moment.
            EXPECT_NE(getNode()->getParent(), nullptr);
            ++*mDeleted;
        }
        int* mDeleted;
    };
    int deleted = 0;
    // The list owns its scene here and is not handed to the manager, so the delete below is the
    // one thing that ends it. The book kind covers the other helper as well.
    auto* list = new UISceneList("list", listScene(200, 100, {}), UISceneList::kBook, true, nullptr);
    list->addItem(new CountingItem(rowScene(200, 50), &deleted));
    list->addItem(new CountingItem(rowScene(200, 50), &deleted));
    delete list;
    EXPECT_EQ(deleted, 2);
}

using UISceneListDeathTest = UISceneListTest;

// Each block runs in a child process that must end with code 255 and print the given text, so a
// wrong message fails the test as much as a missing exit.
TEST_F(UISceneListDeathTest, MissingNodesAndSlotsAreFatal)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ISceneNode* scene = group(nullptr, "scene");
            box(scene, "#mask", 0, 0, 10, 10);
            UISceneList list("l", scene, 0, true, nullptr);
        },
        testing::ExitedWithCode(255), "Not found #list scene node!");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ISceneNode* scene = group(nullptr, "scene");
            group(scene, "#list");
            UISceneList list("l", scene, 0, true, nullptr);
        },
        testing::ExitedWithCode(255), "Not found #mask scene node!");
    // With no scene at all both nodes are missing; the message shows that "#list" is asked for
    // first.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            UISceneList list("l", nullptr, 0, false, nullptr);
        },
        testing::ExitedWithCode(255), "Not found #list scene node!");
    // The message holds the bare slot name, without the "#text:" prefix that the node carries.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            UISceneListItem item(rowScene(200, 50), "");
            item.setText("missing", u"x");
        },
        testing::ExitedWithCode(255), "Not found missing text slot!");
    // A matching name is not enough: the node must also be of the text class, or the slot counts
    // as missing.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ISceneNode* row = group(nullptr, "row");
            box(row, "#text:name", 0, 0, 10, 10); // a sprite node: not a text slot
            UISceneListItem item(row, "");
            item.setTextLocaleEnabled("name", true);
        },
        testing::ExitedWithCode(255), "Not found name text slot!");
    // The same rule for icons: the collected element has the right name, but its node is not a
    // sprite node.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ISceneNode* row = group(nullptr, "row");
            group(row, "#icon:pic"); // a plain node: not an icon slot
            UISceneListItem item(row, "");
            item.setIcon("pic", nullptr);
        },
        testing::ExitedWithCode(255), "Not found pic icon slot!");
}

} // namespace
