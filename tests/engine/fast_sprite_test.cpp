/*
 * Checks the fast sprite from its script table to the four vertices it queues: default values,
 * frames, turning, clipping, mirroring and drawing through a matrix. Tests create a sprite from a
 * table or an image, change it through setters that return the sprite, and capture what a draw
 * call queues. Short tests work out single corners by hand, and one long test compares many states
 * with recorded quads. Corners run top left, top right, bottom right, bottom left before any
 * turning. Clipping moves each corner separately and shifts its texture coordinates to match, and
 * mirroring takes effect only while clipping is on.
 */
#include "sprite_fixture.h"
#include "support/fatal_answer.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using ZK::FastSprite;
using ZK::Rect;
using ZK::Vector2;

// Each table leaves out different keys so that the defaults show. "one" has no source rectangle or
// size, "two" gives a rectangle for its first image only, "styled" sets nearly everything except
// position and colour, and "bare" has no image at all.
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
        // The base set-up comes first, since the textures and the script are added through the
        // fixture it prepares.
        SpriteFixture::SetUp();
        // Width and height differ, so a mix-up of the two axes changes the result.
        texture("tex64", 64, 32);
        texture("tex100", 100, 100);
        addScript("fast", kFastSprites);
    }
    // Note the order: create() takes script, table, package, while load() on a sprite takes
    // script, package, table.
    FastSprite* make(const char* table) { return fastSprites->create("fast", table, "default"); }
};

TEST_F(FastSpriteTest, TableGivesFramesSizeAndColour)
{
    FastSprite* s = make("one");
    EXPECT_EQ(s->getFramesCount(), 1);
    // Without SrcRect0 the frame covers the whole texture, the size follows the frame, and the
    // rotation centre is half the size.
    EXPECT_EQ(s->getSrcRect(0), Rect(0, 0, 100, 100));
    EXPECT_EQ(s->getSize(), Vector2(100, 100));
    EXPECT_EQ(s->getRotationCenter(), Vector2(50, 50));
    EXPECT_EQ(s->getPosition(), Vector2(10, 20));
    // The table lists red, green, blue, alpha, while the packed value starts with alpha: 128
    // becomes the leading 0x80.
    EXPECT_EQ(s->getColor().getValue(), 0x80FF0000u);
    EXPECT_EQ(s->getClipRect(), Rect(0, 0, 1024, 768));

    FastSprite* two = make("two");
    EXPECT_EQ(two->getFramesCount(), 2);
    // The second image has no rectangle of its own and gets the 50 by 50 one of the first frame,
    // not the 64 by 32 of its own texture.
    EXPECT_EQ(two->getSrcRect(1), Rect(0, 0, 50, 50));
    EXPECT_EQ(two->getSize(), Vector2(50, 50));
    // An index outside the frames, negative ones included, gives an empty rectangle, and a missing
    // texture gives null.
    EXPECT_EQ(two->getSrcRect(2), Rect());
    EXPECT_EQ(two->getSrcRect(-1), Rect());
    EXPECT_NE(two->getTexture(1), nullptr);
    EXPECT_EQ(two->getTexture(2), nullptr);

    FastSprite* styled = make("styled");
    EXPECT_EQ(styled->getAngle(), 45.0f);
    EXPECT_EQ(styled->getRenderData()->blendMode, 2);
    EXPECT_EQ(styled->getRenderData()->pairedTextures, 2);
    // A Size key overrides the 100 by 100 of the texture, and rotCenter overrides the half-size
    // default, which would have been (5, 10).
    EXPECT_EQ(styled->getSize(), Vector2(10, 20));
    EXPECT_EQ(styled->getRotationCenter(), Vector2(1, 2));
    EXPECT_EQ(styled->getClipRect(), Rect(1, 2, 3, 4));

    // With no image there is no frame to take a size from.
    EXPECT_EQ(make("bare")->getSize(), Vector2(0, 0));
}

TEST_F(FastSpriteTest, SourceRectangleAppendsPastTheEnd)
{
    FastSprite* s = make("one");
    // Index 5 lies past the single existing frame, so the rectangle is appended as frame 1 and no
    // empty frames fill the gap.
    s->setSrcRect(Rect(0, 0, 10, 10), 5);
    EXPECT_EQ(s->getFramesCount(), 2);
    EXPECT_EQ(s->getSrcRect(1), Rect(0, 0, 10, 10));
    // Replacing frame 0 changes the texture coordinates but not the size. On a texture 100 wide
    // the left edge 50 gives u = 0.5, while the far corner stays at (100, 100).
    s->setSrcRect(Rect(50, 0, 100, 50), 0);
    s->setPosition(0, 0);
    const auto v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0.5f, 0, "frame 0 moved");
    expectVertex(v[2], 100, 100, 1, 0.5f, "frame 0 far corner");
}

