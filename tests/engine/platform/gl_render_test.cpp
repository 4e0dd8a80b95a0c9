// Pixel tests of the OpenGL layer on a real context (Mesa's software
// renderer under SDL's offscreen driver). They fail, never skip, when no
// OpenGL 3.3 context can be made.
#include "support/gl_render_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace {

using ZKTest::GLRenderTest;
using ZKTest::Rgb;
using ZK::Texture;
using ZK::Platform::PixelFormat;
using ZK::RenderSystem;
using ZKTest::makeQuads;

TEST_F(GLRenderTest, EachBlendModeOverAGreyBackground)
{
    // Source (200, 100, 50) at alpha 128/255 over grey 128.
    const double a = 128.0 / 255.0;
    const auto mode0 = [&](double s, double d) { return s * a + d * (1 - a); };
    const auto mode1 = [&](double s, double d) { return s * a + d * (1 - s / 255.0); };
    const auto mode2 = [&](double s, double d) { return std::min(255.0, s * a + d); };
    struct Case
    {
        const char* name;
        std::vector<int> modes;
        std::function<double(double, double)> expected;
    } cases[] = {
        {"alpha", {0}, mode0},
        {"colour", {1}, mode1},
        {"additive", {2}, mode2},
        {"keep after additive", {2, 3}, mode2},
    };
    for (const Case& c : cases) {
        frame([&] {
            quad(0, 0, 64, 48, 0xFF808080);
            float x = 0;
            for (int mode : c.modes) {
                // Mode 3 is drawn on its own spot, after the mode it keeps.
                quad(x, 0, 16, 16, 0x80C86432, nullptr, mode);
                x += 32;
            }
        });
        const Rgb got = ws(4 + 32 * (static_cast<int>(c.modes.size()) - 1), 4);
        expectNear(got, {int(c.expected(200, 128) + 0.5), int(c.expected(100, 128) + 0.5), int(c.expected(50, 128) + 0.5)}, 2,
                   c.name);
        expectNear(ws(20, 30), {128, 128, 128}, 1, std::string(c.name) + " outside");
    }
}

TEST_F(GLRenderTest, TransparentTexelsLeaveTargetAndStencilUntouched)
{
    // Left texel column transparent red, right column opaque green.
    Texture* mask = texture(PixelFormat::RGBA8, 2, 2, {255, 0, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255});
    frame([&] {
        quad(0, 0, 64, 48, 0xFF0000FF);
        quad(0, 0, 64, 48, 0xFFFFFFFF, mask, 1, 2); // colour blend: an alpha-0 texel would still darken
    });
    expectNear(ws(4, 20), {0, 0, 255}, 0, "transparent half keeps the background");
    expectNear(ws(60, 20), {0, 255, 255}, 1, "opaque half: src * a + dst * (1 - src)");

    frame([&] {
        renderer->beginStencilWrite();
        quad(0, 0, 64, 48, 0xFFFFFFFF, mask, 0, 2);
        renderer->endStencilWrite();
        renderer->beginStencilTest();
        quad(0, 0, 64, 48, 0xFFFFFF00);
        renderer->endStencilTest();
        quad(0, 40, 64, 8, 0xFFFF00FF); // after the test: everywhere
    });
    expectNear(ws(4, 20), {0, 0, 0}, 0, "outside the mask nothing shows, the mask itself neither");
    expectNear(ws(60, 20), {255, 255, 0}, 0, "inside the mask");
    expectNear(ws(4, 44), {255, 0, 255}, 0, "stencil test ended");
    expectNear(ws(60, 44), {255, 0, 255}, 0, "stencil test ended");
}

TEST_F(GLRenderTest, ColourWriteMaskKeepsMaskedChannels)
{
    frame([&] {
        quad(0, 0, 64, 48, 0xFF204060);
        renderer->setColorWriteMask(false, true, true, true);
        quad(0, 0, 32, 48, 0xFFFFFFFF);
        renderer->setColorWriteMask(true, true, true, true);
    });
    expectNear(ws(10, 10), {0x20, 255, 255}, 0, "red kept");
    expectNear(ws(50, 10), {0x20, 0x40, 0x60}, 0, "untouched");
}

