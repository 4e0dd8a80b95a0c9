/*
 * Checks two layers of pointer handling on the level map: the regular, selected and pressed states
 * of MapButton, and the static MapPointer functions that turn a map position into a hovered button
 * or a click. The MapButton tests feed SDL button events through the input manager one frame at a
 * time and read the result from the button's state, the playing markers and a recording listener.
 * The MapPointer tests need no input; they pass coordinates and part records, then change level
 * progress in between to see the answer change. BoxNode supplies plain rectangular hit areas to
 * both, so the outcome depends on coordinates, not artwork.
 */
#include "map/map_button.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "file_system.h"
#include "input_manager_sdl.h"
#include "modes/main_mode.h"
#include "support/media_root.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A node hit inside a fixed box of map coordinates, with a marker of every
// name the button may play (each runs the node's timeline for a while).
class BoxNode : public AE::ISceneNode
{
public:
    BoxNode(int left, int top, int right, int bottom) : mLeft(left), mTop(top), mRight(right), mBottom(bottom)
    {
        for (const char* name : {"regular", "regular>selected", "regular>pressed", "selected>regular",
                                 "selected>pressed", "pressed>regular", "pressed>selected"}) {
            // MapButton picks a marker by name, so each change between two of the three states
            // needs one here, plus "regular" for the button's start.
            auto* marker = new AE::Marker(name);
            marker->addTrack(this, 0, 30, false, false);
            addMarker(marker);
        }
    }
    bool hitTest(int x, int y, bool checkAlpha) override
    {
        (void)checkAlpha;
        // Left and top belong to the box, right and bottom do not: a box from 100 to 160 takes x =
        // 159 but not 160. Ignoring checkAlpha keeps a fully transparent node hittable, which the
        // roller test needs at alpha 0.
        return x >= mLeft && x < mRight && y >= mTop && y < mBottom;
    }
    // The names of the markers now playing.
    std::vector<std::string> playing() const
    {
        // Names come out in the order the markers were added. Tests compare the whole vector, so a
        // second marker left playing fails them as surely as a missing one.
        std::vector<std::string> names;
        for (int i = 0; i < getMarkersCount(); ++i)
            if (getMarkerAt(i)->isPlaying())
                names.push_back(getMarkerAt(i)->getName());
        return names;
    }
    void quiet() { stopAllMarkers(false, true); }

private:
    int mLeft, mTop, mRight, mBottom;
};

class CountingListener : public MapButtonListener
{
public:
    // Repeated clicks of one button are stored as repeated entries, so the size of the list is the
    // number of clicks.
    void onMapButton(MapButton* button) override { clicked.push_back(button); }
    std::vector<MapButton*> clicked;
};

// Lets a test put a dialog on screen without building one: only the list is
// asked whether it is empty.
class ButtonScreenWithDialog : public DialogWindowManager
{
public:
    // The entry is this object's own address cast to another type. It only makes the list
    // non-empty and must not be dereferenced.
    void showSomething() { mShown.push_back(reinterpret_cast<DialogWindow*>(this)); }
    // A derived destructor body runs before the base destructor, so the false entry is gone by the
    // time DialogWindowManager cleans up.
    ~ButtonScreenWithDialog() override { mShown.clear(); }
};

class MapButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When an instance already exists, mInput stays null and the fixture uses that instance
        // without owning it.
        if (!ZK::InputManager::hasInstance())
            mInput = std::make_unique<ZK::InputManager>(nullptr);
        ZK::InputManager::getInstance()->initialize();
        // The box spans (100, 50) to (160, 90) of the map.
        node = std::make_unique<BoxNode>(100, 50, 160, 90);
    }

    // One frame: the left button's events, the input sample, the button's update.
    void frame(MapButton& button, ZK::Vector2 at, int leftButton = 0)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        // The sign of leftButton picks the event: 1 sends a press, -1 a release, 0 sends nothing,
        // which leaves a button that is down held. The event goes in ahead of the sample so that
        // the change counts in this same frame.
        if (leftButton != 0)
            input->handleEvent(ZKTest::mouseButton(leftButton > 0, SDL_BUTTON_LEFT));
        input->update();
        button.update(at);
    }

    std::unique_ptr<ZK::InputManager> mInput;
    // Buttons get raw pointers to this node and to the listener. They are locals of the test
    // bodies, so they are destroyed before these fixture members.
    std::unique_ptr<BoxNode> node;
    CountingListener listener;
    // Both points share y = 70, within 50 to 90, so only x decides: 120.5 lies between 100 and
    // 160, 20 does not. The fraction does no harm, as 120 and 121 are both inside.
    const ZK::Vector2 inside{120.5f, 70.0f};
    const ZK::Vector2 outside{20.0f, 70.0f};
    static constexpr int kPress = 1;
    static constexpr int kRelease = -1;
};

