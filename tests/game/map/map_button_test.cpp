#include "map/map_button.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "input_manager_sdl.h"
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
            auto* marker = new AE::Marker(name);
            marker->addTrack(this, 0, 30, false, false);
            addMarker(marker);
        }
    }
    bool hitTest(int x, int y, bool checkAlpha) override
    {
        (void)checkAlpha;
        return x >= mLeft && x < mRight && y >= mTop && y < mBottom;
    }
    // The names of the markers now playing.
    std::vector<std::string> playing() const
    {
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
    void onMapButton(MapButton* button) override { clicked.push_back(button); }
    std::vector<MapButton*> clicked;
};

// Lets a test put a dialog on screen without building one: only the list is
// asked whether it is empty.
class ScreenWithDialog : public DialogWindowManager
{
public:
    void showSomething() { mShown.push_back(reinterpret_cast<DialogWindow*>(this)); }
    ~ScreenWithDialog() override { mShown.clear(); }
};

class MapButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        if (leftButton != 0)
            input->handleEvent(ZKTest::mouseButton(leftButton > 0, SDL_BUTTON_LEFT));
        input->update();
        button.update(at);
    }

    std::unique_ptr<ZK::InputManager> mInput;
    std::unique_ptr<BoxNode> node;
    CountingListener listener;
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
    frame(button, inside); // held
    EXPECT_EQ(button.getState(), MapButton::kPressed);
    EXPECT_TRUE(listener.clicked.empty()) << "nothing before the release";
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
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    frame(button, outside, kRelease);
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);

    // A press that began away from the button (a map drag) comes over it held
    // and is released there.
    frame(button, outside);
    frame(button, outside, kPress);
    frame(button, inside);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    frame(button, inside, kRelease);
    EXPECT_EQ(button.getState(), MapButton::kSelected);
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, AHiddenButtonIsNeverOver)
{
    MapButton button(node.get(), &listener);
    node->setVisible(false);
    frame(button, inside);
    frame(button, inside, kPress);
    frame(button, inside, kRelease);
    EXPECT_EQ(button.getState(), MapButton::kRegular);
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, NothingHappensWhileADialogIsShown)
{
    ScreenWithDialog dialogs;
    MapButton button(node.get(), &listener);
    frame(button, inside);
    frame(button, inside, kPress);
    ASSERT_EQ(button.getState(), MapButton::kPressed);
    dialogs.showSomething();
    frame(button, inside, kRelease);
    frame(button, outside);
    EXPECT_EQ(button.getState(), MapButton::kPressed) << "the dialog holds the pointer";
    EXPECT_TRUE(listener.clicked.empty());
}

TEST_F(MapButtonTest, WithoutANodeOrListenerNothingBreaks)
{
    MapButton bare(nullptr, nullptr);
    frame(bare, inside, kPress);
    bare.setState(MapButton::kPressed);
    EXPECT_EQ(bare.getState(), MapButton::kPressed);

    MapButton deaf(node.get(), nullptr);
    frame(deaf, inside);
    frame(deaf, inside, kPress);
    frame(deaf, inside, kRelease);
    EXPECT_EQ(deaf.getState(), MapButton::kSelected);
}

} // namespace