TEST_F(GLRenderTest, TexturesKeepTheirOrientationAndPixels)
{
    // 8x8 checkerboard whose top row is red/white and bottom row black/blue.
    std::vector<unsigned char> board;
    std::vector<Rgb> expected;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Rgb c = ((x + y) % 2 == 0) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
            if (y == 0 && (x + y) % 2 == 1)
                c = {255, 0, 0};
            if (y == 7 && (x + y) % 2 == 1)
                c = {0, 0, 255};
            expected.push_back(c);
            board.insert(board.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                       static_cast<unsigned char>(c.b), 255});
        }
    Texture* t = texture(PixelFormat::RGBA8, 8, 8, board);
    frame([&] { quad(10, 20, 8, 8, 0xFFFFFFFF, t); });
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            expectNear(ws(10 + x, 20 + y), expected[y * 8 + x], 0,
                       "texel " + std::to_string(x) + "," + std::to_string(y));
}

TEST_F(GLRenderTest, PixelFormatsAndVertexColours)
{
    Texture* grey = texture(PixelFormat::L8, 1, 1, {100});
    Texture* greyAlpha = texture(PixelFormat::A8L8, 1, 1, {200, 128});
    // One DXT5 block: alpha 255, colour 565 pure red.
    Texture* dxt = texture(PixelFormat::DXT5, 4, 4, {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    frame([&] {
        quad(0, 0, 8, 8, 0xFFFF0000);
        quad(8, 0, 8, 8, 0xFFFFFFFF, grey);
        quad(16, 0, 8, 8, 0xFFFFFFFF, greyAlpha);
        quad(24, 0, 4, 4, 0xFFFFFFFF, dxt);
    });
    expectNear(ws(4, 4), {255, 0, 0}, 0, "red vertex colour");
    expectNear(ws(12, 4), {100, 100, 100}, 0, "L8");
    const int blended = int(200 * 128 / 255.0 + 0.5);
    expectNear(ws(20, 4), {blended, blended, blended}, 1, "A8L8 over black");
    expectNear(ws(26, 2), {255, 0, 0}, 4, "DXT5");
}

TEST_F(GLRenderTest, EmptyTextureFilledByPixelUpdates)
{
    Texture* empty = textures->createEmptyTexture(2, 2, 1);
    EXPECT_EQ(empty->updatePixels(nullptr, 2, 2, 2), 1); // no device texture yet
    textures->processUploads();
    ASSERT_TRUE(empty->isReady());
    // A 3-pixel-wide source: only the 2 columns that fit are taken.
    const unsigned char rows[] = {255, 0, 0, 255, 0, 255, 0, 255, 9, 9, 9, 255,
                                  0, 0, 255, 255, 255, 255, 255, 255, 9, 9, 9, 255};
    EXPECT_EQ(empty->updatePixels(rows, 3, 2, 2), 0);
    frame([&] { quad(0, 0, 2, 2, 0xFFFFFFFF, empty); });
    expectNear(ws(0, 0), {255, 0, 0}, 0, "top left");
    expectNear(ws(1, 0), {0, 255, 0}, 0, "top right");
    expectNear(ws(0, 1), {0, 0, 255}, 0, "bottom left");
    expectNear(ws(1, 1), {255, 255, 255}, 0, "bottom right");
}

// A texture made between two frames (by a load that ended after the last
// loading frame) shows in the next frame: its upload comes before the draws.
TEST_F(GLRenderTest, ATextureMadeBetweenFramesShowsInTheNextFrame)
{
    Texture* made = textures->createTexture(PixelFormat::RGBA8, 1, 1, {0, 200, 0, 255}, "made between", "test");
    ASSERT_FALSE(made->isReady());
    frame([&] {
        quad(0, 0, 64, 48, 0xFF0000FF);
        quad(8, 8, 16, 16, 0xFFFFFFFF, made);
    });
    expectNear(ws(12, 12), {0, 200, 0}, 0, "the texture's quad");
    expectNear(ws(40, 30), {0, 0, 255}, 0, "beside it");
}

// A texture made while the frame draws (a font's size first drawn) shows in
// that frame, and its upload leaves the quads queued before it with their own
// texture. An empty texture, whose content comes later, is not drawn yet.
TEST_F(GLRenderTest, ATextureMadeWhileTheFrameDrawsShowsInThatFrame)
{
    Texture* red = texture(PixelFormat::RGBA8, 1, 1, {255, 0, 0, 255});
    frame([&] {
        quad(0, 0, 64, 48, 0xFF0000FF);
        quad(4, 4, 16, 16, 0xFFFFFFFF, red);
        Texture* made = textures->createTexture(PixelFormat::RGBA8, 1, 1, {0, 200, 0, 255}, "made within", "test");
        EXPECT_FALSE(made->isReady());
        quad(30, 4, 16, 16, 0xFFFFFFFF, made);
        EXPECT_TRUE(made->isReady());
        quad(4, 28, 16, 16, 0xFFFFFFFF, red);
        Texture* empty = textures->createEmptyTexture(4, 4, 1);
        quad(30, 28, 16, 16, 0xFFFFFFFF, empty);
        EXPECT_FALSE(empty->isReady()) << "an empty texture is made when the frame ends";
    });
    expectNear(ws(8, 8), {255, 0, 0}, 0, "the quad queued before the upload");
    expectNear(ws(34, 8), {0, 200, 0}, 0, "the texture made within the frame");
    expectNear(ws(8, 32), {255, 0, 0}, 0, "a quad of the first texture after the upload");
    expectNear(ws(34, 32), {0, 0, 255}, 0, "the empty texture's quad, left out");
}

TEST_F(GLRenderTest, WireframeOutlinesUntexturedAndTheWindowCopyStaysSolid)
{
    Texture* red = texture(PixelFormat::RGBA8, 1, 1, {255, 0, 0, 255});
    renderer->setWireframe(true);
    frame([&] {
        quad(0, 0, 64, 48, 0xFF0000FF);
        quad(10, 10, 40, 30, 0xFFFFFFFF, red);
    });
    EXPECT_TRUE(renderer->isWireframe());
    renderer->setWireframe(false);
    expectNear(ws(45, 12), {0, 0, 0}, 0, "inside an outlined quad");
    // The top edge lies on the boundary between rows 9 and 10.
    const Rgb edge = ws(30, 9).r != 0 ? ws(30, 9) : ws(30, 10);
    expectNear(edge, {255, 255, 255}, 0, "outline, untextured");
    expectNear(ws(2, 2), {0, 0, 0}, 0, "the background quad is outlined too");
}

TEST_F(GLRenderTest, FadeDarkensTheWorkspaceAndBarsStayBlack)
{
    struct Case
    {
        float fade;
        int value;
    } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.0f, 0}};
    for (const Case& c : cases) {
        renderer->setFade(c.fade);
        frame([&] { quad(0, 0, 64, 48, 0xFFFFFFFF); });
        expectNear(ws(32, 24), {c.value, c.value, c.value}, 2, "fade " + std::to_string(c.fade));
        for (int y : {0, 47})
            for (int x : {0, 7, 72, 79})
                expectNear(at(x, y), {0, 0, 0}, 0, "bar pixel " + std::to_string(x));
        expectNear(at(8, 0), {c.value, c.value, c.value}, 2, "first workspace column");
        expectNear(at(71, 47), {c.value, c.value, c.value}, 2, "last workspace column");
    }
    renderer->setFade(1.0f);
}