TEST_F(MapButtonTest, StartsRegularAndEveryChangePlaysTheOldAndNewStateMarker)
{
    MapButton button(node.get(), &listener);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    EXPECT_EQ(node->playing(), std::vector<std::string>{"regular"});

    // Each row starts from the state the row before left behind, so the order matters. The six
    // rows cover each ordered pair of different states once and end in regular, where the
    // no-change check below begins.
    struct Case
    {
        int to;
        const char* marker;
    } cases[] = {
        {MapButton::kSelected, "regular>selected"}, {MapButton::kPressed, "selected>pressed"},
        {MapButton::kSelected, "pressed>selected"}, {MapButton::kRegular, "selected>regular"},
        {MapButton::kPressed, "regular>pressed"},   {MapButton::kRegular, "pressed>regular"},
    };
    for (const Case& c : cases) {
        // Clears the previous marker first, so the list read after setState holds only what this
        // change started.
        node->quiet();
        button.setState(c.to);
        EXPECT_EQ(button.getState(), c.to);
        EXPECT_EQ(node->playing(), std::vector<std::string>{c.marker}) << c.marker;
    }
    node->quiet();
    button.setState(MapButton::kRegular);
    EXPECT_TRUE(node->playing().empty()) << "no change, no marker";
}

TEST_F(MapButtonTest, HoverSelectsAndLeavingMakesRegularAgain)
{
    MapButton button(node.get(), &listener);
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, APressAndAReleaseOverTheButtonClickIt)
{
    MapButton button(node.get(), &listener);
    frame(button, inside);
    frame(button, inside, kPress);
    EXPECT_EQ(button.getState(), MapButton::kPressed);
    // No event is sent, so this frame tells holding from releasing: the state must last and the
    // listener must stay silent.
    frame(button, inside); // held
    EXPECT_EQ(button.getState(), MapButton::kPressed);
    EXPECT_TRUE(listener.clicked.empty()) << "nothing before the release";
    // The click is reported on release, and the button falls back to selected, not regular,
    // because the pointer is still over it.
    frame(button, inside, kRelease);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    ASSERT_EQ(listener.clicked.size(), 1u);
    EXPECT_EQ(listener.clicked[0], &button);
}

TEST_F(MapButtonTest, LeavingWhilePressedOrPressingElsewhereClicksNothing)
{
    MapButton button(node.get(), &listener);
    // Pressed, then dragged away and released there.
    frame(button, inside);
    frame(button, inside, kPress);
    // Leaving drops the pressed state at once, although the mouse button is still down. The later
    // release and return therefore find no press to complete and only hover.
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    frame(button, outside, kRelease);
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);

    // A press that began away from the button (a map drag) comes over it held
    // and is released there.
    frame(button, outside);
    frame(button, outside, kPress);
    // The button is already down on arrival, so there is no new press here. The state becomes
    // selected, and the release that follows is not a click.
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    frame(button, inside, kRelease);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, AHiddenButtonIsNeverOver)
{
    MapButton button(node.get(), &listener);
    // BoxNode::hitTest knows nothing of visibility and would still report a hit at this point, so
    // the refusal has to come from a separate visibility check.
    node->setVisible(false);
    frame(button, inside);
    frame(button, inside, kPress);
    frame(button, inside, kRelease);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, NothingHappensWhileADialogIsShown)
{
    // The button is never handed this manager; the test relies on its construction making it the
    // one the button consults.
    ButtonScreenWithDialog dialogs;
    MapButton button(node.get(), &listener);
    frame(button, inside);
    frame(button, inside, kPress);
    ASSERT_EQ(button.getState(), MapButton::kPressed);
    dialogs.showSomething();
    // Without the dialog, this release would click and select, and the next frame would make the
    // button regular. Staying pressed with no click shows that both frames were ignored.
    frame(button, inside, kRelease);
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kPressed) << "the dialog holds the pointer";
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, WithoutANodeOrListenerNothingBreaks)
{
    MapButton bare(nullptr, nullptr);
    frame(bare, inside, kPress);
    // With no node there is no marker to play, yet the state must still be stored.
    bare.setState(MapButton::kPressed);
    EXPECT_EQ(bare.getState(), MapButton::kPressed);

    // Runs a complete click with nobody to tell; ending in selected shows that the state change
    // does not depend on a listener.
    MapButton deaf(node.get(), nullptr);
    frame(deaf, inside);
    frame(deaf, inside, kPress);
    frame(deaf, inside, kRelease);
    EXPECT_EQ(deaf.getState(), MapButton::kSelected);
}

