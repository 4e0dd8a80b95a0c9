// The tutorial window over the game's own layout and scene (from the scene
// maker) and pictures: where it stands with and without its arrow, which
// markers it plays, how its close button behaves, that its owner may
// delete it when it reports the end of its hide animation, and the ring it
// sets round a box.
#include "tutorial/tutorial_window.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "game/tutorial/ring_glow.h"
#include "support/dialog_fixture.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial_window_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using ZKTest::DialogFixture;

// The design size of the fixture and its centre.
const ZK::Vector2 kCentre(512.0f, 384.0f);
// The panel's centred top-left corner and its size, and the close button's
// centre within the panel (the scene maker's tutorial window).
const ZK::Vector2 kPanelCentred(-180.0f, -70.0f);
const ZK::Vector2 kButtonInPanel(334.0f, 26.0f);

class RecordingWindowListener : public TutorialWindowListener
{
public:
    void onWindowShown() override { ++shown; }
    void onWindowClosed() override
    {
        ++closed;
        if (onClosed)
            onClosed();
    }

    int shown = 0;
    int closed = 0;
    std::function<void()> onClosed;
};

// A blackout that counts what it is asked and its deletion.
class CountingBlackout : public Blackout
{
public:
    explicit CountingBlackout(int* deleted) : mDeleted(deleted) {}
    ~CountingBlackout() override { ++*mDeleted; }
    void setTarget(const ZK::Vector2& point) override { target = point; }
    void render() override { ++renders; }

    ZK::Vector2 target{-1.0f, -1.0f};
    int renders = 0;

private:
    int* mDeleted;
};

class TutorialWindowTest : public ::testing::Test
{
protected:
    TutorialWindowTest()
    {
        ZKTest::addShippedArt(f.level(), {"tutorial"});
        ZKTest::addMadeFiles(f.level(),
                             {
                                 {"tutorial_window_scene_xml", "scenes/tutorial.xml", ZKScene::tutorialWindowScene},
                                 {"tutorial_window_ui", "ui/tutorial.lua", ZKScene::tutorialWindowLayout},
                             });
    }
    ~TutorialWindowTest() override { TutorialManager::destroyInstance(); }

    AE::ISceneNode* node(TutorialWindow& window, const char* name) { return window.getScene()->findChild(name); }
    // Keys blend in bytes: a shown node ends a step or two short of 255.
    bool opaque(TutorialWindow& window, const char* name)
    {
        return node(window, name)->getColor().getAlphaByte() > 250;
    }
    bool clear(TutorialWindow& window, const char* name) { return node(window, name)->getColor().getAlphaByte() == 0; }
    bool showUntilShown(TutorialWindow& window, const ZK::Vector2& target)
    {
        window.show(target);
        return f.framesUntil([&] { return listener.shown > 0; });
    }

    // Blackouts still held by a released tree are deleted with the fixture.
    int deleted = 0;
    DialogFixture f;
    RecordingWindowListener listener;
};

TEST_F(TutorialWindowTest, ABuiltWindowIsHiddenAndModalWithTheBlackoutRendererAsItsFirstChild)
{
    TutorialWindow window(true, true, &listener);
    ZK::UIWidget* root = window.getRoot();
    EXPECT_FALSE(window.isShown());
    EXPECT_TRUE(root->isModal());
    ASSERT_FALSE(root->getChildren().empty());
    EXPECT_EQ(root->getChildren()[0], window.getRenderer());
    EXPECT_EQ(window.getRenderer()->getName(), "blackout");
    EXPECT_EQ(window.getBlackout(), nullptr);
    EXPECT_TRUE(node(window, "#aura")->isVisible());
}

TEST_F(TutorialWindowTest, WithoutAnArrowTheWindowStaysCentredWhileTheBlackoutFollowsTheTarget)
{
    TutorialWindow window(false, true, &listener);
    auto* blackout = new CountingBlackout(&deleted);
    window.setBlackout(blackout);
    ASSERT_TRUE(showUntilShown(window, {100.0f, 200.0f}));
    EXPECT_TRUE(window.isShown());
    EXPECT_EQ(window.getRoot()->getPosition(), kCentre);
    EXPECT_EQ(blackout->target, ZK::Vector2(100.0f, 200.0f));
    EXPECT_EQ(node(window, "#panel")->getPosition(), kPanelCentred) << "\"center\" centres the panel";
    EXPECT_TRUE(clear(window, "#arrows")) << "\"hide_arrow\" hides the arrows";

    window.setTarget({300.0f, 50.0f});
    f.frames();
    EXPECT_EQ(window.getRoot()->getPosition(), kCentre);
    EXPECT_EQ(blackout->target, ZK::Vector2(300.0f, 50.0f));
    EXPECT_EQ(window.getTarget(), ZK::Vector2(300.0f, 50.0f));
}

