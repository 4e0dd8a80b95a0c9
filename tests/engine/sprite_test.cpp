/*
 * Tests ZK::Sprite from its description to the vertices it queues for drawing. Most tests make a
 * sprite from a table in kSpriteTables, change it through its setters and draw it inside queued(),
 * which returns the vertices of that frame: four per cell, in the order top-left, top-right,
 * bottom-right, bottom-left. The sprite keeps texture coordinates in texels; they come out divided
 * by the texture size. The longest test compares a list of drawing cases with recorded quads and
 * so fixes the exact numbers and their order.
 */
#include "animation.h"
#include "lua_script_2.h"
#include "memory_manager.h"
#include "sprite_fixture.h"
#include "support/fatal_answer.h"
#include "xml_data_reader.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using ZK::Rect;
using ZK::Sprite;
using ZK::Vector2;

// One sprite description per table. A mesh of sizeX by sizeY cells has (sizeX + 1) * (sizeY + 1)
// vertices: `mesh` has 3 * 2 = 6, `largest` has 256 * 256 = 65536, and `tooMany` would have 257 *
// 257 = 66049 and is refused. For `huge` the product is about 4.9 billion, which does not fit 32
// bits, so a size check must not rest on a wrapped product. `badIndex` names y = 2, while a mesh
// one cell high has only rows 0 and 1.
const char* const kSpriteTables = R"(
plain = { Image0 = "tex64", Pos = {10, 20} }
square = { Image0 = "tex100" }
two = { Image0 = "tex64", Image1 = "tex100", SrcRect0 = {8, 0, 24, 16} }
added = { Image0 = "tex64", BlendMode = "add" }
capital = { Image0 = "tex64", BlendMode = "Add" }
mesh = { Image0 = "tex64", Color = {255, 0, 0, 255}, Mesh = { sizeX = 2, sizeY = 1,
  Vertecies = { { x = 2, y = 1, Pos = {70, 40}, Color = {0, 255, 0, 255}, uv = {3, 3} }, { x = 1, y = 0 } } } }
badIndex = { Image0 = "tex64", Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = 0, y = 2 } } } }
huge = { Image0 = "tex64", Mesh = { sizeX = 70000, sizeY = 70000 } }
tooMany = { Image0 = "tex64", Mesh = { sizeX = 256, sizeY = 256 } }
empty = { Image0 = "tex64", Mesh = { sizeX = 0, sizeY = 3 } }
largest = { Mesh = { sizeX = 255, sizeY = 255 }, Size = {255, 255} }
bare = { Pos = {1, 2} }
full = { Image0 = "tex64", Pos = {5, 6}, MirrorH = 1, Angle = 30, BlendMode = "color", ETC1PairedTextures = 1,
  SrcRect0 = {0, 0, 32, 32}, Size = {40, 20}, rotCenter = {2, 4}, ClipRect = {1, 2, 300, 400},
  Color = {10, 20, 30, 40} }
)";

class SpriteTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The names are the ones Image0 and Image1 use in the tables. The two sizes differ and
        // tex64 is not square, so a mix-up of the images, or of width and height, shows in the
        // numbers.
        texture("tex64", 64, 32);
        texture("tex100", 100, 100);
        addScript("sprites", kSpriteTables);
    }
    // The manager owns the sprite, so the tests keep plain pointers and delete nothing. create()
    // treats a bad description as a fatal error, which is why the result is not checked for null.
    Sprite* make(const char* table) { return sprites->create("sprites", table, "default"); }
};

TEST_F(SpriteTest, PlainDescriptionQueuesOneWhiteQuad)
{
    Sprite* s = make("plain");
    // The table has neither Size nor SrcRect0, so both come from the texture, and the rotation
    // centre is half of the size.
    EXPECT_EQ(s->getSize(), Vector2(64, 32));
    EXPECT_EQ(s->getRotCenter(), Vector2(32, 16));
    EXPECT_EQ(s->getSrcRect(0), Rect(0, 0, 64, 32));
    EXPECT_EQ(s->getClipRect(), Rect(0, 0, 1024, 768));
    const auto v = queued([&] { s->render(); });
    ASSERT_EQ(v.size(), 4u);
    // The quad reaches from Pos to Pos plus size: 10 + 64 = 74 across and 20 + 32 = 52 down. The
    // texel corner (64, 32) is divided by the texture size and comes out as (1, 1).
    expectVertex(v[0], 10, 20, 0, 0, "top-left");
    expectVertex(v[1], 74, 20, 1, 0, "top-right");
    expectVertex(v[2], 74, 52, 1, 1, "bottom-right");
    expectVertex(v[3], 10, 52, 0, 1, "bottom-left");
    for (const auto& q : v) {
        EXPECT_EQ(q.argb, 0xFFFFFFFFu);
        EXPECT_EQ(q.z, 0.0f);
    }
}

TEST_F(SpriteTest, EveryKeyOfTheDescriptionIsRead)
{
    Sprite* s = make("full");
    EXPECT_EQ(s->getPos(), Vector2(5, 6));
    EXPECT_TRUE(s->getMirrorH());
    EXPECT_FALSE(s->getMirrorV());
    EXPECT_EQ(s->getAngle(), 30.0f);
    // Blend modes are kept as numbers: "color" is 1 and "add" is 2. The names are compared with
    // their case, so "Add" in the `capital` table is not recognised and leaves 0.
    EXPECT_EQ(s->getBlendMode(), 1);
    EXPECT_EQ(s->getQuadRenderData()->pairedTextures, 1);
    // Keys in the table win over derived values: Size {40, 20} replaces the 32 x 32 of the source
    // rectangle, and rotCenter {2, 4} replaces half of the size, (20, 10).
    EXPECT_EQ(s->getSize(), Vector2(40, 20));
    EXPECT_EQ(s->getRotCenter(), Vector2(2, 4));
    EXPECT_EQ(s->getClipRect(), Rect(1, 2, 300, 400));
    EXPECT_EQ(s->getColor(), ZK::Color(10, 20, 30, 40));
    // A ClipRect in the table only sets the rectangle. Clipping stays off until
    // setClipEnabled(true) is called.
    EXPECT_FALSE(s->isClipEnabled());
    EXPECT_EQ(make("added")->getBlendMode(), 2);
    EXPECT_EQ(make("capital")->getBlendMode(), 0);
}

TEST_F(SpriteTest, SourceRectanglesTexturesAndTheirDefaults)
{
    Sprite* s = make("two");
    EXPECT_EQ(s->getSrcRectCount(), 2);
    // The table has no SrcRect1, so the second image takes over rectangle 0. The size follows the
    // rectangle too, 24 - 8 by 16 - 0, and not the 64 x 32 of the texture.
    EXPECT_EQ(s->getSrcRect(1), Rect(8, 0, 24, 16));
    EXPECT_EQ(s->getSize(), Vector2(16, 16));
    // An index below or above the list gives a default rectangle instead of an error; getTexture()
    // answers null in the same situation.
    EXPECT_EQ(s->getSrcRect(-1), Rect());
    EXPECT_EQ(s->getSrcRect(2), Rect());
    EXPECT_NE(s->getTexture(1), nullptr);
    EXPECT_EQ(s->getTexture(2), nullptr);
    // Index 7 lies beyond the end, so the rectangle is appended as number 2 and no gap is filled:
    // the count goes from 2 to 3.
    s->setSrcRect(Rect(1, 2, 3, 4), 7, false);
    EXPECT_EQ(s->getSrcRectCount(), 3);
    EXPECT_EQ(s->getSrcRect(2), Rect(1, 2, 3, 4));
    // A relative rectangle is given in fractions of the texture: 0.5 * 64 = 32 across and 0.5 * 32
    // = 16 down. The call also rewrites the texture coordinates of the vertices, so the top-right
    // vertex (1, 0) now holds the texel (64, 0).
    s->setSrcRectRelative(Rect(0.5f, 0, 1, 0.5f), 0);
    EXPECT_EQ(s->getSrcRect(0), Rect(32, 0, 64, 16));
    EXPECT_EQ(s->getVertexUV(1, 0), Vector2(64, 0));

    // With no texture the sprite falls back to 32 x 32. Its texel scale is 0, so its texture
    // coordinates come out as 0 and nothing is divided by the size of a texture that is not there.
    Sprite* none = sprites->createFromTexture(nullptr);
    EXPECT_EQ(none->getSize(), Vector2(32, 32));
    EXPECT_EQ(none->getRotCenter(), Vector2(16, 16));
    EXPECT_EQ(none->getTexelScale(), Vector2(0, 0));
    EXPECT_EQ(none->getTexture(0), nullptr);

    // A description without images has no size and no rectangle.
    Sprite* bare = make("bare");
    EXPECT_EQ(bare->getSize(), Vector2(0, 0));
    EXPECT_EQ(bare->getSrcRectCount(), 0);
}

