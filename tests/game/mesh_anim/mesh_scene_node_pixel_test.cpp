// Mesh nodes drawn on a real OpenGL context.
#include "mesh_anim/mesh_scene_node.h"

#include "animationeditor/spritescenenode.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "support/gl_render_fixture.h"
#include "support/media_root.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {
namespace {

using Texel = std::array<unsigned char, 4>;

// "s_pic" shows texels (4, 2) to (28, 18) of "pic" (32 x 32): a sprite of
// 24 x 16 whose left half is red and right half blue, with green rising
// down its rows.
class MeshPixelTest : public GLRenderTest
{
protected:
    // The base fixture comes first, then the allocators, then the file system. The description is
    // registered last, under the file name that loadMeshScene() gives its picture.
    void SetUp() override
    {
        GLRenderTest::SetUp();
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        files = std::make_unique<ZK::FileSystem>();
        // Red meets blue at x = 16, the middle of the rectangle 4 to 28, so each half of the
        // sprite is 12 texels wide. Green is at most 31 * 8 = 248 and fits a byte; over the
        // sprite's rows 2 to 17 it climbs from 16 to 136.
        image("pic", 32, 32, [](int x, int y) {
            const unsigned char green = static_cast<unsigned char>(y * 8);
            return x < 16 ? Texel{255, green, 0, 255} : Texel{0, green, 255, 255};
        });
        media.write("mesh_sprites.lua", spriteDescriptionLua({SpriteTable{"s_pic", "pic", {4, 2, 28, 18}, {}}}));
        files->setFileLocation("mesh_sprites", "/mesh_sprites.lua", "default");
    }
    // The scene goes while the context, the file system and the allocators it was built under
    // still exist; the allocators go last.
    void TearDown() override
    {
        scene.reset();
        GLRenderTest::TearDown();
        files.reset();
        allocators.reset();
    }

    // A scene of the picture at (x, y) with the markers named, under a group
    // at (6, 4), as the scene files give it.
    void loadMeshScene(std::initializer_list<const char*> markers, float x, float y, float scaleX = 1.0f,
                       float scaleY = 1.0f)
    {
        SceneObject picture;
        picture.type = "Sprite";
        picture.name = "#mesh:pic";
        picture.filename = "mesh_sprites";
        picture.tablename = "s_pic";
        // The group's offset is taken off again so that the picture lands at world (x, y): for
        // (20, 16) it is written at (14, 12).
        picture.parameters = visibleParameters(x - 6.0f, y - 4.0f);
        picture.parameters = withAttribute(picture.parameters, "scaleX", ZKScene::sceneNumber(scaleX));
        picture.parameters = withAttribute(picture.parameters, "scaleY", ZKScene::sceneNumber(scaleY));
        picture.frames = {{0, picture.parameters}};
        for (const char* marker : markers)
            picture.markers += markerElement(marker);
        SceneObject group;
        group.type = "Node";
        group.name = "group";
        group.parameters = visibleParameters(6.0f, 4.0f);
        group.frames = {{0, group.parameters}};
        group.children = {picture};
        const auto path = media.write("mesh_scene.xml", writeScene({group}));
        // The new scene is loaded before reset() deletes the one of the previous case, so for a
        // moment both exist.
        scene.reset(AE::ISceneNode::loadScene(path.string().c_str()));
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(dynamic_cast<AE::SpriteSceneNode*>(scene->findChild("#mesh:pic")), nullptr);
    }
    // The workspace after drawing the scene, with culling set to `cull` first.
    std::vector<Rgb> drawScene(int cull = 0)
    {
        scene->update(0.0f);
        frame([&] {
            renderer->setCullMode(cull);
            scene->renderTree();
        });
        std::vector<Rgb> out;
        // Row by row, so pixel (x, y) of the 64 x 48 picture ends up at index y * 64 + x, which
        // both tests rely on.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                out.push_back(ws(x, y));
        return out;
    }