TEST_F(TutorialWindowTest, WithAnArrowTheOrientationPicksTheArrowMarkerAndTheMaskOffset)
{
    TutorialWindow window(true, false, &listener);
    window.setArrowMarkers("90", "180");
    auto* mask = new MaskBlackout("tutorial_sprites", "s_mask_1x1");
    mask->setMaskOffsets({-10.0f, -20.0f}, {-30.0f, -40.0f});
    window.setBlackout(mask);
    const ZK::Vector2 target(400.0f, 300.0f);
    ASSERT_TRUE(showUntilShown(window, target));
    // The top middle quad (vertices 4..7) runs from (hole x, 0) to (hole x + width, hole y).
    auto corner = [&] {
        ZK::VertexBuffer* vertices = mask->getRenderData()->vertexBuffer;
        return ZK::Vector2(vertices->getPosition(4)[0], vertices->getPosition(7)[1]);
    };

    struct Case
    {
        int orientation;
        const char* arrow;
        ZK::Vector2 panel;
        ZK::Vector2 hole;
    } cases[] = {
        {0, "#arrow_90", {-180.0f, -204.0f}, {390.0f, 280.0f}},
        {1, "#arrow_180", {64.0f, -70.0f}, {370.0f, 260.0f}},
        {0, "#arrow_90", {-180.0f, -204.0f}, {390.0f, 280.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        f.states().setOrientation(c.orientation);
        window.setTarget(target);
        f.frames();
        EXPECT_EQ(window.getRoot()->getPosition(), target);
        EXPECT_EQ(node(window, "#panel")->getPosition(), c.panel);
        for (const char* arrow : {"#arrow_0", "#arrow_90", "#arrow_180", "#arrow_270"})
            EXPECT_TRUE(std::string(arrow) == c.arrow ? opaque(window, arrow) : clear(window, arrow)) << arrow;
        EXPECT_TRUE(opaque(window, "#arrows"));
        EXPECT_EQ(corner(), c.hole);
    }
    // Without a close button the button is hidden and takes no click.
    EXPECT_TRUE(clear(window, "btnClose"));
    f.click(target + ZK::Vector2(-180.0f, -204.0f) + kButtonInPanel);
    f.frames(40);
    EXPECT_TRUE(window.isShown());
    EXPECT_EQ(listener.closed, 0);
}

TEST_F(TutorialWindowTest, TheCloseButtonClosesOnceAndOnlyAfterTheShowAnimation)
{
    TutorialWindow window(false, true, &listener);
    auto* blackout = new CountingBlackout(&deleted);
    window.setBlackout(blackout);
    const ZK::Vector2 button = kCentre + kPanelCentred + kButtonInPanel;
    window.show({10.0f, 10.0f});
    f.frames();
    f.click(button);
    EXPECT_FALSE(f.framesUntil([&] { return listener.closed > 0; }, 60)) << "a press during \"show\" is ignored";
    ASSERT_EQ(listener.shown, 1);
    EXPECT_TRUE(opaque(window, "btnClose"));

    f.click(button);
    f.frames();
    f.click(button);
    ASSERT_TRUE(f.framesUntil([&] { return listener.closed > 0; }));
    f.frames(60);
    EXPECT_EQ(listener.closed, 1) << "two quick presses close the window once";
    EXPECT_FALSE(window.isShown());
    // The dimming stays through the hide animation and goes with the window.
    f.ui().render();
    EXPECT_EQ(blackout->renders, 0) << "a closed window dims nothing";
}

TEST_F(TutorialWindowTest, HideTakesTheDimmingAwayAtOnceAndTheWindowAtTheEndOfItsAnimation)
{
    TutorialWindow window(true, false, &listener);
    auto* blackout = new CountingBlackout(&deleted);
    window.setBlackout(blackout);
    ASSERT_TRUE(showUntilShown(window, {200.0f, 200.0f}));
    window.getRenderer()->draw();
    EXPECT_EQ(blackout->renders, 1);

    window.hide();
    window.getRenderer()->draw();
    EXPECT_EQ(blackout->renders, 1) << "the dimming goes with the call";
    EXPECT_TRUE(window.isShown()) << "the window plays its hide animation";
    ASSERT_TRUE(f.framesUntil([&] { return listener.closed > 0; }));
    EXPECT_FALSE(window.isShown());

    // Showing again brings the dimming back; a new blackout replaces the old one.
    window.show({200.0f, 200.0f});
    ASSERT_TRUE(f.framesUntil([&] { return listener.shown == 2; }));
    window.getRenderer()->draw();
    EXPECT_EQ(blackout->renders, 2);
    window.setBlackout(new CountingBlackout(&deleted));
    EXPECT_EQ(deleted, 1);
}

TEST_F(TutorialWindowTest, TheTextIsLocalisedByItsIdAndTheAuraCanBeHidden)
{
    TutorialWindow window(true, true, &listener);
    window.setText("TUTORIAL_FIRST");
    auto* text = dynamic_cast<AE::TextSceneNode*>(node(window, "#text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), u"TUTORIAL_FIRST");
    EXPECT_TRUE(text->getLocaleEnabled());

    window.setAuraVisible(false);
    EXPECT_FALSE(node(window, "#aura")->isVisible());
    window.setAuraVisible(true);
    EXPECT_TRUE(node(window, "#aura")->isVisible());
}

// The ring set round a box, through the window as a lesson sets it: the
// ring's picture is clear all along the box's outline, its round corners
// included, for boxes smaller than the picture, as large, wide, tall and
// larger both ways, and next to an edge of the design area, where the ring
// still lies whole on it; and the ring is centred on the box.
TEST_F(TutorialWindowTest, TheRingsPictureIsClearAllRoundTheBoxItIsSetRound)
{
    ZK::PngImage picture;
    ASSERT_EQ(picture.load(ZKTest::kRingPictureImage, "default"), 0);
    struct Case
    {
        const char* name;
        ZK::Vector2 topLeft, bottomRight;
        float spare;
    } cases[] = {
        {"smaller than the picture", {500, 370}, {530, 390}, 0},
        {"the picture's size", {464, 336}, {560, 432}, 0},
        {"wide", {350, 360}, {650, 400}, 0},
        {"tall", {490, 200}, {530, 560}, 0},
        {"larger both ways", {300, 250}, {700, 500}, 6},
        {"next to the left edge", {24, 120}, {130, 204}, 6},
        {"next to the bottom edge", {400, 690}, {600, 744}, 6},
    };
    TutorialWindow window(true, true, &listener);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setRingBox(c.topLeft, c.bottomRight, c.spare);
        const RingFrame* ring = window.getRenderer()->getRing();
        ASSERT_NE(ring, nullptr);
        ZKTest::DrawnBox box;
        box.left = c.topLeft.x;
        box.top = c.topLeft.y;
        box.right = c.bottomRight.x;
        box.bottom = c.bottomRight.y;
        const ZKTest::RingGlow glow = ZKTest::ringGlowOnOutline(*ring, picture, box);
        EXPECT_LE(glow.alpha, ZKTest::kRingClearAlpha) << ZKTest::describeGlow(glow);
        const ZK::Vector2 centre = (ring->getTopLeft() + ring->getBottomRight()) * 0.5f;
        EXPECT_NEAR(centre.x, (box.left + box.right) / 2, 0.01f);
        EXPECT_NEAR(centre.y, (box.top + box.bottom) / 2, 0.01f);
        EXPECT_GE(ring->getTopLeft().x, 0.0f);
        EXPECT_GE(ring->getTopLeft().y, 0.0f);
        EXPECT_LE(ring->getBottomRight().x, kCentre.x * 2);
        EXPECT_LE(ring->getBottomRight().y, kCentre.y * 2);
    }
}

TEST_F(TutorialWindowTest, AListenerMayDeleteTheWindowWhenItReportsItClosed)
{
    auto* window = new TutorialWindow(false, true, &listener);
    window->setBlackout(new CountingBlackout(&deleted));
    listener.onClosed = [&] {
        delete window;
        window = nullptr;
    };
    ASSERT_TRUE(showUntilShown(*window, {0.0f, 0.0f}));
    window->onCloseClicked();
    ASSERT_TRUE(f.framesUntil([&] { return window == nullptr; }));
    f.frames(3);
    EXPECT_EQ(listener.closed, 1);
    EXPECT_EQ(deleted, 1) << "the UI manager deletes the tree with the blackout";
}

TEST_F(TutorialWindowTest, AWindowDeletedBetweenTheUpdateAndTheDrawIsNotDrawnAgain)
{
    auto* window = new TutorialWindow(false, true, &listener);
    auto* blackout = new CountingBlackout(&deleted);
    window->setBlackout(blackout);
    ASSERT_TRUE(showUntilShown(*window, {0.0f, 0.0f}));
    f.ui().render();
    ASSERT_EQ(blackout->renders, 1);
    // As a lesson ending in the state's update: the tree goes at the UI
    // manager's next update, after this frame's draw.
    delete window;
    f.ui().render();
    EXPECT_EQ(blackout->renders, 1);
    f.frames();
    EXPECT_EQ(deleted, 1);
}

} // namespace