TEST_F(GLRenderTest, LinesAndCulling)
{
    frame([&] {
        renderer->drawLine(ZK::Vector2(0, 10.5f), ZK::Vector2(64, 10.5f), ZK::Color::fromValue(0xFF00FF00));
        renderer->setCullMode(1);
        quad(0, 20, 16, 16, 0xFFFFFFFF); // clockwise on screen: hidden
        renderer->flush();
        renderer->setCullMode(2);
        quad(32, 20, 16, 16, 0xFFFFFFFF); // shown
        renderer->flush();
        renderer->setCullMode(0);
    });
    expectNear(ws(30, 10), {0, 255, 0}, 0, "line row");
    expectNear(ws(30, 9), {0, 0, 0}, 0, "row above");
    expectNear(ws(30, 11), {0, 0, 0}, 0, "row below");
    expectNear(ws(8, 28), {0, 0, 0}, 0, "culled");
    expectNear(ws(40, 28), {255, 255, 255}, 0, "not culled");
}

TEST_F(GLRenderTest, FrameStaysRightAfterAResize)
{
    SDL_SetWindowSize(window, 40, 24);
    renderer->reset();
    int tw = 0, th = 0;
    device->getTextureSize(renderer->getSceneTexture()->getHandle(), tw, th);
    EXPECT_EQ(tw, 40);
    EXPECT_EQ(th, 24);
    // 64x48 in 40x24: size 32x24 at offset (4, 0), scale 0.5.
    frame([&] {
        quad(0, 0, 64, 48, 0xFFFFFFFF);
        quad(0, 0, 32, 24, 0xFFFF0000);
    });
    expectNear(at(0, 12), {0, 0, 0}, 0, "left bar");
    expectNear(at(3, 12), {0, 0, 0}, 0, "left bar edge");
    expectNear(at(38, 12), {0, 0, 0}, 0, "right bar");
    expectNear(at(8, 4), {255, 0, 0}, 8, "top-left quarter");
    expectNear(at(30, 18), {255, 255, 255}, 8, "rest of the workspace");

    // A workspace scaled down to fill the window exactly: the copy covers
    // every pixel, so nothing of the frame before shows.
    SDL_SetWindowSize(window, 32, 24);
    renderer->reset();
    frame([&] { quad(0, 0, 64, 48, 0xFFFF0000); });
    frame([&] { quad(0, 0, 64, 48, 0xFF0000FF); });
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            expectNear(at(x, y), {0, 0, 255}, 0, "scaled, pixel " + std::to_string(x) + "," + std::to_string(y));

    // Back to the first size (the offscreen driver cannot grow a window
    // beyond the size it was made with).
    SDL_SetWindowSize(window, kWindowW, kWindowH);
    renderer->reset();
    frame([&] { quad(0, 0, 64, 48, 0xFF0000FF); });
    expectNear(ws(0, 0), {0, 0, 255}, 0, "grown window");
    expectNear(ws(63, 47), {0, 0, 255}, 0, "grown window");
    expectNear(at(kBar - 1, 20), {0, 0, 0}, 0, "grown window bar");
}

