// Every shipped dialog fades in as a whole: each frame of its opening draws
// every part it draws once it is shown, each at the dialog's own alpha, at
// its first opening in the process and again when it is opened once more
// (a dialog is made once and reused). A part is a quad as the recording
// device receives it: its texture, the part of the texture and the box it
// covers; the dialog's alpha is its "#dialog" group's, which its "show"
// marker fades. What it draws once shown is read in the frame its opening
// ends and held against the next: a part drawn there at another share of the
// dialog's alpha (stars, a counted number, an effect) comes in on its own
// after the opening and is left out.
//
// The whole game over the shipped content on a stepped 30 Hz clock, its
// frames run as the application runs them, in landscape and upright. Each
// state of every shipped dialog is opened as its owner opens it, inside a
// frame's update of the game states, where the map, the level and their
// lessons open their dialogs (after the dialogs' own update); the level
// start dialog also as the player opens it, by a click on a level's button
// of the map, and as the map opens it by itself after a win's "Next". What
// the dialog draws is read by drawing its tree alone after each frame: the
// map under it has effects of its own, which change from frame to frame.
// No control of a dialog (button, check box, scene list) is on while it
// opens.
#include "game/dialogs/shipped_dialog_states.h"
#include "game/recorded_game_fixture.h"
#include "support/media_root.h"

#include "animationeditor/scenenode.h"
#include "dialogs/authors_window.h"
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
#include "vertex_buffer.h"

#include "support/game_activity.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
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

// One quad drawn: its texture, the part of the texture (coordinates in
// 1/4096ths) and the box it covers (whole target pixels).
struct DrawnPart
{
    unsigned texture = 0;
    std::array<int, 4> uv{};
    std::array<int, 4> box{};
    bool operator<(const DrawnPart& o) const
    {
        return std::tie(texture, uv, box) < std::tie(o.texture, o.uv, o.box);
    }
};

// Each part a frame drew with the alpha of each of its copies (a body is
// drawn twice), highest first.
using DrawnParts = std::map<DrawnPart, std::vector<int>>;

// What the dialog's tree drew in one frame, and the dialog's own alpha then
// (0 to 1).
struct DialogFrame
{
    DrawnParts parts;
    float alpha = 0.0f;
};

// A part's alpha is the product of its own and its groups' down to the
// dialog's, each product of bytes rounded down (255 times a loses one): a
// part drawn some levels below the dialog's group falls short of its share
// of the dialog's alpha by up to one a level (6 for a list's rows).
constexpr int kAlphaSlack = 8;

DrawnParts partsOf(const std::vector<RecordingRenderDevice::Draw>& draws, unsigned stride)
{
    const ZK::VertexLayout layout = ZK::VertexLayout::compute(ZK::kDefaultVertexFormat);
    DrawnParts parts;
    if (stride != layout.stride) {
        ADD_FAILURE() << "the device's vertices are " << stride << " bytes, not the engine's " << layout.stride;
        return parts;
    }
    for (const RecordingRenderDevice::Draw& d : draws) {
        if (d.lines)
            continue;
        for (unsigned q = 0; q + 4 <= d.vertexCount; q += 4) {
            float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
            float uv[4] = {1e9f, 1e9f, -1e9f, -1e9f};
            int alpha = 0;
            for (unsigned v = q; v < q + 4; ++v) {
                const unsigned char* vertex = d.vertices.data() + static_cast<std::size_t>(v) * stride;
                float xy[2];
                float st[2];
                std::uint32_t argb = 0;
                std::memcpy(xy, vertex + layout.positionOffset(), sizeof xy);
                std::memcpy(st, vertex + layout.texCoordOffset(), sizeof st);
                std::memcpy(&argb, vertex + layout.colorOffset(), sizeof argb);
                for (int k = 0; k < 2; ++k) {
                    box[k] = std::min(box[k], xy[k]);
                    box[k + 2] = std::max(box[k + 2], xy[k]);
                    uv[k] = std::min(uv[k], st[k]);
                    uv[k + 2] = std::max(uv[k + 2], st[k]);
                }
                alpha = std::max(alpha, static_cast<int>(argb >> 24));
            }
            DrawnPart part;
            part.texture = static_cast<unsigned>(d.texture);
            for (int k = 0; k < 4; ++k) {
                part.uv[k] = static_cast<int>(std::lround(uv[k] * 4096.0f));
                part.box[k] = static_cast<int>(std::lround(box[k]));
            }
            parts[part].push_back(alpha);
        }
    }
    for (auto& [part, alphas] : parts)
        std::sort(alphas.rbegin(), alphas.rend());
    return parts;
}

