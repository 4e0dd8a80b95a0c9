/*
 * Drives a ScrollBar with simulated mouse input and checks its value, the position of its thumb
 * and what its listener hears. The fixture writes a small scene holding one bar, loads it and
 * builds the ScrollBar on the node found there; each test then moves or holds the pointer through
 * the menu fixture and calls the bar's update itself. A held pointer has to change value, thumb
 * and listener together, while setValue has to move the thumb silently.
 */
#include "dialogs/scroll_bar.h"

#include "animationeditor/scenenode.h"
#include "game/dialogs/menu_fixture.h"
#include "sound_system/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ZKTest::kBarTravel;
using ZKTest::TestBar;

// Keeps each report in order of arrival, so a test can check how many came as well as what the
// last one said. The bar pointer is kept only to compare identities.
class CountingListener : public ScrollBarListener
{
public:
    void onScrollBarChanged(ScrollBar* bar, float value) override { heard.push_back({bar, value}); }
    struct Heard
    {
        ScrollBar* bar;
        float value;
    };
    std::vector<Heard> heard;
};

// One bar of the test's own in a scene at its place, the input manager and
// the frames of the dialog fixture.
class ScrollBarTest : public ::testing::Test
{
protected:
    // Can run more than once in a test: the new scene replaces the old one, which frees the nodes
    // the previous bar was built on, so the bar has to be rebuilt before anything updates it
    // again.
    void load(const TestBar& bar)
    {
        ZKTest::SceneObject place;
        place.type = "Node";
        place.name = "place";
        place.parameters = ZKTest::visibleParameters(static_cast<float>(bar.left), static_cast<float>(bar.top));
        place.children = {ZKTest::testBarObject(bar)};
        // A scene of its own for each bar: scene files may be cached by name.
        const std::string id = std::string(bar.vertical ? "vertical" : "horizontal") + "_bar_scene_xml";
        m.f.level().addFile(id, "scenes/" + id + ".xml", ZKTest::writeScene({place}));
        scene.reset(AE::ISceneNode::loadScene(id.c_str()));
        ASSERT_NE(scene, nullptr);
        scene->update(0.0f);
        node = scene->findChild(bar.name.c_str());
        thumb = scene->findChild(bar.thumb.c_str());
        ASSERT_NE(thumb, nullptr);
        this->bar = std::make_unique<ScrollBar>(node);
        this->bar->setListener(&listener);
        this->bar->setActive(true);
        // The bar shows before the hand comes to it.
        m.frames();
    }
    // The thumb's distance along the bar from its first key.
    float thumbAlong(const TestBar& b) const
    {
        return b.vertical ? thumb->getPosition().y : thumb->getPosition().x;
    }
    // The left button held at `at` this frame, then the bar's update.
    void holdAt(const ZK::Vector2& at)
    {
        // The pointer must be down before the update, since the bar reads it there. The single
        // update call is what lets a test expect one report per hold.
        m.hold(at);
        bar->update(ZKTest::DialogFixture::kFrame);
    }

    ZKTest::MenuFixture m;
    std::unique_ptr<AE::ISceneNode> scene;
    AE::ISceneNode* node = nullptr;
    AE::ISceneNode* thumb = nullptr;
    std::unique_ptr<ScrollBar> bar;
    // Shared by all bars a test loads, so reports add up until a test clears them.
    CountingListener listener;
};

