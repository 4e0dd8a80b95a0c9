#include "animation.h"
#include "lua_script_2.h"
#include "memory_manager.h"
#include "sprite_fixture.h"
#include "support/fatal_answer.h"
#include "xml_data_reader.h"

#include <cmath>

namespace {

using ZK::Rect;
using ZK::Sprite;
using ZK::Vector2;

const char* const kSprites = R"(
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
        texture("tex64", 64, 32);
        texture("tex100", 100, 100);
        addScript("sprites", kSprites);
    }
    Sprite* make(const char* table) { return sprites->create("sprites", table, "default"); }
};

TEST_F(SpriteTest, PlainDescriptionQueuesOneWhiteQuad)
{
    Sprite* s = make("plain");
    EXPECT_EQ(s->getSize(), Vector2(64, 32));
    EXPECT_EQ(s->getRotCenter(), Vector2(32, 16));
    EXPECT_EQ(s->getSrcRect(0), Rect(0, 0, 64, 32));
    EXPECT_EQ(s->getClipRect(), Rect(0, 0, 1024, 768));
    const auto v = queued([&] { s->render(); });
    ASSERT_EQ(v.size(), 4u);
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
    EXPECT_EQ(s->getBlendMode(), 1);
    EXPECT_EQ(s->getQuadRenderData()->pairedTextures, 1);
    EXPECT_EQ(s->getSize(), Vector2(40, 20));
    EXPECT_EQ(s->getRotCenter(), Vector2(2, 4));
    EXPECT_EQ(s->getClipRect(), Rect(1, 2, 300, 400));
    EXPECT_EQ(s->getColor(), ZK::Color(10, 20, 30, 40));
    EXPECT_FALSE(s->isClipEnabled());
    EXPECT_EQ(make("added")->getBlendMode(), 2);
    EXPECT_EQ(make("capital")->getBlendMode(), 0);
}

TEST_F(SpriteTest, SourceRectanglesTexturesAndTheirDefaults)
{
    Sprite* s = make("two");
    EXPECT_EQ(s->getSrcRectCount(), 2);
    EXPECT_EQ(s->getSrcRect(1), Rect(8, 0, 24, 16));
    EXPECT_EQ(s->getSize(), Vector2(16, 16));
    EXPECT_EQ(s->getSrcRect(-1), Rect());
    EXPECT_EQ(s->getSrcRect(2), Rect());
    EXPECT_NE(s->getTexture(1), nullptr);
    EXPECT_EQ(s->getTexture(2), nullptr);
    s->setSrcRect(Rect(1, 2, 3, 4), 7, false);
    EXPECT_EQ(s->getSrcRectCount(), 3);
    EXPECT_EQ(s->getSrcRect(2), Rect(1, 2, 3, 4));
    s->setSrcRectRelative(Rect(0.5f, 0, 1, 0.5f), 0);
    EXPECT_EQ(s->getSrcRect(0), Rect(32, 0, 64, 16));
    EXPECT_EQ(s->getVertexUV(1, 0), Vector2(64, 0));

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
    s->setClipRect(Rect(50, 0, 150, 100)).setClipEnabled(true);
    auto v = queued([&] { s->render(); });
    ASSERT_EQ(v.size(), 4u);
    expectVertex(v[0], 50, 0, 0.5f, 0, "clipped top-left");
    expectVertex(v[1], 100, 0, 1, 0, "inside top-right");
    expectVertex(v[3], 50, 100, 0.5f, 1, "clipped bottom-left");

    s->setMirror(true, false);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 50, 0, 0.5f, 0, "mirrored clipped");
    expectVertex(v[1], 100, 0, 0, 0, "mirrored right");
    s->setClipEnabled(false);
    s->setMirror(true, true);
    v = queued([&] { s->render(); });
    expectVertex(v[0], 0, 0, 1, 1, "mirrored unclipped left");
    expectVertex(v[2], 100, 100, 0, 0, "mirrored unclipped right");

    // A reversed clip rectangle still clamps between its edges.
    s->setMirror(false, false).setClipRect(Rect(150, 0, 50, 100)).setClipEnabled(true);
    v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].x, 50, 1e-4f);

    // A scale of 0 on x: no texel shift horizontally.
    s->setClipRect(Rect(50, 0, 150, 100)).setScale(0, 1).setPos(0, 0);
    v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].u, 0, 1e-6f);
}

