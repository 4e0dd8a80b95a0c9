// Loaded scenes drawn on a real OpenGL context: stencil masks and clipping.
#include "animationeditor/particlescenenode.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "gl_render_fixture.h"
#include "object_factory.h"
#include "particle_system.h"
#include "support/particle_setup.h"
#include "support/media_root.h"
#include "support/scene_writer.h"

namespace ZKTest {
namespace {

class GLSceneTest : public GLRenderTest
{
protected:
    std::unique_ptr<AE::ISceneNode> loadScene(const std::vector<SceneObject>& objects)
    {
        const auto path = media.write("scene.xml", writeScene(objects));
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene(path.string().c_str()));
        EXPECT_NE(scene, nullptr);
        return scene;
    }
    static SceneObject textureSprite(const std::string& name, const std::string& tex, float x, float y)
    {
        SceneObject o;
        o.type = "Sprite";
        o.name = name;
        o.filename = tex;
        o.tablename = "default";
        o.parameters = visibleParameters(x, y);
        return o;
    }

    // The mask of these tests: green, opaque on its left half, transparent
    // on its right, a 32 x 32 sprite at (8, 8) in mask mode.
    SceneObject halfMask()
    {
        using Texel = std::array<unsigned char, 4>;
        image("mask", 32, 32, [](int x, int) { return x < 16 ? Texel{0, 255, 0, 255} : Texel{0, 255, 0, 0}; });
        SceneObject mask = textureSprite("mask", "mask", 8, 8);
        mask.parameters = withAttribute(mask.parameters, "UseStencil", "1");
        return mask;
    }
    // Checks the last frame: the pixels that `shown` picks lie exactly under
    // the opaque half of halfMask() (a texel of tolerance along its edges)
    // and the mask itself never shows. Returns how many were shown.
    int expectShownOnlyUnderTheMask(const std::function<bool(const Rgb&)>& shown)
    {
        int count = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgb p = ws(x, y);
                const bool on = shown(p);
                EXPECT_TRUE(on || p.g < 40) << "the mask never shows: " << x << "," << y;
                if (on)
                    ++count;
                const bool underOpaque = x >= 8 && x < 24 && y >= 8 && y < 40;
                const bool edge = x == 7 || x == 8 || x == 23 || x == 24 || y == 7 || y == 8 || y == 39 || y == 40;
                if (!edge) {
                    EXPECT_EQ(on, underOpaque) << x << "," << y;
                }
            }
        return count;
    }

    TempMediaRoot media;
};

TEST_F(GLSceneTest, AMaskedSpriteShowsOnlyUnderTheMasksOpaqueTexels)
{
    using Texel = std::array<unsigned char, 4>;
    image("red", 64, 48, [](int, int) { return Texel{255, 0, 0, 255}; });
    SceneObject mask = halfMask();
    SceneObject group;
    group.name = "group";
    group.parameters = visibleParameters(-8, -8);
    SceneObject masked = textureSprite("masked", "red", 0, 0);
    masked.parameters = withAttribute(masked.parameters, "UseStencil", "2");
    group.children.push_back(masked);
    mask.children.push_back(group);
    auto scene = loadScene({mask});
    ASSERT_NE(scene, nullptr);
    frame([&] {
        renderer->clearStencil();
        scene->renderTree();
    });
    const int red = expectShownOnlyUnderTheMask([](const Rgb& p) { return p.r > 200 && p.g < 40; });
    EXPECT_GT(red, 14 * 30);
}

TEST_F(GLSceneTest, ARotatedClippedSpriteStaysBetweenItsClipCorners)
{
    using Texel = std::array<unsigned char, 4>;
    image("red", 64, 48, [](int, int) { return Texel{255, 0, 0, 255}; });
    SceneObject s = textureSprite("s", "red", 10, 4);
    s.parameters = withAttribute(s.parameters, "angle", "30");
    s.parameters = withAttribute(s.parameters, "clipEnabled", "1");
    s.parameters = withAttribute(s.parameters, "clipRectL", "0");
    s.parameters = withAttribute(s.parameters, "clipRectT", "0");
    s.parameters = withAttribute(s.parameters, "clipRectR", "24");
    s.parameters = withAttribute(s.parameters, "clipRectB", "24");
    auto scene = loadScene({s});
    ASSERT_NE(scene, nullptr);
    // The two corners the clip maps through the node's world matrix.
    const Matrix3& world = scene->getChild(0)->getWorldMatrix();
    const ZK::Vector2 p = world.transformPoint(ZK::Vector2(0, 0));
    const ZK::Vector2 q = world.transformPoint(ZK::Vector2(24, 24));
    const float left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    const float top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
    frame([&] { scene->renderTree(); });
    int red = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (ws(x, y).r < 128)
                continue;
            ++red;
            EXPECT_GE(x + 1.0f, left) << x << "," << y;
            EXPECT_LE(x, right + 1.0f) << x << "," << y;
            EXPECT_GE(y + 1.0f, top) << x << "," << y;
            EXPECT_LE(y, bottom + 1.0f) << x << "," << y;
        }
    EXPECT_GT(red, 50);
}

TEST_F(GLSceneTest, AMaskedParticleEffectShowsOnlyInsideTheMask)
{
    using Texel = std::array<unsigned char, 4>;
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::FileSystem fileSystem;
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    media.write("glow.lua", "white = { Image0 = \"white\" }\n");
    fileSystem.setFileLocation("glow_lua", "/glow.lua", "default");
    // One particle, a white 64 x 48 sprite centred on the effect.
    media.write("white_fx.xml", pointEmitterEffect(1, 100, 100, "glow_lua", "white"));
    fileSystem.setFileLocation("white_fx", "/white_fx.xml", "default");
    image("white", 64, 48, [](int, int) { return Texel{255, 255, 255, 255}; });
    SceneObject mask = halfMask();
    // The effect at the workspace's centre: its particle covers it all.
    SceneObject fx;
    fx.type = "ParticleFX";
    fx.name = "fx";
    fx.filename = "white_fx";
    fx.parameters = withAttribute(visibleParameters(24, 16), "Stencil", "1");
    mask.children.push_back(fx);
    auto scene = loadScene({mask});
    ASSERT_NE(scene, nullptr);
    auto* node = dynamic_cast<AE::ParticleSceneNode*>(scene->getChild(0)->getChild(0));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParticleFX(), nullptr);
    scene->play(true);
    scene->update(0.1f);
    frame([&] {
        renderer->clearStencil();
        scene->renderTree();
    });
    const int lit = expectShownOnlyUnderTheMask([](const Rgb& p) { return p.r > 200 && p.g > 200; });
    EXPECT_GT(lit, 14 * 30);

    // Without the stencil switch the same effect fills the workspace.
    node->setStencil(false);
    frame([&] {
        renderer->clearStencil();
        scene->renderTree();
    });
    expectNear(ws(50, 4), Rgb{255, 255, 255}, 4, "outside the mask");
    scene.reset();
}

} // namespace
} // namespace ZKTest