TEST_F(FastSpriteTest, RotatesOnlyAboveOneDegree)
{
    FastSprite* s = make("one");
    // The centre is measured from the position, so the sprite turns around (10 + 5, 20 + 5) = (15,
    // 25). An angle of 0.9 degrees stays below the limit and the quad is drawn upright.
    s->setSize(Vector2(10, 10)).setRotationCenter(Vector2(5, 5)).setAngle(0.9f);
    EXPECT_EQ(s->getSize(), Vector2(10, 10));
    auto v = queued([&] { s->render(); });
    expectVertex(v[0], 10, 20, 0, 0, "unturned");
    // The limit applies to the size of the angle, so small negative angles are ignored as well.
    s->setAngle(-0.9f);
    v = queued([&] { s->render(); });
    EXPECT_EQ(v[1].y, 20.0f);
    s->setAngle(1.1f);
    v = queued([&] { s->render(); });
    const float a = 1.1f * ZK::DEG_TO_RAD;
    // Corner 0 lies at (-5, -5) from the centre. Turned by 1.1 degrees it lands near (10.097,
    // 19.905), where y grows downwards, instead of at (10, 20). The tolerance allows for rounding
    // in the sine and cosine.
    EXPECT_NEAR(v[0].x, 15 + (-5) * std::cos(a) - (-5) * std::sin(a), 1e-4f);
    EXPECT_NEAR(v[0].y, 25 + (-5) * std::sin(a) + (-5) * std::cos(a), 1e-4f);
}

TEST_F(FastSpriteTest, ClippingMovesCornersAndMirrorsOnlyThen)
{
    FastSprite* s = make("mirrored");
    auto v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0, 0, "mirror ignored while not clipping");
    // The sprite covers 0 to 100 on both axes, so only its left edge lies outside this rectangle;
    // the right edge at 100 is inside the limit of 150.
    s->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true);
    v = queued([&] { s->render(); });
    // Corner 0 moves 50 units to the right. Mirrored, u starts at 1 and falls by 50 / 100 to 0.5.
    // Unmirrored, it would rise from 0 to the same 0.5, so this corner alone cannot prove the
    // mirroring.
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped corner 0, mirrored");
    // This corner does not move, so it shows the mirroring plainly: u is 0 where an unmirrored
    // quad has 1.
    expectVertex(v[1], 100, 0, 0.0f, 0, "corner 1 mirrored");
    expectVertex(v[3], 50, 100, 0.5f, 1, "clipped corner 3");
    s->setMirror(false, false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped, not mirrored");
    // Clipping must not write its shifted coordinates into the frame, or this draw would still
    // start at u = 0.5.
    s->setClipEnabled(false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 0, 0, "coordinates back from frame 0");
}

TEST_F(FastSpriteTest, TransformedShiftsOneTexelPerUnit)
{
    FastSprite* s = make("one");
    // Scaled by 2, the sprite covers 0 to 200. The texture shift on this path ignores the scale:
    // 50 clipped units count as 50 texels, so u is 0.5, although the cut removes only a quarter of
    // the width.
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
    // Without a texture the size falls back to 32 by 32, in place of the 64 by 32 taken from the
    // image.
    s->setTexture(nullptr);
    EXPECT_EQ(s->getSize(), Vector2(32, 32));
    EXPECT_EQ(s->getTexture(0), nullptr);
    EXPECT_EQ(s->getColor().getValue(), 0xFFFFFFFFu);
}

