// Loaded scenes drawn on a real OpenGL context: stencil masks, clipping,
// particle effects, texts and cameras.
#include "animationeditor/moviecamera.h"
#include "animationeditor/particlescenenode.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "engine_allocators.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "support/gl_render_fixture.h"
#include "object_factory.h"
#include "particle_system.h"
#include "support/image_writers.h"
#include "support/particle_setup.h"
#include "support/media_root.h"
#include "support/scene_writer.h"
#include "ui/ui_font_manager.h"

#include <png.h>

namespace ZKTest {
namespace {

// Scenes here go through the real loader: a test describes its nodes as SceneObject values,
// loadScene() turns them into XML and reads that back. Pixels are then read with ws(), on a
// workspace 64 wide and 48 high.
class GLSceneTest : public GLRenderTest
{
protected:
    // The caller owns the returned scene. EXPECT_NE records a failed load but does not stop the
    // test, so a null can come back and each caller asserts on it before use.
    std::unique_ptr<AE::ISceneNode> loadScene(const std::vector<SceneObject>& objects)
    {
        const auto path = media.write("scene.xml", writeScene(objects));
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene(path.string().c_str()));
        EXPECT_NE(scene, nullptr);
        return scene;
    }
    // `tex` is the name under which the test registered its texture with image(), not a path.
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
        // Both halves carry the same green and differ in alpha alone, so a stencil that ignored
        // alpha would let x 24 to 39 through as well.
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
        // Pixels on the mask's borders still count here, though their position is not checked. A
        // full match gives 16 x 32 = 512.
        int count = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgb p = ws(x, y);
                const bool on = shown(p);
                // Pixels that `shown` accepts are exempt from the green limit, because white
                // content has a high green value of its own.
                EXPECT_TRUE(on || p.g < 40) << "the mask never shows: " << x << "," << y;
                if (on)
                    ++count;
                // The mask starts at (8, 8): its opaque half is 16 wide and 32 high, so it ends
                // before x 24 and y 40.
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
    // Cancels the mask's own (8, 8), which puts the red sprite at world (0, 0) over the whole
    // workspace. Whatever is missing from the frame was therefore cut by the stencil and not by
    // the sprite's extent.
    group.parameters = visibleParameters(-8, -8);
    SceneObject masked = textureSprite("masked", "red", 0, 0);
    masked.parameters = withAttribute(masked.parameters, "UseStencil", "2");
    group.children.push_back(masked);
    mask.children.push_back(group);
    auto scene = loadScene({mask});
    ASSERT_NE(scene, nullptr);
    frame([&] {
        // The stencil must be empty before the mask draws, or marks left from earlier drawing
        // could let pixels through outside it.
        renderer->clearStencil();
        scene->renderTree();
    });
    const int red = expectShownOnlyUnderTheMask([](const Rgb& p) { return p.r > 200 && p.g < 40; });
    // Leaving out the border pixels, the opaque half has 14 x 30 = 420 pixels, so a pass needs
    // some of the border pixels too.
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
    // Turning can swap the order of the corners: a quarter turn takes (24, 24) to (-24, 24), left
    // of the origin. Hence the sorting before they serve as bounds.
    const float left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    const float top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
    frame([&] { scene->renderTree(); });
    int red = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (ws(x, y).r < 128)
                continue;
            ++red;
            // The bounds work one way only, with a pixel of slack on each side: a red pixel must
            // lie in the box, but a dark one inside it is no failure, since the turned sprite need
            // not fill the box.
            EXPECT_GE(x + 1.0f, left) << x << "," << y;
            EXPECT_LE(x, right + 1.0f) << x << "," << y;
            EXPECT_GE(y + 1.0f, top) << x << "," << y;
            EXPECT_LE(y, bottom + 1.0f) << x << "," << y;
        }
    // Guards against an empty frame, which would meet all the bounds above without testing
    // anything.
    EXPECT_GT(red, 50);
}

