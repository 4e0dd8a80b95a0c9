// The main menu and the cut-scenes' backdrop as the whole game draws them
// over the shipped content (Mesa's software renderer under SDL's off-screen
// driver), in landscape and over the content turned upright, each in a
// window of its design's size, and between black bars in a window of the
// other shape.
#include "game/shipped_cut_scenes.h"
#include "movies/movie_state.h"
#include "render_system.h"
#include "timer_manager.h"

#include "support/game_activity.h"
#include "support/loading_jobs.h"
#include "support/off_screen_game.h"
#include "support/scoped_clock_source.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

int64_t sMenuTicks = 0;
int64_t menuTicks()
{
    return sMenuTicks += 33;
}

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // top row first

    const unsigned char* at(int x, int y) const
    {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
};

Frame readFrame(const ZKTest::OffScreenGame& game)
{
    return Frame{game.width(), game.height(), game.readPixels()};
}

// Runs the game over `media` (in a window of `windowWidth` x `windowHeight`,
// or of the design's size) past its logos (a click skips each) to the main
// menu, lets the menu stand a second, and hands the game to `then`.
void runToMenu(const std::string& media, const std::function<void(ZKTest::OffScreenGame&)>& then, int windowWidth = 0,
               int windowHeight = 0)
{
    // Kept with the game for a load left running (loading_jobs.h).
    const ZKTest::ForJobs<ZKTest::ScopedClockSource> clock =
        ZKTest::makeForJobs<ZKTest::ScopedClockSource>(menuTicks, 1000);
    ZKTest::OffScreenGame game(media, windowWidth, windowHeight);
    if (game.started()) {
        const bool shown = game.reachMainMenu(30, 3000, [&game] { game.runFrame(); });
        EXPECT_TRUE(shown) << "the main menu comes; " << ZKTest::gameActivity();
        if (shown)
            then(game);
    }
}

Frame drawMenu(const std::string& media)
{
    Frame drawn;
    runToMenu(media, [&drawn](ZKTest::OffScreenGame& game) { drawn = readFrame(game); });
    return drawn;
}

// The sky is a small picture stretched over the whole screen, dark blue at
// its top and pink at its bottom: its top rows are the dark blue of the rows
// below them, with nothing of the pink of its bottom edge.
void expectSkyTopKeepsItsColour(const Frame& drawn)
{
    ASSERT_FALSE(drawn.rgba.empty());
    for (int x : {2, drawn.width / 4, drawn.width - 3}) {
        const unsigned char* below = drawn.at(x, 12);
        EXPECT_LT(below[0], 50) << "x " << x << ": row 12 is the sky's dark blue";
        for (int y = 0; y < 8; ++y) {
            const unsigned char* p = drawn.at(x, y);
            SCOPED_TRACE("x " + std::to_string(x) + ", row " + std::to_string(y));
            EXPECT_NEAR(p[0], below[0], 3);
            EXPECT_NEAR(p[1], below[1], 3);
            EXPECT_NEAR(p[2], below[2], 3);
        }
    }
}

TEST(ShippedMainMenuPixelTest, TheSkysTopRowsAreItsTopColourInLandscape)
{
    const Frame drawn = drawMenu(ZK_MEDIA_DIR);
    EXPECT_EQ(drawn.width, 1024);
    expectSkyTopKeepsItsColour(drawn);
}

TEST(ShippedMainMenuPixelTest, TheSkysTopRowsAreItsTopColourUpright)
{
    const ZKTest::ForJobs<ZKTest::TempDir> upright = ZKTest::makeForJobs<ZKTest::TempDir>();
    const std::string folder = ZKTest::writeUprightMedia(*upright, ZK_MEDIA_DIR);
    ASSERT_FALSE(folder.empty());
    const Frame drawn = drawMenu(folder);
    EXPECT_EQ(drawn.width, 768);
    expectSkyTopKeepsItsColour(drawn);
}

// The window's rectangle that shows the design area.
struct Area
{
    int left, top, right, bottom; // right and bottom excluded
};

