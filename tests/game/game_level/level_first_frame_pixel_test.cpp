// The shipped level 1 as the whole game draws it on a 1024 x 768 OpenGL
// window (Mesa's software renderer under SDL's offscreen driver): the main
// mode goes to its map and plays the level; the frames run until the field
// has settled and the move hint shows.
#include "game_level/game_level.h"

#include "animationeditor/scenenode.h"
#include "chip.h"
#include "game_application.h"
#include "game/recorded_game_fixture.h"
#include "game_field.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "hint_finder.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "platform/gl_device.h"
#include "platform_config.h"
#include "render_system.h"
#include "dialogs/dialog_window_manager.h"
#include "support/game_activity.h"
#include "support/game_window.h"
#include "support/loading_jobs.h"
#include "support/scoped_clock_source.h"
#include "support/sdl_events.h"
#include "support/media_root.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The field's frame: a picture of 540 pixels whose light rim and dark line
// end 7 pixels in; the field's grid lies inside that inner edge.
constexpr float kFrameSide = 540.0f;
constexpr float kFrameInnerEdge = 7.0f;

// The frame clock of the whole game: 33 ms a frame.
int64_t sTicks = 0;
int64_t steppedTicks()
{
    return sTicks += 33;
}

struct Shot
{
    std::vector<unsigned char> pixels;

    // Of the pixels of the box (left, top) - (right, bottom) that differ
    // from `before`, how many are lighter and how many darker.
    std::pair<int, int> lighterAndDarker(const Shot& before, int left, int top, int right, int bottom) const
    {
        std::pair<int, int> counts{0, 0};
        for (int y = std::max(0, top); y < std::min(kHeight, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(kWidth, right); ++x) {
                if (!differs(before, x, y))
                    continue;
                if (brightness(x, y) > before.brightness(x, y))
                    ++counts.first;
                else
                    ++counts.second;
            }
        return counts;
    }

    int brightness(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        return pixels[i] + pixels[i + 1] + pixels[i + 2];
    }
    bool differs(const Shot& other, int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        for (int c = 0; c < 3; ++c)
            if (std::abs(pixels[i + c] - other.pixels[i + c]) > 8)
                return true;
        return false;
    }
};

class LevelFirstFramePixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool loaded = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(loaded) << SDL_GetError();
        media = ZKTest::makeForJobs<ZKTest::MediaRootOverride>(ZK_MEDIA_DIR);
        clock = ZKTest::makeForJobs<ZKTest::ScopedClockSource>(steppedTicks, 1000);
        app = new GameApplication();
        window = ZKTest::giveWindow(app, "level", kWidth, kHeight);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        app->createDevices();
        // Made as main makes it: the modes come from it.
        platformConfig = ZKTest::makeForJobs<PlatformConfig>();
        app->create();
        // A player past the lessons: none is shown over the level.
        TutorialManager::destroyInstance();
    }
    void TearDown() override
    {
        if (app != nullptr) {
            // A load still running at the test's deadline keeps the game and
            // all the rest (loading_jobs.h).
            if (ZK::JobManager::hasInstance() &&
                !ZKTest::endLoadingJobs(*ZK::JobManager::getInstance(), ZKTest::gameActivity))
                return;
            app->shutdown();
            delete app;
            gApplication = nullptr;
        }
        platformConfig.reset();
        if (window != nullptr)
            SDL_DestroyWindow(window);
        clock.reset();
        media.reset();
    }

    // One frame of the game as its loop runs it.
    void frame()
    {
        app->update();
        app->render();
    }

    // One frame drawn by `draws`, read back before it is shown.
    Shot shot(const std::function<void()>& draws)
    {
        Shot s;
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        if (!renderer->beginFrame())
            return s;
        draws();
        renderer->endFrame();
        s.pixels = renderer->getGLDevice()->readPixels(0, 0, kWidth, kHeight);
        renderer->present();
        return s;
    }

    // Level 1 of the first part, entered from the map; frames run until the
    // level is loaded and current.
    GameLevel* playFirstLevel()
    {
        MainMode* mode = ZKTest::enterMainModeMap([this] { frame(); });
        if (mode == nullptr)
            return nullptr;
        GameStateManager* states = GameStateManager::getInstance();
        // As the play window's button does: the level is chosen and played.
        mode->selectLevel(0, 0, 0);
        GameLevel* level = states->getLevel();
        const std::string gaveUp = ZKTest::framesBesideLoads(
            [this] { frame(); }, [&] { return states->getCurrentState() == level && level->isLoaded(); }, 3000);
        EXPECT_EQ(gaveUp, "") << "the first level never came";
        return gaveUp.empty() ? level : nullptr;
    }

    ZKTest::ForJobs<ZKTest::MediaRootOverride> media;
    ZKTest::ForJobs<ZKTest::ScopedClockSource> clock;
    ZKTest::ForJobs<PlatformConfig> platformConfig;
    GameApplication* app = nullptr;
    SDL_Window* window = nullptr;
};

