// The main menu as the whole game draws it over the shipped content (Mesa's
// software renderer under SDL's off-screen driver), in landscape and over
// the content turned upright, each in a window of its design's size.
#include "timer_manager.h"

#include "support/off_screen_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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

// Runs the game over `media` past its logos (a click skips each) to the main
// menu, lets the menu stand a second, and reads its frame.
Frame drawMenu(const std::string& media)
{
    Frame drawn;
    ZK::setClockSource(menuTicks, 1000);
    {
        ZKTest::OffScreenGame game(media);
        if (game.started()) {
            const bool shown = game.reachMainMenu(30, 3000, [&game] { game.runFrame(); });
            EXPECT_TRUE(shown) << "the main menu comes";
            if (shown) {
                drawn.rgba = game.readPixels();
                drawn.width = game.width();
                drawn.height = game.height();
            }
        }
    }
    ZK::setClockSource(nullptr, 0);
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
    ZKTest::TempDir upright;
    const std::string folder = ZKTest::writeUprightMedia(upright, ZK_MEDIA_DIR);
    ASSERT_FALSE(folder.empty());
    const Frame drawn = drawMenu(folder);
    EXPECT_EQ(drawn.width, 768);
    expectSkyTopKeepsItsColour(drawn);
}

} // namespace
