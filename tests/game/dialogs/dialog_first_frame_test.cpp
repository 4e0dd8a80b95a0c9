// The first frame of every shipped dialog draws what its next frame draws:
// the same textures with as many vertices (its colours aside: it fades in).
// The whole game over the shipped content on a stepped 30 Hz clock, its
// frames run as the application runs them, in landscape and upright. Each
// state of every shipped dialog is opened as its owner opens it, inside a
// frame's update of the game states, where the map, the level and their
// lessons open their dialogs (after the dialogs' own update); the level
// start dialog also as the player opens it, by a click on a level's button
// of the map, and as the map opens it by itself after a win's "Next". What
// the dialog draws is read by drawing its tree alone after each frame: the
// map under it has effects of its own, which change from frame to frame. On
// the stepped clock the dialog's own animations (its fade, a particle
// effect, a counter) take the same steps in every run, and no shipped dialog
// needs a part of it left out of the comparison.
#include "game/dialogs/shipped_dialog_states.h"
#include "game/recorded_game_fixture.h"
#include "support/media_root.h"
#include "support/temp_dir.h"

#include "dialogs/buy_heart_window.h"
#include "dialogs/dialog_window.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/everyday_bonus_window.h"
#include "dialogs/play_level_window.h"
#include "job_manager.h"
#include "map/main_mode_map_state.h"
#include "render_system.h"
#include "timer_manager.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace {

// A frame is one tick of a 30 Hz clock.
std::atomic<int64_t> gDialogFrameTicks{0};
int64_t dialogFrameTicks()
{
    return gDialogFrameTicks.load();
}

// A lesson that never shows: its update, in the game states' update of a
// frame, runs what the test hands it.
class OpeningLesson : public TutorialLesson
{
public:
    explicit OpeningLesson(TutorialLessonListener* listener, std::function<void()>* pending)
        : TutorialLesson(listener), mPending(pending)
    {
    }
    void onGameEvent(GameEvent&) override {}
    void update(float) override
    {
        if (*mPending)
            std::exchange(*mPending, nullptr)();
    }

private:
    std::function<void()>* mPending;
};

struct DialogOrientation
{
    const char* name;
    bool upright;
    int windowWidth;
    int windowHeight;
};

void PrintTo(const DialogOrientation& orientation, std::ostream* out)
{
    *out << orientation.name;
}

class DialogFirstFrameTest : public ZKTest::RecordedGameTest, public testing::WithParamInterface<DialogOrientation>
{
protected:
    void SetUp() override
    {
        gDialogFrameTicks = 0;
        ZK::setClockSource(dialogFrameTicks, 30);
        std::string media = ZK_MEDIA_DIR;
        if (GetParam().upright) {
            media = ZKTest::writeUprightMedia(uprightFolder, ZK_MEDIA_DIR);
            ASSERT_FALSE(media.empty());
        }
        start(GetParam().windowWidth, GetParam().windowHeight, media);
        mode = ZKTest::enterMainModeMap([this] { frame(); });
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->getMapState() != nullptr && mode->getMapState()->isLoaded());
    }
    void TearDown() override
    {
        RecordedGameTest::TearDown();
        ZK::setClockSource(nullptr, 0);
    }

    // One frame of the application; the loads it began end before the next.
    void frame()
    {
        update();
        render();
    }
    void update()
    {
        ++gDialogFrameTicks;
        app->update();
    }
    void render()
    {
        app->render();
        for (int i = 0; i < 20000 && ZK::JobManager::getInstance()->update() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Runs `fill` inside the update of a frame, as the game opens its
    // dialogs, and leaves that frame to be drawn by checkFirstFrame.
    void openInUpdate(const std::function<void()>& fill)
    {
        if (!lessonAdded) {
            auto* sequence = new TutorialSequence("dialog_opening_test");
            sequence->appendLesson(new OpeningLesson(sequence, &pendingFill));
            TutorialManager::getInstance()->addSequence(sequence);
            lessonAdded = true;
        }
        pendingFill = fill;
        update();
        if (pendingFill)
            ADD_FAILURE() << "the frame's update opened the dialog";
        pendingFill = nullptr;
        toDraw = true;
    }

    // What the dialog's tree draws as the last frame left it.
    ZKTest::VerticesByTexture drawnBy(DialogWindow& dialog)
    {
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        if (dialog.getWidget() == nullptr || !renderer->beginFrame())
            return {};
        renderer->flush();
        device.draws.clear();
        dialog.getWidget()->render();
        renderer->flush();
        const ZKTest::VerticesByTexture drawn = ZKTest::verticesByTexture(device.draws);
        dialog.getWidget()->clearDrawnMarks();
        renderer->endFrame();
        return drawn;
    }

    // The dialog, opened, comes to its first frame that draws anything of
    // it, which is held against the next one: the differences, if any.
    void checkFirstFrame(DialogWindow& dialog, const std::string& name)
    {
        ZKTest::VerticesByTexture first;
        // The frame the dialog opened in, when its update is run already.
        if (std::exchange(toDraw, false)) {
            render();
            first = drawnBy(dialog);
        }
        for (int i = 0; i < 100 && first.empty(); ++i) {
            frame();
            first = drawnBy(dialog);
        }
        if (first.empty()) {
            ADD_FAILURE() << name << " is drawn";
            return;
        }
        frame();
        const std::string differences = ZKTest::vertexDifferences(first, drawnBy(dialog));
        if (!differences.empty())
            unlike.push_back(name + ": " + differences);
        ++checked;
    }

    // Lets the dialog open to its end and closes it (unless it closes
    // itself as it has opened).
    void close(DialogWindow& dialog)
    {
        for (int i = 0; i < 200 && dialog.getState() == DialogWindow::kShowing; ++i)
            frame();
        ASSERT_NE(dialog.getState(), DialogWindow::kShowing) << "the dialog opens";
        dialog.hide();
        for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kHidden; ++i)
            frame();
        ASSERT_EQ(dialog.getState(), DialogWindow::kHidden) << "the dialog closes";
    }

    ZKTest::TempDir uprightFolder;
    MainMode* mode = nullptr;
    // Dialog states whose first frame drew otherwise than their second.
    std::vector<std::string> unlike;
    int checked = 0;
    // What the opening lesson runs in the next update, and whether it is in
    // the tutorial.
    std::function<void()> pendingFill;
    bool lessonAdded = false;
    // A frame updated and not drawn yet.
    bool toDraw = false;
};