std::string partName(const DrawnPart& part)
{
    return "texture " + std::to_string(part.texture) + " at (" + std::to_string(part.box[0]) + ", " +
           std::to_string(part.box[1]) + ")-(" + std::to_string(part.box[2]) + ", " + std::to_string(part.box[3]) +
           ")";
}

// The alphas `alphas` (drawn at the dialog's alpha `from`) at the dialog's
// alpha `to`.
int shareOf(int alpha, float from, float to)
{
    return from > 0.0f ? static_cast<int>(std::lround(alpha * to / from)) : 0;
}

// The parts of `shown` that `next` draws at the same share of the dialog's
// alpha: the dialog at rest, without what comes in once it has opened.
DrawnParts restingParts(const DialogFrame& shown, const DialogFrame& next)
{
    DrawnParts resting;
    for (const auto& [part, alphas] : shown.parts) {
        const auto there = next.parts.find(part);
        if (there == next.parts.end() || there->second.size() != alphas.size())
            continue;
        bool alike = true;
        for (size_t i = 0; i < alphas.size(); ++i)
            alike = alike && std::abs(there->second[i] - shareOf(alphas[i], shown.alpha, next.alpha)) <= kAlphaSlack;
        if (alike)
            resting.emplace(part, alphas);
    }
    return resting;
}

// What `frame` of the opening draws otherwise than `resting` (drawn at the
// dialog's alpha `restingAlpha`) at the frame's alpha of the dialog: "" when
// every part is there at its share. A part whose share rounds to nothing
// need not be drawn.
std::string openingDifferences(const DrawnParts& resting, float restingAlpha, const DialogFrame& frame)
{
    std::string text;
    int unlike = 0;
    for (const auto& [part, alphas] : resting) {
        const auto there = frame.parts.find(part);
        for (size_t i = 0; i < alphas.size(); ++i) {
            const int expected = shareOf(alphas[i], restingAlpha, frame.alpha);
            const int drawn = there != frame.parts.end() && i < there->second.size() ? there->second[i] : 0;
            if (std::abs(drawn - expected) <= kAlphaSlack)
                continue;
            if (++unlike <= 4)
                text += partName(part) + (drawn == 0 ? " not drawn" : " drawn at alpha " + std::to_string(drawn)) +
                        ", the dialog's share " + std::to_string(expected) + "; ";
        }
    }
    if (unlike > 4)
        text += std::to_string(unlike - 4) + " more; ";
    return text;
}

