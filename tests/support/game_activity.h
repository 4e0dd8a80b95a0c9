#pragma once
// What the whole game is doing, for a test that gave up waiting on it, and
// frames run beside its loads.
#include "dialogs/dialog_window_manager.h"
#include "game_state_manager.h"
#include "job_manager.h"
#include "support/loading_jobs.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "video_player.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace ZKTest {

// What the game is doing, for a test that gave up waiting on it: the
// current state and whether it has loaded, the top-level widgets that show,
// whether a dialog is up or waits, the loading jobs not ended yet and
// whether a movie plays.
inline std::string gameActivity()
{
    std::string text = "the game: state ";
    IGameState* state = GameStateManager::hasInstance() ? GameStateManager::getInstance()->getCurrentState() : nullptr;
    if (state == nullptr)
        text += "(none)";
    else
        text += state->getName() +
                (state->isLoading() ? " (loading)" : state->isLoaded() ? " (loaded)" : " (not loaded)");
    text += "; widgets shown:";
    if (ZK::UIManager::hasInstance())
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->isShown() && w->isVisible() && !w->isReleased())
                text += " " + w->getName();
    const bool dialog = DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows();
    text += dialog ? "; a dialog is up or waits" : "; no dialog";
    const int jobs = ZK::JobManager::hasInstance() ? ZK::JobManager::getInstance()->getJobCount() : 0;
    text += "; " + std::to_string(jobs) + " loading job(s) not ended";
    if (ZK::VideoPlayer::hasInstance() && ZK::VideoPlayer::getInstance()->isPlaying())
        text += "; a movie plays";
    return text;
}

// Runs `frame` until `done` holds, at most `limit` frames of the game. A
// frame that leaves a loading job running (the load on a thread of its own,
// beside the frames) is not counted and the next comes a little apart, until
// the test's deadline at most (loading_jobs.h: the test has failed then).
// `done` is looked at before each frame, not again once it held. Empty when
// it held; otherwise what the game was doing.
template <class Done>
std::string framesBesideLoads(const std::function<void()>& frame, Done done, int limit)
{
    int frames = 0;
    while (!done()) {
        if (frames == limit)
            return "still waiting after " + std::to_string(limit) + " frames; " + gameActivity();
        if (waitsGaveUp())
            return "an earlier wait of the test gave up";
        frame();
        if (ZK::JobManager::getInstance()->getJobCount() != 0) {
            if (!keepWaiting(gameActivity))
                return "a load still ran at the test's deadline; " + gameActivity();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ++frames;
    }
    return {};
}

} // namespace ZKTest