Area designArea(const ZKTest::OffScreenGame& game)
{
    ZK::Vector2 size;
    ZK::Vector2 offset;
    float scale = 0.0f;
    ZK::RenderSystem::getScreenFit(game.width(), game.height(), size, offset, scale);
    return {static_cast<int>(offset.x), static_cast<int>(offset.y), static_cast<int>(offset.x + size.x),
            static_cast<int>(offset.y + size.y)};
}

// The water lies along the bottom of the design area: its last three rows
// are the water's deep blue across the whole width (the sky above it is
// pink at its bottom), and the bars around the area stay black.
void expectWaterAlongTheBottom(const Frame& drawn, const Area& area, const std::string& when)
{
    ASSERT_FALSE(drawn.rgba.empty());
    SCOPED_TRACE(when);
    int skyShown = 0;
    std::string first;
    for (int y = area.bottom - 3; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const unsigned char* p = drawn.at(x, y);
            if (p[2] < p[0] + 60) {
                if (skyShown++ == 0)
                    first = "x " + std::to_string(x) + ", row " + std::to_string(y) + ": " + std::to_string(p[0]) +
                            "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
            }
        }
    EXPECT_EQ(skyShown, 0) << "pixels of the bottom rows not water, the first at " << first;
    int barLit = 0;
    for (int y = area.bottom - 3; y < std::min(drawn.height, area.bottom + 3); ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const bool onBar = x < area.left || x >= area.right || y >= area.bottom;
            const unsigned char* p = drawn.at(x, y);
            if (onBar && p[0] + p[1] + p[2] != 0)
                ++barLit;
        }
    EXPECT_EQ(barLit, 0) << "pixels of the bars beside or below the design area are not black";
}

// Four frames, sixteen frames apart: the waves at four phases.
void expectWaterAlongTheBottomAsItWaves(ZKTest::OffScreenGame& game, const std::string& screen)
{
    const Area area = designArea(game);
    for (int sample = 0; sample < 4; ++sample) {
        for (int i = 0; i < 16; ++i)
            game.runFrame();
        expectWaterAlongTheBottom(readFrame(game), area, screen + ", sample " + std::to_string(sample));
    }
}

// The main menu's water, then every cut-scene's, reaches the bottom of the
// design area whole while its surface waves: landscape and upright, each in
// a window of its shape and between bars in one of the other shape.
TEST(ShippedMainMenuPixelTest, TheWaterCoversTheBottomRowsAsItWaves)
{
    const ZKTest::ForJobs<ZKTest::TempDir> upright = ZKTest::makeForJobs<ZKTest::TempDir>();
    const std::string uprightFolder = ZKTest::writeUprightMedia(*upright, ZK_MEDIA_DIR);
    ASSERT_FALSE(uprightFolder.empty());
    struct Case
    {
        const char* name;
        std::string media;
        int windowWidth;
        int windowHeight;
    } cases[] = {
        {"landscape", ZK_MEDIA_DIR, 0, 0},
        {"upright", uprightFolder, 0, 0},
        {"upright between bars", uprightFolder, 1024, 768},
        {"landscape between bars", ZK_MEDIA_DIR, 768, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runToMenu(
            c.media,
            [](ZKTest::OffScreenGame& game) {
                expectWaterAlongTheBottomAsItWaves(game, "main menu");
                GameStateManager* states = GameStateManager::getInstance();
                MovieState* movie = states->getMovieState();
                for (const std::string& scene : ZKTest::shippedCutScenes()) {
                    movie->setScene(scene);
                    states->setState("MovieState");
                    const std::string gaveUp = ZKTest::framesBesideLoads(
                        [&game] { game.runFrame(); },
                        [&] { return states->getCurrentState() == movie && movie->isLoaded(); }, 3000);
                    ASSERT_EQ(gaveUp, "") << scene;
                    expectWaterAlongTheBottomAsItWaves(game, scene);
                }
            },
            c.windowWidth, c.windowHeight);
    }
}

} // namespace