TEST_F(GLRenderTest, ViewTransformMovesScalesAndAppliesItsMatrix)
{
    struct Case
    {
        const char* name;
        ZK::Vector2 offset, scale;
        bool useMatrix;
        Matrix3 matrix;
        int redX, redY; // where the 4x4 quad at (20, 20) lands
    } cases[] = {
        {"offset", {10, 0}, {1, 1}, false, Matrix3(), 30, 20},
        {"scale about the centre", {0, 0}, {2, 2}, false, Matrix3(), 8, 16},
        {"matrix first", {0, 0}, {1, 1}, true, Matrix3::makeTranslation(-10, 5), 10, 25},
    };
    for (const Case& c : cases) {
        Transform2D t;
        t.offset = c.offset;
        t.scale = c.scale;
        t.useMatrix = c.useMatrix;
        t.matrix = c.matrix;
        frame([&] {
            renderer->setTransform(t);
            quad(20, 20, 4, 4, 0xFFFF0000);
            renderer->setTransform(Transform2D());
        });
        expectNear(ws(c.redX + 1, c.redY + 1), {255, 0, 0}, 0, c.name);
        expectNear(ws(c.redX - 2, c.redY - 2), {0, 0, 0}, 0, std::string(c.name) + " before");
    }
}

// Alpha blending of a fragment whose alpha is exactly 1 writes the source as
// it is, so draws of opaque texels in opaque vertex colours leave blending
// out. Two textures of the same texels, one known opaque (filled whole) and
// one not (its last fill covered part of it), must give the same pixels in
// every address mode, at fractional places and scales, tinted or not.
TEST_F(GLRenderTest, OpaqueDrawsLeaveBlendingOutWithTheSamePixels)
{
    std::vector<unsigned char> texels;
    for (int i = 0; i < 5 * 3; ++i)
        texels.insert(texels.end(), {static_cast<unsigned char>(i * 17), static_cast<unsigned char>(250 - i * 13),
                                     static_cast<unsigned char>(i * 71), 255});
    const auto filled = [&](bool inPieces) {
        Texture* t = textures->createEmptyTexture(5, 3, 1);
        textures->processUploads();
        std::vector<unsigned char> first = texels;
        if (inPieces)
            first[3] = 0; // the top left texel transparent until the second fill
        EXPECT_EQ(t->updatePixels(first.data(), 5, 3, 1), 0);
        if (inPieces) {
            EXPECT_EQ(t->updatePixels(texels.data(), 1, 1, 1), 0);
        }
        return t;
    };
    Texture* whole = filled(false);
    Texture* pieced = filled(true);
    struct Case
    {
        const char* name;
        Texture* texture;
        bool blended; // whether the textured draw blends
    } cases[] = {{"known opaque", whole, false}, {"not known opaque", pieced, true}};
    std::vector<unsigned char> first;
    for (const Case& c : cases) {
        bool blended = false;
        frame([&] {
            quad(0, 0, 64, 48, 0xFF336699);
            quad(3.25f, 2.5f, 23.7f, 11.1f, 0xFFFFFFFF, c.texture, 0, 0);
            quad(30.5f, 4.0f, 31.0f, 19.0f, 0xFF80C040, c.texture, 0, 1);
            quad(6.0f, 20.3f, 17.0f, 25.5f, 0xFFFFFFFF, c.texture, 0, 2);
            renderer->flush();
            blended = glIsEnabled(GL_BLEND) == GL_TRUE;
            quad(40.0f, 30.0f, 3.0f, 2.0f, 0xFFFFFFFF, c.texture, 3, 2); // keeps the alpha blend
            renderer->drawLine(ZK::Vector2(0, 45.5f), ZK::Vector2(64, 40.0f), ZK::Color::fromValue(0xFFFFFF00));
            // Translucent or additive: blended whatever the texels.
            quad(50, 40, 10, 6, 0x80FFFFFF);
            quad(26, 30, 6, 6, 0xFF202020, nullptr, 2);
        });
        EXPECT_EQ(blended, c.blended) << c.name;
        const auto half = [](int d) { return d + (255 - d) * 128 / 255; };
        expectNear(ws(55, 43), {half(0x33), half(0x66), half(0x99)}, 2, std::string(c.name) + ", translucent");
        expectNear(ws(28, 32), {0x53, 0x86, 0xB9}, 1, std::string(c.name) + ", additive");
        if (first.empty())
            first = pixels;
        else
            EXPECT_TRUE(first == pixels) << c.name;
    }
}