TEST_F(SpriteTest, ClippingWithoutSizeOrTextureStaysFinite)
{
    Sprite* bare = make("bare");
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
    queued([&] { s->render(); });
    s->setPos(10.0005f, 20);
    auto v = queued([&] { s->render(); });
    EXPECT_EQ(v[0].x, 10.0f);
    // The centre alone changes nothing until the next recomputation.
    s->setRotCenter(0, 0);
    v = queued([&] { s->render(); });
    EXPECT_EQ(v[1].x, 74.0f);
    s->setAngle(90);
    v = queued([&] { s->render(); });
    // Turned a quarter about the position (the new centre (0, 0)).
    EXPECT_NEAR(v[1].x, 10.0005f, 1e-3f);
    EXPECT_NEAR(v[1].y, 84.0f, 1e-3f);
}

TEST_F(SpriteTest, TurnsAboutPositionPlusCentre)
{
    Sprite* s = make("plain");
    s->setAngle(90);
    const auto v = queued([&] { s->render(); });
    // Pivot (42, 36): the top-left corner (10, 20) goes to (58, 4).
    EXPECT_NEAR(v[0].x, 58, 1e-3f);
    EXPECT_NEAR(v[0].y, 4, 1e-3f);
}

TEST_F(SpriteTest, MatrixFormUsesOnlyTheSourceVertices)
{
    Sprite* s = make("plain");
    const auto v = queued([&] { s->render(Matrix3::makeScale(2, 1) * Matrix3::makeTranslation(1, 1)); });
    expectVertex(v[0], 1, 1, 0, 0, "origin");
    expectVertex(v[2], 129, 33, 1, 1, "far corner");
    EXPECT_TRUE(s->isDirty());
    const auto own = queued([&] { s->render(); });
    EXPECT_EQ(own[0].x, 10.0f);
}

TEST_F(SpriteTest, MeshCellsVerticesAndTheirEntries)
{
    Sprite* s = make("mesh");
    EXPECT_EQ(s->getVertexCount(), 6u);
    EXPECT_TRUE(s->isMeshDeclared());
    const auto v = queued([&] { s->render(); });
    ASSERT_EQ(v.size(), 8u);
    // Cell 1's bottom-right corner is vertex 5, moved by its entry.
    EXPECT_NEAR(v[6].x, 70, 1e-4f);
    EXPECT_NEAR(v[6].y, 40, 1e-4f);
    EXPECT_EQ(v[6].argb, 0xFF00FF00u);
    EXPECT_EQ(v[0].argb, 0xFFFF0000u);
    // An entry without a colour gets transparent black from Lua.
    EXPECT_EQ(v[1].argb, 0x00000000u);
    // With images every uv is rewritten from the source rectangle.
    EXPECT_EQ(s->getVertexUV(2, 1), Vector2(64, 32));

    s->setVertexPos(Vector2(0, 0), 2, 1);
    EXPECT_TRUE(s->isDirty());
    s->setVertexColor(ZK::Color::fromValue(0xFF0000FFu), 2, 1);
    s->setVertexColor(ZK::Color::fromValue(0xFF0000FFu), 9, 9); // outside: ignored
    EXPECT_EQ(s->getVertexColor(2, 1).getValue(), 0xFF0000FFu);
}

TEST_F(SpriteTest, LargestMeshLoads)
{
    Sprite* s = make("largest");
    EXPECT_EQ(s->getVertexCount(), 65536u);
}

TEST_F(SpriteTest, DescriptionErrorsAreFatal)
{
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
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                make(c.table);
            },
            testing::ExitedWithCode(255), c.message)
            << c.table;
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            sprites->create("nothing", "plain", "default");
        },
        testing::ExitedWithCode(255), "Failed to load script 'nothing' from package 'default' ");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            make("mesh")->setVertexPos(Vector2(1, 1), 0, 2);
        },
        testing::ExitedWithCode(255), "Bad coordinates specified");
}