// ------------------------------------------------------------ level buttons

// The main mode over a level list of the test's own: episode 1 of parts
// {a, b, c} and {d, e}, episode 2 of {f}.
class MapPointerTest : public ::testing::Test
{
protected:
    MapPointerTest()
    {
        mRoot.write("main_mode.lua", R"(episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "o1", levels = { { file = "a" }, { file = "b" }, { file = "c" } } },
      { openMarker = "o2", levels = { { file = "d" }, { file = "e" } } } } },
  { mapScene = "m2", parts = { { levels = { { file = "f" } } } } },
})");
        // The level list must be written and its location registered before MainMode is built,
        // since the episodes are read from it right afterwards.
        mFiles.setFileLocation("main_mode_lua", "/main_mode.lua", "default");
        mode = std::make_unique<MainMode>("");
        Episode* first = mode->getEpisode(0);
        // Buttons stand in a row 100 apart, each part on a row of its own;
        // a roller hangs above every button; a blocker stands before each part.
        for (int p = 0; p < first->getPartCount(); ++p) {
            // Part p has its buttons at y = 200p and its blocker from 200p - 100 to 200p - 60. For
            // the second part that means buttons at y = 200 and a blocker from 100 to 140.
            MapPartRecord record;
            record.part = first->getPart(p);
            for (int l = 0; l < record.part->getLevelCount(); ++l)
                record.buttons.push_back(button(100 * l, 200 * p));
            record.blocker = box("blocker", 0, 200 * p - 100, 300, 200 * p - 60);
            records.push_back(record);
        }
        // Record 2 is the first part of the next episode. It has a blocker but no buttons, and it
        // lets the tests cross the episode boundary.
        MapPartRecord next;
        next.part = mode->getEpisode(1)->getPart(0);
        next.blocker = box("blocker", 0, 300, 300, 340);
        records.push_back(next);
        scene.update(0.0f);
    }
    // Hovering leaves markers running whose tracks point at the button nodes. This body runs
    // before the members are destroyed, so they are stopped while those nodes still exist.
    ~MapPointerTest() override { scene.stopAllMarkers(true, true); }

    BoxNode* box(const char* name, int left, int top, int right, int bottom)
    {
        auto* node = new BoxNode(left, top, right, bottom);
        node->setName(name);
        scene.addChild(node, true);
        return node;
    }
    // A level button: its face (0..60 square at x, y) and its roller above it.
    AE::ISceneNode* button(int x, int y)
    {
        auto* node = new AE::ISceneNode();
        node->setName("button");
        auto* face = new BoxNode(x, y, x + 60, y + 60);
        // The roller ends 5 units above the face. For the button at (0, 0), y = -10 hits only the
        // roller and y = 30 only the face.
        auto* roller = new BoxNode(x, y - 30, x + 60, y - 5);
        roller->setName("#roller");
        node->addChild(face, true);
        node->addChild(roller, true);
        for (const char* name : {"onSelect", "onRegular"}) {
            auto* marker = new AE::Marker(name);
            marker->addTrack(node, 0, 30, false, false);
            node->addMarker(marker);
        }
        scene.addChild(node, true);
        return node;
    }
    LevelInfo* level(int part, int index) { return records[part].part->getLevel(index); }
    // Dereferences the found marker unchecked, so the node must have one of that name; nodes made
    // by button() have "onSelect" and "onRegular".
    static bool playing(AE::ISceneNode* node, const char* marker) { return node->findMarker(marker)->isPlaying(); }

    ZKTest::TempMediaRoot mRoot;
    ZK::FileSystem mFiles;
    std::unique_ptr<MainMode> mode;
    AE::ISceneNode scene;
    std::vector<MapPartRecord> records;
};

