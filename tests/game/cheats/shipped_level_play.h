#pragma once
// A shipped level played in the whole game over the shipped content, on a
// clock of 1/30 s frames: entered from the main mode as the map enters it,
// its lessons' windows closed as a player closes them, its groups clicked
// at their cells.
#include "game/recorded_game_fixture.h"
#include "support/loading_jobs.h"

#include "animationeditor/text_scene_node.h"
#include "chip.h"
#include "dialogs/dialog_window_manager.h"
#include "game_field.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/progress_helper.h"
#include "game_level/game_level.h"
#include "profile.h"
#include "random.h"
#include "string_utils.h"
#include "task_manager.h"
#include "timer_manager.h"
#include "tutorial/info_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "tutorial/tutorial_window.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>
#include <string>
#include <thread>

namespace ZKTest {

class ShippedLevelPlay : public RecordedGameTest
{
protected:
    void SetUp() override
    {
        sTicks = 0;
        useClock(ticks, 30);
        ZK::srand(1234);
    }

    // Waits for the loading jobs to end, at most until the test's deadline; a
    // fatal failure that says what the game was doing when one still runs
    // then (loading_jobs.h).
    static void waitForJobs() { waitForLoadingJobs(*ZK::JobManager::getInstance(), gameActivity); }

    // One frame of the game loop; `watch` (when set) looks at the game
    // after it. None runs once a wait of the test gave up.
    void frame()
    {
        if (waitsGaveUp())
            return;
        waitForJobs();
        ++sTicks;
        app->update();
        // The recording device's draws are not looked at: dropped before each
        // frame's drawing, they do not pile up over thousands of frames.
        device.draws.clear();
        device.calls.clear();
        app->render();
        waitForJobs();
        if (watch)
            watch();
    }
    // Frames until `done` holds, at most `limit`. `done` only looks at the
    // game, before each frame and not again once it held; `act` (when given)
    // is what the player does before each frame.
    template <class Done>
    bool framesUntil(Done done, int limit, const std::function<void()>& act = nullptr)
    {
        for (int i = 0; i < limit && !waitsGaveUp(); ++i) {
            if (done())
                return true;
            if (act)
                act();
            frame();
        }
        return done();
    }

    // The point of the workspace nearest the middle of where a click
    // reaches `widget` through every widget above it; false when none does.
    static bool hitCentre(ZK::UIWidget* widget, ZK::Vector2* centre)
    {
        if (widget == nullptr)
            return false;
        const ScreenFit fit = screenFit();
        std::vector<ZK::Vector2> hits;
        ZK::Vector2 sum;
        // Every eighth pixel: the smallest button is taller than that.
        for (int y = 4; y < fit.height; y += 8)
            for (int x = 4; x < fit.width; x += 8) {
                const ZK::Vector2 point(static_cast<float>(x), static_cast<float>(y));
                bool hit = true;
                for (ZK::UIWidget* w = widget; w != nullptr && hit; w = w->getParent())
                    hit = w->hitTest(point);
                if (hit) {
                    hits.push_back(point);
                    sum = sum + point;
                }
            }
        if (hits.empty())
            return false;
        const ZK::Vector2 middle = sum * (1.0f / static_cast<float>(hits.size()));
        *centre = hits.front();
        for (const ZK::Vector2& p : hits)
            if ((p - middle).length() < (*centre - middle).length())
                *centre = p;
        return true;
    }

    // The first level won in the profile and on the map, as after a first
    // win: its lessons have been shown and the next levels fuse bonus chips.
    void markFirstLevelWon()
    {
        GameProperties::getInstance()->getProfile()->markLevelWon();
        mode->getEpisode(0)->getPart(0)->getLevel(0)->setPassed(2400);
        mode->updatePosition();
    }

    // Pressed, held, let go at a workspace point.
    void click(const ZK::Vector2& workspace)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        const SDL_Event down = mouseAt(true, workspace, SDL_BUTTON_LEFT);
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        frame();
        frame();
        input->handleEvent(mouseAt(false, workspace, SDL_BUTTON_LEFT));
        frame();
    }
    void clickCell(int column, int row)
    {
        click(field()->cellToScreen(ZK::Vector2(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f)));
    }

