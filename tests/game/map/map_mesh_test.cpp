// The map's swaying and waving pictures: its loading turns the map scene's
// "#mesh:" sprite nodes into mesh nodes that play.
#include "map/main_mode_map_state.h"

#include "animationeditor/spritescenenode.h"
#include "file_system.h"
#include "game/game_state_fixture.h"
#include "game/mesh_anim/mesh_source.h"
#include "mesh_anim/mesh_scene_node.h"
#include "mesh_anim/mesh_transformer.h"
#include "support/media_root.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

namespace {

// Builds a small map scene by hand, gives it to a map state and checks what loading makes of it:
// the sprite named as a mesh is replaced, the plain one stays a sprite. SetUp provides the texture
// and the sprite description that both pictures name, so they are ready before the scene is built.
// The test then moves the scene's time itself and compares a vertex.
class MapMeshTest : public ZKTest::GameStateTest
{
protected:
    void SetUp() override
    {
        GameStateTest::SetUp();
        makeManager();
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 64, 64, std::vector<unsigned char>(64 * 64 * 4, 255),
                                "map_pic", "default")
            ->addRef();
        textures->processUploads();
        root.write("map_sprites.lua",
                   ZKTest::spriteDescriptionLua({ZKTest::SpriteTable{"s_water", "map_pic", {0, 0, 64, 32}, {}}}));
        files.setFileLocation("map_sprites", "/map_sprites.lua", "default");
    }

    static void addPicture(AE::ISceneNode* parent, const char* name, std::initializer_list<const char*> markers)
    {
        ZKTest::addSpriteWithMarkers(parent, "map_sprites", "s_water", name, markers);
    }

    ZKTest::TempMediaRoot root;
    ZK::FileSystem files;
};

TEST_F(MapMeshTest, LoadingTurnsTheMapsMeshNodesIntoPlayingMeshes)
{
    MainModeMapState map;
    auto* scene = new AE::ISceneNode;
    auto* island = new AE::ISceneNode;
    island->setName("island");
    scene->addChild(island, true);
    addPicture(island, "#mesh:lake", {"#segments:4,1", "#transformer:Water", "#location:1"});
    addPicture(scene, "tree", {});
    map.setMapScene(scene);
    // The scene must be set before this call, which does the turning.
    map.initialize();
    ASSERT_TRUE(map.isLoaded());

    auto* lake = dynamic_cast<MeshSceneNode*>(map.getMapScene()->findChild("#mesh:lake"));
    ASSERT_NE(lake, nullptr);
    // The mesh takes the sprite's place under the same parent, so it still moves with the island.
    EXPECT_EQ(lake->getParent(), island);
    EXPECT_TRUE(lake->isPlaying());
    // The 4 is the first number of the "#segments:4,1" marker.
    EXPECT_EQ(lake->getColumns(), 4u);
    EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(map.getMapScene()->findChild("tree")), nullptr);
    // Only the scene's update runs between the two readings of this vertex's y, so a change comes
    // from the mesh's own playing.
    const float before = lake->getRenderData()->vertexBuffer->getPosition(4)[1];
    map.getMapScene()->update(0.5f);
    EXPECT_NE(lake->getRenderData()->vertexBuffer->getPosition(4)[1], before) << "the water waves";
    map.unload();
}

} // namespace
