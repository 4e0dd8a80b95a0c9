#include "ui/ui_progress_bar.h"

#include "fast_sprite.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::FastSprite;
using ZK::Rect;
using ZK::UIProgressBar;
using ZK::UIScrollArea;
using ZK::UISprite;
using ZK::UIWidget;
using ZK::Vector2;

// A bar below a top-level root, with sprite widgets over fast sprites the test
// owns (no texture: only their sizes and source rectangles matter here).
class UIProgressBarTest : public testing::Test
{
protected:
    UIProgressBarTest()
    {
        mRoot = new UIWidget("root", nullptr);
        mManager.addTopLevelWidget(mRoot);
    }

    UIProgressBar* bar(UIWidget* parent = nullptr, const std::string& name = "bar")
    {
        if (parent == nullptr)
            parent = mRoot;
        auto* b = new UIProgressBar(name, parent);
        parent->addChild(b);
        return b;
    }
    // A sprite widget of `size` whose sprite shows `source` of its texture.
    UISprite* part(UIWidget* parent, const std::string& name, Vector2 size, Rect source)
    {
        auto sprite = std::make_unique<FastSprite>();
        sprite->setSize(size);
        sprite->setSrcRect(source, 0);
        auto* widget = new UISprite(name, sprite.get(), parent, false);
        widget->setSize(size);
        parent->addChild(widget);
        mSprites.push_back(std::move(sprite));
        return widget;
    }

    std::vector<std::unique_ptr<FastSprite>> mSprites;
    ZK::UIManager mManager;
    UIWidget* mRoot = nullptr;
};

TEST_F(UIProgressBarTest, ValuesAreClampedAndStepsStartFromTheValue)
{
    UIProgressBar* b = bar();
    b->setValue(1.5f);
    EXPECT_EQ(b->getValue(), 1.0f);
    b->setValue(-1.0f);
    EXPECT_EQ(b->getValue(), 0.0f);

    // A kinetic bar: setValue moves the target only; steps go from the value.
    b->setKinetic(true);
    b->setValue(0.9f);
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(b->getTarget(), 0.9f);
    b->stepUp();
    EXPECT_FLOAT_EQ(b->getTarget(), 0.15f);
    b->setValueImmediately(0.5f);
    EXPECT_EQ(b->getValue(), 0.5f);
    EXPECT_EQ(b->getTarget(), 0.5f);
    b->setStep(0.2f);
    b->setValue(1.0f);
    b->stepDown();
    EXPECT_FLOAT_EQ(b->getTarget(), 0.3f);
    b->resetValue();
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_EQ(b->getTarget(), 0.0f);
}

TEST_F(UIProgressBarTest, DragHoldsTheCaptureUntilAnotherMessageAndALockedBarIgnoresIt)
{
    UIProgressBar* b = bar();
    EXPECT_EQ(b->processMessage(2), 0);
    EXPECT_TRUE(b->isDragging());
    EXPECT_EQ(mManager.getCapture(), b);
    EXPECT_EQ(b->processMessage(3), 0);
    EXPECT_FALSE(b->isDragging());
    EXPECT_EQ(mManager.getCapture(), nullptr);

    b->setLocked(true);
    EXPECT_EQ(b->processMessage(2), 0);
    EXPECT_FALSE(b->isDragging());
    EXPECT_EQ(mManager.getCapture(), nullptr);
    // Values and steps still move it.
    b->setValue(0.5f);
    b->stepUp();
    EXPECT_FLOAT_EQ(b->getValue(), 0.65f);
}

