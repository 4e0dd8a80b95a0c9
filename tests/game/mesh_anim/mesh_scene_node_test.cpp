/*
 * Checks what a sprite node becomes once it is turned into a mesh node: its grid of quads, its
 * place in the tree, its transformer and the way it is drawn. A test hangs a marked sprite under a
 * group, hands it to the mesh node's constructor or to setupMeshNodes(), and then reads positions
 * straight from the vertex buffer. The buffer holds four vertices per quad, with the quads row by
 * row, and the index arithmetic here depends on that order. World positions follow from
 * scene->update(), so the scene is updated after nodes are placed or moved and before the grid is
 * compared.
 */
#include "mesh_anim/mesh_scene_node.h"

#include "game/mesh_anim/mesh_fixture.h"
#include "memory_manager.h"
#include "mesh_anim/mesh_transformer.h"
#include "render_data.h"
#include "sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using ZKTest::addMeshSource;
using ZKTest::expectFlatGrid;
using ZKTest::MeshSceneNodeTest;

// The numbers are worked out by hand instead of through expectFlatGrid(), so this test also pins
// the texture coordinates, the depth and the colour, which that helper does not look at.
TEST_F(MeshSceneNodeTest, EightByTwoSegmentsCutTheSpriteIntoSixteenQuadsSpanningItsSourceRectangle)
{
    MeshSceneNode* mesh = meshWith({"#segments:8,2"});
    ASSERT_EQ(mesh->getColumns(), 8u);
    ASSERT_EQ(mesh->getRows(), 2u);
    ZK::VertexBuffer* vertices = mesh->getRenderData()->vertexBuffer;
    ASSERT_EQ(vertices->getCount(), 16u * 4u);
    EXPECT_EQ(mesh->getMeshSize(), ZK::Vector2(100.0f, 50.0f));
    // World (130, 240); quads of 12.5 x 25; texels 10..110 of 128 across, 6..56 of 64 down.
    for (unsigned q = 0; q < 16; ++q) {
        // Quads are counted along a row first: quad 10 is column 2 of row 1, and its vertices are
        // 40 to 43.
        const unsigned c = q % 8;
        const unsigned r = q / 8;
        for (int j = 0; j < 4; ++j) {
            const unsigned i = 4 * q + static_cast<unsigned>(j);
            const float lx = 12.5f * static_cast<float>(c + MeshSceneNode::kCornerX[j]);
            const float ly = 25.0f * static_cast<float>(r + MeshSceneNode::kCornerY[j]);
            const float* p = vertices->getPosition(i);
            EXPECT_NEAR(p[0], 130.0f + lx, 1e-4f) << "quad " << q << " corner " << j;
            EXPECT_NEAR(p[1], 240.0f + ly, 1e-4f) << "quad " << q << " corner " << j;
            EXPECT_EQ(p[2], 1.0f);
            EXPECT_EQ(*vertices->getColor(i), 0xFFFFFFFFu);
            const float* uv = vertices->getTexCoord(i);
            // The sprite is unscaled, so one unit of the grid is one texel. The first corner of
            // quad 10 lies at (25, 25) in the grid and so takes texel (35, 31), that is u = 35 /
            // 128 and v = 31 / 64.
            EXPECT_NEAR(uv[0], (10.0f + lx) / 128.0f, 1e-6f) << "quad " << q << " corner " << j;
            EXPECT_NEAR(uv[1], (6.0f + ly) / 64.0f, 1e-6f) << "quad " << q << " corner " << j;
        }
    }
    // The first quad starts at the rectangle's top-left texel, the last ends at its bottom-right.
    EXPECT_FLOAT_EQ(vertices->getTexCoord(0)[0], 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(vertices->getTexCoord(0)[1], 6.0f / 64.0f);
    // Vertex 62 is 4 * 15 + 2: corner 2, the bottom-right one, of the last quad.
    EXPECT_FLOAT_EQ(vertices->getTexCoord(62)[0], 110.0f / 128.0f);
    EXPECT_FLOAT_EQ(vertices->getTexCoord(62)[1], 56.0f / 64.0f);
    // The sprite's texture goes with the grid.
    ASSERT_EQ(mesh->getRenderData()->textures.size(), 1u);
    EXPECT_EQ(mesh->getRenderData()->textures[0], mesh->getSprite()->getTexture(0));
}

// Covers the default of 16 by 1, repeated markers and counts out of range. Counts are held between
// 1 and kMaxSegments, since the cell size is the mesh size divided by them and a count of zero
// would leave nothing to divide by.
TEST_F(MeshSceneNodeTest, SegmentMarkersChooseTheGridWithinSaneBounds)
{
    struct Case
    {
        std::initializer_list<const char*> markers;
        unsigned columns, rows;
    } cases[] = {
        {{}, 16, 1},
        {{"#segments:8,2"}, 8, 2},
        {{"#segments:4,3", "#transformer:Water", "#segments:2,5"}, 2, 5}, // the later one wins
        {{"#segments:8"}, 8, 1},       // no rows: the name ends after the columns
        {{"#segments:0,0"}, 1, 1},     // a cell always has a size
        {{"#segments:-3,2"}, 1, 2},    // no negative counts
        {{"#segments:99999,3"}, MeshSceneNode::kMaxSegments, 3},
        {{"#segments"}, 16, 1},        // not the prefix
    };
    for (const Case& c : cases) {
        // The meshes of earlier cases stay under the same group with the same name, so the test
        // works on the pointer it gets back and not on a lookup by name.
        MeshSceneNode* mesh = meshWith(c.markers);
        std::string what;
        for (const char* m : c.markers)
            what += std::string(m) + " ";
        EXPECT_EQ(mesh->getColumns(), c.columns) << what;
        EXPECT_EQ(mesh->getRows(), c.rows) << what;
        EXPECT_EQ(mesh->getRenderData()->vertexBuffer->getCount(), c.columns * c.rows * 4) << what;
        expectFlatGrid(mesh, what);
    }
}

// The source gets values that differ from the usual defaults, a negative scale among them, so that
// a property the constructor failed to carry over would be noticed.
TEST_F(MeshSceneNodeTest, TheMeshNodeTakesTheSourcesPlaceNameAndPlacement)
{
    AE::ISceneNode* group = new AE::ISceneNode;
    group->setName("group");
    scene->addChild(group, true);
    // With this sibling the group has two children before the change. It must have two afterwards
    // as well: a mesh added beside its source would make three.
    AE::ISceneNode* before = new AE::ISceneNode;
    group->addChild(before, true);
    AE::SpriteSceneNode* source = addMeshSource(group, "#mesh:flag", {"#segments:4,1", "#transformer:Wind"}, 12, 34);
    source->setScaleX(2.0f);
    source->setScaleY(-0.5f);
    source->setPosZ(3.5f);
    source->addChild(new AE::ISceneNode, true);
    // Counted while the source still holds its sprite. The mesh makes one and the source gives one
    // back, so the number has to come out the same.
    const std::size_t spritesBefore = sprites->getCount();

    // From here on the test leaves `source` alone, because the mesh has taken its place in the
    // group.
    auto* mesh = new MeshSceneNode(source);
    EXPECT_EQ(mesh->getParent(), group);
    EXPECT_EQ(group->getChildrenCount(), 2) << "the source left its parent";
    EXPECT_EQ(group->findChild("#mesh:flag"), mesh);
    EXPECT_EQ(mesh->getType(), 0);
    EXPECT_EQ(mesh->getPosition(), ZK::Vector2(12.0f, 34.0f));
    EXPECT_EQ(mesh->getScaleX(), 2.0f);
    EXPECT_EQ(mesh->getScaleY(), -0.5f);
    EXPECT_EQ(mesh->getPosZ(), 3.5f);
    EXPECT_EQ(mesh->getMeshSize(), ZK::Vector2(200.0f, -25.0f)) << "the sprite's size times the scale";
    EXPECT_EQ(mesh->getChildrenCount(), 1) << "the children come along";
    EXPECT_EQ(mesh->getMarkersCount(), 2);
    EXPECT_NE(dynamic_cast<WindMeshTransformer*>(mesh->getTransformer()), nullptr);
    EXPECT_EQ(sprites->getCount(), spritesBefore) << "the source's sprite went back, the mesh made its own";
    EXPECT_EQ(mesh->getFileName(), "mesh_sprites");
    EXPECT_EQ(mesh->getTableName(), "s_pic");
}

// Four sprites are in the tree, but only two are turned: "plain" lacks the name prefix, and
// "#mesh:inner" sits inside a node that is itself turned. The inner one stays a sprite, moves
// along as a child of the new mesh and is still set playing.
TEST_F(MeshSceneNodeTest, SetupTurnsEveryMeshNodeOfTheTreeAndPlaysIt)
{
    AE::ISceneNode* group = new AE::ISceneNode;
    group->setName("group");
    scene->addChild(group, true);
    addMeshSource(scene.get(), "#mesh:top", {});
    AE::SpriteSceneNode* outer = addMeshSource(group, "#mesh:deep", {"#segments:2,2"});
    addMeshSource(outer, "#mesh:inner", {}); // inside a mesh node: not searched
    addMeshSource(group, "plain", {});
    scene->update(0.0f);

    EXPECT_EQ(setupMeshNodes(scene.get()), 2);
    for (const char* name : {"#mesh:top", "#mesh:deep"}) {
        auto* mesh = dynamic_cast<MeshSceneNode*>(scene->findChild(name));
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_TRUE(mesh->isPlaying()) << name;
    }
    auto* deep = dynamic_cast<MeshSceneNode*>(scene->findChild("#mesh:deep"));
    EXPECT_EQ(deep->getColumns(), 2u);
    EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(deep->findChild("#mesh:inner")), nullptr);
    EXPECT_TRUE(deep->findChild("#mesh:inner")->isPlaying()) << "played recursively";
    EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(scene->findChild("plain")), nullptr);
    // A null root is allowed and counts as a tree without mesh nodes.
    EXPECT_EQ(setupMeshNodes(nullptr), 0);
}