    ZKTest::TempMediaRoot media;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<AE::ISceneNode> scene;
};

// Draws each scene twice, first with the sprite still in it and then with the mesh in its place,
// and compares pixel by pixel with a tolerance of 1. The cases are ones that must not move: no
// transformer, or water with no location or with one that does nothing.
TEST_F(MeshPixelTest, AStillMeshDrawsTheSamePixelsAsTheSpriteItReplaced)
{
    const std::initializer_list<const char*> cases[] = {
        {},
        {"#segments:4,2"},
        {"#segments:3,5", "#transformer:Water"},
        {"#transformer:Water", "#location:9"},
    };
    for (const auto& markers : cases) {
        std::string what;
        for (const char* m : markers)
            what += std::string(m) + " ";
        loadMeshScene(markers, 20.0f, 16.0f);
        const std::vector<Rgb> before = drawScene();
        ASSERT_EQ(setupMeshNodes(scene.get()), 1) << what;
        // Half a second passes first, so a transformer that did move the grid would show up in the
        // second picture.
        scene->update(0.5f);
        const std::vector<Rgb> after = drawScene();
        int painted = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const int x = static_cast<int>(i % 64), y = static_cast<int>(i / 64);
            expectNear(after[i], before[i], 1, what + "at " + std::to_string(x) + "," + std::to_string(y));
            // Each texel of the picture has red or blue at 255, so the count is 24 * 16 = 384 when
            // the whole sprite was on screen. Without it two blank pictures would pass as equal.
            if (before[i].r > 200 || before[i].b > 200)
                ++painted;
        }
        EXPECT_EQ(painted, 24 * 16) << what;
    }
}

// A negative scale on one axis reverses the winding of the quads, so each mirror is drawn under
// both non-zero cull values, and so is the upright picture.
TEST_F(MeshPixelTest, AMirroredMeshStillDrawsWhateverCullingWasOn)
{
    struct Case
    {
        // A mirrored picture extends backwards from its position: at x = 44 with scale -1 its 24
        // columns reach back to 20, and at y = 32 its 16 rows reach up to 16.
        float x, y, scaleX, scaleY;
        int cull;
        bool redOnLeft;
    } cases[] = {
        {44, 16, -1.0f, 1.0f, 1, false},
        {44, 16, -1.0f, 1.0f, 2, false},
        {20, 32, 1.0f, -1.0f, 1, true},
        {20, 32, 1.0f, -1.0f, 2, true},
        {20, 16, 1.0f, 1.0f, 1, true},
        {20, 16, 1.0f, 1.0f, 2, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.scaleX) + " x " + std::to_string(c.scaleY) + ", culling " +
                                 std::to_string(c.cull);
        loadMeshScene({"#segments:4,2"}, c.x, c.y, c.scaleX, c.scaleY);
        ASSERT_EQ(setupMeshNodes(scene.get()), 1);
        const std::vector<Rgb> p = drawScene(c.cull);
        // Whatever the scale's signs, the picture covers (20, 16) to (44, 32).
        int covered = 0;
        for (int y = 16; y < 32; ++y)
            for (int x = 20; x < 44; ++x) {
                const Rgb& px = p[static_cast<std::size_t>(y * 64 + x)];
                if (px.r > 200 || px.b > 200)
                    ++covered;
            }
        EXPECT_EQ(covered, 24 * 16) << what;
        // The halves meet at x = 32, so columns 24 and 40 lie well inside one half each. When the
        // picture is mirrored across, blue is on the left and both comparisons turn false
        // together.
        const Rgb left = p[static_cast<std::size_t>(24 * 64 + 24)];
        const Rgb right = p[static_cast<std::size_t>(24 * 64 + 40)];
        EXPECT_EQ(left.r > 200, c.redOnLeft) << what;
        EXPECT_EQ(right.b > 200, c.redOnLeft) << what;
        // Green rises down the picture's own rows: upwards when it is upside down.
        const Rgb top = p[static_cast<std::size_t>(17 * 64 + 24)];
        // Upright, row 17 shows texel row 3 with green 24 and row 30 shows texel row 16 with green
        // 128; upside down the two change places.
        const Rgb bottom = p[static_cast<std::size_t>(30 * 64 + 24)];
        EXPECT_EQ(top.g < bottom.g, c.scaleY > 0.0f) << what;
    }
}

} // namespace
} // namespace ZKTest
