#pragma once
// What the whole game is doing, for a test that gave up waiting on it.
#include "dialogs/dialog_window_manager.h"
#include "game_state_manager.h"
#include "job_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "video_player.h"

#include <string>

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

} // namespace ZKTest