// A batch whose vertices are all opaque white draws without the vertex
// colour (texel times 1 is the texel): the white quad drawn in a batch of its
// own must give the pixels it gives in a batch with a tinted quad, for
// translucent texels (blended, alpha-tested) and opaque ones alike.
TEST_F(GLRenderTest, WhiteVerticesLeaveTheColourOutWithTheSamePixels)
{
    std::vector<unsigned char> translucent;
    for (int i = 0; i < 4 * 4; ++i)
        translucent.insert(translucent.end(), {static_cast<unsigned char>(i * 16), static_cast<unsigned char>(200 - i * 9),
                                               static_cast<unsigned char>(i * 61), static_cast<unsigned char>(i * 17)});
    std::vector<unsigned char> opaque = translucent;
    for (std::size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    struct Case
    {
        const char* name;
        Texture* texture;
    } cases[] = {
        {"translucent texels", texture(PixelFormat::RGBA8, 4, 4, translucent)},
        {"opaque texels", texture(PixelFormat::RGBA8, 4, 4, opaque)},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> together;
        GLint programs[2] = {};
        for (int alone = 0; alone < 2; ++alone) {
            frame([&] {
                quad(0, 0, 64, 48, 0xFF406080);
                quad(2.5f, 3.25f, 27.3f, 19.9f, 0xFFFFFFFF, c.texture);
                if (alone) {
                    renderer->flush();
                    glGetIntegerv(GL_CURRENT_PROGRAM, &programs[alone]);
                }
                quad(33.0f, 20.5f, 25.0f, 21.0f, 0xFFC08040, c.texture);
                if (!alone) {
                    renderer->flush();
                    glGetIntegerv(GL_CURRENT_PROGRAM, &programs[alone]);
                }
            });
            if (!alone)
                together = pixels;
        }
        EXPECT_NE(programs[0], programs[1]) << c.name << ": the white batch draws without the colour";
        EXPECT_TRUE(together == pixels) << c.name;
    }
}

// A window of the design size shows the workspace 1:1: the frame is drawn
// straight into the window instead of into the scene texture and copied.
// Every scene must give exactly the pixels the copy gives (read here from the
// pillarboxed window, whose workspace is copied 1:1 at an offset of 8),
// including the frames that move into the scene texture midway because they
// use a stencil mask or distortion.
// A clip rectangle of the workspace keeps the draws made under it inside
// it, whether the frame goes into the scene texture (pillarboxed) or straight
// into the window; what follows it, the next frame and the copy into the
// window reach everything again.
TEST_F(GLRenderTest, AClipRectangleKeepsItsDrawsInside)
{
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight ? "straight into the window" : "through the scene texture");
        if (straight) {
            SDL_SetWindowSize(window, 64, 48);
            renderer->reset();
            frame([] {});
        }
        const int bar = straight ? 0 : kBar;
        const auto px = [&](int x, int y) { return at(x + bar, y); };
        bool inWindow = !straight;
        frame([&] {
            inWindow = device->isRenderTargetInWindow();
            quad(0.0f, 0.0f, 64.0f, 48.0f, 0xFF000000);
            renderer->setClipRect(ZK::Rect(10.0f, 7.0f, 41.0f, 30.0f));
            EXPECT_TRUE(renderer->hasClipRect());
            quad(0.0f, 0.0f, 64.0f, 48.0f, 0xFFFF0000);
            renderer->clearClipRect();
            quad(0.0f, 40.0f, 64.0f, 8.0f, 0xFF00FF00);
        });
        EXPECT_EQ(inWindow, straight);
        const Rgb red{255, 0, 0}, black{0, 0, 0}, green{0, 255, 0};
        struct Probe
        {
            int x, y;
            Rgb want;
            const char* what;
        } probes[] = {
            {10, 7, red, "top-left corner inside"},   {40, 29, red, "bottom-right corner inside"},
            {9, 7, black, "left of it"},              {10, 6, black, "above it"},
            {41, 20, black, "right of it"},           {20, 30, black, "below it"},
            {2, 44, green, "a draw after it, left"},  {62, 44, green, "a draw after it, right"},
        };
        for (const Probe& p : probes)
            expectNear(px(p.x, p.y), p.want, 2, p.what);

        // Left on at a frame's end: the frame's copy and the next frame are whole.
        frame([&] {
            quad(0.0f, 0.0f, 64.0f, 48.0f, 0xFF0000FF);
            renderer->setClipRect(ZK::Rect(0.0f, 0.0f, 8.0f, 8.0f));
            quad(0.0f, 0.0f, 64.0f, 48.0f, 0xFFFF0000);
        });
        expectNear(px(4, 4), red, 2, "inside, left on");
        expectNear(px(60, 44), Rgb{0, 0, 255}, 2, "the copy reaches the far corner");
        EXPECT_FALSE(renderer->hasClipRect());
        frame([&] { quad(0.0f, 0.0f, 64.0f, 48.0f, 0xFF00FF00); });
        expectNear(px(60, 44), green, 2, "the next frame draws everywhere");
    }
    SDL_SetWindowSize(window, kWindowW, kWindowH);
    renderer->reset();
}