TEST_F(SpriteTest, ClippingClampsAndShiftsTexelsMirroringFlipsAlways)
{
    Sprite* s = make("square");
    // The square covers 0 to 100 across and the clip rectangle 50 to 150. The left vertices move
    // from 0 to 50 and their texture coordinate follows by 50 of 100 texels, to 0.5. The right
    // ones at 100 lie inside and keep 1.
    s->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true);
    auto v = queued([&] { s->render(); });
    ASSERT_EQ(v.size(), 4u);
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped top-left");
    expectVertex(v[1], 100, 0, 1, 0, "inside top-right");
    expectVertex(v[3], 50, 100, 0.5f, 1, "clipped bottom-left");

    // Mirrored, the left edge starts at u = 1 and the shift runs the other way, 1 - 0.5 = 0.5, the
    // same number as before. Only the right edge, now 0 instead of 1, tells the two drawings
    // apart.
    s->setMirror(true, false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 50, 0, 0.5f, 0, "mirrored clipped");
    expectVertex(v[1], 100, 0, 0, 0, "mirrored right");
    // Mirroring must not hang on the clipping step: with clipping off, opposite corners simply
    // swap their coordinates.
    s->setClipEnabled(false);
    s->setMirror(true, true);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 1, 1, "mirrored unclipped left");
    expectVertex(v[2], 100, 100, 0, 0, "mirrored unclipped right");

    // A reversed clip rectangle still clamps between its edges.
    s->setMirror(false, false).setClipRect(Rect(150, 0, 50, 100)).setClipEnabled(true);
    // The edges 150 and 50 are taken as the range 50 to 150, so the left vertices stop at 50 as
    // before.
    v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].x, 50, 1e-4f);

    // A scale of 0 on x: no texel shift horizontally.
    s->setClipRect(Rect(50, 0, 150, 100)).setScale(0, 1).setPos(0, 0);
    // At scale 0 all four vertices stand at x = 0, and clamping moves them to 50. Turning that
    // move back into texels would mean dividing by 0, so u is left as it was.
    v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].u, 0, 1e-6f);
}

TEST_F(SpriteTest, ClippingWithoutSizeOrTextureStaysFinite)
{
    Sprite* bare = make("bare");
    // The sprite stands at (5, 5), outside the clip rectangle, so clamping moves every vertex
    // although there is neither a size nor a texture to work out a texel shift from. Dividing by
    // either would give an infinity or a NaN.
    bare->setClipRect(Rect(0, 0, 1, 1)).setClipEnabled(true).setPos(5, 5);
    const auto v = queued([&] { bare->render(); });
    for (const auto& q : v) {
        EXPECT_TRUE(std::isfinite(q.u));
        EXPECT_TRUE(std::isfinite(q.v));
    }
    // A zero-sized texture maps nothing.
    ZK::Texture* empty = texture("empty", 0, 0);
    Sprite* s = sprites->createFromTexture(empty);
    EXPECT_EQ(s->getTexelScale(), Vector2(0, 0));
}

TEST_F(SpriteTest, SmallChangesDoNotMoveTheDrawnQuad)
{
    Sprite* s = make("plain");
    // This first draw computes the vertex positions that the small change below must leave
    // standing; the returned vertices are not needed.
    queued([&] { s->render(); });
    // A change of 0.0005 is below the threshold for computing the positions again, so the drawn x
    // is still exactly 10 and is compared without a tolerance.
    s->setPos(10.0005f, 20);
    auto v = queued([&] { s->render(); });
    EXPECT_EQ(v[0].x, 10.0f);
    // The centre alone changes nothing until the next recomputation.
    s->setRotCenter(0, 0);
    v = queued([&] { s->render(); });
    EXPECT_EQ(v[1].x, 74.0f);
    // This change is large enough to compute the positions again, and only now does the centre (0,
    // 0) count. The top-right vertex, 64 to the right of the pivot, swings to 64 below it: y = 20
    // + 64 = 84.
    s->setAngle(90);
    v = queued([&] { s->render(); });
    // Turned a quarter about the position (the new centre (0, 0)).
    EXPECT_NEAR(v[1].x, 10.0005f, 1e-3f);
    EXPECT_NEAR(v[1].y, 84.0f, 1e-3f);
}

TEST_F(SpriteTest, TurnsAboutPositionPlusCentre)
{
    Sprite* s = make("plain");
    // The pivot is Pos plus half of the size, (10 + 32, 20 + 16). Seen from there the top-left
    // corner is at (-32, -16). A turn by 90 takes (x, y) to (-y, x), here (16, -32), which is
    // added to the pivot again.
    s->setAngle(90);
    const auto v = queued([&] { s->render(); });
    // Pivot (42, 36): the top-left corner (10, 20) goes to (58, 4).
    EXPECT_NEAR(v[0].x, 58, 1e-3f);
    EXPECT_NEAR(v[0].y, 4, 1e-3f);
}

TEST_F(SpriteTest, MatrixFormUsesOnlyTheSourceVertices)
{
    Sprite* s = make("plain");
    // The matrix takes the place of the sprite's own transform, so Pos {10, 20} plays no part. The
    // left factor acts first: the far corner (64, 32) is scaled to (128, 32) and then moved to
    // (129, 33).
    const auto v = queued([&] { s->render(Matrix3::makeScale(2, 1) * Matrix3::makeTranslation(1, 1)); });
    expectVertex(v[0], 1, 1, 0, 0, "origin");
    expectVertex(v[2], 129, 33, 1, 1, "far corner");
    // The sprite must still count as changed after a matrix draw. Otherwise the plain render()
    // that follows could reuse positions that do not belong to its own transform.
    EXPECT_TRUE(s->isDirty());
    const auto own = queued([&] { s->render(); });
    EXPECT_EQ(own[0].x, 10.0f);
}

TEST_F(SpriteTest, MeshCellsVerticesAndTheirEntries)
{
    Sprite* s = make("mesh");
    // Vertices are numbered row by row as y * (sizeX + 1) + x, so the entry with x = 2 and y = 1
    // is vertex 1 * 3 + 2 = 5.
    EXPECT_EQ(s->getVertexCount(), 6u);
    EXPECT_TRUE(s->isMeshDeclared());
    const auto v = queued([&] { s->render(); });
    // There are two cells of four vertices each, so the vertices on the shared edge are queued
    // twice. Cell 1 takes v[4] to v[7], and its third vertex, the bottom-right one, is v[6].
    ASSERT_EQ(v.size(), 8u);
    // Cell 1's bottom-right corner is vertex 5, moved by its entry.
    EXPECT_NEAR(v[6].x, 70, 1e-4f);
    EXPECT_NEAR(v[6].y, 40, 1e-4f);
    EXPECT_EQ(v[6].argb, 0xFF00FF00u);
    // A vertex without an entry in the table takes the Color of the sprite, here red.
    EXPECT_EQ(v[0].argb, 0xFFFF0000u);
    // An entry without a colour gets transparent black from Lua.
    EXPECT_EQ(v[1].argb, 0x00000000u);
    // With images every uv is rewritten from the source rectangle.
    EXPECT_EQ(s->getVertexUV(2, 1), Vector2(64, 32));

    // Drawing reuses computed positions, so moving a vertex has to mark the sprite as changed. An
    // index outside the mesh is a fatal error in setVertexPos(), while setVertexColor() passes
    // over it.
    s->setVertexPos(Vector2(0, 0), 2, 1);
    EXPECT_TRUE(s->isDirty());
    s->setVertexColor(ZK::Color::fromValue(0xFF0000FFu), 2, 1);
    s->setVertexColor(ZK::Color::fromValue(0xFF0000FFu), 9, 9); // outside: ignored
    EXPECT_EQ(s->getVertexColor(2, 1).getValue(), 0xFF0000FFu);
}

TEST_F(SpriteTest, LargestMeshLoads)
{
    // 255 cells each way give 256 vertices each way. One more cell in both directions is the
    // `tooMany` table, which ends in a fatal error, so the two tests together hold the limit from
    // both sides.
    Sprite* s = make("largest");
    EXPECT_EQ(s->getVertexCount(), 65536u);
}