    static GameLevel* level() { return GameStateManager::getInstance()->getLevel(); }
    static GameField* field() { return level() != nullptr ? level()->getField() : nullptr; }

    // The field takes a click: settled, unlocked, no dialog over it.
    static bool fieldReady()
    {
        GameField* f = field();
        return f != nullptr && !level()->isLocked() && !DialogWindowManager::getInstance()->hasShownWindows() &&
               f->isAppearanceFinished() && !f->getTaskManager()->hasTasks() && !f->isFalling() &&
               !f->hasEmptyOrFallingCells() && f->getIdleTime() >= 0.1f;
    }

    static std::string shownWidgetNames()
    {
        std::string out;
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->isShown() && w->isVisible() && !w->isReleased())
                out += w->getName() + " ";
        return out;
    }

    // The current lesson of class `Lesson` (a multi lesson's current one
    // counted) that is shown with its window up, or null.
    template <class Lesson>
    static Lesson* shownLesson()
    {
        for (const auto& sequence : TutorialManager::getInstance()->getSequences()) {
            TutorialLesson* lesson = sequence->getCurrent();
            if (auto* multi = dynamic_cast<MultiTutorialLesson*>(lesson))
                lesson = multi->getCurrent();
            auto* shown = dynamic_cast<Lesson*>(lesson);
            if (shown != nullptr && shown->getState() == TutorialLesson::Shown && shown->getWindow() != nullptr &&
                shown->getWindow()->isShown())
                return shown;
        }
        return nullptr;
    }
    // The information lesson whose window shows, or null.
    static InfoTutorialLesson* shownInfoLesson() { return shownLesson<InfoTutorialLesson>(); }
    // Closes the shown information lesson's window as its close button does;
    // false when none shows.
    static bool closeInfoLesson()
    {
        InfoTutorialLesson* lesson = shownInfoLesson();
        if (lesson == nullptr)
            return false;
        lesson->getWindow()->onCloseClicked();
        return true;
    }

    // Enters the level of the first episode as the map does and runs until
    // the field has flown in and the limit's intro has ended.
    bool enterLevel(int part, int index)
    {
        mode->selectLevel(0, part, index);
        return framesUntil([&] { return mode->isLevelStarted() && mode->isBeginEventSent(); }, 1800);
    }

    // Leaves the level for the map as the level's menu does and runs until
    // the map has loaded.
    bool backToMap()
    {
        mode->goToMap();
        return framesUntil(
            [&] {
                return GameStateManager::getInstance()->getCurrentState() == mode->getMapState() &&
                       mode->getMapState()->isLoaded();
            },
            3000);
    }

    // A player's progress: the first `passed` levels passed, `stars` stars,
    // each part open whose levels are reached.
    void setProgress(int passed, int stars)
    {
        Episode* episode = mode->getEpisode(0);
        int n = 0;
        for (int p = 0; p < episode->getPartCount(); ++p) {
            EpisodePart* part = episode->getPart(p);
            if (p == 0 || n < passed)
                part->unlock();
            else
                part->lock();
            for (int l = 0; l < part->getLevelCount(); ++l, ++n) {
                LevelInfo* level = part->getLevel(l);
                level->clear();
                if (n < passed)
                    level->setPassed(level->getStarScore(2));
            }
        }
        Profile* profile = GameProperties::getInstance()->getProfile();
        profile->addStars(stars - profile->getStars(), 0);
        mode->updatePosition();
    }

    // The text a goal's counter shows (record 0 or 1; 2 is the score).
    std::string goalText(int record) const
    {
        const GoalRecord& goal = mode->getGoalsHelper()->getGoal(record);
        return goal.text != nullptr ? ZK::wstringToString(goal.text->getText()) : "(no counter)";
    }

    static int64_t ticks() { return sTicks; }
    static inline int64_t sTicks = 0;

    MainMode* mode = nullptr;
    std::function<void()> watch;
};

} // namespace ZKTest
