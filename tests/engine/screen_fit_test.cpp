/*
 * Checks how a picture of a given design size is scaled and centred in a window. A table of
 * windows goes through computeFit, and a window of no size goes through getScreenFit. Each fit
 * runs under an override with the same design size, which is taken away at the end so that it does
 * not leak into later tests.
 */
#include "render_system.h"

#include <gtest/gtest.h>

namespace {

using ZK::RenderSystem;
using ZK::ScreenFitSettings;
using ZK::Vector2;

struct FitCase
{
    const char* name;
    int designW, designH;
    float windowW, windowH;
    int fitType;
    float zoom, minimalAspect;
    float sizeX, sizeY, offsetX, offsetY, scale;
};

TEST(ScreenFitTest, EveryFitTypeWindowBiggerAndSmallerAndPortrait)
{
    // For fit type 0 the smaller factor wins: 64x48 in 160x96 gives 2.5 and 2, so 128x96 with 16
    // spare on each side. For 1280x720 in 1024x768, an aspect of 1.333 below a minimum of 1.5
    // raises the height factor 1.0667 by 1.125 to 1.2, and both offsets turn negative.
    const FitCase cases[] = {
        {"bars left and right", 1024, 768, 1280, 768, 0, 1, 1.33f, 1024, 768, 128, 0, 1},
        {"bars above and below", 1024, 768, 1024, 1024, 0, 1, 1.33f, 1024, 768, 0, 128, 1},
        {"smaller window keeps the aspect", 1024, 768, 512, 512, 0, 1, 1.33f, 512, 384, 0, 64, 0.5f},
        {"bigger window", 64, 48, 160, 96, 0, 1, 1.33f, 128, 96, 16, 0, 2},
        {"fit height, sides cut", 1280, 720, 1024, 768, 1, 1, 1.33f, 1365.3334f, 768, -170.6667f, 0, 1.0666667f},
        {"below the minimal aspect", 1280, 720, 1024, 768, 1, 1, 1.5f, 1536, 864, -256, -48, 1.2f},
        {"zoomed", 1280, 720, 1024, 768, 2, 1.1f, 1.33f, 1501.8667f, 844.8f, -238.9333f, -38.4f, 1.1733333f},
        {"fit type 1 ignores the zoom", 1280, 720, 1024, 768, 1, 2, 1.33f, 1365.3334f, 768, -170.6667f, 0, 1.0666667f},
        {"portrait design in a landscape window", 768, 1024, 1024, 768, 0, 1, 1.33f, 576, 768, 224, 0, 0.75f},
        {"portrait design in a tall window", 768, 1024, 768, 2048, 0, 1, 1.33f, 768, 1024, 0, 512, 1},
    };
    for (const FitCase& c : cases) {
        ScreenFitSettings settings;
        settings.designWidth = c.designW;
        settings.designHeight = c.designH;
        RenderSystem::setScreenFitOverride(&settings);
        Vector2 size, offset;
        float scale = 0;
        RenderSystem::computeFit(Vector2(float(c.designW), float(c.designH)), Vector2(c.windowW, c.windowH), c.fitType,
                                 c.zoom, c.minimalAspect, size, offset, scale);
        EXPECT_NEAR(size.x, c.sizeX, 0.01f) << c.name;
        EXPECT_NEAR(size.y, c.sizeY, 0.01f) << c.name;
        EXPECT_NEAR(offset.x, c.offsetX, 0.01f) << c.name;
        EXPECT_NEAR(offset.y, c.offsetY, 0.01f) << c.name;
        EXPECT_NEAR(scale, c.scale, 0.0001f) << c.name;
    }
    RenderSystem::setScreenFitOverride(nullptr);
}

TEST(ScreenFitTest, MinimisedWindowFitsToNothing)
{
    ScreenFitSettings settings;
    settings.designWidth = 64;
    settings.designHeight = 48;
    RenderSystem::setScreenFitOverride(&settings);
    // Starting from 1 shows that the zeros checked below were written by the call.
    Vector2 size(1, 1), offset(1, 1);
    float scale = 1;
    RenderSystem::getScreenFit(0, 0, size, offset, scale);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(scale, 0.0f);
    RenderSystem::setScreenFitOverride(nullptr);
}

} // namespace
