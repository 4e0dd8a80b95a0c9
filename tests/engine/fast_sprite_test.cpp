#include "sprite_fixture.h"
#include "support/fatal_answer.h"

#include <cmath>

namespace {

using ZK::FastSprite;
using ZK::Rect;
using ZK::Vector2;

const char* const kFastSprites = R"(
one = { Image0 = "tex100", Pos = {10, 20}, Color = {255, 0, 0, 128} }
two = { Image0 = "tex100", Image1 = "tex64", SrcRect0 = {0, 0, 50, 50} }
mirrored = { Image0 = "tex100", MirrorH = 1 }
styled = { Image0 = "tex100", Angle = 45, BlendMode = "add", Size = {10, 20}, rotCenter = {1, 2},
  ClipRect = {1, 2, 3, 4}, ETC1PairedTextures = 2 }
bare = { Pos = {3, 4} }
)";

class FastSpriteTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        texture("tex64", 64, 32);
        texture("tex100", 100, 100);
        addScript("fast", kFastSprites);
    }
    FastSprite* make(const char* table) { return fastSprites->create("fast", table, "default"); }
};

TEST_F(FastSpriteTest, TableGivesFramesSizeAndColour)
{
    FastSprite* s = make("one");
    EXPECT_EQ(s->getFramesCount(), 1);
    EXPECT_EQ(s->getSrcRect(0), Rect(0, 0, 100, 100));
    EXPECT_EQ(s->getSize(), Vector2(100, 100));
    EXPECT_EQ(s->getRotationCenter(), Vector2(50, 50));
    EXPECT_EQ(s->getPosition(), Vector2(10, 20));
    EXPECT_EQ(s->getColor().getValue(), 0x80FF0000u);
    EXPECT_EQ(s->getClipRect(), Rect(0, 0, 1024, 768));

    FastSprite* two = make("two");
    EXPECT_EQ(two->getFramesCount(), 2);
    EXPECT_EQ(two->getSrcRect(1), Rect(0, 0, 50, 50));
    EXPECT_EQ(two->getSize(), Vector2(50, 50));
    EXPECT_EQ(two->getSrcRect(2), Rect());
    EXPECT_EQ(two->getSrcRect(-1), Rect());
    EXPECT_NE(two->getTexture(1), nullptr);
    EXPECT_EQ(two->getTexture(2), nullptr);

    FastSprite* styled = make("styled");
    EXPECT_EQ(styled->getAngle(), 45.0f);
    EXPECT_EQ(styled->getRenderData()->blendMode, 2);
    EXPECT_EQ(styled->getRenderData()->pairedTextures, 2);
    EXPECT_EQ(styled->getSize(), Vector2(10, 20));
    EXPECT_EQ(styled->getRotationCenter(), Vector2(1, 2));
    EXPECT_EQ(styled->getClipRect(), Rect(1, 2, 3, 4));

    EXPECT_EQ(make("bare")->getSize(), Vector2(0, 0));
}

TEST_F(FastSpriteTest, SourceRectangleAppendsPastTheEnd)
{
    FastSprite* s = make("one");
    s->setSrcRect(Rect(0, 0, 10, 10), 5);
    EXPECT_EQ(s->getFramesCount(), 2);
    EXPECT_EQ(s->getSrcRect(1), Rect(0, 0, 10, 10));
    s->setSrcRect(Rect(50, 0, 100, 50), 0);
    s->setPosition(0, 0);
    const auto v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0.5f, 0, "frame 0 moved");
    expectVertex(v[2], 100, 100, 1, 0.5f, "frame 0 far corner");
}

TEST_F(FastSpriteTest, RotatesOnlyAboveOneDegree)
{
    FastSprite* s = make("one");
    s->setSize(Vector2(10, 10)).setRotationCenter(Vector2(5, 5)).setAngle(0.9f);
    EXPECT_EQ(s->getSize(), Vector2(10, 10));
    auto v = queued([&] { s->render(); });
    expectVertex(v[0], 10, 20, 0, 0, "unturned");
    s->setAngle(-0.9f);
    v = queued([&] { s->render(); });
    EXPECT_EQ(v[1].y, 20.0f);
    s->setAngle(1.1f);
    v = queued([&] { s->render(); });
    const float a = 1.1f * ZK::DEG_TO_RAD;
    EXPECT_NEAR(v[0].x, 15 + (-5) * std::cos(a) - (-5) * std::sin(a), 1e-4f);
    EXPECT_NEAR(v[0].y, 25 + (-5) * std::sin(a) + (-5) * std::cos(a), 1e-4f);
}

TEST_F(FastSpriteTest, ClippingMovesCornersAndMirrorsOnlyThen)
{
    FastSprite* s = make("mirrored");
    auto v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0, 0, "mirror ignored while not clipping");
    s->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped corner 0, mirrored");
    expectVertex(v[1], 100, 0, 0.0f, 0, "corner 1 mirrored");
    expectVertex(v[3], 50, 100, 0.5f, 1, "clipped corner 3");
    s->setMirror(false, false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped, not mirrored");
    s->setClipEnabled(false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0, 0, "coordinates back from frame 0");
}

TEST_F(FastSpriteTest, TransformedShiftsOneTexelPerUnit)
{
    FastSprite* s = make("one");
    s->setPosition(0, 0).setScale(2, 2).setClipRect(Rect(50, 0, 500, 500)).setClipEnabled(true);
    const auto v = queued([&] { s->renderTransformed(Matrix3()); });
    // The quad spans 200 units; clipping 50 of them moves u by 50 texels of 100.
    expectVertex(v[0], 50, 0, 0.5f, 0, "one texel per unit");
    expectVertex(v[2], 200, 200, 1, 1, "far corner");

    s->setClipEnabled(false).setScale(1, 1);
    const auto w = queued([&] { s->renderTransformed(Matrix3::makeTranslation(5, 6)); });
    expectVertex(w[0], 5, 6, 0, 0, "moved by the matrix");
}

TEST_F(FastSpriteTest, ImageAndTexture)
{
    FastSprite* s = fastSprites->createFromImage("tex64", "default");
    EXPECT_EQ(s->getSize(), Vector2(64, 32));
    EXPECT_EQ(s->getRotationCenter(), Vector2(32, 16));
    s->setTexture(nullptr);
    EXPECT_EQ(s->getSize(), Vector2(32, 32));
    EXPECT_EQ(s->getTexture(0), nullptr);
    EXPECT_EQ(s->getColor().getValue(), 0xFFFFFFFFu);
}

TEST_F(FastSpriteTest, MissingScriptAndTableAreFatal)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            make("absent");
        },
        testing::ExitedWithCode(255), "Failed to open table 'absent' in script 'fast' from package 'default' ");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            fastSprites->create("nothing", "one", "default");
        },
        testing::ExitedWithCode(255), "Failed to load script 'nothing' from package 'default' ");
}

} // namespace