class DialogFirstFrameTest : public ZKTest::RecordedGameTest, public testing::WithParamInterface<DialogOrientation>
{
protected:
    void SetUp() override
    {
        gDialogFrameTicks = 0;
        useClock(dialogFrameTicks, 30);
        std::string media = ZK_MEDIA_DIR;
        if (GetParam().upright) {
            media = uprightMedia();
            ASSERT_FALSE(media.empty());
        }
        start(GetParam().windowWidth, GetParam().windowHeight, media);
        mode = ZKTest::enterMainModeMap([this] { frame(); });
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->getMapState() != nullptr && mode->getMapState()->isLoaded());
    }

    // One frame of the application; the loads it began end before the next.
    // None runs once a wait of the test gave up (it failed then).
    void frame()
    {
        if (ZKTest::waitsGaveUp())
            return;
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
        ZKTest::waitForLoadingJobs(*ZK::JobManager::getInstance(), ZKTest::gameActivity);
    }

    // Runs `fill` inside the update of a frame, as the game opens its
    // dialogs, and leaves that frame to be drawn by checkOpening.
    void openInUpdate(const std::function<void()>& fill)
    {
        if (!lessonAdded) {
            auto* sequence = new TutorialSequence("dialog_opening_test");
            sequence->appendLesson(new OpeningLesson(sequence, &pendingFill));
            TutorialManager::getInstance()->addSequence(sequence);
            lessonAdded = true;
        }
        lastFill = fill;
        pendingFill = fill;
        update();
        if (pendingFill)
            ADD_FAILURE() << "the frame's update opened the dialog";
        pendingFill = nullptr;
        toDraw = true;
    }

    // What the dialog's tree draws as the last frame left it.
    DialogFrame drawnBy(DialogWindow& dialog)
    {
        DialogFrame drawn;
        AE::ISceneNode* group = dialog.getRoot() != nullptr ? dialog.getRoot()->findChild("#dialog") : nullptr;
        if (group == nullptr) {
            ADD_FAILURE() << ZKTest::dialogKind(dialog) << " has its \"#dialog\" group";
            return drawn;
        }
        drawn.alpha = group->getEffectiveColor().getAlpha();
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        if (dialog.getWidget() == nullptr || !renderer->beginFrame())
            return drawn;
        renderer->flush();
        device.draws.clear();
        dialog.getWidget()->render();
        renderer->flush();
        drawn.parts = partsOf(device.draws, device.stride);
        dialog.getWidget()->clearDrawnMarks();
        renderer->endFrame();
        return drawn;
    }

    // The controls of the tree that take the pointer while enabled (buttons,
    // check boxes, scene lists) and are enabled, each name and a space.
    static std::string enabledControls(ZK::UIWidget* widget)
    {
        if (widget == nullptr)
            return {};
        const int type = widget->getType();
        std::string on = (type == 1 || type == 2 || type == 11) && widget->isEnabled() ? widget->getName() + " " : "";
        for (ZK::UIWidget* child : widget->getChildren())
            on += enabledControls(child);
        return on;
    }

    // The dialog, opened (or about to be: a click on the map), is run
    // through its opening to the frame it is shown in; each frame of the
    // opening is held against what it draws at rest once shown.
    void checkOpening(DialogWindow& dialog, const std::string& name)
    {
        if (ZKTest::waitsGaveUp())
            return;
        std::vector<DialogFrame> opening;
        // The frame the dialog opened in, when its update is run already.
        bool updated = std::exchange(toDraw, false);
        int state = DialogWindow::kHidden;
        for (int i = 0; i < 300; ++i) {
            if (std::exchange(updated, false))
                render();
            else
                frame();
            state = dialog.getState();
            if (state == DialogWindow::kShowing) {
                opening.push_back(drawnBy(dialog));
                const std::string on = enabledControls(dialog.getWidget());
                if (!on.empty() && (answering.empty() || answering.back().rfind(name + ":", 0) != 0))
                    answering.push_back(name + ": " + on + "at frame " + std::to_string(opening.size()));
            } else if (state != DialogWindow::kHidden || !opening.empty())
                break;
        }
        if (opening.empty()) {
            ADD_FAILURE() << name << " opens; in state " << state;
            return;
        }
        if (state == DialogWindow::kShowing) {
            ADD_FAILURE() << name << " is shown after " << opening.size() << " frames";
            return;
        }
        covered.insert(ZKTest::dialogKind(dialog));
        const DialogFrame shown = drawnBy(dialog);
        frame();
        const DrawnParts resting = restingParts(shown, drawnBy(dialog));
        if (resting.empty()) {
            ADD_FAILURE() << name << " draws a part at rest once shown, in state " << dialog.getState();
            return;
        }
        int unlikeFrames = 0;
        std::string first;
        for (size_t i = 0; i < opening.size(); ++i) {
            const std::string differences = openingDifferences(resting, shown.alpha, opening[i]);
            if (!differences.empty() && unlikeFrames++ == 0)
                first = "frame " + std::to_string(i + 1) + " of " + std::to_string(opening.size()) +
                        ", the dialog at alpha " + std::to_string(opening[i].alpha) + ": " + differences;
        }
        if (unlikeFrames > 0)
            unlike.push_back(name + ": " + std::to_string(unlikeFrames) + " frames of its opening unlike it, " + first);
        ++checked;
    }

    // Lets the dialog open to its end and closes it (unless it closes
    // itself as it has opened).
    void close(DialogWindow& dialog)
    {
        if (ZKTest::waitsGaveUp())
            return;
        for (int i = 0; i < 200 && dialog.getState() == DialogWindow::kShowing; ++i)
            frame();
        ASSERT_NE(dialog.getState(), DialogWindow::kShowing) << "the dialog opens";
        dialog.hide();
        for (int i = 0; i < 200 && dialog.getState() != DialogWindow::kHidden; ++i)
            frame();
        ASSERT_EQ(dialog.getState(), DialogWindow::kHidden) << "the dialog closes";
    }

    // Opens the dialog with `fill` in a frame's update, checks its opening
    // and closes it, twice over.
    void openTwice(DialogWindow& dialog, const std::string& name, const std::function<void()>& fill)
    {
        for (const char* time : {"", ", opened again"}) {
            openInUpdate(fill);
            checkOpening(dialog, name + time);
            close(dialog);
        }
    }

    MainMode* mode = nullptr;
    // Openings whose frames drew the dialog otherwise than at rest.
    std::vector<std::string> unlike;
    // Openings during which a control of the dialog took the pointer.
    std::vector<std::string> answering;
    int checked = 0;
    // The dialogs whose openings were checked, as dialogKind names them.
    std::set<std::string> covered;
    // What the opening lesson runs in the next update, and whether it is in
    // the tutorial; the fill last handed to it.
    std::function<void()> pendingFill;
    std::function<void()> lastFill;
    bool lessonAdded = false;
    // A frame updated and not drawn yet.
    bool toDraw = false;
};