// kineticSpeed 1 on a 200-pixel track: each frame of 1/60 s covers a sixth
// of the rest of the way.
TEST_F(UIProgressBarTest, KineticBarFollowsItsTarget)
{
    UIProgressBar* b = bar();
    b->setSize(Vector2(200.0f, 10.0f));
    b->setKinetic(true);
    b->setKineticSpeed(1.0f);
    b->setValue(1.0f);
    float expected = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        b->update(1.0f / 60.0f);
        expected += (1.0f - expected) / 6.0f;
        EXPECT_NEAR(b->getValue(), expected, 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(b->getTrackLength(), 200.0f);
}

// At the default speed a frame of 1/60 s overshoots and swings in; a step
// that would throw the value as far past the target as it stands before it
// (20 ms and more at this speed) lands on the target, and the value never
// leaves 0..1.
TEST_F(UIProgressBarTest, FastKineticStepsSwingInLandOrStayInRange)
{
    UIProgressBar* b = bar();
    b->setSize(Vector2(200.0f, 10.0f));
    b->setKinetic(true);
    b->setValue(0.5f);
    std::vector<float> values;
    for (int frame = 0; frame < 4; ++frame) {
        b->update(1.0f / 60.0f);
        values.push_back(b->getValue());
    }
    const float swing[] = {0.8333f, 0.2778f, 0.6481f, 0.4012f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[static_cast<size_t>(i)], swing[i], 1e-3f) << "frame " << i;

    b->setValueImmediately(0.0f);
    b->setValue(1.0f);
    b->update(1.0f / 60.0f);
    EXPECT_EQ(b->getValue(), 1.0f);

    for (float dt : {0.02f, 0.05f, 0.1f}) {
        b->setValueImmediately(0.1f);
        b->setValue(0.7f);
        b->update(dt);
        EXPECT_EQ(b->getValue(), 0.7f) << "dt " << dt;
        b->update(dt);
        EXPECT_EQ(b->getValue(), 0.7f) << "dt " << dt;
    }
}

TEST_F(UIProgressBarTest, VerticalFillIsCutNotStretched)
{
    UIProgressBar* b = bar();
    b->setOrientation(1);
    b->setLROffsets(Vector2(4.0f, 6.0f));
    b->setFillName("fill");
    part(b, "fill", Vector2(20.0f, 100.0f), Rect(10.0f, 20.0f, 30.0f, 220.0f));
    FastSprite* fill = mSprites.back().get();

    struct Case
    {
        float value, height, sourceBottom;
    };
    // Source height 200: lx 4 + (200 - 10) x value.
    for (const Case& c : {Case{0.0f, 4.0f, 24.0f}, Case{1.0f, 94.0f, 214.0f}, Case{0.5f, 49.0f, 119.0f}}) {
        b->setValue(c.value);
        b->update(0.0f);
        EXPECT_FLOAT_EQ(fill->getSize().y, c.height) << "value " << c.value;
        EXPECT_FLOAT_EQ(fill->getSize().x, 20.0f);
        const Rect source = fill->getSrcRect(0);
        EXPECT_EQ(source.left, 10.0f);
        EXPECT_EQ(source.top, 20.0f);
        EXPECT_EQ(source.right, 30.0f);
        EXPECT_FLOAT_EQ(source.bottom, c.sourceBottom) << "value " << c.value;
    }
}

TEST_F(UIProgressBarTest, HorizontalFillAndThumbStayOnTheTrack)
{
    UIProgressBar* b = bar();
    b->setLROffsets(Vector2(5.0f, 5.0f));
    b->setFillName("fill");
    b->setThumbName("thumb");
    part(b, "fill", Vector2(110.0f, 10.0f), Rect(0.0f, 0.0f, 55.0f, 5.0f));
    FastSprite* fill = mSprites.back().get();
    UISprite* thumb = part(b, "thumb", Vector2(20.0f, 20.0f), Rect(0.0f, 0.0f, 20.0f, 20.0f));
    thumb->setPosition(Vector2(0.0f, -5.0f));

    b->setValue(0.5f);
    b->update(0.0f);
    // The track: extent 110 minus both offsets.
    EXPECT_EQ(b->getTrackLength(), 100.0f);
    EXPECT_FLOAT_EQ(fill->getSize().x, 55.0f);
    EXPECT_FLOAT_EQ(fill->getSrcRect(0).right, 27.5f);
    EXPECT_FLOAT_EQ(thumb->getPosition().x, 45.0f);
    EXPECT_EQ(thumb->getPosition().y, -5.0f);

    // Clamped to [lx, L - T/2].
    b->setValue(0.0f);
    b->update(0.0f);
    EXPECT_FLOAT_EQ(thumb->getPosition().x, 5.0f);
    b->setValue(1.0f);
    b->update(0.0f);
    EXPECT_FLOAT_EQ(thumb->getPosition().x, 90.0f);
}

TEST_F(UIProgressBarTest, PartsAreResolvedOnceAndMissingPartsDrawNothing)
{
    UIProgressBar* b = bar();
    b->setFillName("missing");
    b->setThumbName("fill");
    b->setValue(0.5f);
    b->update(0.0f);
    EXPECT_EQ(b->getFillWidget(), nullptr);
    EXPECT_EQ(b->getThumbWidget(), nullptr);

    // A part added later is not looked up again, unless the name is set anew.
    part(b, "fill", Vector2(100.0f, 10.0f), Rect(0.0f, 0.0f, 100.0f, 10.0f));
    b->update(0.0f);
    EXPECT_EQ(b->getThumbWidget(), nullptr);
    b->setFillName("fill");
    b->update(0.0f);
    EXPECT_NE(b->getFillWidget(), nullptr);

    // A widget of the name that is no sprite widget is no part.
    b->addChild(new UIWidget("plain2", b));
    b->setThumbName("plain2");
    b->update(0.0f);
    EXPECT_EQ(b->getThumbWidget(), nullptr);
}

// ---- Scroll area ----

class UIScrollAreaTest : public UIProgressBarTest
{
protected:
    // A vertical area with a view of 100 x 100 at (10, 20) holding two rows,
    // the second reaching down to 300.
    UIScrollArea* area(UIWidget* parent, const std::string& barName)
    {
        auto* a = new UIScrollArea("area", parent);
        parent->addChild(a);
        a->setPosition(Vector2(10.0f, 20.0f));
        a->setViewSize(Vector2(100.0f, 100.0f));
        a->setProgressBarName(barName);
        mRow1 = new UIWidget("row1", a);
        mRow1->setSize(Vector2(100.0f, 40.0f));
        a->addChild(mRow1);
        mRow2 = new UIWidget("row2", a);
        mRow2->setPosition(Vector2(0.0f, 260.0f));
        mRow2->setSize(Vector2(100.0f, 40.0f));
        a->addChild(mRow2);
        mInner = new UIWidget("inner", mRow2);
        mRow2->addChild(mInner);
        return a;
    }

    UIWidget* mRow1 = nullptr;
    UIWidget* mRow2 = nullptr;
    UIWidget* mInner = nullptr;
};

TEST_F(UIScrollAreaTest, BarAtHalfScrollsTheChildrenAndTheViewClipsTheWholeSubtree)
{
    UIProgressBar* b = bar();
    UIScrollArea* a = area(mRoot, "bar");
    a->update(0.0f);
    EXPECT_EQ(a->getProgressBar(), b);
    EXPECT_EQ(a->getContentSize().y, 300.0f);
    for (UIWidget* w : {static_cast<UIWidget*>(a), mRow1, mRow2, mInner}) {
        EXPECT_TRUE(w->isContentRectSet()) << w->getName();
        EXPECT_EQ(w->getContentRect(), Rect(10.0f, 20.0f, 110.0f, 120.0f)) << w->getName();
    }

    b->setValue(0.5f);
    a->update(0.0f);
    EXPECT_EQ(a->getScrollOffset(), 100.0f);
    EXPECT_EQ(mRow1->getPosition(), Vector2(0.0f, -100.0f));
    EXPECT_EQ(mRow2->getPosition(), Vector2(0.0f, 160.0f));
    // Only the direct children move.
    EXPECT_EQ(mInner->getPosition(), Vector2(0.0f, 0.0f));
    a->update(0.0f);
    EXPECT_EQ(mRow1->getPosition(), Vector2(0.0f, -100.0f));

    // Back up: the rows return to their first places.
    b->setValue(0.0f);
    a->update(0.0f);
    EXPECT_EQ(mRow1->getPosition(), Vector2(0.0f, 0.0f));
}

TEST_F(UIScrollAreaTest, WheelStepsTheBarWithinItsRange)
{
    UIProgressBar* b = bar();
    UIScrollArea* a = area(mRoot, "bar");
    EXPECT_EQ(a->processMessage(7), 0); // before the first update: no bar yet
    a->update(0.0f);
    EXPECT_EQ(a->processMessage(7), 0);
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_EQ(a->processMessage(8), 0);
    EXPECT_FLOAT_EQ(b->getValue(), 0.15f);
    a->update(0.0f);
    EXPECT_FLOAT_EQ(mRow1->getPosition().y, -30.0f);
    a->processMessage(7);
    a->update(0.0f);
    EXPECT_FLOAT_EQ(mRow1->getPosition().y, 0.0f);

    a->setWheelEnabled(false);
    a->processMessage(8);
    EXPECT_EQ(b->getValue(), 0.0f);
}

TEST_F(UIScrollAreaTest, ContentSmallerThanTheViewHoldsTheBarAtZero)
{
    UIProgressBar* b = bar();
    UIScrollArea* a = area(mRoot, "bar");
    a->setViewSize(Vector2(100.0f, 400.0f));
    a->update(0.0f);
    b->setValue(0.7f);
    a->update(0.0f);
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_EQ(a->getScrollOffset(), 0.0f);
    EXPECT_EQ(mRow1->getPosition(), Vector2(0.0f, 0.0f));
}

TEST_F(UIScrollAreaTest, HorizontalAreaScrollsAlongX)
{
    UIProgressBar* b = bar();
    UIScrollArea* a = area(mRoot, "bar");
    a->setHorizontal(true);
    mRow2->setPosition(Vector2(300.0f, 0.0f)); // content width 400
    a->update(0.0f);
    b->setValue(1.0f);
    a->update(0.0f);
    EXPECT_EQ(mRow1->getPosition(), Vector2(-300.0f, 0.0f));
}

TEST_F(UIScrollAreaTest, KineticBarScrollsSmoothlyUntilItsTarget)
{
    UIProgressBar* b = bar();
    b->setSize(Vector2(200.0f, 10.0f));
    b->setKinetic(true);
    b->setKineticSpeed(1.0f);
    UIScrollArea* a = area(mRoot, "bar");
    a->update(0.0f);
    b->setValue(1.0f);
    float last = 0.0f;
    for (int frame = 0; frame < 3; ++frame) {
        b->update(1.0f / 60.0f);
        a->update(1.0f / 60.0f);
        EXPECT_LT(mRow1->getPosition().y, last);
        last = mRow1->getPosition().y;
        EXPECT_FLOAT_EQ(last, -200.0f * b->getValue());
    }
}

TEST_F(UIScrollAreaTest, BarIsFoundBesideInTheGrandparentOrAmongTheTopLevelTrees)
{
    // In the grandparent's subtree.
    UIWidget* panel = new UIWidget("panel", mRoot);
    mRoot->addChild(panel);
    UIProgressBar* b = bar(mRoot, "farBar");
    UIScrollArea* a = area(panel, "farBar");
    a->update(0.0f);
    EXPECT_EQ(a->getProgressBar(), b);

    // Without a parent: the first of that name in the manager's trees.
    auto* other = new UIWidget("other", nullptr);
    mManager.addTopLevelWidget(other);
    UIProgressBar* topBar = bar(other, "topBar");
    auto* lone = new UIScrollArea("lone", nullptr);
    lone->setProgressBarName("topBar");
    mManager.addTopLevelWidget(lone);
    lone->update(0.0f);
    EXPECT_EQ(lone->getProgressBar(), topBar);

    // A name that is no progress bar, or no name: no bar, no scrolling.
    UIScrollArea* none = area(mRoot, "panel");
    none->update(0.0f);
    EXPECT_EQ(none->getProgressBar(), nullptr);
    EXPECT_EQ(none->processMessage(8), 0);
    none->update(0.0f);
    EXPECT_EQ(none->getScrollOffset(), 0.0f);
}

} // namespace