TEST_F(MapPointerTest, HoverSelectsAReachableButtonAndLetsItGoWhenLeft)
{
    AE::ISceneNode* a = records[0].buttons[0];
    EXPECT_EQ(MapPointer::updateHover(records, nullptr, {500, 30}), nullptr) << "over nothing";
    // updateHover keeps no memory between these calls: the caller passes in the button hovered
    // last and stores the one returned.
    AE::ISceneNode* hovered = MapPointer::updateHover(records, nullptr, {30, 30});
    EXPECT_EQ(hovered, a);
    EXPECT_TRUE(playing(a, "onSelect"));
    EXPECT_EQ(MapPointer::updateHover(records, hovered, {31, 31}), a) << "still over it";
    hovered = MapPointer::updateHover(records, hovered, {500, 30});
    EXPECT_EQ(hovered, nullptr);
    EXPECT_TRUE(playing(a, "onRegular"));
    EXPECT_FALSE(playing(a, "onSelect")) << "its markers were stopped first";
}

TEST_F(MapPointerTest, NoHoverPastALevelNotYetReachedOrInAClosedPart)
{
    struct Case
    {
        const char* what;
        ZK::Vector2 at;
    } cases[] = {{"b, while a is not passed", {130, 30}}, {"d, in the closed part", {30, 230}}};
    for (const Case& c : cases)
        EXPECT_EQ(MapPointer::updateHover(records, nullptr, c.at), nullptr) << c.what;
    level(0, 0)->setPassed(900);
    EXPECT_EQ(MapPointer::updateHover(records, nullptr, {130, 30}), records[0].buttons[1]) << "a passed: b is reached";
    EXPECT_EQ(MapPointer::updateHover(records, nullptr, {230, 30}), nullptr) << "c still waits for b";
    // Opening the part is enough to reach d, its first level, even though b and c of the part
    // before are still not passed.
    records[1].part->unlock();
    EXPECT_EQ(MapPointer::updateHover(records, nullptr, {30, 230}), records[1].buttons[0]);
}

TEST_F(MapPointerTest, ALevelOpensOnlyWhenPassedOrReachedInAnOpenPart)
{
    level(0, 0)->setPassed(900);
    struct Case
    {
        const char* what;
        ZK::Vector2 at;
        int current;
        bool allowed;
    } cases[] = {
        {"a passed", {30, 30}, 0, true},
        {"b, the current level", {130, 30}, 1, true},
        {"c, after the current level", {230, 30}, 1, false},
        {"c, the current level", {230, 30}, 2, true},
        {"d, in the closed part", {30, 230}, 0, false},
    };
    for (const Case& c : cases) {
        // The kind tells what was hit and allowed tells whether it may open, so a refused level
        // still comes back as kLevel. The third argument matters: c is refused with current level
        // 1 and accepted with 2, though b is not passed in either case.
        const MapPointer::Click click = MapPointer::findClick(records, c.at, c.current);
        EXPECT_EQ(click.kind, MapPointer::Click::kLevel) << c.what;
        EXPECT_EQ(click.allowed, c.allowed) << c.what;
    }
    const MapPointer::Click b = MapPointer::findClick(records, {130, 30}, 1);
    EXPECT_EQ(b.record, 0);
    EXPECT_EQ(b.level, 1);
    EXPECT_EQ(b.button, records[0].buttons[1]);
    EXPECT_EQ(MapPointer::findClick(records, {500, 30}, 0).kind, MapPointer::Click::kNothing);
}