TEST_P(DialogFirstFrameTest, EveryShippedDialogFadesInWholeAtEachOpening)
{
    ZKTest::ShippedDialogStates states(*mode, [this](const std::function<void()>& fill) { openInUpdate(fill); });
    states.forEach([&](DialogWindow& dialog, const std::string& state) {
        SCOPED_TRACE(state);
        checkOpening(dialog, state);
        close(dialog);
        // The same state again: the dialog is made once and opened many times.
        const std::function<void()> fill = lastFill;
        openInUpdate(fill);
        checkOpening(dialog, state + ", opened again");
        close(dialog);
    });
    // A load that never ended has failed the test; nothing more is waited for.
    if (HasFatalFailure())
        return;
    // The dialogs the walk leaves out, each opened as its owner opens it:
    // the calendar (as the map does), the purchase of a life (which, with
    // the player's lives full, closes itself once open), the credits of the
    // map's menu and the options, and the message of a friend passed. (The
    // holiday offer opens only during a discount, which this store never
    // runs.)
    auto calendar = std::make_unique<EverydayBonusWindow>();
    openTwice(*calendar, "the calendar", [&] { calendar->refresh(); });
    auto life = std::make_unique<BuyHeartWindow>(mode);
    openTwice(*life, "the purchase of a life", [&] { life->show(true); });
    auto credits = std::make_unique<AuthorsWindow>();
    openTwice(*credits, "the credits", [&] { credits->open(); });
    auto passed = std::make_unique<FriendPassedWnd>();
    openTwice(*passed, "a friend passed",
              [&] { passed->setFriend(mode->findLevelById(0), 900, LevelInfo::Result{1, 500}); });

    std::set<std::string> dialogs = ZKTest::ShippedDialogStates::walkedDialogs();
    dialogs.insert({"EverydayBonusWindow/EverydayBonusWindow", "BuyHeartWindow/BuyHeartWindow",
                    "AuthorsWindow/AuthorsWindow", "FriendPassedWnd/FriendPassedWnd"});
    EXPECT_EQ(covered, dialogs) << "the dialogs whose openings were checked";
    EXPECT_TRUE(unlike.empty()) << "openings unlike the dialog shown: " << testing::PrintToString(unlike);
    EXPECT_TRUE(answering.empty()) << "controls on while their dialog opens: " << testing::PrintToString(answering);
}