TEST_F(ScrollBarTest, HeldPointerSetsTheValueAlongTheThumbsKeysWithinZeroAndOne)
{
    // The second bar differs in direction and in the name of its thumb. The constructor is given
    // neither, only the node, so the bar has to work out both itself.
    const TestBar bars[] = {{"#bar", 300, 300}, {"#bar", 300, 200, true, "#thumb1"}};
    struct Case
    {
        // The values count on a travel of 200 pixels: 50 / 200 = 0.25 and 75 / 200 = 0.375, while
        // -5 is held at 0.
        float along; // pixels from the first key along the bar
        float value;
    } cases[] = {
        {-5.0f, 0.0f}, {0.0f, 0.0f}, {50.0f, 0.25f}, {100.0f, 0.5f}, {150.0f, 0.75f}, {200.0f, 1.0f},
        // The groove reaches past the last key: still 1, never above.
        {205.0f, 1.0f}, {75.0f, 0.375f},
    };
    for (const TestBar& b : bars) {
        SCOPED_TRACE(b.vertical ? "vertical" : "horizontal");
        load(b);
        EXPECT_EQ(bar->isVertical(), b.vertical);
        listener.heard.clear();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.along);
            holdAt(ZKTest::barPoint(b, c.along / kBarTravel));
            EXPECT_NEAR(bar->getValue(), c.value, 1e-4f);
            ASSERT_FALSE(listener.heard.empty());
            EXPECT_EQ(listener.heard.back().bar, bar.get());
            EXPECT_NEAR(listener.heard.back().value, c.value, 1e-4f);
            EXPECT_NEAR(thumbAlong(b), kBarTravel * c.value, 0.01f) << "the thumb shows the value";
            m.letGo();
        }
        // One report per hold, even when the value stays the same: -5 and 0 both give 0, and 200
        // and 205 both give 1. Letting go adds none.
        EXPECT_EQ(listener.heard.size(), std::size(cases));
    }
}

TEST_F(ScrollBarTest, NothingChangesUnlessActiveAndHeldOverTheBar)
{
    const TestBar b{"#bar", 300, 300};
    load(b);
    // The cases aim at 0.8 or beyond, well away from 0.3, so a pointer wrongly obeyed would show.
    // The listener is never cleared here, so this call has to be silent too.
    bar->setValue(0.3f);
    struct Case
    {
        const char* what;
        bool active;
        bool held;
        ZK::Vector2 at;
    } cases[] = {
        {"inactive", false, true, ZKTest::barPoint(b, 0.8f)},
        {"hovering", true, false, ZKTest::barPoint(b, 0.8f)},
        {"held beside the bar", true, true, ZKTest::barPoint(b, 0.8f) + ZK::Vector2(0.0f, 30.0f)},
        {"held past its end", true, true, ZKTest::barPoint(b, 1.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setActive(c.active);
        if (c.held) {
            holdAt(c.at);
            // Releases the button so that the hovering case really starts with it up.
            m.letGo();
        } else {
            m.moveTo(c.at);
            bar->update(ZKTest::DialogFixture::kFrame);
        }
        EXPECT_FLOAT_EQ(bar->getValue(), 0.3f);
        EXPECT_TRUE(listener.heard.empty());
    }
}

TEST_F(ScrollBarTest, SetValueShowsTheValueWithinZeroAndOneWithoutTellingTheListener)
{
    const TestBar b{"#bar", 300, 300};
    load(b);
    const struct
    {
        // Values outside the range are clamped, not refused: 1.5 becomes 1 and -0.5 becomes 0.
        float set, value;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        bar->setValue(c.set);
        EXPECT_FLOAT_EQ(bar->getValue(), c.value);
        EXPECT_NEAR(thumbAlong(b), kBarTravel * c.value, 0.01f);
    }
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(ScrollBarTest, ABarWithoutItsNodeOrThumbKeepsItsValue)
{
    ZKTest::SceneObject still;
    still.type = "Node";
    still.name = "still";
    still.parameters = ZKTest::visibleParameters(300, 300);
    still.children = {ZKTest::barSquare("groove", 0, 0, 10, 1), ZKTest::barSquare("#thumb", 0, 0, 1, 1)};
    m.f.level().addFile("still_scene_xml", "scenes/still.xml", ZKTest::writeScene({still}));
    std::unique_ptr<AE::ISceneNode> stillScene(AE::ISceneNode::loadScene("still_scene_xml"));
    ASSERT_NE(stillScene, nullptr);
    stillScene->update(0.0f);
    // The thumb has one key: no travel to measure the pointer by.
    ScrollBar keyless(stillScene.get());
    ScrollBar missing(nullptr);
    for (ScrollBar* b : {&keyless, &missing}) {
        b->setListener(&listener);
        // Active and held, so that only the lack of a node or of thumb keys can stop the update
        // from changing the 0.4.
        b->setActive(true);
        b->setValue(0.4f);
        m.hold({340.0f, 308.0f});
        b->update(ZKTest::DialogFixture::kFrame);
        m.letGo();
        EXPECT_FLOAT_EQ(b->getValue(), 0.4f);
    }
    EXPECT_TRUE(listener.heard.empty());
}

} // namespace