TEST_F(SpriteTest, DescriptionErrorsAreFatal)
{
    // A table that cannot be loaded and the text its fatal error has to contain. EXPECT_EXIT
    // searches the child's error output for the text as a regular expression, so special
    // characters in a new message need escaping.
    struct Case
    {
        const char* table;
        const char* message;
    } cases[] = {
        {"badIndex", "Bad index specified"},
        {"huge", "Bad mesh size specified"},
        {"tooMany", "Bad mesh size specified"},
        {"empty", "Bad mesh size specified"},
        {"absent", "Failed to open table 'absent' in script 'sprites' from package 'default' "},
    };
    // Each statement runs in a child process, so the exit ends only the child and the loop goes on
    // to the next table. The fatal error is answered with cancel inside the child, before the
    // sprite is made.
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                make(c.table);
            },
            testing::ExitedWithCode(255), c.message)
            << c.table;
    // A script that is missing altogether is reported with another message than a table missing
    // from an existing script, so it has a check of its own.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            sprites->create("nothing", "plain", "default");
        },
        testing::ExitedWithCode(255), "Failed to load script 'nothing' from package 'default' ");
    // `mesh` has the rows 0 and 1, so y = 2 is the first one outside. The sprite loads without an
    // error here; only the setter call ends the process.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            make("mesh")->setVertexPos(Vector2(1, 1), 0, 2);
        },
        testing::ExitedWithCode(255), "Bad coordinates specified");
}

TEST_F(SpriteTest, LuaAndXmlDescriptionsGiveTheSameVertices)
{
    // This is the `mesh` table written as XML, with values in attributes and each vertex entry in
    // a node of its own. The second entry spells out the colour 0, 0, 0, 0, because that is what
    // the Lua side gives an entry without a colour.
    const std::string xml = R"(<root><mesh><Image0 v="tex64"/><Color r="255" g="0" b="0" a="255"/>
      <Mesh><sizeX v="2"/><sizeY v="1"/><Vertecies>
        <v0><x v="2"/><y v="1"/><Pos v0="70" v1="40"/><Color r="0" g="255" b="0" a="255"/><uv v0="3" v1="3"/></v0>
        <v1><x v="1"/><y v="0"/><Color r="0" g="0" b="0" a="0"/></v1>
      </Vertecies></Mesh></mesh></root>)";
    ZK::XmlDataReader reader;
    ASSERT_TRUE(reader.loadText(xml.data(), xml.size(), "sprites.xml"));
    reader.openRoot();
    // createFromXml() gets only the reader, so the node to read has to be open before the call.
    // The script below has its table opened for the same reason.
    ASSERT_TRUE(reader.openNode("mesh"));
    Sprite* fromXml = sprites->createFromXml(reader);
    reader.closeNode();

    ZK::LuaScript script;
    ASSERT_TRUE(script.load("sprites", "default"));
    ASSERT_TRUE(script.openTable("mesh"));
    Sprite* fromLua = sprites->createFromTable(script);
    script.closeTable();

    const auto a = queued([&] { fromXml->render(); });
    const auto b = queued([&] { fromLua->render(); });
    ASSERT_EQ(a.size(), b.size());
    // The coordinates are compared exactly and not with a tolerance: both descriptions hold the
    // same numbers and go through the same drawing, so no rounding may set them apart.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
        EXPECT_EQ(a[i].u, b[i].u) << i;
        EXPECT_EQ(a[i].argb, b[i].argb) << i;
    }
}

TEST_F(SpriteTest, AnimationMovesTheQuadAndRewritesItsUVs)
{
    addScript("anims", R"(
move = { Animation = { Frames = {
  { duration = 1, pos = {0, 0}, SrcRect0 = {0, 0, 64, 32} },
  { duration = 1, pos = {100, 0}, SrcRect0 = {32, 0, 64, 32} } } } }
)");
    Sprite* s = make("plain");
    ZK::Animation a;
    // After binding, update() writes the animated values into the sprite. No setter is called on s
    // in this part, so what is drawn differently comes from the animation.
    s->bindAnimation(a);
    ASSERT_TRUE(a.load("anims", "move", "default"));
    // One second in, the second frame begins. Its pos (100, 0) replaces the table's (10, 20), and
    // its rectangle starts at texel 32, so u is 32 / 64 = 0.5 on the left and 64 / 64 = 1 on the
    // right.
    a.update(1.0f);
    const auto v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].x, 100, 1e-4f);
    EXPECT_NEAR(v[0].u, 0.5f, 1e-5f);
    EXPECT_NEAR(v[1].u, 1.0f, 1e-5f);

    // A declared mesh binds its vertices too.
    Sprite* m = make("mesh");
    ZK::Animation b;
    // Tracks of single vertices carry the vertex number in their names: p5, uv5 and c5 belong to
    // vertex 5, the bottom-right corner of the mesh.
    m->bindAnimation(b);
    ZK::Vector2 moved(1, 1);
    b.insertFrame(1.0f, -1);
    b.getKeyValue<Vector2>("p5", 0) = moved;
    // Position (0, 0) and scale 1 leave p5 alone to decide where vertex 5 is drawn, so it has to
    // appear at x = 1.
    b.getKeyValue<Vector2>("pos", 0) = Vector2(0, 0);
    b.getKeyValue<Vector2>("scale", 0) = Vector2(1, 1);
    b.getKeyValue<Vector2>("uv5", 0) = Vector2(64, 32);
    b.getKeyValue<ZK::Color>("color", 0) = ZK::Color::fromValue(0xFFFFFFFFu);
    // The mesh has six vertices, so the colour tracks run from c0 to c5. White in all of them
    // replaces the red and green of the table.
    for (int i = 0; i < 6; ++i)
        b.getKeyValue<ZK::Color>("c" + std::to_string(i), 0) = ZK::Color::fromValue(0xFFFFFFFFu);
    b.getKeyValue<Rect>("SrcRect0", 0) = Rect(0, 0, 64, 32);
    b.update(0.0f);
    const auto w = queued([&] { m->render(); });
    ASSERT_EQ(w.size(), 8u);
    EXPECT_NEAR(w[6].x, 1, 1e-4f);
    // White has 0xFF in each channel but leaves the animation as 0xFE. The recorded quads of the
    // animated cases have the same step, for example alpha 0x80 drawn as 0x7F.
    EXPECT_EQ(w[6].argb, 0xFEFEFEFEu);
}

TEST_F(SpriteTest, CopiesAreIndependent)
{
    Sprite* s = make("mesh");
    // The copy is changed only after it was made, so if both sprites shared one set of vertices,
    // the new colour would show up in the original at the next check.
    Sprite* copy = sprites->clone(*s);
    copy->setPos(50, 50);
    copy->setVertexColor(ZK::Color::fromValue(0xFF123456u), 0, 0);
    EXPECT_EQ(s->getVertexColor(0, 0).getValue(), 0xFFFF0000u);
    const auto a = queued([&] { s->render(); });
    const auto b = queued([&] { copy->render(); });
    ASSERT_EQ(a.size(), b.size());
    // The original stands at x = 0 and the copy at 50, so the same vertex lies 50 further on. Its
    // green came from the table and has to travel with the copy.
    EXPECT_NEAR(b[6].x - a[6].x, 50, 1e-4f);
    EXPECT_EQ(b[6].argb, a[6].argb);
    EXPECT_EQ(b[0].argb, 0xFF123456u);
}

TEST_F(SpriteTest, DrawingLoadedSpritesAllocatesNothing)
{
    std::vector<Sprite*> loaded;
    std::vector<ZK::FastSprite*> fast;
    // The remainders by 4, 3 and 2 mix meshes, clipping and mirroring over the sprites: number 0
    // is a clipped and mirrored mesh, number 1 a plain quad with neither. Every fourth sprite is a
    // mesh, which makes 25.
    for (int i = 0; i < 100; ++i) {
        Sprite* s = make(i % 4 == 0 ? "mesh" : "plain");
        s->setClipRect(Rect(0, 0, 40, 40)).setClipEnabled(i % 3 == 0).setMirror(i % 2 == 0, false);
        loaded.push_back(s);
        ZK::FastSprite* f = fastSprites->createFromImage("tex64", "default");
        f->setClipRect(Rect(0, 0, 40, 40)).setClipEnabled(i % 3 == 0).setMirror(i % 2 == 0, false);
        fast.push_back(f);
    }
    // Another step means another position for each sprite, so a frame with a new step has to
    // compute its vertices again. Drawing with the same step twice would count little more than
    // the reuse of finished positions.
    auto drawAll = [&](float step) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            loaded[i]->setAngle(step * static_cast<float>(i)).setPos(step, step).render();
            fast[i]->setAngle(step * static_cast<float>(i)).setPosition(step, step).render();
        }
    };
    queued([&] { drawAll(1.0f); }); // the batch reaches its working size
    // The counting starts after loading and after a first frame, so growth of buffers up to their
    // working size stays out of it. The measured frame is run by hand because queued() returns a
    // vector, which would allocate by itself.
    ZK::MemoryManager::createInstance();
    const unsigned before = ZK::MemoryManager::getInstance()->getAllocationCount();
    ASSERT_TRUE(renderer->beginFrame());
    drawAll(2.0f);
    renderer->endFrame();
    // Read before the instance is destroyed; the comparison afterwards needs only the two numbers.
    const unsigned after = ZK::MemoryManager::getInstance()->getAllocationCount();
    ZK::MemoryManager::destroyInstance();
    EXPECT_EQ(after, before);
}