// The player clicks the first level's button on the map, again and again:
// each time the start dialog fades in whole, its goals, its silver and its
// buttons with it.
TEST_P(DialogFirstFrameTest, LevelStartDialogOpenedFromTheMapFadesInWholeAtEachOpening)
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
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(still, 30) << "the map settles";
        const ZK::Vector2 at = ZKTest::mapNodeOnWorkspace(map, map->getRecords().at(0).buttons.at(0));
        const SDL_Event down = mouseAt(true, at, SDL_BUTTON_LEFT);
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        // Held a few frames, as a player's click is.
        for (int i = 0; i < 10; ++i)
            frame();
        input->handleEvent(mouseAt(false, at, SDL_BUTTON_LEFT));
        ASSERT_NO_FATAL_FAILURE(checkOpening(*play, "the first level's start dialog, opening " + std::to_string(opening)));
        const ZK::Vector2 now = ZKTest::mapNodeOnWorkspace(map, map->getRecords().at(0).buttons.at(0));
        ASSERT_NE(play->getState(), DialogWindow::kHidden)
            << "the click opened the dialog; the map dragged " << map->isDragging() << ", thrown "
            << map->hasInertia() << ", its avatar in state " << map->getAvatarState() << "; the button at " << at.x
            << ", " << at.y << " when clicked, at " << now.x << ", " << now.y << " now";
        close(*play);
    }
    EXPECT_EQ(checked, 4);
    EXPECT_TRUE(unlike.empty()) << "openings unlike the dialog shown: " << testing::PrintToString(unlike);
}

// Back on the map after a win's "Next", the map opens the next level's start
// dialog by itself (here for a level won before: no walk of the avatar), at
// the first win of the process and at the next.
TEST_P(DialogFirstFrameTest, LevelStartDialogTheMapOpensAfterAWinFadesInWholeAtEachOpening)
{
    MainModeMapState* map = mode->getMapState();
    PlayLevelWindow* play = mode->getPlayLevelWindow();
    ASSERT_NE(play, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        for (int i = 0; i < 30; ++i)
            frame();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(play->getState(), DialogWindow::kHidden);
        map->setReturnFlags(true, false);
        ASSERT_NO_FATAL_FAILURE(checkOpening(*play, "the next level's start dialog, opening " + std::to_string(opening)));
        ASSERT_NE(play->getLevel(), nullptr);
        EXPECT_EQ(play->getLevel()->getTitle(), "LEVEL_TITLE_2") << "the dialog of the level after the avatar's";
        close(*play);
    }
    EXPECT_EQ(checked, 2);
    EXPECT_TRUE(unlike.empty()) << "openings unlike the dialog shown: " << testing::PrintToString(unlike);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DialogFirstFrameTest,
                         testing::Values(DialogOrientation{"Landscape", false, 1024, 768},
                                         DialogOrientation{"Upright", true, 768, 1024}),
                         [](const testing::TestParamInfo<DialogOrientation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