TEST_P(DialogFirstFrameTest, EveryShippedDialogDrawsItsWholeContentFromItsFirstFrame)
{
    ZKTest::ShippedDialogStates states(*mode, [this](const std::function<void()>& fill) { openInUpdate(fill); });
    states.forEach([&](DialogWindow& dialog, const std::string& state) {
        SCOPED_TRACE(state);
        checkFirstFrame(dialog, state);
        close(dialog);
    });
    // The dialogs the walk leaves out, each opened as its owner opens it:
    // the calendar (as the map does), the purchase of a life (which, with
    // the player's lives full, closes itself once open) and the message of
    // a friend passed. (The holiday offer opens only during a discount,
    // which this store never runs.)
    auto calendar = std::make_unique<EverydayBonusWindow>();
    openInUpdate([&] { calendar->refresh(); });
    checkFirstFrame(*calendar, "the calendar");
    close(*calendar);
    auto life = std::make_unique<BuyHeartWindow>(mode);
    openInUpdate([&] { life->show(true); });
    checkFirstFrame(*life, "the purchase of a life");
    close(*life);
    auto passed = std::make_unique<FriendPassedWnd>();
    openInUpdate([&] { passed->setFriend(mode->findLevelById(0), 900, LevelInfo::Result{1, 500}); });
    checkFirstFrame(*passed, "a friend passed");
    close(*passed);

    EXPECT_GT(checked, 3) << "the states were shown";
    EXPECT_TRUE(unlike.empty()) << "first frames unlike the next: " << testing::PrintToString(unlike);
}

// The player clicks the first level's button on the map, again and again:
// each time the start dialog's first frame shows the goals and the silver.
TEST_P(DialogFirstFrameTest, LevelStartDialogOpenedFromTheMapShowsItsGoalsFromItsFirstFrame)
{
    MainModeMapState* map = mode->getMapState();
    PlayLevelWindow* play = mode->getPlayLevelWindow();
    ASSERT_NE(play, nullptr);
    ZK::InputManager* input = ZK::InputManager::getInstance();
    for (int opening = 0; opening < 4; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        // The map settles: nothing flies, walks or opens, and the camera
        // has stood still for a second.
        int still = 0;
        for (int i = 0; i < 600 && still < 30; ++i) {
            const ZK::Vector2 camera = map->getCameraPosition();
            frame();
            const bool settled = map->getAvatarState() == 0 && !map->isAwardPending() && !map->isDragging() &&
                                 !map->hasInertia() && !DialogWindowManager::getInstance()->hasShownWindows() &&
                                 camera == map->getCameraPosition();
            still = settled ? still + 1 : 0;
        }
        ASSERT_EQ(still, 30) << "the map settles";
        const ZK::Vector2 at = ZKTest::mapNodeOnWorkspace(map, map->getRecords().at(0).buttons.at(0));
        const SDL_Event down = mouseAt(true, at, SDL_BUTTON_LEFT);
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        // Held a few frames, as a player's click is.
        for (int i = 0; i < 10; ++i)
            frame();
        input->handleEvent(mouseAt(false, at, SDL_BUTTON_LEFT));
        checkFirstFrame(*play, "the first level's start dialog, opening " + std::to_string(opening));
        const ZK::Vector2 now = ZKTest::mapNodeOnWorkspace(map, map->getRecords().at(0).buttons.at(0));
        ASSERT_NE(play->getState(), DialogWindow::kHidden)
            << "the click opened the dialog; the map dragged " << map->isDragging() << ", thrown "
            << map->hasInertia() << ", its avatar in state " << map->getAvatarState() << "; the button at " << at.x
            << ", " << at.y << " when clicked, at " << now.x << ", " << now.y << " now";
        close(*play);
    }
    EXPECT_EQ(checked, 4);
    EXPECT_TRUE(unlike.empty()) << "first frames unlike the next: " << testing::PrintToString(unlike);
}

// Back on the map after a win's "Next", the map opens the next level's start
// dialog by itself (here for a level won before: no walk of the avatar).
TEST_P(DialogFirstFrameTest, LevelStartDialogTheMapOpensAfterAWinShowsItsGoalsFromItsFirstFrame)
{
    MainModeMapState* map = mode->getMapState();
    PlayLevelWindow* play = mode->getPlayLevelWindow();
    ASSERT_NE(play, nullptr);
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_EQ(play->getState(), DialogWindow::kHidden);
    map->setReturnFlags(true, false);
    checkFirstFrame(*play, "the next level's start dialog");
    ASSERT_NE(play->getLevel(), nullptr);
    EXPECT_EQ(play->getLevel()->getTitle(), "LEVEL_TITLE_2") << "the dialog of the level after the avatar's";
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(unlike.empty()) << "first frames unlike the next: " << testing::PrintToString(unlike);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DialogFirstFrameTest,
                         testing::Values(DialogOrientation{"Landscape", false, 1024, 768},
                                         DialogOrientation{"Upright", true, 768, 1024}),
                         [](const testing::TestParamInfo<DialogOrientation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
