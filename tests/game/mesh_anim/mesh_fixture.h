#pragma once
// The sprite nodes the mesh tests turn into mesh nodes: sprites of a Lua
// table description "mesh_sprites", named and marked as a scene would have
// them, over the recording device.
#include "engine/sprite_fixture.h"
#include "mesh_anim/mesh_scene_node.h"
#include "game/mesh_anim/mesh_source.h"
#include "render_data.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace ZKTest {

// The description: "s_pic" shows texels (10, 6) to (110, 56) of "tex128"
// (128 x 64), a sprite of 100 x 50; "s_small" the texels (4, 2) to (28, 18)
// of "tex32" (32 x 32), a sprite of 24 x 16.
inline std::string meshSpritesLua()
{
    return spriteDescriptionLua({SpriteTable{"s_pic", "tex128", {10, 6, 110, 56}, {}},
                                 SpriteTable{"s_small", "tex32", {4, 2, 28, 18}, {}}});
}

// A sprite node of `table` in "mesh_sprites" under `parent` at (x, y) with
// the markers named.
inline AE::SpriteSceneNode* addMeshSource(AE::ISceneNode* parent, const std::string& name,
                                          std::initializer_list<const char*> markers, float x = 0.0f,
                                          float y = 0.0f, const char* table = "s_pic")
{
    return addSpriteWithMarkers(parent, "mesh_sprites", table, name, markers, x, y);
}

// Sprites of the mesh description over the recording device, and a scene
// root the tests hang their nodes under.
class MeshSceneNodeTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        texture("tex128", 128, 64)->addRef();
        texture("tex32", 32, 32)->addRef();
        addScript("mesh_sprites", meshSpritesLua());
        scene = std::make_unique<AE::ISceneNode>();
        scene->setName("scene");
    }
    void TearDown() override
    {
        scene.reset();
        SpriteFixture::TearDown();
    }

    // A source under a group at (100, 200), turned into a mesh node.
    MeshSceneNode* meshWith(std::initializer_list<const char*> markers, float x = 30.0f, float y = 40.0f)
    {
        AE::ISceneNode* group = scene->findChild("group");
        if (group == nullptr) {
            group = new AE::ISceneNode;
            group->setName("group");
            group->setPosition(ZK::Vector2(100.0f, 200.0f));
            scene->addChild(group, true);
        }
        AE::ISceneNode* source = addMeshSource(group, "#mesh:test", markers, x, y);
        scene->update(0.0f);
        return new MeshSceneNode(source);
    }

    std::unique_ptr<AE::ISceneNode> scene;
};

inline ZK::Vector2 positionOf(MeshSceneNode* mesh, unsigned vertex)
{
    const float* p = mesh->getRenderData()->vertexBuffer->getPosition(vertex);
    return ZK::Vector2(p[0], p[1]);
}

// Every vertex on the flat grid at the node's world position.
inline void expectFlatGrid(MeshSceneNode* mesh, const std::string& what)
{
    const ZK::Vector2 world = mesh->getWorldPosition();
    const float cw = mesh->getMeshSize().x / static_cast<float>(mesh->getColumns());
    const float ch = mesh->getMeshSize().y / static_cast<float>(mesh->getRows());
    unsigned index = 0;
    for (unsigned r = 0; r < mesh->getRows(); ++r)
        for (unsigned c = 0; c < mesh->getColumns(); ++c)
            for (int j = 0; j < 4; ++j, ++index) {
                const ZK::Vector2 p = positionOf(mesh, index);
                EXPECT_NEAR(p.x, world.x + static_cast<float>(c + MeshSceneNode::kCornerX[j]) * cw, 1e-4f)
                    << what << " vertex " << index;
                EXPECT_NEAR(p.y, world.y + static_cast<float>(r + MeshSceneNode::kCornerY[j]) * ch, 1e-4f)
                    << what << " vertex " << index;
            }
}

} // namespace ZKTest