// The first settled frame of level 1: every pixel the field draws lies
// inside the inner edge of its frame and the grid reaches down to the
// frame's bottom; the hint's sparks over the hinted chips lighten them, as
// every effect of a level lightens the field under it.
TEST_F(LevelFirstFramePixelTest, TheFieldLiesInItsFrameAndTheHintLightensTheChips)
{
    GameLevel* level = playFirstLevel();
    ASSERT_NE(level, nullptr) << "level 1 plays";
    GameField* field = level->getField();
    ASSERT_NE(field, nullptr);
    HintFinder* hint = field->getHintFinder();
    ASSERT_NE(hint, nullptr);
    // The fade-in, the chips' appearance and then the idle period.
    for (int i = 0; i < 1000 && !hint->isShown(); ++i)
        frame();
    ASSERT_TRUE(hint->isShown()) << "the field settles and the hint shows";
    ASSERT_FALSE(hint->getHintPositions().empty());
    // A few frames into the hint, so that its sparks have come out.
    for (int i = 0; i < 20; ++i)
        frame();
    ASSERT_TRUE(hint->isShown());

    GameStateManager* states = GameStateManager::getInstance();
    const Shot withHint = shot([&] { states->render(); });
    // The same moment without the hint, and without the field at all.
    const std::vector<ZK::Vector2> hinted = hint->getHintPositions();
    hint->reset();
    const Shot withoutHint = shot([&] { states->render(); });
    const Shot sceneOnly = shot([&] {
        level->getBackgroundScene()->renderTree();
        level->getLevelScene()->renderTree();
    });
    ASSERT_FALSE(withHint.pixels.empty());

    // The frame's picture, and the box of what the field draws over it.
    AE::ISceneNode* tray = level->getLevelScene()->findChild("#tray");
    ASSERT_NE(tray, nullptr);
    const ZK::Vector2 frameAt = tray->getWorldPosition();
    const int innerLeft = static_cast<int>(frameAt.x + kFrameInnerEdge);
    const int innerTop = static_cast<int>(frameAt.y + kFrameInnerEdge);
    const int innerRight = static_cast<int>(frameAt.x + kFrameSide - kFrameInnerEdge);
    const int innerBottom = static_cast<int>(frameAt.y + kFrameSide - kFrameInnerEdge);
    const int cell = field->getCellSize();
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    // Over the whole picture of the frame (the panels round it are drawn by
    // the level's helpers, not by the field).
    const int frameLeft = std::max(0, static_cast<int>(frameAt.x));
    const int frameTop = std::max(0, static_cast<int>(frameAt.y));
    const int frameRight = std::min(kWidth, static_cast<int>(frameAt.x + kFrameSide));
    const int frameBottom = std::min(kHeight, static_cast<int>(frameAt.y + kFrameSide));
    for (int y = frameTop; y < frameBottom; ++y)
        for (int x = frameLeft; x < frameRight; ++x)
            if (withoutHint.differs(sceneOnly, x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the field draws something";
    EXPECT_GE(left, innerLeft);
    EXPECT_GE(top, innerTop) << "the first row stays below the frame's top edge at " << innerTop;
    EXPECT_LE(right, innerRight);
    EXPECT_LE(bottom, innerBottom);
    EXPECT_GT(bottom, innerBottom - cell / 2) << "the last row reaches the frame's bottom at " << innerBottom;

    // Over the hinted chips' cells the hint only adds light.
    int lighter = 0;
    int darker = 0;
    for (const ZK::Vector2& position : hinted) {
        const ZK::Vector2 centre = field->cellToScreen(position / static_cast<float>(cell));
        const int x = static_cast<int>(centre.x);
        const int y = static_cast<int>(centre.y);
        const auto [up, down] = withHint.lighterAndDarker(withoutHint, x - cell / 2, y - cell / 2, x + cell / 2,
                                                          y + cell / 2);
        lighter += up;
        darker += down;
    }
    EXPECT_GT(lighter, 20) << "the sparks show over the chips";
    EXPECT_LE(darker, lighter / 20) << lighter << " pixels lighter, " << darker << " darker";

    // So does every other effect shipped for a level, a fifth of a second
    // after it starts over the field's middle; only the meteor's trail of
    // smoke may darken what lies under it.
    struct Effect
    {
        const char* name;
        bool smoky;
    } effects[] = {
        {"chip_pop_fx", false},     {"bonus_blast_fx", false},   {"explosion_orange_tile_fx", false},
        {"wave_hor_fx", false},     {"wave_ver_fx", false},      {"wave_tl_fx", false},
        {"wave_tr_fx", false},      {"light_fx", false},         {"remove_mark_effect_fx", false},
        {"meteorite_fx", true},
    };
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    const ZK::Vector2 middle = field->cellToScreen(ZK::Vector2(6.0f, 6.0f));
    for (const Effect& effect : effects) {
        SCOPED_TRACE(effect.name);
        ZK::ParticleFX* fx = particles->createParticleFX(effect.name, false);
        ASSERT_NE(fx, nullptr);
        fx->mPosition = middle;
        fx->reset();
        for (int i = 0; i < 4; ++i)
            fx->update(0.05f);
        const Shot withEffect = shot([&] {
            states->render();
            fx->render();
        });
        particles->releaseParticleFX(fx);
        const int x = static_cast<int>(middle.x);
        const int y = static_cast<int>(middle.y);
        const auto [lit, dimmed] =
            withEffect.lighterAndDarker(withoutHint, x - 4 * cell, y - 4 * cell, x + 4 * cell, y + 4 * cell);
        EXPECT_GT(lit, 20) << "the effect shows";
        if (!effect.smoky) {
            EXPECT_LE(dimmed, lit / 20) << lit << " pixels lighter, " << dimmed << " darker";
        }
    }
}

// A chip coming in from the hidden row above the field draws nothing above
// the top edge of row 1: it slides out from behind the frame's top. Two
// frames of the same moment are compared, one with a chip of row 1 lifted
// up to where a falling-in chip passes, one with it at home.
TEST_F(LevelFirstFramePixelTest, AChipFallingInDrawsNothingAboveTheFieldsTopEdge)
{
    GameLevel* level = playFirstLevel();
    ASSERT_NE(level, nullptr) << "level 1 plays";
    GameField* field = level->getField();
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 1000 && !(field->hasBegun() && !field->isFalling() && !field->hasEmptyOrFallingCells()); ++i)
        frame();
    ASSERT_TRUE(field->hasBegun()) << "the chips have come in";
    const int column = 5;
    Cell* cell = field->getCell(column, 1);
    ASSERT_NE(cell, nullptr);
    Chip* chip = cell->mChip;
    ASSERT_NE(chip, nullptr);
    const ZK::Vector2 home = chip->mPosition;
    const int size = field->getCellSize();
    const ZK::Vector2 corner = field->cellToScreen(ZK::Vector2(static_cast<float>(column), 1.0f));
    const int left = static_cast<int>(corner.x);
    const int edge = static_cast<int>(corner.y);

    GameStateManager* states = GameStateManager::getInstance();
    const Shot atHome = shot([&] { states->render(); });
    ASSERT_FALSE(atHome.pixels.empty());
    // The middle of the hidden row, and a fifth of the way into row 1 (the
    // chip's top then lies where the frame is).
    for (const float row : {0.5f, 1.2f}) {
        SCOPED_TRACE(testing::Message() << "the chip's centre at row " << row);
        chip->mPosition = ZK::Vector2(home.x, row);
        const Shot lifted = shot([&] { states->render(); });
        chip->mPosition = home;
        int above = 0;
        for (int y = std::max(0, edge - size); y < edge; ++y)
            for (int x = left - 4; x < left + size + 4; ++x)
                above += lifted.differs(atHome, x, y) ? 1 : 0;
        EXPECT_EQ(above, 0) << "pixels of the chip above the top edge at " << edge;
        if (row > 1.0f) {
            int below = 0;
            for (int y = edge; y < edge + size / 2; ++y)
                for (int x = left; x < left + size; ++x)
                    below += lifted.differs(atHome, x, y) ? 1 : 0;
            EXPECT_GT(below, 20) << "the part below the edge shows";
        }
    }
}

// The marked group's select look on level 1 as the game draws it: shown
// while the pointer lies over the group, and the group looks like an
// unmarked one once the pointer leaves the field or the level's menu opens
// over it. Each look is compared with the same moment drawn without marks.
TEST_F(LevelFirstFramePixelTest, TheMarkedGroupIsLitOnlyUnderThePointer)
{
    GameLevel* level = playFirstLevel();
    ASSERT_NE(level, nullptr) << "level 1 plays";
    GameField* field = level->getField();
    ASSERT_NE(field, nullptr);
    // No hint comes up meanwhile: its sparks would lie over the chips.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            field->setIdleTime(0.0f);
            field->getHintFinder()->reset();
            frame();
        }
    };
    for (int i = 0; i < 1000 && !(field->hasBegun() && !field->isFalling() && !field->hasEmptyOrFallingCells()); ++i)
        step(1);
    ASSERT_TRUE(field->hasBegun()) << "the chips have come in";
    // The first group from the bottom, marked as after a click on it.
    Point at(-1, -1);
    for (int y = field->getHeight(); y >= 1 && at.x < 0; --y)
        for (int x = 0; x < field->getWidth() && at.x < 0; ++x)
            if (field->markGroup(field->getCell(x, y), false) >= 2)
                at = Point(x, y);
    ASSERT_GE(at.x, 0) << "level 1 has a group";
    field->setLastClickedCell(at);
    const int size = field->getCellSize();
    auto pointAt = [&](const ZK::Vector2& point) {
        ZK::InputManager::getInstance()->handleEvent(
            ZKTest::mouseMotion(static_cast<int>(point.x), static_cast<int>(point.y)));
        step(2);
    };
    const ZK::Vector2 onGroup =
        field->cellToScreen(ZK::Vector2(static_cast<float>(at.x) + 0.5f, static_cast<float>(at.y) + 0.5f));
    pointAt(onGroup);
    std::vector<Chip*> group;
    for (Chip* chip : field->getChips())
        if (chip->mMarked && !chip->mDead)
            group.push_back(chip);
    ASSERT_GE(group.size(), 2u) << "the group is marked";

    GameStateManager* states = GameStateManager::getInstance();
    // Pixels of the group's cells that differ from the same moment drawn
    // with no chip marked.
    auto lit = [&]() {
        const Shot drawn = shot([&] { states->render(); });
        for (Chip* chip : group)
            chip->mMarked = false;
        const Shot unmarked = shot([&] { states->render(); });
        for (Chip* chip : group)
            chip->mMarked = true;
        int differing = 0;
        for (Chip* chip : group) {
            const ZK::Vector2 centre = field->cellToScreen(chip->mPosition);
            for (int y = static_cast<int>(centre.y) - size / 2; y < static_cast<int>(centre.y) + size / 2; ++y)
                for (int x = static_cast<int>(centre.x) - size / 2; x < static_cast<int>(centre.x) + size / 2; ++x)
                    differing += drawn.differs(unmarked, x, y) ? 1 : 0;
        }
        return differing;
    };
    EXPECT_GT(lit(), 20) << "the pointer over the group lights it";
    // Off the field: above its top edge.
    pointAt(field->cellToScreen(ZK::Vector2(static_cast<float>(at.x) + 0.5f, 0.5f)));
    ASSERT_TRUE(group.front()->mMarked) << "the marks stay";
    EXPECT_EQ(lit(), 0) << "the pointer off the field";
    pointAt(onGroup);
    EXPECT_GT(lit(), 20) << "back over the group";
    // The level's menu over the field, the pointer still over the group.
    level->onShowIngameMenu();
    step(2);
    ASSERT_TRUE(DialogWindowManager::getInstance()->hasShownWindows()) << "the menu opens";
    pointAt(onGroup);
    EXPECT_FALSE(field->isGroupLit());
    EXPECT_EQ(lit(), 0) << "the menu over the level";
}

} // namespace
