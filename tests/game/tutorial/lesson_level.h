#pragma once
// The tutorial's lessons on a real level: the main mode plays a level of the
// level fixture with the shipped dialogs and the shipped tutorial window;
// the test adds sequences of lessons written as Lua text and posts the
// game's events through the tutorial manager as the game does.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "modes/game_event.h"
#include "support/main_mode_level.h"
#include "task_manager.h"
#include "tutorial/tutorial_lesson_factory.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "tutorial/tutorial_window.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZKTest {

// Red chips at (1, 5) and (2, 5), on the bottom row where they stay, and no
// other red: the group a lesson points at. Every other chip is green or blue.
inline const char* const kRedPair =
    "AvailableChips = { \"Simple_G\", \"Simple_B\" },\n"
    "Chips = { { Type = \"Simple_R\", PosX = 1, PosY = 5 }, { Type = \"Simple_R\", PosX = 2, PosY = 5 } },\n"
    "LevelLimit = 20,";

class LessonLevel : public MainModeLevel
{
public:
    LessonLevel() { shipDialogs(); }
    // The lessons' windows go before the UI manager.
    // The loads end before them; one left running keeps them (loading_jobs.h).
    ~LessonLevel()
    {
        if (!f.endJobs())
            return;
        TutorialManager::destroyInstance();
    }

    // A sequence named `name` whose lessons are the entries of the Lua list
    // `lessons`, read from its file as the game reads sequence files; added
    // to the manager.
    TutorialSequence* addSequence(const std::string& lessons, const std::string& name = "lessons_lua")
    {
        f.addFile(name, "tutorial/" + name + ".lua", "lessons = " + lessons + "\n");
        auto* sequence = new TutorialSequence(name, createTutorialLesson);
        TutorialManager::getInstance()->addSequence(sequence);
        return sequence;
    }

    template <class Event, class... Args>
    static void post(Args&&... args)
    {
        TutorialManager::getInstance()->onGameEvent(std::make_unique<Event>(std::forward<Args>(args)...));
    }
    static void postOrientation(LevelFixture& f, int orientation)
    {
        f.manager().setOrientation(orientation);
        TutorialManager::getInstance()->onGameEvent(std::make_unique<GameEvent>(GameEvent::OrientationChanged));
    }

    // A click on the cell as the field takes it; true when it went through
    // (a group went and the field queued its pause).
    bool click(int column, int row)
    {
        field().onClick(Point(column, row));
        return field().getTaskManager()->hasTasks();
    }
    // Frames until the field has settled after a click.
    bool settle()
    {
        return runUntil([&] { return !field().getTaskManager()->hasTasks() && !field().hasEmptyOrFallingCells(); });
    }

    // The design-space centre of a cell and its top-left corner.
    ZK::Vector2 cellCentre(int column, int row)
    {
        return field().cellToScreen(ZK::Vector2(column + 0.5f, row + 0.5f));
    }
    ZK::Vector2 cellCorner(int column, int row) { return field().cellToScreen(ZK::Vector2(column, row)); }

    // The window's close button pressed once its show animation has ended
    // (the button takes no press during it).
    void pressClose(TutorialWindow& window)
    {
        AE::Marker* show = window.getScene()->findMarker("show");
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(runUntil([&] { return !show->isPlaying(); }, 600));
        auto* button = dynamic_cast<ZK::UIButton*>(window.getRoot()->findChild("btnClose"));
        ASSERT_NE(button, nullptr);
        button->getClickedHandlers()->run();
    }
    // Frames until the lesson's window is gone (its hide animation ended).
    template <class Lesson>
    bool windowGone(Lesson& lesson)
    {
        return runUntil([&] { return lesson.getWindow() == nullptr; }, 600);
    }

    bool interfaceEnabled() { return f.level().getInterface()->isEnabled(); }

    ZK::TextManager texts;
};

} // namespace ZKTest