TEST_F(GLSceneTest, AMaskedParticleEffectShowsOnlyInsideTheMask)
{
    using Texel = std::array<unsigned char, 4>;
    // These services are declared before the scene, so that even when an assertion leaves the test
    // early the scene is destroyed first, while they still exist.
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::FileSystem fileSystem;
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    // Two names meet here: the effect asks for the entry `white` of this table, and its Image0
    // names the texture registered below with image().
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
    // Added to the mask's (8, 8) this gives (32, 24), the middle of the workspace, so the 64 x 48
    // particle spans x 0 to 64 and y 0 to 48.
    fx.parameters = withAttribute(visibleParameters(24, 16), "Stencil", "1");
    mask.children.push_back(fx);
    auto scene = loadScene({mask});
    ASSERT_NE(scene, nullptr);
    auto* node = dynamic_cast<AE::ParticleSceneNode*>(scene->getChild(0)->getChild(0));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParticleFX(), nullptr);
    // Playing and then stepping by 0.1 come before the frame, so that the effect has had time to
    // emit its particle.
    scene->play(true);
    scene->update(0.1f);
    frame([&] {
        renderer->clearStencil();
        scene->renderTree();
    });
    // Asking for high red as well as high green tells the white particle from the mask, whose red
    // is 0.
    const int lit = expectShownOnlyUnderTheMask([](const Rgb& p) { return p.r > 200 && p.g > 200; });
    EXPECT_GT(lit, 14 * 30);

    // Without the stencil switch the same effect fills the workspace.
    node->setStencil(false);
    // No update runs in between, so the stencil switch is the only thing that differs from the
    // frame before.
    frame([&] {
        renderer->clearStencil();
        scene->renderTree();
    });
    // This point is above the mask and to the right of it, so neither of the mask's halves can
    // account for its colour.
    expectNear(ws(50, 4), Rgb{255, 255, 255}, 4, "outside the mask");
    scene.reset();
}

TEST_F(GLSceneTest, ACameraMovesTheSceneAndParallaxDividesItsOffset)
{
    using Texel = std::array<unsigned char, 4>;
    image("red", 16, 16, [](int, int) { return Texel{255, 0, 0, 255}; });
    image("green", 16, 16, [](int, int) { return Texel{0, 255, 0, 255}; });
    SceneObject camera;
    camera.type = "MovieCamera";
    camera.name = "camera";
    // The camera at x 100 shifts flat from 110 to 10. For deep the shift is 100 / (2 x 1.5) =
    // 33.3, which takes it from 50 to 16.7.
    camera.parameters = withAttribute(visibleParameters(100, 0), "parallaxCoef", "1.5");
    // Without parallax: the camera's 100 pixels.
    SceneObject flat = textureSprite("flat", "red", 110, 4);
    flat.parameters = withAttribute(flat.parameters, "ParallaxEnabled", "0");
    // Depth 2 with the camera's coefficient 1.5: 100 / 3 pixels.
    SceneObject deep = textureSprite("deep", "green", 50, 28);
    deep.parameters = withAttribute(deep.parameters, "Z", "2");
    auto scene = loadScene({camera, flat, deep});
    ASSERT_NE(scene, nullptr);
    auto* cam = dynamic_cast<AE::MovieCamera*>(scene->getChild(0));
    ASSERT_NE(cam, nullptr);
    // The scene sets only the coefficient, so this confirms that parallax is on before the
    // positions below rely on it.
    ASSERT_TRUE(cam->getParallax());
    cam->play(false);
    scene->update(0.0f);
    // Checked after both play() and an update, because without an active camera the sprites would
    // be drawn at their unshifted places.
    ASSERT_EQ(scene->getActiveCamera(), cam);
    frame([&] { scene->renderTree(); });
    const Rgb red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};
    // flat covers x 10..26, deep x 16.7..32.7.
    for (int x : {11, 18, 25})
        expectNear(ws(x, 12), red, 8, "flat at x " + std::to_string(x));
    // These points stay a pixel clear of the edges at 10 and 26, so black can be demanded with no
    // tolerance.
    for (int x : {8, 27})
        expectNear(ws(x, 12), black, 0, "beside flat at x " + std::to_string(x));
    // Row 36 is the middle of deep, which covers y 28 to 44, and row 12 is the middle of flat at y
    // 4 to 20, so neither sprite can hide the other.
    for (int x : {18, 24, 31})
        expectNear(ws(x, 36), green, 8, "deep at x " + std::to_string(x));
    for (int x : {15, 34})
        expectNear(ws(x, 36), black, 0, "beside deep at x " + std::to_string(x));
}