// The last transformer marker that names a known kind wins, and the name must match in case too:
// "wind" gives no transformer.
TEST_F(MeshSceneNodeTest, TransformerMarkersPickWindWaterOrNone)
{
    struct Case
    {
        std::initializer_list<const char*> markers;
        // The kind is kept as the type's name so that null can stand for no transformer. The names
        // are compared as text, since equal types need not share one pointer.
        const char* kind; // null: none
    } cases[] = {
        {{"#transformer:Wind"}, typeid(WindMeshTransformer).name()},
        {{"#transformer:Water", "#location:1"}, typeid(WaterMeshTransformer).name()},
        {{"#transformer:Wind", "#transformer:Water"}, typeid(WaterMeshTransformer).name()},
        {{"#transformer:Fire"}, nullptr},
        {{"#transformer:wind"}, nullptr},
        {{"#transformer:"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        MeshSceneNode* mesh = meshWith(c.markers);
        std::string what;
        for (const char* m : c.markers)
            what += std::string(m) + " ";
        MeshTransformer* t = mesh->getTransformer();
        if (c.kind == nullptr) {
            EXPECT_EQ(t, nullptr) << what;
        } else {
            // typeid(*t) throws on a null pointer, so the test has to stop here if there is no
            // transformer.
            ASSERT_NE(t, nullptr) << what;
            EXPECT_STREQ(typeid(*t).name(), c.kind) << what;
        }
    }
}

// Without a transformer, with an unknown one, or on water that names no
// location (or one that does not move), the grid stays flat through frames
// and through setting the time, and follows the node when it moves.
TEST_F(MeshSceneNodeTest, NodesWithoutAWorkingTransformerKeepTheirFlatGrid)
{
    const std::initializer_list<const char*> cases[] = {
        {},
        {"#transformer:Fire"},
        {"#transformer:Water"},
        {"#transformer:Water", "#location:7"},
    };
    for (const auto& markers : cases) {
        MeshSceneNode* mesh = meshWith(markers, 5.0f, 6.0f);
        std::string what;
        for (const char* m : markers)
            what += std::string(m) + " ";
        for (int i = 0; i < 10; ++i)
            scene->update(0.1f);
        // The ten frames cover a second of ordinary updates; setting the time is a second way to
        // reach the transformer, and it must leave the grid flat too.
        mesh->setTime(2.5f, true);
        expectFlatGrid(mesh, what);
        mesh->setPosition(ZK::Vector2(50.0f, 60.0f));
        scene->update(0.1f);
        // The group at (100, 200) plus (50, 60) gives (150, 260). expectFlatGrid() measures from
        // whatever world position the node reports, so that position is checked by itself first.
        EXPECT_EQ(mesh->getWorldPosition(), ZK::Vector2(150.0f, 260.0f)) << what;
        expectFlatGrid(mesh, what + "moved");
    }
}

// Setting the time replaces the transformer's clock and does not add to it: after an update of
// 0.25, setting 3.0 must read 3.0 and not 3.25.
TEST_F(MeshSceneNodeTest, SettingTheTimeSetsTheTransformersTime)
{
    MeshSceneNode* water = meshWith({"#transformer:Water", "#location:0"});
    MeshSceneNode* wind = meshWith({"#transformer:Wind"});
    scene->update(0.25f);
    EXPECT_FLOAT_EQ(static_cast<WaterMeshTransformer*>(water->getTransformer())->getTime(), 0.25f);
    water->setTime(3.0f, false);
    wind->setTime(4.0f, false);
    EXPECT_FLOAT_EQ(static_cast<WaterMeshTransformer*>(water->getTransformer())->getTime(), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<WindMeshTransformer*>(wind->getTransformer())->getTime(), 4.0f);
}

// The sprite rendered first is still waiting in the batch when the mesh is drawn, so the first
// "drawQuads" belongs to it. It has to go out before culling is switched off and before the grid
// is drawn.
TEST_F(MeshSceneNodeTest, DrawingFlushesTurnsCullingOffAndDrawsTheGridInOneBatch)
{
    MeshSceneNode* mesh = meshWith({"#segments:3,2"});
    AE::SpriteSceneNode* other = addMeshSource(scene.get(), "other", {}, 0, 0, "s_small");
    mesh->setColor(ZK::Color::fromValue(0x80FF8040u));
    scene->update(0.0f);
    // Guards the tint check below: with plain white, untinted vertices would pass as well.
    ASSERT_NE(mesh->getEffectiveColor().getValue(), 0xFFFFFFFFu);
    std::vector<std::string> calls;
    const std::vector<QueuedVertex> drawn = queued([&] {
        other->render();
        // Forgets what the other sprite caused, so the list holds only calls made during
        // mesh->render(). It is copied inside the lambda, before queued() can add calls of its
        // own.
        device.calls.clear();
        mesh->render();
        calls = device.calls;
    });
    const std::vector<std::string> expected = {"drawQuads", "cull:0", "drawQuads", "cull:0"};
    std::vector<std::string> seen;
    // rfind() with position 0 matches at the start of the text only, so this keeps the calls that
    // begin with "cull:".
    for (const std::string& c : calls)
        if (c == "drawQuads" || c.rfind("cull:", 0) == 0)
            seen.push_back(c);
    EXPECT_EQ(seen, expected) << "the sprite before is drawn first, the grid alone between two flushes";
    // Four vertices of the other sprite come first, then 3 * 2 quads of four, so the grid starts
    // at index 4.
    ASSERT_EQ(drawn.size(), 4u + 24u);
    for (unsigned i = 0; i < 24; ++i) {
        const float* p = mesh->getRenderData()->vertexBuffer->getPosition(i);
        EXPECT_EQ(drawn[4 + i].x, p[0]) << i;
        EXPECT_EQ(drawn[4 + i].y, p[1]) << i;
        EXPECT_EQ(drawn[4 + i].argb, mesh->getEffectiveColor().getValue()) << "tinted and faded as a sprite is";
    }

    mesh->setVisible(false);
    const std::vector<QueuedVertex> hidden = queued([&] { mesh->render(); });
    EXPECT_TRUE(hidden.empty()) << "a hidden mesh draws nothing";
}

// Wind and both moving kinds of water run together, so the frame code of each transformer is
// covered.
TEST_F(MeshSceneNodeTest, FramesOfMeshesAllocateNothing)
{
    meshWith({"#segments:8,2", "#transformer:Wind", "#fixedTopEdge"});
    meshWith({"#segments:16,1", "#transformer:Water", "#location:0"}, 0.0f, 100.0f);
    meshWith({"#transformer:Water", "#location:1"}, 0.0f, 200.0f);
    auto frame = [&] {
        scene->update(0.016f);
        queued([&] { scene->renderTree(); });
    };
    frame(); // the first frame sizes the draw list and the batch
    // Created after the warm-up frame, so what that frame allocates stays out of the comparison.
    // Both counts are read before the instance is destroyed again.
    ZK::MemoryManager::createInstance();
    const unsigned before = ZK::MemoryManager::getInstance()->getAllocationCount();
    for (int i = 0; i < 20; ++i)
        frame();
    const unsigned after = ZK::MemoryManager::getInstance()->getAllocationCount();
    ZK::MemoryManager::destroyInstance();
    EXPECT_EQ(after, before);
}

} // namespace