TEST_F(MapPointerTest, TheRollerExpandsOnlyOnceItShowsAndAHiddenOneTakesNoClick)
{
    AE::ISceneNode* roller = records[0].buttons[0]->findChild("#roller");
    // The rule reads the effective alpha (the colour as multiplied down the
    // tree); the sweep crosses 200 on it.
    bool sawEdge = false, sawBelow = false;
    for (int alpha : {0, 120, 195, 196, 197, 198, 199, 200, 201, 202, 203, 255}) {
        roller->setColor(ZK::Color(static_cast<unsigned char>(255), 255, 255, static_cast<unsigned char>(alpha)));
        scene.update(0.0f);
        // The expectation uses the effective alpha, not the value set, because multiplying down
        // the tree may shift it by rounding. The two flags make the test fail if 199 or 200 was
        // never produced, so the threshold cannot go untested.
        const int shown = roller->getEffectiveColor().getAlphaByte();
        sawEdge = sawEdge || shown == 200;
        sawBelow = sawBelow || shown == 199;
        const MapPointer::Click click = MapPointer::findClick(records, {30, -10}, 0);
        EXPECT_EQ(click.kind, MapPointer::Click::kRoller) << alpha;
        EXPECT_EQ(click.allowed, shown >= 200) << "effective alpha " << shown;
        EXPECT_EQ(click.button, records[0].buttons[0]);
    }
    EXPECT_TRUE(sawEdge && sawBelow) << "the sweep reaches both sides of the edge";
    roller->setVisible(false);
    EXPECT_EQ(MapPointer::findClick(records, {30, -10}, 0).kind, MapPointer::Click::kNothing)
        << "a hidden roller is not part of its button";
    // Level a itself can be hovered, so the null result comes from the hidden roller alone.
    EXPECT_EQ(MapPointer::updateHover(records, nullptr, {30, -10}), nullptr);
}

TEST_F(MapPointerTest, ABlockerTakesTheClickOnlyAfterTheWholePartBeforeIt)
{
    // This point is inside the second part's blocker, x 0 to 300 and y 100 to 140, and above that
    // row's rollers, which start at y = 170.
    const ZK::Vector2 onBlocker{150, 120};
    EXPECT_EQ(MapPointer::findClick(records, onBlocker, 0).kind, MapPointer::Click::kNothing)
        << "the part before is not completed";
    for (int l = 0; l < 3; ++l)
        level(0, l)->setPassed(900);
    const MapPointer::Click click = MapPointer::findClick(records, onBlocker, 0);
    EXPECT_EQ(click.kind, MapPointer::Click::kBlocker);
    // The record is that of the closed part the blocker stands before, not of the part just
    // completed.
    EXPECT_EQ(click.record, 1);
    EXPECT_TRUE(click.allowed);
    EXPECT_EQ(MapPointer::findClick(records, {150, -80}, 0).kind, MapPointer::Click::kNothing)
        << "the episode's first part has no blocker to click";
    records[1].part->unlock();
    EXPECT_EQ(MapPointer::findClick(records, onBlocker, 0).kind, MapPointer::Click::kNothing) << "an open part";
    // The next episode's blocker counts once this episode's last part is completed.
    EXPECT_EQ(MapPointer::findClick(records, {150, 320}, 0).kind, MapPointer::Click::kNothing);
    level(1, 0)->setPassed(900);
    level(1, 1)->setPassed(900);
    EXPECT_EQ(MapPointer::findClick(records, {150, 320}, 0).kind, MapPointer::Click::kBlocker);
}

TEST_F(MapPointerTest, NothingBeyondAClosedPartIsSearched)
{
    for (int l = 0; l < 3; ++l)
        level(0, l)->setPassed(900);
    // Same progress as at the end of the blocker test, where this click found the blocker. The one
    // difference is the missing unlock, so the closed part alone must end the search.
    level(1, 0)->setPassed(900);
    level(1, 1)->setPassed(900);
    // Part 2 stays closed: the next episode's blocker behind it is not reached.
    EXPECT_EQ(MapPointer::findClick(records, {150, 320}, 0).kind, MapPointer::Click::kNothing);
}

} // namespace