// Text nodes need the font services and a font whose glyph "a" is a solid
// red 8 x 8 (or 16 x 16) square.
class GLSceneTextTest : public GLSceneTest
{
protected:
    // The allocators are set up ahead of the base fixture, and the file, sprite and font services
    // after it. TearDown() undoes this in reverse.
    void SetUp() override
    {
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        GLSceneTest::SetUp();
        files = std::make_unique<ZK::FileSystem>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        fonts = std::make_unique<ZK::UIFontManager>();
    }
    void TearDown() override
    {
        // Reset by hand because members are destroyed only after TearDown() returns, when the base
        // fixture has already been torn down.
        fonts.reset();
        fastSprites.reset();
        files.reset();
        GLSceneTest::TearDown();
        allocators.reset();
    }
    // Registers a font under `name` from two files: the glyph image and a Lua table that points to
    // it. The single CharList entry is character 97, "a", taking the full side x side image from
    // (0, 0). It needs `files`, so it works only after SetUp().
    void font(const std::string& name, int side)
    {
        PngSpec spec;
        spec.width = spec.height = side;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        // Each pass appends one opaque red pixel of four bytes, so a side of 8 gives 256 bytes.
        for (int i = 0; i < side * side; ++i)
            spec.rows.insert(spec.rows.end(), {255, 0, 0, 255});
        media.write(name + "_image.png", writePng(spec));
        files->setFileLocation(name + "_image", "/" + name + "_image.png", "default");
        media.write(name + ".lua", "Image = \"" + name + "_image\"\nCharList = { {97, 0, 0, " +
                                       std::to_string(side) + ", " + std::to_string(side) + "} }\n");
        files->setFileLocation(name, "/" + name + ".lua", "default");
    }
    static SceneObject text(const std::string& name, const std::string& fontName, float x, float y,
                            const std::string& value)
    {
        SceneObject o;
        o.type = "Text";
        o.name = name;
        // For a text node the filename holds the font's registered name, where textureSprite()
        // puts a texture.
        o.filename = fontName;
        o.parameters = withAttribute(visibleParameters(x, y), "Text", value);
        o.parameters = withAttribute(o.parameters, "PixelPrec", "1");
        return o;
    }
    // Two frames: the glyph image is uploaded at the end of the first.
    void show(AE::ISceneNode* scene)
    {
        frame([&] { scene->renderTree(); });
        frame([&] { scene->renderTree(); });
    }

    // Held by pointer so that SetUp() and TearDown() can choose when each one starts and ends
    // relative to the base fixture.
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
};

TEST_F(GLSceneTextTest, GlyphsSitAtTheNodesWorldPositionAndTurnWithIt)
{
    font("small_fnt", 8);
    SceneObject group;
    group.name = "group";
    group.parameters = visibleParameters(12, 2);
    group.children.push_back(text("label", "small_fnt", 8, 8, "aa"));
    auto scene = loadScene({group});
    ASSERT_NE(scene, nullptr);
    show(scene.get());
    const Rgb red{255, 0, 0}, black{0, 0, 0};
    // World (20, 10): "aa" covers x 20..36, y 10..18.
    for (int x : {21, 27, 29, 35})
        expectNear(ws(x, 14), red, 8, "glyph row at x " + std::to_string(x));
    // The last point, (16, 24), is black now but falls inside the turned text below, just as (24,
    // 14) and (30, 14) change from red to black.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{18, 14}, {38, 14}, {24, 8}, {24, 20}, {16, 24}})
        expectNear(ws(x, y), black, 0, "around the text at " + std::to_string(x) + "," + std::to_string(y));

    // A quarter turn of the node: the text runs down from (20, 10), its
    // glyphs to the left of that line, covering x 12..20, y 10..26.
    scene->getChild(0)->getChild(0)->setRotation(90.0f);
    // A zero step takes up the new rotation without moving time on.
    scene->update(0.0f);
    show(scene.get());
    for (int y : {11, 17, 19, 25})
        expectNear(ws(16, y), red, 8, "turned glyphs at y " + std::to_string(y));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{24, 14}, {30, 14}, {16, 28}, {10, 18}, {22, 18}})
        expectNear(ws(x, y), black, 0, "around the turned text at " + std::to_string(x) + "," + std::to_string(y));
}

TEST_F(GLSceneTextTest, AMaskedTextShowsOnlyInsideItsMask)
{
    // Two glyphs of 32 pixels make up the full workspace width of 64.
    font("big_fnt", 32);
    SceneObject mask = halfMask();
    // World (0, 8): "aa" covers the whole workspace from y 8 to 40.
    SceneObject masked = text("masked", "big_fnt", -8, 0, "aa");
    masked.parameters = withAttribute(masked.parameters, "Stencil", "1");
    mask.children.push_back(masked);
    auto scene = loadScene({mask});
    ASSERT_NE(scene, nullptr);
    show(scene.get());
    // The text and the mask share the rows 8 to 40, so it is the columns that prove the masking:
    // unmasked text would be red left of x 8 and from x 24 onwards.
    const int red = expectShownOnlyUnderTheMask([](const Rgb& p) { return p.r > 200; });
    EXPECT_GT(red, 14 * 30);

    // Without the stencil switch the same text shows beside the mask too.
    dynamic_cast<AE::TextSceneNode*>(scene->getChild(0)->getChild(0))->setStencil(false);
    show(scene.get());
    // x 50 is in the second glyph, which spans 32 to 64, and beyond the mask's right edge at 40.
    expectNear(ws(50, 20), Rgb{255, 0, 0}, 8, "outside the mask");
}

} // namespace
} // namespace ZKTest
