/*
 * Drives the explosion and torch distortions by hand and checks how an item's scale and opacity
 * change with time, and where its sprite lands on screen. The strategies keep no clock: an item
 * carries its own time and scale, update grows the scale, and draw turns the remaining time into
 * the alpha of the strategy's one sprite. That sprite can therefore be inspected right after a
 * draw.
 */
#include "distortion_strategy.h"
#include "drawable_fixture.h"
#include "sprite.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DistortionStrategyTest : public ZKTest::DrawableFixture
{
protected:
    void SetUp() override
    {
        // The base creates the managers that the texture and the sprite file below are registered
        // with, so it runs first.
        DrawableFixture::SetUp();
        texture("normalmap", 64, 64);
        addFile("normalmaps_sprites", "normalmaps_sprites.lua",
                "explosion_normalmap = { Image0 = \"normalmap\", SrcRect0 = { 0, 0, 64, 64 } }\n"
                "fire_normalmap = { Image0 = \"normalmap\", SrcRect0 = { 0, 0, 64, 64 } }\n");
    }

    // The opacity (0..1) the strategy gives the item's sprite when drawn with `alpha`.
    static float opacity(DistortionStrategy& strategy, const DistortionItem& item, float alpha)
    {
        strategy.draw(item, alpha);
        // The colour keeps its alpha as a byte, so the result moves in steps of 1/255; the tests
        // allow one such step of error.
        return strategy.getSprite()->getColor().getAlphaByte() / 255.0f;
    }

    // The renderer's step of one item: its time runs down, then it grows.
    static void age(DistortionStrategy& strategy, DistortionItem& item, float dt)
    {
        // The strategy does not touch timeLeft; without this line the item would grow but never
        // fade.
        item.timeLeft -= dt;
        strategy.update(item, dt);
    }
};

TEST_F(DistortionStrategyTest, AnExplosionGrowsFastAndFadesOverItsDuration)
{
    DistortionFromExplosionStrategy explosion;
    explosion.initialize();
    DistortionItem item;
    item.scale.set(0.1f, 0.1f);
    item.duration = item.timeLeft = 0.5f;
    item.kind = 0;
    // The scale grows by 4 a second, 0.1 + 4 * 0.25 = 1.1, and the opacity is the share of time
    // left, 0.25 / 0.5 = 0.5, times the alpha passed to draw.
    age(explosion, item, 0.25f);
    EXPECT_FLOAT_EQ(item.scale.x, 1.1f);
    EXPECT_FLOAT_EQ(item.scale.y, 1.1f);
    EXPECT_NEAR(opacity(explosion, item, 1.0f), 0.5f, 1.0f / 255);
    EXPECT_NEAR(opacity(explosion, item, 0.5f), 0.25f, 1.0f / 255);
    age(explosion, item, 0.25f);
    EXPECT_FLOAT_EQ(item.scale.x, 2.1f);
    EXPECT_EQ(opacity(explosion, item, 1.0f), 0.0f);
    age(explosion, item, 0.016f);
    EXPECT_LT(item.timeLeft, 0.0f) << "the renderer drops it at this update";
}

TEST_F(DistortionStrategyTest, ATorchFadesInOverItsFirstSecondAndOutOverItsDuration)
{
    DistortionFromTorchStrategy torch;
    torch.initialize();
    DistortionItem item;
    item.scale.set(1.0f, 1.0f);
    item.duration = item.timeLeft = 4.0f;
    item.kind = 1;
    struct Step
    {
        float dt;
        float opacity;  // at alpha 1
        float scale;
    } steps[] = {{0.25f, 0.234375f, 1.0625f}, {0.75f, 0.75f, 1.25f}, {1.0f, 0.5f, 1.5f}, {2.0f, 0.0f, 2.0f}};
    // The steps add up on one item. Opacity is the elapsed time, capped at 1, times the share
    // left: after 0.25 s it is 0.25 * 3.75 / 4 = 0.234375. The scale grows by 0.25 a second.
    for (const Step& s : steps) {
        age(torch, item, s.dt);
        EXPECT_NEAR(opacity(torch, item, 1.0f), s.opacity, 1.0f / 255) << item.timeLeft;
        EXPECT_FLOAT_EQ(item.scale.x, s.scale);
    }

    // An item without a duration draws nothing rather than a ratio of zeros.
    DistortionItem empty;
    EXPECT_EQ(opacity(torch, empty, 1.0f), 0.0f);
    DistortionFromExplosionStrategy explosion;
    explosion.initialize();
    EXPECT_EQ(opacity(explosion, empty, 1.0f), 0.0f);
}

TEST_F(DistortionStrategyTest, TheScaledSpriteIsCentredOnTheItem)
{
    DistortionFromExplosionStrategy explosion;
    explosion.initialize();
    DistortionItem item;
    item.position.set(100.0f, 100.0f);
    item.scale.set(2.0f, 2.0f);
    item.duration = item.timeLeft = 0.5f;
    ASSERT_TRUE(renderer->beginFrame());
    device.draws.clear();
    explosion.draw(item, 1.0f);
    renderer->flush();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& d : device.draws) {
        for (unsigned i = 0; i < d.vertexCount; ++i) {
            float xy[2];
            // A vertex starts with its x and y as floats; the stride skips the rest of it.
            std::memcpy(xy, d.vertices.data() + static_cast<size_t>(i) * device.stride, sizeof xy);
            minX = std::min(minX, xy[0]);
            maxX = std::max(maxX, xy[0]);
            minY = std::min(minY, xy[1]);
            maxY = std::max(maxY, xy[1]);
        }
    }
    renderer->endFrame();
    // The 64 pixel sprite at scale 2 covers 128 pixels, so it runs from 100 - 64 = 36 to 100 + 64
    // = 164 on both axes.
    EXPECT_EQ(explosion.getSprite()->getPos().x, 36.0f);
    EXPECT_EQ(explosion.getSprite()->getPos().y, 36.0f);
    EXPECT_EQ(minX, 36.0f);
    EXPECT_EQ(minY, 36.0f);
    EXPECT_EQ(maxX, 164.0f);
    EXPECT_EQ(maxY, 164.0f);
}

} // namespace