TEST_F(SpriteTest, LuaAndXmlDescriptionsGiveTheSameVertices)
{
    const std::string xml = R"(<root><mesh><Image0 v="tex64"/><Color r="255" g="0" b="0" a="255"/>
      <Mesh><sizeX v="2"/><sizeY v="1"/><Vertecies>
        <v0><x v="2"/><y v="1"/><Pos v0="70" v1="40"/><Color r="0" g="255" b="0" a="255"/><uv v0="3" v1="3"/></v0>
        <v1><x v="1"/><y v="0"/><Color r="0" g="0" b="0" a="0"/></v1>
      </Vertecies></Mesh></mesh></root>)";
    ZK::XmlDataReader reader;
    ASSERT_TRUE(reader.loadText(xml.data(), xml.size(), "sprites.xml"));
    reader.openRoot();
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
    s->bindAnimation(a);
    ASSERT_TRUE(a.load("anims", "move", "default"));
    a.update(1.0f);
    const auto v = queued([&] { s->render(); });
    EXPECT_NEAR(v[0].x, 100, 1e-4f);
    EXPECT_NEAR(v[0].u, 0.5f, 1e-5f);
    EXPECT_NEAR(v[1].u, 1.0f, 1e-5f);

    // A declared mesh binds its vertices too.
    Sprite* m = make("mesh");
    ZK::Animation b;
    m->bindAnimation(b);
    ZK::Vector2 moved(1, 1);
    b.insertFrame(1.0f, -1);
    b.getKeyValue<Vector2>("p5", 0) = moved;
    b.getKeyValue<Vector2>("pos", 0) = Vector2(0, 0);
    b.getKeyValue<Vector2>("scale", 0) = Vector2(1, 1);
    b.getKeyValue<Vector2>("uv5", 0) = Vector2(64, 32);
    b.getKeyValue<ZK::Color>("color", 0) = ZK::Color::fromValue(0xFFFFFFFFu);
    for (int i = 0; i < 6; ++i)
        b.getKeyValue<ZK::Color>("c" + std::to_string(i), 0) = ZK::Color::fromValue(0xFFFFFFFFu);
    b.getKeyValue<Rect>("SrcRect0", 0) = Rect(0, 0, 64, 32);
    b.update(0.0f);
    const auto w = queued([&] { m->render(); });
    ASSERT_EQ(w.size(), 8u);
    EXPECT_NEAR(w[6].x, 1, 1e-4f);
    EXPECT_EQ(w[6].argb, 0xFEFEFEFEu);
}

TEST_F(SpriteTest, CopiesAreIndependent)
{
    Sprite* s = make("mesh");
    Sprite* copy = sprites->clone(*s);
    copy->setPos(50, 50);
    copy->setVertexColor(ZK::Color::fromValue(0xFF123456u), 0, 0);
    EXPECT_EQ(s->getVertexColor(0, 0).getValue(), 0xFFFF0000u);
    const auto a = queued([&] { s->render(); });
    const auto b = queued([&] { copy->render(); });
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NEAR(b[6].x - a[6].x, 50, 1e-4f);
    EXPECT_EQ(b[6].argb, a[6].argb);
    EXPECT_EQ(b[0].argb, 0xFF123456u);
}

TEST_F(SpriteTest, DrawingLoadedSpritesAllocatesNothing)
{
    std::vector<Sprite*> loaded;
    std::vector<ZK::FastSprite*> fast;
    for (int i = 0; i < 100; ++i) {
        Sprite* s = make(i % 4 == 0 ? "mesh" : "plain");
        s->setClipRect(Rect(0, 0, 40, 40)).setClipEnabled(i % 3 == 0).setMirror(i % 2 == 0, false);
        loaded.push_back(s);
        ZK::FastSprite* f = fastSprites->createFromImage("tex64", "default");
        f->setClipRect(Rect(0, 0, 40, 40)).setClipEnabled(i % 3 == 0).setMirror(i % 2 == 0, false);
        fast.push_back(f);
    }
    auto drawAll = [&](float step) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            loaded[i]->setAngle(step * static_cast<float>(i)).setPos(step, step).render();
            fast[i]->setAngle(step * static_cast<float>(i)).setPosition(step, step).render();
        }
    };
    queued([&] { drawAll(1.0f); }); // the batch reaches its working size
    ZK::MemoryManager::createInstance();
    const unsigned before = ZK::MemoryManager::getInstance()->getAllocationCount();
    ASSERT_TRUE(renderer->beginFrame());
    drawAll(2.0f);
    renderer->endFrame();
    const unsigned after = ZK::MemoryManager::getInstance()->getAllocationCount();
    ZK::MemoryManager::destroyInstance();
    EXPECT_EQ(after, before);
}

TEST_F(SpriteTest, TryLoadReportsAMissingTable)
{
    Sprite s;
    EXPECT_EQ(s.tryLoad("sprites", "default", "absent"), 1);
    EXPECT_EQ(s.tryLoad("nothing", "default", "plain"), 1);
    EXPECT_EQ(s.tryLoad("sprites", "default", "plain"), 0);
}

} // namespace