TEST_F(GLRenderTest, WorkspaceDrawnStraightIntoTheWindowGivesTheCopiedPixels)
{
    // 6x5 texels of every colour and alpha, filtered when scaled.
    std::vector<unsigned char> texels;
    for (int i = 0; i < 6 * 5; ++i)
        texels.insert(texels.end(), {static_cast<unsigned char>(i * 37), static_cast<unsigned char>(255 - i * 11),
                                     static_cast<unsigned char>(i * 91), static_cast<unsigned char>(i * 53 + 20)});
    Texture* tex = texture(PixelFormat::RGBA8, 6, 5, texels);
    Texture* opaque = texture(PixelFormat::RGBA8, 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255});
    const auto background = [&] {
        quad(0, 0, 64, 48, 0xFF406080);
        quad(3, 2, 58, 43, 0xFFFFFFFF, opaque);
    };
    const auto line = [&](float x0, float y0, float x1, float y1, std::uint32_t argb) {
        renderer->drawLine(ZK::Vector2(x0, y0), ZK::Vector2(x1, y1), ZK::Color::fromValue(argb));
    };
    struct Case
    {
        const char* name;
        std::function<void()> draws;
        float fade = 1.0f;
        bool wireframe = false;
    } cases[] = {
        {"edges on pixel centres and sub-pixel quads",
         [&] {
             background();
             quad(10.5f, 5.5f, 13.0f, 7.0f, 0xFFFF0000);
             quad(30.25f, 20.5f, 0.5f, 9.5f, 0xFF00FF00);
             quad(40.5f, 30.5f, 1.0f, 1.0f, 0xFF0000FF);
             quad(50.4f, 0.6f, 0.3f, 40.0f, 0xFFFFFF00);
         }},
        {"filtered texels in every blend mode, wrapped, mirrored and clamped",
         [&] {
             background();
             quad(1.3f, 4.7f, 23.1f, 17.9f, 0xFFFFFFFF, tex, 0, 0);
             quad(20.5f, 10.25f, 30.0f, 20.0f, 0xC0FFFFFF, tex, 1, 1);
             quad(35.2f, 25.6f, 27.0f, 21.0f, 0x80FF8040, tex, 2, 2);
             quad(5.0f, 30.0f, 12.0f, 12.0f, 0x60FFFFFF, tex, 3, 0);
         }},
        {"turned, scaled and moved view",
         [&] {
             background();
             Transform2D t;
             t.offset = ZK::Vector2(3.5f, -2.25f);
             t.scale = ZK::Vector2(1.3f, 0.8f);
             t.angle = 31.0f;
             renderer->setTransform(t);
             quad(12.0f, 9.0f, 30.0f, 20.0f, 0xE0FFFFFF, tex);
             line(0.0f, 0.0f, 64.0f, 48.0f, 0xFFFF00FF);
             renderer->setTransform(Transform2D());
         }},
        {"lines on and between pixel centres",
         [&] {
             background();
             line(0.0f, 10.5f, 64.0f, 10.5f, 0xFF00FF00);
             line(0.0f, 20.0f, 64.0f, 20.0f, 0xFFFF0000);
             line(5.5f, 0.0f, 5.5f, 48.0f, 0xFF0000FF);
             line(7.0f, 0.0f, 7.0f, 48.0f, 0xFFFFFF00);
             line(2.0f, 45.0f, 61.0f, 3.0f, 0x80FFFFFF);
         }},
        {"culling either winding",
         [&] {
             background();
             for (int mode : {1, 2}) {
                 renderer->setCullMode(mode);
                 const float y = mode == 1 ? 5.0f : 25.0f;
                 quad(5.0f, y, 16.0f, 16.0f, 0xFFFF0000);         // clockwise on screen
                 quad(46.0f, y, -16.0f, 16.0f, 0xFF00FF00, tex); // counter-clockwise
                 renderer->flush();
             }
             renderer->setCullMode(0);
         }},
        {"colour write mask",
         [&] {
             background();
             renderer->setColorWriteMask(false, true, true, true);
             quad(10.0f, 10.0f, 30.0f, 30.0f, 0xFFFFFFFF);
             renderer->setColorWriteMask(true, true, false, false);
             quad(20.0f, 5.0f, 30.0f, 30.0f, 0x80FF00FF, tex);
             renderer->setColorWriteMask(true, true, true, true);
         }},
        {"wireframe", [&] { background(); quad(10.5f, 10.0f, 40.0f, 25.0f, 0xFFFFFFFF, tex); }, 1.0f, true},
        {"fade", [&] { background(); quad(10.0f, 10.0f, 40.0f, 25.0f, 0xA0FFFFFF, tex); }, 0.4f},
        {"clip rectangle",
         [&] {
             background();
             renderer->setClipRect(ZK::Rect(10.5f, 7.0f, 41.0f, 30.0f));
             quad(0.0f, 0.0f, 64.0f, 48.0f, 0xC0FF0000, tex);
             renderer->clearClipRect();
             quad(40.0f, 30.0f, 20.0f, 10.0f, 0xFF00FF00);
         }},
        {"stencil mask",
         [&] {
             background();
             renderer->beginStencilWrite();
             quad(5.5f, 5.5f, 30.0f, 30.0f, 0xFFFFFFFF, tex);
             renderer->endStencilWrite();
             renderer->beginStencilTest();
             quad(0.0f, 0.0f, 64.0f, 48.0f, 0xC0FF0000);
             renderer->endStencilTest();
             quad(40.0f, 30.0f, 20.0f, 10.0f, 0xFF00FF00);
         }},
        {"distortion",
         [&] {
             background();
             renderer->beginDistortion();
             quad(0.0f, 0.0f, 40.0f, 30.0f, 0xFFC04000);
             renderer->endDistortion();
             quad(30.0f, 20.0f, 20.0f, 20.0f, 0xC00000FF, tex);
         }},
    };
    // The workspace part of the window's pixels, RGBA rows from the top.
    const auto workspace = [&](int offsetX) {
        std::vector<unsigned char> region;
        for (int y = 0; y < 48; ++y) {
            const auto row = pixels.begin() + (static_cast<std::ptrdiff_t>(y) * windowWidth + offsetX) * 4;
            region.insert(region.end(), row, row + 64 * 4);
        }
        return region;
    };
    const auto firstDifference = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "pixel (" + std::to_string(i / 4 % 64) + ", " + std::to_string(i / 4 / 64) + ") channel " +
                       std::to_string(i % 4) + ": " + std::to_string(a[i]) + " copied, " + std::to_string(b[i]) +
                       " in the window";
        return a.size() == b.size() ? std::string() : std::string("sizes differ");
    };
    const auto drawCase = [&](const Case& c, bool* startedInWindow) {
        renderer->setFade(c.fade);
        renderer->setWireframe(c.wireframe);
        frame([&] {
            if (startedInWindow != nullptr)
                *startedInWindow = device->isRenderTargetInWindow();
            c.draws();
        });
        renderer->setFade(1.0f);
        renderer->setWireframe(false);
    };

    std::vector<std::vector<unsigned char>> copied;
    for (const Case& c : cases) {
        bool inWindow = true;
        drawCase(c, &inWindow);
        EXPECT_FALSE(inWindow) << c.name << ": pillarboxed, the scene texture is copied";
        copied.push_back(workspace(kBar));
    }

    SDL_SetWindowSize(window, 64, 48);
    renderer->reset();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        frame([] {}); // an empty frame first: the case's frame starts in the window
        bool inWindow = false;
        drawCase(c, &inWindow);
        EXPECT_TRUE(inWindow) << c.name;
        EXPECT_EQ(firstDifference(copied[i], workspace(0)), "") << c.name;
        // The frame after one that needed the scene texture starts in it.
        drawCase(c, &inWindow);
        const bool neededTexture = i + 2 >= std::size(cases);
        EXPECT_EQ(inWindow, !neededTexture) << c.name << ", drawn again";
        EXPECT_EQ(firstDifference(copied[i], workspace(0)), "") << c.name << ", drawn again";
    }
    SDL_SetWindowSize(window, kWindowW, kWindowH);
    renderer->reset();
}

// A driver offering less than OpenGL 3.3 core: the fatal error names what
// the machine has.
TEST(GLDeviceDeathTest, OlderOpenGLIsAClearFatalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            SDL_Init(SDL_INIT_VIDEO);
            SDL_Window* window = SDL_CreateWindow("old", 0, 0, 8, 8, SDL_WINDOW_OPENGL);
            ZK::Platform::GLDevice device(window);
        },
        ::testing::ExitedWithCode(255), "needs OpenGL 3.3 \\(core profile\\), but this machine offers .*OpenGL 3\\.0");
}

} // namespace
