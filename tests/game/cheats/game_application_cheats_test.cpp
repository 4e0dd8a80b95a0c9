// The application's developer keys in the cheats build: F11 shows and hides
// the statistics overlay, F10 slows every update down, F3 switches the
// wire-frame fill. This program links the cheats build.
#include "game_application.h"

#include "game/recorded_game_fixture.h"
#include "game_properties.h"
#include "render_system.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using ZKTest::RecordedGameTest;

// The design (1024x768) in a 1600x768 window stands between bars of 288
// pixels: the overlay's lines start at the window's left edge, inside the
// left bar, one every 20 pixels from 20 down to 280.
TEST_F(RecordedGameTest, F11ShowsTheFourteenStatisticsLinesFromTheWindowsLeftEdge)
{
    start(1600, 768);
    GameProperties::getInstance()->getProfile()->setGameCursor(false);
    const float left = 0.0f;
    // The height of every letter of the statistics font.
    const float kGlyphHeight = 19.0f;
    EXPECT_TRUE(quadTopsAt(render(), device.stride, left, kGlyphHeight).empty()) << "no overlay before F11";

    tap(SDL_SCANCODE_F11);
    const std::vector<float> tops = quadTopsAt(render(), device.stride, left, kGlyphHeight);
    std::vector<float> expected;
    for (int line = 1; line <= 14; ++line)
        expected.push_back(20.0f * static_cast<float>(line));
    EXPECT_EQ(tops, expected) << "one line's first letter at each step";
    EXPECT_EQ(quadTopsAt(render(), device.stride, left, kGlyphHeight), expected) << "the overlay stays";

    tap(SDL_SCANCODE_F11);
    EXPECT_TRUE(quadTopsAt(render(), device.stride, left, kGlyphHeight).empty()) << "F11 again hides it";
}

TEST_F(RecordedGameTest, F10SlowsEveryUpdateUntilPressedAgainAndF3SwitchesWireframe)
{
    start(1024, 768);
    ASSERT_FALSE(app->areUpdatesSlowed());
    tap(SDL_SCANCODE_F10);
    EXPECT_TRUE(app->areUpdatesSlowed());
    for (int frame = 0; frame < 3; ++frame) {
        const auto before = std::chrono::steady_clock::now();
        app->onUpdate();
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50)) << "update " << frame;
    }
    tap(SDL_SCANCODE_F10);
    EXPECT_FALSE(app->areUpdatesSlowed()) << "F10 again lets updates run at once";

    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    ASSERT_FALSE(renderer->isWireframe());
    tap(SDL_SCANCODE_F3);
    EXPECT_TRUE(renderer->isWireframe());
    app->onUpdate();
    EXPECT_TRUE(renderer->isWireframe()) << "a key let go once switches once";
    tap(SDL_SCANCODE_F3);
    EXPECT_FALSE(renderer->isWireframe());
}

} // namespace
