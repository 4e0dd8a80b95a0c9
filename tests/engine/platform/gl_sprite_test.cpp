// Sprites drawn through the OpenGL layer on Mesa's software renderer.
#include "support/gl_render_fixture.h"
#include "fast_sprite.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::GLRenderTest;
using ZKTest::Rgb;
using ZK::Platform::PixelFormat;

// RGBA pixels of w x h: the left half red, the right half blue.
std::vector<unsigned char> halves(int w, int h)
{
    std::vector<unsigned char> p(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* px = &p[static_cast<size_t>((y * w + x) * 4)];
            const bool left = x < w / 2;
            px[0] = left ? 255 : 0;
            px[2] = left ? 0 : 255;
            px[3] = 255;
        }
    return p;
}

TEST_F(GLRenderTest, MirroredClippedSpriteShowsSwappedHalvesInsideTheClip)
{
    ZK::Texture* t = texture(PixelFormat::RGBA8, 64, 64, halves(64, 64));
    ZK::Sprite* s = sprites->createFromTexture(t);
    s->setClipRect(ZK::Rect(16, 0, 48, 48)).setClipEnabled(true).setMirror(true, false);
    frame([&] { s->render(); });
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    // Columns 16..31 come from texels 32..47 (blue) and 32..47 from 16..31 (red).
    for (int x : {17, 24, 30})
        expectNear(ws(x, 20), blue, 8, "left of the middle, x " + std::to_string(x));
    for (int x : {34, 40, 46})
        expectNear(ws(x, 20), red, 8, "right of the middle, x " + std::to_string(x));
    for (int x : {2, 14, 50, 62})
        expectNear(ws(x, 20), black, 0, "outside the clip, x " + std::to_string(x));
    sprites->release(s);
}

TEST_F(GLRenderTest, SpriteTurnedAQuarterLandsOnTheTurnedQuad)
{
    std::vector<unsigned char> red(static_cast<size_t>(32 * 16 * 4));
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    ZK::Texture* t = texture(PixelFormat::RGBA8, 32, 16, red);
    ZK::Sprite* s = sprites->createFromTexture(t);
    // Unturned it covers (10, 10)-(42, 26); turned about (26, 18) it covers (18, 2)-(34, 34).
    s->setPos(10, 10).setAngle(90);
    frame([&] { s->render(); });
    const Rgb redPixel{255, 0, 0}, black{0, 0, 0};
    expectNear(ws(26, 4), redPixel, 8, "top of the turned quad");
    expectNear(ws(20, 32), redPixel, 8, "bottom-left of the turned quad");
    expectNear(ws(12, 14), black, 0, "left part of the unturned quad");
    expectNear(ws(40, 20), black, 0, "right part of the unturned quad");
    sprites->release(s);
}

// RGBA pixels of w x h: the top half dark blue, the bottom half pink, as a
// sky whose top and bottom differ.
std::vector<unsigned char> skyBands(int w, int h)
{
    std::vector<unsigned char> p(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* px = &p[static_cast<size_t>((y * w + x) * 4)];
            const bool top = y < h / 2;
            px[0] = top ? 40 : 240;
            px[1] = top ? 40 : 150;
            px[2] = top ? 110 : 110;
            px[3] = 255;
        }
    return p;
}

// A small picture stretched over the whole workspace (a texel is six pixels
// high) keeps its own colour up to each edge, as a sprite and as a fast
// sprite: the filter does not reach round to the opposite edge. A picture
// whose rectangle reaches past its texture tiles it.
TEST_F(GLRenderTest, AStretchedPictureKeepsItsEdgeColoursAndATiledOneRepeats)
{
    ZK::Texture* t = texture(PixelFormat::RGBA8, 8, 8, skyBands(8, 8));
    const Rgb blue{40, 40, 110}, pink{240, 150, 110};
    const auto edges = [&](const std::string& what) {
        for (int x : {0, 31, 63}) {
            for (int y : {0, 1, 2})
                expectNear(ws(x, y), blue, 3, what + ": top row " + std::to_string(y) + ", x " + std::to_string(x));
            for (int y : {45, 46, 47})
                expectNear(ws(x, y), pink, 3, what + ": bottom row " + std::to_string(y) + ", x " + std::to_string(x));
        }
    };

    ZK::Sprite* sprite = sprites->createFromTexture(t);
    sprite->setScale(8.0f, 6.0f);
    frame([&] { sprite->render(); });
    edges("sprite");

    ZK::FastSprite fast;
    fast.setTexture(t);
    fast.setSize(ZK::Vector2(64.0f, 48.0f));
    frame([&] { fast.render(); });
    edges("fast sprite");

    // Twice the texture's height in one workspace: blue, pink, blue, pink
    // bands of twelve rows; the seam between the copies is filtered.
    sprite->setSrcRect(ZK::Rect(0.0f, 0.0f, 8.0f, 16.0f), 0, true);
    frame([&] { sprite->render(); });
    for (int y : {6, 30})
        expectNear(ws(20, y), blue, 3, "tiled, row " + std::to_string(y));
    for (int y : {18, 42})
        expectNear(ws(20, y), pink, 3, "tiled, row " + std::to_string(y));
    const Rgb seam = ws(20, 0);
    EXPECT_GT(seam.r, 60) << "the top of the second copy's seam takes in the pink above it";
    sprites->release(sprite);
}

} // namespace