// Every drawing path through a table of sprite states: turned, clipped,
// mirrored, scaled, coloured, on another source rectangle, meshes, the matrix
// form, and one sprite redrawn after each change of a property and twice
// without one. The quads are compared with those recorded from the plain
// per-vertex implementation, so any cached or shortened path must give the
// same bits in the same order.
TEST_F(SpriteTest, QuadsMatchTheRecordedOnes)
{
    // `move` changes position, angle and source rectangle together, `tint` only the colour. `fade`
    // reaches alpha 0 one second in, so its five steps, at 0, 0.5, 0.75, 1 and 1.5 seconds, leave
    // only three recorded quads.
    addScript("quadAnims", R"(
move = { Animation = { Frames = {
  { duration = 1, pos = {0, 0}, angle = 0, SrcRect0 = {0, 0, 64, 32} },
  { duration = 1, pos = {100, 10}, angle = 40, SrcRect0 = {32, 0, 64, 32} } } } }
tint = { Animation = { Frames = {
  { duration = 1, color = {255, 0, 0, 255} },
  { duration = 1, color = {0, 0, 255, 128} } } } }
fade = { Animation = { Frames = {
  { duration = 1, color = {255, 255, 255, 255}, pos = {0, 0} },
  { duration = 1, color = {255, 255, 255, 0}, pos = {30, 0} } } } }
)");
    // With the 64 x 32 sprite at (0, 0) this cuts the left, top and bottom edges. The right edge
    // at 64 is inside until an animation has moved the sprite by more than 6.
    const Rect clip(20, 4, 70, 28);
    using Frames = std::vector<QueuedVertex>;
    // Appends the quads of one frame that runs `draws`.
    auto frame = [&](Frames& out, auto&& draws) {
        // One call stands for one frame. A case with several frames collects them in a single
        // list, so the position in the list tells which draw a vertex belongs to: four entries for
        // a quad, eight for the two-cell mesh.
        const auto v = queued(draws);
        out.insert(out.end(), v.begin(), v.end());
    };
    auto once = [&](Sprite* s) {
        Frames out;
        frame(out, [&] { s->render(); });
        return out;
    };
    // A plain sprite (clipped to `clip` when it is given) bound to an
    // animation of "quadAnims", drawn after each step.
    auto animated = [&](const char* name, std::initializer_list<float> steps, const Rect* clip = nullptr) {
        // A new sprite for each call keeps positions computed in one case from reaching another.
        Sprite* s = make("plain");
        if (clip != nullptr)
            s->setClipRect(*clip).setClipEnabled(true);
        // The animation lives only as long as this lambda, so all drawing of the bound sprite
        // happens in here and only the vertices are handed out.
        ZK::Animation a;
        s->bindAnimation(a);
        EXPECT_TRUE(a.load("quadAnims", name, "default"));
        Frames out;
        // update() adds its step to the time that has passed: 0, 0.25, 0.5 and 0.75 stand for 0,
        // 0.25, 0.75 and 1.5 seconds. In `move` the rectangle then starts at texel 0, 8, 24 and
        // 32, recorded as u = 0, 0.125, 0.375 and 0.5. Beyond one second the values of the last
        // frame hold.
        for (float step : steps) {
            a.update(step);
            frame(out, [&] { s->render(); });
        }
        return out;
    };
    // All four channels differ, so channels in the wrong order would show.
    const ZK::Color tint = ZK::Color::fromValue(0x80402010u);
    struct Case
    {
        // The name ties a case to its entry in `recorded`, so both have to be changed together.
        // The two lists are not in the same order: "after each change of a property" is last here,
        // but there it follows "drawn twice without a change".
        const char* name;
        // The sprite is made only when the function is called. What the lambdas capture, such as
        // `clip` and `tint`, has to live until then.
        std::function<Frames()> draw;
    } cases[] = {
        {"plain", [&] { return once(make("plain")); }},
        {"turned", [&] { return once(&make("plain")->setAngle(30)); }},
        {"turned about a new centre", [&] { return once(&make("plain")->setRotCenter(0, 0).setAngle(90)); }},
        {"clipped on the left",
         [&] { return once(&make("square")->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true)); }},
        {"clipped on every side",
         [&] {
             // Scaled, the square covers 10 to 160 across and 10 to 85 down. The clip rectangle,
             // 20 to 70 and 30 to 80, lies inside on all four sides, so every vertex is moved on
             // both axes.
             return once(&make("square")->setPos(10, 10).setScale(1.5f, 0.75f).setClipRect(Rect(20, 30, 70, 80))
                              .setClipEnabled(true));
         }},
        {"clipped by a reversed rectangle",
         [&] { return once(&make("square")->setClipRect(Rect(150, 60, 50, 20)).setClipEnabled(true)); }},
        {"mirrored across", [&] { return once(&make("plain")->setMirror(true, false)); }},
        {"mirrored down", [&] { return once(&make("plain")->setMirror(false, true)); }},
        {"mirrored both ways", [&] { return once(&make("plain")->setMirror(true, true)); }},
        {"scaled", [&] { return once(&make("plain")->setPos(3, 4).setScale(2, 0.5f)); }},
        {"scaled to nothing across and clipped",
         [&] {
             // All vertices have x = 0 and are moved to 50, yet u stays 0 on the left and 1 on the
             // right, because a scale of 0 allows no shift across.
             return once(&make("square")->setScale(0, 1).setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true));
         }},
        {"turned, clipped, mirrored and scaled",
         [&] {
             // Clamping works on each turned vertex by itself, so the result is no longer a
             // rectangle: the first vertex keeps its x of about 47.3 and only has y raised to 20,
             // while the third is held at (90, 100) on both axes.
             return once(&make("square")
                              ->setPos(12, 7)
                              .setAngle(33)
                              .setScale(1.25f, 0.8f)
                              .setClipRect(Rect(30, 20, 90, 100))
                              .setClipEnabled(true)
                              .setMirror(true, true));
         }},
        {"turned against the clock and clipped",
         [&] {
             // On a turned sprite the texel shift can lead out of the texture: two vertices are
             // recorded with v of about 1.035. The coordinates are not limited to 0 to 1, and a
             // cheaper way of drawing must not limit them either.
             return once(&make("plain")->setAngle(-137.5f).setClipRect(Rect(0, 0, 60, 45)).setClipEnabled(true));
         }},
        {"coloured",
         [&] {
             Sprite* s = make("plain");
             // Vertex (1, 1) is the bottom-right corner and third in the queue. It comes out in
             // pure green, so the colour of the sprite is not mixed into a vertex's own colour.
             s->setColor(tint).setVertexColor(ZK::Color::fromValue(0xFF00FF00u), 1, 1);
             return once(s);
         }},
        {"on another source rectangle",
         [&] {
             Sprite* s = make("plain");
             // The last argument asks for the vertices' texture coordinates to be rewritten. The
             // quad keeps its 64 x 32 and shows the smaller rectangle: 16 / 64 = 0.25 to 48 / 64 =
             // 0.75 across, and 8 / 32 to 24 / 32 down.
             s->setSrcRect(Rect(16, 8, 48, 24), 0, true);
             Frames out = once(s);
             // In texels this is (16, 16, 48, 32). The sprite was already drawn, so the second
             // frame shows whether new coordinates reach a quad whose positions are reused.
             s->setSrcRectRelative(Rect(0.25f, 0.5f, 0.75f, 1.0f), 0);
             s->setClipRect(Rect(20, 25, 60, 45)).setClipEnabled(true);
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"every key of the description", [&] { return once(make("full")); }},
        {"every key of the description, clipped", [&] { return once(&make("full")->setClipEnabled(true)); }},
        {"two images", [&] { return once(&make("two")->setClipRect(Rect(0, 0, 10, 10)).setClipEnabled(true)); }},
        {"mesh", [&] { return once(make("mesh")); }},
        {"mesh turned, clipped and mirrored",
         [&] {
             // Both cells queue the vertex (1, 0) at the same place, about (12.4, 0), but with
             // different v: 0.4316 in cell 0 and 0.3165 in cell 1. The texel shift depends on the
             // cell, so it cannot be worked out once per vertex and shared between neighbours.
             return once(&make("mesh")
                              ->setAngle(20)
                              .setPos(5, -3)
                              .setClipRect(Rect(10, 0, 60, 30))
                              .setClipEnabled(true)
                              .setMirror(true, false));
         }},
        {"mesh with a moved vertex and its own texture coordinate",
         [&] {
             Sprite* s = make("mesh");
             // Vertex (1, 0) is part of both cells, so its new place appears twice, second in the
             // first quad and first in the second. The texel (20, 2) is queued as 20 / 64 = 0.3125
             // and 2 / 32 = 0.0625; unlike a uv in the table, it is not replaced from the source
             // rectangle.
             s->setVertexPos(Vector2(40, -5), 1, 0).setVertexUV(Vector2(20, 2), 1, 1);
             s->setVertexColor(ZK::Color::fromValue(0xFF0000FFu), 1, 0);
             return once(s);
         }},
        {"through a matrix",
         [&] {
             Sprite* s = make("plain");
             // Clipping and mirroring also apply to the matrix form, although position, angle and
             // scale do not. The recorded vertices stay within 50 across, and the top ones start
             // at v = 1.
             s->setClipRect(Rect(0, 0, 50, 40)).setClipEnabled(true).setMirror(false, true);
             Frames out;
             frame(out, [&] {
                 s->render(Matrix3::makeRotation(0.3f) * Matrix3::makeScale(1.5f, 0.5f) *
                           Matrix3::makeTranslation(4, 9));
             });
             // The plain draw after the matrix one has to come from the sprite's own transform:
             // left at 10, and right cut from 74 to 50, which gives u = 1 - 24 / 64 = 0.625.
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"without a texture", [&] { return once(&sprites->createFromTexture(nullptr)->setPos(4, 4).setAngle(10)); }},
        {"without images, clipped",
         [&] { return once(&make("bare")->setClipRect(Rect(0, 0, 1, 1)).setClipEnabled(true).setPos(5, 5)); }},
        {"animated frame", [&] { return animated("move", {0.0f, 0.25f, 0.5f, 0.75f}); }},
        // Rectangle 0 changes only through the animation, and with it the texels clipping shifts by.
        {"animated frame, clipped", [&] { return animated("move", {0.0f, 0.25f, 0.5f, 0.75f}, &clip); }},
        // Moving while it fades out: the last step leaves every vertex transparent.
        {"fading out while moving and clipped",
         [&] { return animated("fade", {0.0f, 0.5f, 0.25f, 0.25f, 0.5f}, &clip); }},
        {"copy",
         [&] {
             Sprite* s = make("mesh");
             s->setAngle(15).setClipRect(Rect(0, 0, 50, 50)).setClipEnabled(true);
             Frames out = once(s);
             // The original has been drawn, so the copy may take over finished positions along
             // with the properties. They must not be used after setPos().
             Sprite* copy = sprites->clone(*s);
             // Vertices inside the clip rectangle move by exactly (7, 8), such as the one from x =
             // 27.86 to 34.86. The others end differently because the rectangle stays where it is.
             copy->setPos(7, 8);
             frame(out, [&] { copy->render(); });
             return out;
         }},
        {"transparent draws nothing until coloured again",
         [&] {
             Sprite* s = make("plain");
             // With alpha 0 in all four vertices the sprite queues nothing at all, so this first
             // frame adds no entry to the list.
             s->setColor(ZK::Color::fromValue(0x00FFFFFFu));
             Frames out = once(s);
             // A single vertex with alpha 1 is enough to bring back the whole quad. The other
             // three are queued with alpha 0, so drawing may be skipped only when every vertex is
             // transparent.
             s->setVertexColor(ZK::Color::fromValue(0x01FFFFFFu), 0, 1);
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"drawn twice without a change",
         [&] {
             Sprite* s = make("square");
             s->setPos(-10, 5).setAngle(12).setClipRect(Rect(0, 0, 80, 90)).setClipEnabled(true).setMirror(true,
                                                                                                           false);
             Frames out;
             // Two draws in one frame and one in the next must give three equal quads. This fails
             // if clipping or mirroring is written back into the stored vertices, since the second
             // draw would then apply it again.
             frame(out, [&] {
                 s->render();
                 s->render();
             });
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"colour animated through the bound colours", [&] { return animated("tint", {0.0f, 0.5f, 0.5f}); }},
        {"texture coordinate written through a kept reference",
         [&] {
             Sprite* s = make("plain");
             // The reference leads straight to the sprite's own vertex data and is kept across a
             // draw.
             Vector2& uv = s->getVertexUV(1, 1);
             Frames out = once(s);
             // No setter runs here, so the sprite cannot notice the write. Drawing therefore has
             // to read the texture coordinates each time; (40, 20) must come out as 0.625 and
             // 0.625.
             uv = Vector2(40, 20);
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"clipped, after changes below the threshold and of rectangle 0 alone",
         [&] {
             Sprite* s = make("square");
             // All four edges are cut, so the positions are fixed by the clip rectangle, and the
             // steps below can show only in the texture coordinates.
             s->setClipRect(Rect(30, 20, 70, 90)).setClipEnabled(true);
             Frames out = once(s);
             auto step = [&](auto&& change) {
                 change();
                 frame(out, [&] { s->render(); });
             };
             // Too small to compute the positions again, but the texel shift uses the new scale at
             // once: 30 / 1.0004 = 29.988, recorded as u = 0.29988 where it was 0.3. A stored
             // shift has to be renewed even when the positions are kept.
             step([&] { s->setScale(1.0004f, 0.9996f); });
             // The size also enters the shift without passing the threshold: u changes from
             // 0.299880 to 0.299879.
             step([&] { s->setSize(Vector2(100.0005f, 99.9995f)); });
             // With false the vertices keep their coordinates of 0 to 1, while the shift follows
             // the narrower rectangle. Half the width gives half the shift, so u goes from 0.29988
             // to 0.14994 on the left and the other edge to 0.85006.
             step([&] { s->setSrcRect(Rect(0, 0, 50, 100), 0, false); });
             // Neither the new centre nor the tiny move after it may change anything, so the last
             // three recorded quads are the same.
             step([&] { s->setRotCenter(1, 1); });
             step([&] { s->setPos(0.0004f, 0.0f); });
             return out;
         }},
        {"through a matrix twice, then by its own transform twice",
         [&] {
             Sprite* s = make("plain");
             // The angle must not show in the matrix frames, which stay upright, but the mirroring
             // must. The angle appears only in the last two frames.
             s->setAngle(45).setMirror(true, false);
             Frames out;
             // The far corner (64, 32) is scaled to (32, 64) and moved to (29, 71).
             const Matrix3 m = Matrix3::makeScale(0.5f, 2) * Matrix3::makeTranslation(-3, 7);
             frame(out, [&] { s->render(m); });
             // The second matrix draw has to match the first, and the two plain ones after it have
             // to match each other. That covers both the change from one kind of drawing to the
             // other and the repeat within each kind.
             frame(out, [&] { s->render(m); });
             frame(out, [&] { s->render(); });
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"copy of a sprite coloured since it was drawn",
         [&] {
             Sprite* s = make("plain");
             Frames out = once(s);
             // These colours are set after the draw and before the copy is made, so neither sprite
             // has drawn with them yet. If the copy took over colours prepared for the last draw,
             // it would come out white.
             s->setColor(ZK::Color::fromValue(0xFF336699u)).setVertexColor(ZK::Color::fromValue(0x80FFFFFFu), 0, 1);
             Sprite* copy = sprites->clone(*s);
             frame(out, [&] { copy->render(); });
             // The original is drawn after its copy and must give the same quad, so copying may
             // not use up its note that the colours have changed.
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"loaded again as a mesh and as a quad",
         [&] {
             Sprite* s = make("plain");
             s->setAngle(10);
             Frames out = once(s);
             // Loading starts the sprite over: the mesh is recorded upright and at (0, 0), so
             // neither the angle of 10 nor the position of `plain` survives. The number of
             // vertices grows from four to six.
             s->load("sprites", "default", "mesh");
             frame(out, [&] { s->render(); });
             // Set only to be lost: after the next load the square is recorded in white. The load
             // also has to bring the vertices back from six to four.
             s->setColor(ZK::Color::fromValue(0xFF00FFFFu));
             s->load("sprites", "default", "square");
             frame(out, [&] { s->render(); });
             // A new texture brings its own size along, so the quad shrinks from 100 x 100 to 64 x
             // 32 while u and v still end at 1.
             s->setTexture(textures->loadTexture("tex64", "default"));
             frame(out, [&] { s->render(); });
             return out;
         }},
        {"after each change of a property",
         [&] {
             // One sprite goes through all the steps, so each frame builds on what the earlier
             // ones left. A step put in or taken out changes the recorded quads of those after it.
             Sprite* s = make("plain");
             Frames out;
             auto step = [&](auto&& change) {
                 change();
                 frame(out, [&] { s->render(); });
             };
             step([] {});
             step([&] { s->setPos(10.0005f, 20); });
             step([&] { s->setPos(14, 22); });
             step([&] { s->setAngle(25); });
             // This quad has to equal the one before. The angle is kept all the same: when the
             // next step computes the positions, the first x is 23.76024 and not 23.76004.
             step([&] { s->setAngle(25.0004f); });
             step([&] { s->setScale(1.5f, 2); });
             // The centre on its own has no effect yet, and the quad is repeated. The next step,
             // setAngle(50), turns the sprite about (14 + 5, 22 + 5).
             step([&] { s->setRotCenter(5, 5); });
             step([&] { s->setAngle(50); });
             // The scale of (1.5, 2) still applies, so 40 x 30 is drawn as 60 x 60. The texture
             // coordinates stay 0 to 1.
             step([&] { s->setSize(Vector2(40, 30)); });
             step([&] { s->setMirror(true, false); });
             // Clipping is off at this point, so the new rectangle must not be seen until the
             // following step.
             step([&] { s->setClipRect(Rect(20, 20, 60, 60)); });
             step([&] { s->setClipEnabled(true); });
             step([&] { s->setClipRect(Rect(0, 30, 45, 70)); });
             step([&] { s->setMirror(false, true); });
             step([&] { s->setColor(tint); });
             step([&] { s->setVertexColor(ZK::Color::fromValue(0xFF123456u), 0, 0); });
             // Mirroring acts on the divided coordinate as 1 - v, over the whole texture and not
             // within the rectangle. The top of the rectangle, 4 / 32 = 0.125, is therefore
             // recorded as 0.875 where clipping does not shift it.
             step([&] { s->setSrcRect(Rect(8, 4, 40, 28), 0, true); });
             step([&] { s->getVertexUV(1, 0) = Vector2(48, 0); });
             // The place is given in the sprite's own units, before scale and position. Once the
             // angle is 0 again, x is 14 + 2 * 1.5 = 17, and at scale 1 it is 14 + 2 = 16.
             step([&] { s->setVertexPos(Vector2(2, 3), 0, 0); });
             step([&] { s->setVertexUV(Vector2(1, 30), 0, 1); });
             // The blend mode is no part of a vertex, so the same four vertices are expected
             // again.
             step([&] { s->setBlendMode(2); });
             step([&] { s->setAngle(0); });
             step([&] { s->setScale(1, 1); });
             step([&] { s->setClipEnabled(false); });
             step([&] { s->setMirror(false, false); });
             // Setting a texture does more than swap the image. The quad is recorded at (0, 0) in
             // white with coordinates 0 to 1, so position, colours, the moved vertex and its own
             // texture coordinates are all back at their defaults.
             step([&] { s->setTexture(textures->loadTexture("tex100", "default")); });
             step([&] { s->setPos(1, 2); });
             // The change runs before frame() starts collecting, so the quad drawn through the
             // matrix is not in the list. What counts is the plain draw that follows, which must
             // be at (1, 2) and not at the 30 of the matrix.
             step([&] { s->render(Matrix3::makeTranslation(30, 0)); });
             // Two steps without a change close the case: once the positions are in order again
             // after the matrix, drawing has to keep repeating them.
             step([] {});
             step([] {});
             return out;
         }},
    };
    // Recorded before the cheaper drawing.
    const RecordedQuads recorded[] = {
        {"plain",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"turned",
         {{22.2871876f, 6.14359379f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {77.7128143f, 38.1435928f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {61.7128143f, 65.8564072f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {6.28718758f, 33.8564072f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"turned about a new centre",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {9.99999714f, 84.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {-22.0000038f, 84.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-22.0f, 19.9999981f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"clipped on the left",
         {{50.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {50.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 1.0f}}},
        {"clipped on every side",
         {{20.0f, 30.0f, 0.0f, 0xFFFFFFFFu, 0.0444444455f, 0.355555564f},
          {70.0f, 30.0f, 0.0f, 0xFFFFFFFFu, 0.599999964f, 0.355555564f},
          {70.0f, 80.0f, 0.0f, 0xFFFFFFFFu, 0.599999964f, 0.911111116f},
          {20.0f, 80.0f, 0.0f, 0xFFFFFFFFu, 0.0444444455f, 0.911111116f}}},
        {"clipped by a reversed rectangle",
         {{50.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 0.199999988f},
          {100.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.199999988f},
          {100.0f, 60.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.599999964f},
          {50.0f, 60.0f, 0.0f, 0xFFFFFFFFu, 0.5f, 0.599999964f}}},
        {"mirrored across",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f}}},
        {"mirrored down",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}}},
        {"mirrored both ways",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f}}},
        {"scaled",
         {{3.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {131.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {131.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {3.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"scaled to nothing across and clipped",
         {{50.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {50.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {50.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {50.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"turned, clipped, mirrored and scaled",
         {{47.2984238f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.400735319f},
          {90.0f, 55.914402f, 0.0f, 0xFFFFFFFFu, 0.474138975f, 1.0f},
          {90.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.141642272f, 0.428655505f},
          {30.0f, 54.9281616f, 0.0f, 0xFFFFFFFFu, 0.799509764f, 0.0f}}},
        {"turned against the clock and clipped",
         {{54.7834282f, 45.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.03486025f},
          {7.597682f, 26.1775513f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {29.216568f, 2.58467579f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {60.0f, 45.0f, 0.0f, 0xFFFFFFFFu, 0.347611606f, 1.03486025f}}},
        {"coloured",
         {{10.0f, 20.0f, 0.0f, 0x80402010u, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0x80402010u, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFF00FF00u, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0x80402010u, 0.0f, 1.0f}}},
        {"on another source rectangle",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.25f, 0.25f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.75f, 0.25f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.75f, 0.75f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.25f, 0.75f},
          {20.0f, 25.0f, 0.0f, 0xFFFFFFFFu, 0.2890625f, 0.5390625f},
          {60.0f, 25.0f, 0.0f, 0xFFFFFFFFu, 0.6953125f, 0.5390625f},
          {60.0f, 45.0f, 0.0f, 0xFFFFFFFFu, 0.6953125f, 0.9453125f},
          {20.0f, 45.0f, 0.0f, 0xFFFFFFFFu, 0.2890625f, 0.9453125f}}},
        {"every key of the description",
         {{7.2679491f, 5.53589821f, 0.0f, 0x280A141Eu, 1.0f, 0.0f},
          {41.9089661f, 25.5358982f, 0.0f, 0x280A141Eu, 0.5f, 0.0f},
          {31.9089661f, 42.8564072f, 0.0f, 0x280A141Eu, 0.5f, 1.0f},
          {-2.7320509f, 22.8564072f, 0.0f, 0x280A141Eu, 1.0f, 1.0f}}},
        {"every key of the description, clipped",
         {{7.2679491f, 5.53589821f, 0.0f, 0x280A141Eu, 1.0f, 0.0f},
          {41.9089661f, 25.5358982f, 0.0f, 0x280A141Eu, 0.5f, 0.0f},
          {31.9089661f, 42.8564072f, 0.0f, 0x280A141Eu, 0.5f, 1.0f},
          {1.0f, 22.8564072f, 0.0f, 0x280A141Eu, 0.956905961f, 1.0f}}},
        {"two images",
         {{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.0f},
          {10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.28125f, 0.0f},
          {10.0f, 10.0f, 0.0f, 0xFFFFFFFFu, 0.28125f, 0.3125f},
          {0.0f, 10.0f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.3125f}}},
        {"mesh",
         {{0.0f, 0.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f},
          {0.0f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFF0000u, 1.0f, 0.0f},
          {70.0f, 40.0f, 0.0f, 0xFF00FF00u, 1.0f, 1.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f}}},
        {"mesh turned, clipped and mirrored",
         {{12.4021587f, 0.0f, 0.0f, 0xFFFF0000u, 1.0f, 0.431647986f},
          {12.4021587f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.431647986f},
          {31.5276775f, 28.0350819f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {10.0f, 17.0904388f, 0.0f, 0xFFFF0000u, 1.0f, 1.0f},
          {12.4021587f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.316464365f},
          {60.0f, 8.90956306f, 0.0f, 0xFFFF0000u, 0.104276776f, 0.0f},
          {60.0f, 30.0f, 0.0f, 0xFF00FF00u, 0.0374111533f, 0.547739267f},
          {31.5276775f, 28.0350819f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f}}},
        {"mesh with a moved vertex and its own texture coordinate",
         {{0.0f, 0.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f},
          {40.0f, -5.0f, 0.0f, 0xFF0000FFu, 0.5f, 0.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.3125f, 0.0625f},
          {0.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.0f, 1.0f},
          {40.0f, -5.0f, 0.0f, 0xFF0000FFu, 0.5f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFF0000u, 1.0f, 0.0f},
          {70.0f, 40.0f, 0.0f, 0xFF00FF00u, 1.0f, 1.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.3125f, 0.0625f}}},
        {"through a matrix",
         {{4.0f, 9.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {50.0f, 18.456646f, 0.0f, 0xFFFFFFFFu, 0.501568437f, 1.0f},
          {50.0f, 33.7420311f, 0.0f, 0xFFFFFFFFu, 0.656236649f, 0.0f},
          {0.0f, 24.2853851f, 0.0f, 0xFFFFFFFFu, 0.111053482f, 0.0f},
          {10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {50.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.625f, 1.0f},
          {50.0f, 40.0f, 0.0f, 0xFFFFFFFFu, 0.625f, 0.375f},
          {10.0f, 40.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.375f}}},
        {"without a texture",
         {{7.02144718f, 1.46470642f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {38.5352936f, 7.02144623f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {32.9785538f, 38.5352936f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {1.46470547f, 32.9785538f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}}},
        {"without images, clipped",
         {{1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}}},
        {"animated frame",
         {{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {64.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {28.2645226f, -2.81366539f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.0f},
          {91.2922211f, 8.29981804f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {85.7354736f, 39.8136673f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {22.7077827f, 28.700182f, 0.0f, 0xFFFFFFFFu, 0.125f, 1.0f},
          {87.2871857f, -6.35640621f, 0.0f, 0xFFFFFFFFu, 0.375f, 0.0f},
          {142.712814f, 25.6435928f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {126.712814f, 53.3564072f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {71.2871857f, 21.3564072f, 0.0f, 0xFFFFFFFFu, 0.375f, 1.0f},
          {117.771179f, -6.82591343f, 0.0f, 0xFFFFFFFFu, 0.5f, 0.0f},
          {166.798035f, 34.3124924f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {146.228821f, 58.8259125f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {97.2019806f, 17.6875076f, 0.0f, 0xFFFFFFFFu, 0.5f, 1.0f}}},
        {"animated frame, clipped",
         {{20.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.3125f, 0.125f},
          {64.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.125f},
          {64.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.875f},
          {20.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.3125f, 0.875f},
          {28.2645226f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.216211796f},
          {70.0f, 8.29981804f, 0.0f, 0xFFFFFFFFu, 0.741354108f, 0.0f},
          {70.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.808854342f, 0.625127733f},
          {22.7077827f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.977781773f},
          {70.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.25316453f, 0.373704612f},
          {70.0f, 25.6435928f, 0.0f, 0xFFFFFFFFu, 0.48753953f, 0.0f},
          {70.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.600303233f, 0.0850295424f},
          {70.0f, 21.3564072f, 0.0f, 0xFFFFFFFFu, 0.365928262f, 1.0f},
          {70.0f, 4.0f, 0.0f, 0xFFFFFFFFu, 0.256402999f, 0.441632122f},
          {70.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.506402969f, -0.257511705f},
          {70.0f, 28.0f, 0.0f, 0xFFFFFFFFu, 0.611290455f, -0.257511735f},
          {70.0f, 17.6875076f, 0.0f, 0xFFFFFFFFu, 0.361290395f, 1.0f}}},
        {"fading out while moving and clipped",
         {{20.0f, 4.0f, 0.0f, 0xFEFEFEFEu, 0.3125f, 0.125f},
          {64.0f, 4.0f, 0.0f, 0xFEFEFEFEu, 1.0f, 0.125f},
          {64.0f, 28.0f, 0.0f, 0xFEFEFEFEu, 1.0f, 0.875f},
          {20.0f, 28.0f, 0.0f, 0xFEFEFEFEu, 0.3125f, 0.875f},
          {20.0f, 4.0f, 0.0f, 0x7EFCFCFCu, 0.078125f, 0.125f},
          {70.0f, 4.0f, 0.0f, 0x7EFCFCFCu, 0.859375f, 0.125f},
          {70.0f, 28.0f, 0.0f, 0x7EFCFCFCu, 0.859375f, 0.875f},
          {20.0f, 28.0f, 0.0f, 0x7EFCFCFCu, 0.078125f, 0.875f},
          {22.5f, 4.0f, 0.0f, 0x3EFCFCFCu, 0.0f, 0.125f},
          {70.0f, 4.0f, 0.0f, 0x3EFCFCFCu, 0.7421875f, 0.125f},
          {70.0f, 28.0f, 0.0f, 0x3EFCFCFCu, 0.7421875f, 0.875f},
          {22.5f, 28.0f, 0.0f, 0x3EFCFCFCu, 0.0f, 0.875f}}},
        {"copy",
         {{5.23147869f, 0.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.250311106f},
          {5.23147869f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.250311106f},
          {27.8588943f, 31.454813f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {0.0f, 23.1726036f, 0.0f, 0xFFFF0000u, 0.0f, 1.0f},
          {5.23147869f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.197414145f},
          {50.0f, 8.82739639f, 0.0f, 0xFFFF0000u, 0.862092078f, 0.0f},
          {50.0f, 49.0173454f, 0.0f, 0xFF00FF00u, 0.898951173f, 1.0f},
          {27.8588943f, 31.454813f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {12.2314787f, 0.2629776f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f},
          {12.2314787f, 0.2629776f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {34.8588943f, 39.4548111f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {3.94926929f, 31.1726036f, 0.0f, 0xFFFF0000u, 0.0f, 1.0f},
          {12.2314787f, 0.2629776f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {50.0f, 16.8273983f, 0.0f, 0xFFFF0000u, 0.805475414f, 0.0f},
          {50.0f, 50.0f, 0.0f, 0xFF00FF00u, 0.842334449f, 0.82094878f},
          {34.8588943f, 39.4548111f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f}}},
        {"transparent draws nothing until coloured again",
         {{10.0f, 20.0f, 0.0f, 0x00FFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0x00FFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0x00FFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0x01FFFFFFu, 0.0f, 1.0f}}},
        {"drawn twice without a change",
         {{1.4882021f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0439909771f},
          {80.0f, 16.4882011f, 0.0f, 0xFFFFFFFFu, 0.197342098f, 0.0f},
          {78.511795f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.751540899f},
          {0.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.802657962f, 0.9640975f},
          {1.4882021f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0439909771f},
          {80.0f, 16.4882011f, 0.0f, 0xFFFFFFFFu, 0.197342098f, 0.0f},
          {78.511795f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.751540899f},
          {0.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.802657962f, 0.9640975f},
          {1.4882021f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0439909771f},
          {80.0f, 16.4882011f, 0.0f, 0xFFFFFFFFu, 0.197342098f, 0.0f},
          {78.511795f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.751540899f},
          {0.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.802657962f, 0.9640975f}}},
        {"after each change of a property",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {14.0f, 22.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {78.0f, 22.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {78.0f, 54.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {14.0f, 54.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {23.7600441f, 9.97529125f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {81.7637405f, 37.0228615f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {68.2399521f, 66.0247116f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.2362595f, 38.9771385f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {23.7600441f, 9.97529125f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {81.7637405f, 37.0228615f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {68.2399521f, 66.0247116f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.2362595f, 38.9771385f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {23.7602386f, 9.9751358f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {110.765503f, 50.5470963f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {83.7175293f, 108.550606f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-3.28773499f, 67.9786453f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {23.7602386f, 9.9751358f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {110.765503f, 50.5470963f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {83.7175293f, 108.550606f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-3.28773499f, 67.9786453f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {19.6162834f, 19.9558392f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {81.3238983f, 93.496109f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {32.2970543f, 134.634521f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-29.4105587f, 61.0942459f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {19.6162834f, 19.9558392f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {58.1835442f, 65.9185104f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {12.2208786f, 104.485764f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-26.3463802f, 58.523098f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {19.6162834f, 19.9558392f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {58.1835442f, 65.9185104f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {12.2208786f, 104.485764f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {-26.3463802f, 58.523098f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {19.6162834f, 19.9558392f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {58.1835442f, 65.9185104f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {12.2208786f, 104.485764f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {-26.3463802f, 58.523098f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {20.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.989387453f, 0.000610685092f},
          {58.1835442f, 60.0f, 0.0f, 0xFFFFFFFFu, 0.0f, -0.0818450376f},
          {20.0f, 60.0f, 0.0f, 0xFFFFFFFFu, -0.215149522f, 0.384821713f},
          {20.0f, 58.523098f, 0.0f, 0xFFFFFFFFu, -0.281816244f, 1.0f},
          {19.6162834f, 30.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.13889724f},
          {45.0f, 65.9185104f, 0.0f, 0xFFFFFFFFu, 0.364621401f, 0.0f},
          {12.2208786f, 70.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.523108244f},
          {0.0f, 58.523098f, 0.0f, 0xFFFFFFFFu, 0.271329939f, 1.0f},
          {19.6162834f, 30.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.86110276f},
          {45.0f, 65.9185104f, 0.0f, 0xFFFFFFFFu, 0.635378599f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.476891756f},
          {0.0f, 58.523098f, 0.0f, 0xFFFFFFFFu, 0.728670061f, 0.0f},
          {19.6162834f, 30.0f, 0.0f, 0x80402010u, 0.0f, 0.86110276f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.635378599f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 1.0f, 0.476891756f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.728670061f, 0.0f},
          {19.6162834f, 30.0f, 0.0f, 0xFF123456u, 0.0f, 0.86110276f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.635378599f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 1.0f, 0.476891756f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.728670061f, 0.0f},
          {19.6162834f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.796870291f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.53384465f, 0.875f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.393251598f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.30716753f, 0.125f},
          {19.6162834f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.796870291f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.636055827f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.393251598f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.352709383f, 0.125f},
          {16.9483795f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.839001715f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.643427968f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.444190502f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.337976635f, 0.125f},
          {16.9483795f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.836001873f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.643427968f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.470789671f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.228601649f, 0.0625f},
          {16.9483795f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.836001873f},
          {45.0f, 65.9185104f, 0.0f, 0x80402010u, 0.643427968f, 1.0f},
          {12.2208786f, 70.0f, 0.0f, 0x80402010u, 0.625f, 0.470789671f},
          {0.0f, 58.523098f, 0.0f, 0x80402010u, 0.228601649f, 0.0625f},
          {17.0f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.862962961f},
          {45.0f, 30.0f, 0.0f, 0x80402010u, 0.580409348f, 0.951851845f},
          {45.0f, 70.0f, 0.0f, 0x80402010u, 0.455409348f, 0.197222233f},
          {14.0f, 70.0f, 0.0f, 0x80402010u, 0.015625f, 0.134722233f},
          {16.0f, 30.0f, 0.0f, 0xFF123456u, 0.125f, 0.754629612f},
          {45.0f, 30.0f, 0.0f, 0x80402010u, 0.631578922f, 0.807407379f},
          {45.0f, 52.0f, 0.0f, 0x80402010u, 0.506578922f, 0.125f},
          {14.0f, 52.0f, 0.0f, 0x80402010u, 0.015625f, 0.0625f},
          {16.0f, 25.0f, 0.0f, 0xFF123456u, 0.125f, 0.875f},
          {54.0f, 22.0f, 0.0f, 0x80402010u, 0.75f, 1.0f},
          {54.0f, 52.0f, 0.0f, 0x80402010u, 0.625f, 0.125f},
          {14.0f, 52.0f, 0.0f, 0x80402010u, 0.015625f, 0.0625f},
          {16.0f, 25.0f, 0.0f, 0xFF123456u, 0.125f, 0.125f},
          {54.0f, 22.0f, 0.0f, 0x80402010u, 0.75f, 0.0f},
          {54.0f, 52.0f, 0.0f, 0x80402010u, 0.625f, 0.875f},
          {14.0f, 52.0f, 0.0f, 0x80402010u, 0.015625f, 0.9375f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {101.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {101.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {1.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {101.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {101.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {1.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {101.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {101.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {1.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {101.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {101.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {1.0f, 102.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"colour animated through the bound colours",
         {{10.0f, 20.0f, 0.0f, 0xFEFE0000u, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFEFE0000u, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFEFE0000u, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFEFE0000u, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xBD7E007Eu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xBD7E007Eu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xBD7E007Eu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xBD7E007Eu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0x7F0000FEu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0x7F0000FEu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0x7F0000FEu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0x7F0000FEu, 0.0f, 1.0f}}},
        {"texture coordinate written through a kept reference",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.625f, 0.625f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
        {"clipped, after changes below the threshold and of rectangle 0 alone",
         {{30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.299999982f, 0.199999988f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.699999988f, 0.199999988f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.699999988f, 0.899999976f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.299999982f, 0.899999976f},
          {30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.299880087f, 0.200080022f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.700119913f, 0.200080022f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.700119913f, 0.899959981f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.299880087f, 0.899959981f},
          {30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.299878538f, 0.200081035f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.700121462f, 0.200081035f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.700121462f, 0.899959445f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.299878538f, 0.899959445f},
          {30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.200081035f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.200081035f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.899959445f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.899959445f},
          {30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.200081035f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.200081035f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.899959445f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.899959445f},
          {30.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.200081035f},
          {70.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.200081035f},
          {70.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.850060701f, 0.899959445f},
          {30.0f, 90.0f, 0.0f, 0xFFFFFFFFu, 0.149939269f, 0.899959445f}}},
        {"through a matrix twice, then by its own transform twice",
         {{-3.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {29.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {29.0f, 71.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {-3.0f, 71.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {-3.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {29.0f, 7.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {29.0f, 71.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {-3.0f, 71.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {30.6862907f, 2.05887508f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {75.941124f, 47.3137093f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {53.3137093f, 69.941124f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {8.05887508f, 24.6862907f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {30.6862907f, 2.05887508f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {75.941124f, 47.3137093f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {53.3137093f, 69.941124f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {8.05887508f, 24.6862907f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f}}},
        {"copy of a sprite coloured since it was drawn",
         {{10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xFF336699u, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFF336699u, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFF336699u, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0x80FFFFFFu, 0.0f, 1.0f},
          {10.0f, 20.0f, 0.0f, 0xFF336699u, 0.0f, 0.0f},
          {74.0f, 20.0f, 0.0f, 0xFF336699u, 1.0f, 0.0f},
          {74.0f, 52.0f, 0.0f, 0xFF336699u, 1.0f, 1.0f},
          {10.0f, 52.0f, 0.0f, 0x80FFFFFFu, 0.0f, 1.0f}}},
        {"loaded again as a mesh and as a quad",
         {{13.2645235f, 14.6863346f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {76.2922211f, 25.7998161f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {70.7354736f, 57.3136635f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {7.70778179f, 46.2001801f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f},
          {0.0f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0x00000000u, 0.5f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFF0000u, 1.0f, 0.0f},
          {70.0f, 40.0f, 0.0f, 0xFF00FF00u, 1.0f, 1.0f},
          {32.0f, 32.0f, 0.0f, 0xFFFF0000u, 0.5f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {100.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {100.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 100.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
          {64.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
          {64.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
          {0.0f, 32.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}}},
    };
    // The literals have up to nine significant digits, which is enough to get back exactly the
    // same float. That makes an exact comparison possible where a shorter number would need a
    // tolerance.
    expectAsRecorded(cases, recorded);
}

TEST_F(SpriteTest, TryLoadReportsAMissingTable)
{
    // This sprite belongs to no manager, so loading has to work for one on the stack as well.
    Sprite s;
    // The result is 0 for success and 1 for failure, so it must not be read as a bool. Unlike
    // create(), a missing table or script does not end the process here. The arguments are script,
    // package and table, while create() takes the package last.
    EXPECT_EQ(s.tryLoad("sprites", "default", "absent"), 1);
    EXPECT_EQ(s.tryLoad("nothing", "default", "plain"), 1);
    EXPECT_EQ(s.tryLoad("sprites", "default", "plain"), 0);
}

} // namespace