// Every drawing path through a table of fast-sprite states: turned at and
// past the one-degree limit, clipped, mirrored, scaled, coloured, on another
// frame, through a matrix, and one quad redrawn after each change of a
// property and twice without one. The quads are compared with those recorded
// from the plain corner-by-corner implementation, bit for bit.
TEST_F(FastSpriteTest, QuadsMatchTheRecordedOnes)
{
    using Frames = std::vector<QueuedVertex>;
    // Captures everything one callable queues and appends it, so a case can string several draws
    // together into one list that is compared as a whole.
    auto frame = [&](Frames& out, auto&& draws) {
        const auto v = queued(draws);
        out.insert(out.end(), v.begin(), v.end());
    };
    // Draws a sprite through render() a single time, which is enough for cases that need only one
    // quad.
    auto once = [&](FastSprite* s) {
        Frames out;
        frame(out, [&] { s->render(); });
        return out;
    };
    // Coordinates may leave the range 0 to 1 when a turned quad is clipped. In "described and
    // clipped" corner 2 moves from x = -5.364 to 0; over a width of 10 that adds 0.536 to u,
    // giving 1.536. The shift follows the screen axes, not the turned edges of the sprite.
    struct Case
    {
        const char* name;
        // Runs only when the loop at the end calls it, and each case creates its own sprite, so no
        // state passes from one case to another. In "without images" the size is 0, so all corners
        // meet in one point and the texture coordinates must stay 0 rather than come from a
        // division by zero.
        std::function<Frames()> draw;
    } cases[] = {
        {"coloured", [&] { return once(make("one")); }},
        {"described", [&] { return once(make("styled")); }},
        {"described and clipped", [&] { return once(&make("styled")->setClipRect(Rect(0, 0, 8, 20)).setClipEnabled(true)); }},
        {"just below the turning limit", [&] { return once(&make("one")->setAngle(1.0f)); }},
        {"just past the turning limit", [&] { return once(&make("one")->setAngle(-1.001f)); }},
        {"turned", [&] { return once(&make("one")->setRotationCenter(Vector2(10, 30)).setAngle(63)); }},
        {"clipped and mirrored across", [&] {
             // The quad is the one the clipping test works out by hand, here checked at all four
             // corners.
             return once(&make("mirrored")->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true));
         }},
        {"mirrored without clipping", [&] { return once(&make("one")->setMirror(true, true)); }},
        {"turned, clipped, mirrored down and scaled", [&] {
             // The scale changes the width to 60 and the height to 140 but leaves the centre
             // offset at (50, 50), so the sprite turns around (-5 + 50, 12 + 50) = (45, 62).
             // Corner 0 lands at about (74.88, 126.09) and is clipped to (70, 120). Its u becomes
             // -4.88 / 60 = -0.081, and its v, mirrored, 1 + 6.09 / 140 = 1.043.
             return once(&make("one")
                              ->setPosition(-5, 12)
                              .setAngle(200)
                              .setScale(0.6f, 1.4f)
                              .setClipRect(Rect(0, 10, 70, 120))
                              .setClipEnabled(true)
                              .setMirror(false, true));
         }},
        {"clipped by a reversed rectangle", [&] {
             // The right edge is smaller than the left and the bottom smaller than the top, yet
             // the result is the same as for (30, 40, 90, 100). The sprite covers 10 to 110
             // across, so its left side moves 20 units and u starts at 0.2.
             return once(&make("one")->setClipRect(Rect(90, 100, 30, 40)).setClipEnabled(true));
         }},
        {"scaled to nothing and clipped", [&] {
             // A horizontal scale of 0 puts all corners at x = 10, and u must still be 0 and 1.
             // Down the sprite, render() does count the scale: the height is 50, 20 units are cut
             // from the bottom, and v becomes 1 - 20 / 50 = 0.6. The matrix path would subtract
             // only 20 / 100.
             return once(&make("one")->setScale(0, 0.5f).setClipRect(Rect(0, 0, 50, 50)).setClipEnabled(true));
         }},
        {"on another frame", [&] {
             FastSprite* s = make("two");
             // The source is now 50 by 70 texels while the sprite stays 50 by 50 units, so one
             // unit down the screen is 1.4 texels. Cutting the height from 50 to 40 therefore
             // lowers v by 0.14, from 0.9 to 0.76.
             s->setSrcRect(Rect(10, 20, 60, 90), 0);
             Frames out = once(s);
             // Mirroring turns u into 1 - u over the whole texture, not within the frame. The
             // frame starts at u = 0.1, so corner 0 gets 0.9; corner 1 is clipped from 0.6 to 0.4
             // and gets 0.6.
             s->setClipRect(Rect(0, 0, 30, 40)).setClipEnabled(true).setMirror(true, false);
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"through a matrix", [&] {
             FastSprite* s = make("one");
             s->setScale(1.5f, 0.5f).setAngle(30).setClipRect(Rect(20, 0, 90, 80)).setClipEnabled(true).setMirror(
                 true, false);
             Frames out;
             // The left factor of the product acts first: corner 0 at (10, 20) is rotated by 0.4
             // radians and then moved by (3, 2), which gives about (4.42, 24.32). Clipping to x =
             // 20 shifts it by 15.58 units, counted as texels in spite of the scale of 1.5, so the
             // mirrored u is 1 - 0.156 = 0.844.
             frame(out, [&] { s->renderTransformed(Matrix3::makeRotation(0.4f) * Matrix3::makeTranslation(3, 2)); });
             s->setClipEnabled(false);
             // The sprite's own angle of 30 degrees plays no part on the matrix path. The quad is
             // upright: it starts at (10 * 2, 20 * 3) = (20, 60) and is 100 * 1.5 * 2 = 300 wide
             // and 100 * 0.5 * 3 = 150 high. With clipping off the mirroring is gone too.
             frame(out, [&] { s->renderTransformed(Matrix3::makeScale(2, 3)); });
             return out;
         }},
        {"without a texture", [&] {
             FastSprite* s = fastSprites->createFromImage("tex64", "default");
             // The 32 by 32 quad is still drawn and clipped, but with no texture every texture
             // coordinate stays 0.
             s->setTexture(nullptr);
             s->setPosition(3, 3).setClipRect(Rect(0, 0, 20, 20)).setClipEnabled(true);
             return once(s);
         }},
        {"without images", [&] { return once(&make("bare")->setClipRect(Rect(0, 0, 2, 2)).setClipEnabled(true)); }},
        {"transparent draws nothing", [&] {
             FastSprite* s = make("one");
             // With alpha 0 the draw queues no vertices, so the whole case yields four, all from
             // the second draw. Alpha 1 is already enough to be drawn.
             s->setColor(ZK::Color::fromValue(0x00FF0000u));
             Frames out = once(s);
             s->setColor(ZK::Color::fromValue(0x01FF0000u));
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"drawn twice without a change", [&] {
             FastSprite* s = make("one");
             s->setAngle(17).setClipRect(Rect(0, 0, 80, 90)).setClipEnabled(true).setMirror(true, false);
             Frames out;
             // Two draws inside one capture and one in the next must give the same four vertices
             // three times, which shows that a draw leaves nothing behind that alters the next
             // one.
             frame(out, [&] {
                 s->render();
                 s->render();
             });
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"through a matrix, then by its own corners twice", [&] {
             FastSprite* s = make("one");
             s->setAngle(30).setClipRect(Rect(0, 0, 60, 70)).setClipEnabled(true);
             Frames out;
             // The matrix path skips the angle: the upright quad starts at (10 - 20, 20 + 5) =
             // (-10, 25) and is clipped to x = 0, so u begins at 10 / 100 = 0.1. The two draws
             // after it must show the corners turned by 30 degrees, not the ones computed through
             // the matrix.
             frame(out, [&] { s->renderTransformed(Matrix3::makeTranslation(-20, 5)); });
             frame(out, [&] { s->render(); });
             frame(out, [&] { s->render(); });
             // Going back to the matrix must give the first quad again, so the turned corners must
             // not carry over in this direction either.
             frame(out, [&] { s->renderTransformed(Matrix3::makeTranslation(-20, 5)); });
             return out;
         }},
        {"recoloured while unchanged otherwise", [&] {
             FastSprite* s = make("one");
             s->setAngle(12);
             Frames out = once(s);
             // Only the colour may differ between the two quads; a sprite that reuses its corners
             // must still pick up the new colour.
             s->setColor(ZK::Color::fromValue(0xFF0000FFu));
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"loaded again", [&] {
             FastSprite* s = make("one");
             s->setAngle(5).setClipRect(Rect(0, 0, 50, 50)).setClipEnabled(true);
             Frames out = once(s);
             // The table replaces position, angle, colour, size and clip rectangle, but clipping
             // stays on from before. The quad is therefore cut to (1, 2, 3, 4), the rectangle in
             // "styled", which had no effect in the "described" case because clipping was off
             // there.
             s->load("fast", "default", "styled");
             frame(out, [&] { s->render(); });
             // After this the quad is upright, white and uncut, 64 by 32 at the origin: nothing of
             // the table loaded before may show.
             s->loadImage("tex64", "default");
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"after each change of a property", [&] {
             FastSprite* s = fastSprites->createFromImage("tex64", "default");
             Frames out;
             // Makes one change and then draws, so each call adds one quad to the list. All the
             // changes pile up on the same sprite, so the order of the steps matters: moving one
             // alters the quads recorded for the steps after it.
             auto step = [&](auto&& change) {
                 change();
                 frame(out, [&] { s->render(); });
             };
             // No change at all: the first quad shows the sprite as it was created.
             step([] {});
             step([&] { s->setPosition(10, 20); });
             // A move of half a thousandth of a unit must still reach the vertices, so corners may
             // not be reused on the strength of a rough comparison.
             step([&] { s->setPosition(10.0005f, 20); });
             // The angle changes but stays under the one-degree limit, so the quad is the same as
             // in the step before.
             step([&] { s->setAngle(0.5f); });
             step([&] { s->setAngle(25); });
             step([&] { s->setScale(1.5f, 2); });
             // The centre moves from (32, 16), half the image size, to (5, 5), so the sprite now
             // turns around (15.0005, 25) and all four corners shift. Corner 0 goes to about
             // (12.58, 18.36).
             step([&] { s->setRotationCenter(Vector2(5, 5)); });
             // Setting the size leaves the rotation centre alone, so corner 0 stays where it was
             // and the others move in.
             step([&] { s->setSize(Vector2(40, 30)); });
             // This step and the next leave the quad as it is, since mirroring and the clip
             // rectangle both wait for clipping to be switched on.
             step([&] { s->setMirror(true, false); });
             step([&] { s->setClipRect(Rect(20, 20, 60, 60)); });
             // Now both waiting settings take effect at once. Corner 0 moves to (20, 20) and its u
             // comes out mirrored, at 0.876 instead of 0.124.
             step([&] { s->setClipEnabled(true); });
             step([&] { s->setClipRect(Rect(0, 30, 45, 70)); });
             // Switching from across to down swaps which coordinate is flipped, while the
             // positions stay the same: at corner 0, u goes from 1 to 0 and v from 0.194 to 0.806.
             step([&] { s->setMirror(false, true); });
             step([&] { s->setColor(ZK::Color::fromValue(0x80402010u)); });
             // On the 64 by 32 texture the new rectangle runs from 8 / 64 = 0.125 to 40 / 64 =
             // 0.625 in u and from 4 / 32 = 0.125 to 28 / 32 = 0.875 in v. The size of 40 by 30
             // set above is kept.
             step([&] { s->setSrcRect(Rect(8, 4, 40, 28), 0); });
             // Index 3 is past the end, so this adds a second frame, and the drawn quad, which
             // uses frame 0, does not change.
             step([&] { s->setSrcRect(Rect(0, 0, 4, 4), 3); });
             // The blend mode is not part of a vertex, so the quad stays the same here as well.
             step([&] { s->setBlendMode(2); });
             // Upright again, the sprite is 60 wide and is cut at x = 45. The right corners get u
             // = 0.125 + 0.5 * 35 / 60, about 0.417.
             step([&] { s->setAngle(0); });
             step([&] { s->setScale(1, 1); });
             // Both the cut and the vertical mirroring disappear together, and v runs from 0.125
             // to 0.875 again.
             step([&] { s->setClipEnabled(false); });
             step([&] { s->setMirror(false, false); });
             // The matrix draw is made in the change, outside the capture, so it adds no vertices
             // to the list. The render() that follows must give the sprite's own corners at x =
             // 10, not those moved by 30.
             step([&] { s->renderTransformed(Matrix3::makeTranslation(30, 0)); });
             // A new texture resets more than the image: the quad is back at the origin, white,
             // 100 by 100, with the full texture.
             step([&] { s->setTexture(textures->loadTexture("tex100", "default")); });
             // Two more draws without a change must repeat the quad of the new texture.
             step([] {});
             step([] {});
             return out;
         }},
    };
    // Recorded before the cheaper drawing.
    const RecordedQuads recorded[] = {
        {"coloured",
         {{10.0f, 20.0f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {110.0f, 20.0f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {110.0f, 120.0f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {10.0f, 120.0f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"described",
         {{1.70710683f, -0.121320367f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {8.7781744f, 6.94974661f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {-5.36396074f, 21.0918808f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-12.4350281f, 14.0208149f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"described and clipped",
         {{1.70710683f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.00606601825f},
          {8.0f, 6.94974661f, 0.0f, 0xFFFFFFFFu, 0.92218256f, 0.0f},
          {0.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.53639603f, 0.94540596f},
          {0.0f, 14.0208149f, 0.0f, 0xFFFFFFFFu, 1.24350286f, 1.0f}}},
        {"just below the turning limit",
         {{10.0f, 20.0f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {110.0f, 20.0f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {110.0f, 120.0f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {10.0f, 120.0f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"just past the turning limit",
         {{9.1341362f, 20.8811188f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {109.118881f, 19.13414f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {110.86586f, 119.118881f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {10.8811226f, 120.86586f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"turned",
         {{42.1902924f, 27.4702187f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {87.5893402f, 116.570869f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {-1.51131058f, 161.969925f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {-46.9103622f, 72.8692703f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"clipped and mirrored across",
         {{50.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {50.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 1.0f}}},
        {"mirrored without clipping",
         {{10.0f, 20.0f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {110.0f, 20.0f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {110.0f, 120.0f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {10.0f, 120.0f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"turned, clipped, mirrored down and scaled",
         {{70.0f, 120.0f, 0.0f, 0x80FF0000u, -0.0813938081f, 1.04346883f},
          {18.5020618f, 105.564423f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {66.3848877f, 10.0f, 0.0f, 0x80FF0000u, 1.0f, -0.257089615f},
          {70.0f, 10.0f, 0.0f, 0x80FF0000u, -0.879440784f, -0.110509515f}}},
        {"clipped by a reversed rectangle",
         {{30.0f, 40.0f, 0.0f, 0x80FF0000u, 0.199999988f, 0.199999988f},
          {90.0f, 40.0f, 0.0f, 0x80FF0000u, 0.800000012f, 0.199999988f},
          {90.0f, 100.0f, 0.0f, 0x80FF0000u, 0.800000012f, 0.800000012f},
          {30.0f, 100.0f, 0.0f, 0x80FF0000u, 0.199999988f, 0.800000012f}}},
        {"scaled to nothing and clipped",
         {{10.0f, 20.0f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {10.0f, 20.0f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {10.0f, 50.0f, 0.0f, 0x80FF0000u, 1.0f, 0.600000024f},
          {10.0f, 50.0f, 0.0f, 0x80FF0000u, 0.0f, 0.600000024f}}},
        {"on another frame",
         {{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.099999994f, 0.199999988f},
          {50.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.599999964f, 0.199999988f},
          {50.0f, 50.0f, 0.0f, 0xFFFFFFFFu, 0.599999964f, 0.899999976f},
          {0.0f, 50.0f, 0.0f, 0xFFFFFFFFu, 0.099999994f, 0.899999976f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.899999976f, 0.199999988f},
          {30.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.600000024f, 0.199999988f},
          {30.0f, 40.0f, 0.0f, 0xFFFFFFFFu, 0.600000024f, 0.75999999f},
          {0.0f, 40.0f, 0.0f, 0xFFFFFFFFu, 0.899999976f, 0.75999999f}}},
        {"through a matrix",
         {{20.0f, 24.315403f, 0.0f, 0x80FF0000u, 0.844222426f, 0.0f},
          {90.0f, 80.0f, 0.0f, 0x80FF0000u, 0.525813878f, -0.0272814929f},
          {90.0f, 80.0f, 0.0f, 0x80FF0000u, 0.331104636f, 0.512187958f},
          {20.0f, 70.3684464f, 0.0f, 0x80FF0000u, 0.649513245f, 1.0f},
          {20.0f, 60.0f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {320.0f, 60.0f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {320.0f, 210.0f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {20.0f, 210.0f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}}},
        {"without a texture",
         {{3.0f, 3.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {20.0f, 3.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {20.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {3.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}}},
        {"without images",
         {{2.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {2.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {2.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {2.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}}},
        {"transparent draws nothing",
         {{10.0f, 20.0f, 0.0f, 0x01FF0000u, 0.0f, 0.0f},
          {110.0f, 20.0f, 0.0f, 0x01FF0000u, 1.0f, 0.0f},
          {110.0f, 120.0f, 0.0f, 0x01FF0000u, 1.0f, 1.0f},
          {10.0f, 120.0f, 0.0f, 0x01FF0000u, 0.0f, 1.0f}}},
        {"drawn twice without a change",
         {{26.8033447f, 7.56617737f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {80.0f, 36.8033447f, 0.0f, 0x80FF0000u, 0.424338222f, 0.0f},
          {80.0f, 90.0f, 0.0f, 0x80FF0000u, 0.131966531f, 0.575661778f},
          {0.0f, 90.0f, 0.0f, 0x80FF0000u, 0.975661755f, 0.868033469f},
          {26.8033447f, 7.56617737f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {80.0f, 36.8033447f, 0.0f, 0x80FF0000u, 0.424338222f, 0.0f},
          {80.0f, 90.0f, 0.0f, 0x80FF0000u, 0.131966531f, 0.575661778f},
          {0.0f, 90.0f, 0.0f, 0x80FF0000u, 0.975661755f, 0.868033469f},
          {26.8033447f, 7.56617737f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {80.0f, 36.8033447f, 0.0f, 0x80FF0000u, 0.424338222f, 0.0f},
          {80.0f, 90.0f, 0.0f, 0x80FF0000u, 0.131966531f, 0.575661778f},
          {0.0f, 90.0f, 0.0f, 0x80FF0000u, 0.975661755f, 0.868033469f}}},
        {"after each change of a property",
         {{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {64.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0004997f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0005035f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0005035f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0004997f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0004997f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0005035f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0005035f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0004997f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {19.7605438f, 7.97529125f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {77.7642441f, 35.0228653f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {64.2404556f, 64.0247116f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {6.23675919f, 36.9771385f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {19.7605438f, 7.97529125f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {106.76609f, 48.5466461f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {79.7185211f, 106.550339f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-7.28702545f, 65.9789886f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {12.5820522f, 18.3553696f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {99.5875931f, 58.9267235f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {72.5400238f, 116.93042f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-14.465518f, 76.3590698f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {12.5820522f, 18.3553696f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {66.9605179f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {41.6034241f, 98.0909348f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-12.7750444f, 72.7338409f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {12.5820522f, 18.3553696f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {66.9605179f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {41.6034241f, 98.0909348f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-12.7750444f, 72.7338409f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {12.5820522f, 18.3553696f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {66.9605179f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {41.6034241f, 98.0909348f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-12.7750444f, 72.7338409f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {20.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.876367509f, 0.0274105091f},
          {60.0f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 0.116008639f, 0.0f},
          {41.6034241f, 60.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.365151048f},
          {20.0f, 60.0f, 0.0f, 0xFFFFFFFFu, 0.453749239f, 0.787769318f},
          {12.5820522f, 30.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.194077179f},
          {45.0f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 0.366008639f, 0.0f},
          {41.6034241f, 70.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.531817734f},
          {0.0f, 70.0f, 0.0f, 0xFFFFFFFFu, 0.787082553f, 0.954436004f},
          {12.5820522f, 30.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.805922806f},
          {45.0f, 43.7124672f, 0.0f, 0xFFFFFFFFu, 0.633991361f, 1.0f},
          {41.6034241f, 70.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.468182266f},
          {0.0f, 70.0f, 0.0f, 0xFFFFFFFFu, 0.212917417f, 0.0455639958f},
          {12.5820522f, 30.0f, 0.0f, 0x80402010u, 0.0f, 0.805922806f},
          {45.0f, 43.7124672f, 0.0f, 0x80402010u, 0.633991361f, 1.0f},
          {41.6034241f, 70.0f, 0.0f, 0x80402010u, 1.0f, 0.468182266f},
          {0.0f, 70.0f, 0.0f, 0x80402010u, 0.212917417f, 0.0455639958f},
          {12.5820522f, 30.0f, 0.0f, 0x80402010u, 0.125f, 0.72944212f},
          {45.0f, 43.7124672f, 0.0f, 0x80402010u, 0.44199568f, 0.875f},
          {41.6034241f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.476136684f},
          {0.0f, 70.0f, 0.0f, 0x80402010u, 0.231458709f, 0.159173012f},
          {12.5820522f, 30.0f, 0.0f, 0x80402010u, 0.125f, 0.72944212f},
          {45.0f, 43.7124672f, 0.0f, 0x80402010u, 0.44199568f, 0.875f},
          {41.6034241f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.476136684f},
          {0.0f, 70.0f, 0.0f, 0x80402010u, 0.231458709f, 0.159173012f},
          {12.5820522f, 30.0f, 0.0f, 0x80402010u, 0.125f, 0.72944212f},
          {45.0f, 43.7124672f, 0.0f, 0x80402010u, 0.44199568f, 0.875f},
          {41.6034241f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.476136684f},
          {0.0f, 70.0f, 0.0f, 0x80402010u, 0.231458709f, 0.159173012f},
          {10.0004997f, 30.0f, 0.0f, 0x80402010u, 0.125f, 0.75f},
          {45.0f, 30.0f, 0.0f, 0x80402010u, 0.416662455f, 0.75f},
          {45.0f, 70.0f, 0.0f, 0x80402010u, 0.416662455f, 0.25f},
          {10.0004997f, 70.0f, 0.0f, 0x80402010u, 0.125f, 0.25f},
          {10.0004997f, 30.0f, 0.0f, 0x80402010u, 0.125f, 0.625f},
          {45.0f, 30.0f, 0.0f, 0x80402010u, 0.562493742f, 0.625f},
          {45.0f, 50.0f, 0.0f, 0x80402010u, 0.562493742f, 0.125f},
          {10.0004997f, 50.0f, 0.0f, 0x80402010u, 0.125f, 0.125f},
          {10.0004997f, 20.0f, 0.0f, 0x80402010u, 0.125f, 0.125f},
          {50.0004997f, 20.0f, 0.0f, 0x80402010u, 0.625f, 0.125f},
          {50.0004997f, 50.0f, 0.0f, 0x80402010u, 0.625f, 0.875f},
          {10.0004997f, 50.0f, 0.0f, 0x80402010u, 0.125f, 0.875f},
          {10.0004997f, 20.0f, 0.0f, 0x80402010u, 0.125f, 0.125f},
          {50.0004997f, 20.0f, 0.0f, 0x80402010u, 0.625f, 0.125f},
          {50.0004997f, 50.0f, 0.0f, 0x80402010u, 0.625f, 0.875f},
          {10.0004997f, 50.0f, 0.0f, 0x80402010u, 0.125f, 0.875f},
          {10.0004997f, 20.0f, 0.0f, 0x80402010u, 0.125f, 0.125f},
          {50.0004997f, 20.0f, 0.0f, 0x80402010u, 0.625f, 0.125f},
          {50.0004997f, 50.0f, 0.0f, 0x80402010u, 0.625f, 0.875f},
          {10.0004997f, 50.0f, 0.0f, 0x80402010u, 0.125f, 0.875f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"through a matrix, then by its own corners twice",
         {{0.0f, 25.0f, 0.0f, 0x80FF0000u, 0.099999994f, 0.0f},
          {60.0f, 25.0f, 0.0f, 0x80FF0000u, 0.700000048f, 0.0f},
          {60.0f, 70.0f, 0.0f, 0x80FF0000u, 0.700000048f, 0.449999988f},
          {0.0f, 70.0f, 0.0f, 0x80FF0000u, 0.099999994f, 0.449999988f},
          {41.6987305f, 1.69873047f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {60.0f, 51.6987305f, 0.0f, 0x80FF0000u, 0.316987336f, 0.0f},
          {60.0f, 70.0f, 0.0f, 0x80FF0000u, 0.816987276f, 0.316987336f},
          {0.0f, 70.0f, 0.0f, 0x80FF0000u, 0.0830126926f, 0.816987276f},
          {41.6987305f, 1.69873047f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {60.0f, 51.6987305f, 0.0f, 0x80FF0000u, 0.316987336f, 0.0f},
          {60.0f, 70.0f, 0.0f, 0x80FF0000u, 0.816987276f, 0.316987336f},
          {0.0f, 70.0f, 0.0f, 0x80FF0000u, 0.0830126926f, 0.816987276f},
          {0.0f, 25.0f, 0.0f, 0x80FF0000u, 0.099999994f, 0.0f},
          {60.0f, 25.0f, 0.0f, 0x80FF0000u, 0.700000048f, 0.0f},
          {60.0f, 70.0f, 0.0f, 0x80FF0000u, 0.700000048f, 0.449999988f},
          {0.0f, 70.0f, 0.0f, 0x80FF0000u, 0.099999994f, 0.449999988f}}},
        {"recoloured while unchanged otherwise",
         {{21.4882011f, 10.6970329f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {119.302963f, 31.4882011f, 0.0f, 0x80FF0000u, 1.0f, 0.0f},
          {98.511795f, 129.302963f, 0.0f, 0x80FF0000u, 1.0f, 1.0f},
          {0.697031975f, 108.511795f, 0.0f, 0x80FF0000u, 0.0f, 1.0f},
          {21.4882011f, 10.6970329f, 0.0f, 0xFF0000FFu, 0.0f, 0.0f},
          {119.302963f, 31.4882011f, 0.0f, 0xFF0000FFu, 1.0f, 0.0f},
          {98.511795f, 129.302963f, 0.0f, 0xFF0000FFu, 1.0f, 1.0f},
          {0.697031975f, 108.511795f, 0.0f, 0xFF0000FFu, 0.0f, 1.0f}}},
        {"loaded again",
         {{14.5480518f, 15.8324776f, 0.0f, 0x80FF0000u, 0.0f, 0.0f},
          {50.0f, 24.5480537f, 0.0f, 0x80FF0000u, 0.358324766f, 0.0f},
          {50.0f, 50.0f, 0.0f, 0x80FF0000u, 0.445480525f, 0.258324742f},
          {5.832479f, 50.0f, 0.0f, 0x80FF0000u, 0.0f, 0.345480502f},
          {1.70710683f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.106066011f},
          {3.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.42218256f, -0.147487327f},
          {1.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 1.63639605f, 0.145405948f},
          {1.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 1.34350288f, 0.498959243f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {64.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
    };
    // Records are found by name, not by position, so the two tables may list the cases in
    // different orders. A name has to be spelled the same in both.
    for (const Case& c : cases) {
        const Frames got = c.draw();
        const RecordedQuads* match = nullptr;
        // The comparison goes through std::string because both names are plain character pointers,
        // and comparing those directly would compare addresses. If a name were recorded twice, the
        // later record would be used.
        for (const RecordedQuads& r : recorded)
            if (std::string(r.name) == c.name)
                match = &r;
        // For a new case the quads just drawn are printed under its name and the test fails. The
        // loop goes on, so one run shows all the cases without a record.
        if (match == nullptr) {
            printRecorded(c.name, got);
            ADD_FAILURE() << "nothing recorded for " << c.name;
            continue;
        }
        // Receives the complete list of a case, so an extra or a missing draw changes the number
        // of vertices and not only their values.
        expectSameVertices(*match, got);
    }
}

TEST_F(FastSpriteTest, MissingScriptAndTableAreFatal)
{
    // The fatal error ends the process, so it is provoked in a child process. The script "fast"
    // exists there, and only the table is missing, so the message has to name all three: table,
    // script and package.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            make("absent");
        },
        testing::ExitedWithCode(255), "Failed to open table 'absent' in script 'fast' from package 'default' ");
    // Here the script itself is missing, and that must be reported before any table is looked for,
    // although "one" is a valid name in the other script.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            fastSprites->create("nothing", "one", "default");
        },
        testing::ExitedWithCode(255), "Failed to load script 'nothing' from package 'default' ");
}

} // namespace
