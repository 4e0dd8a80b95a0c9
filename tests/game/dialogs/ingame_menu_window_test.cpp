/*
 * Checks the menu opened during a level: going on, leaving for the map after a confirming
 * question, the help dialog, and the sound and music bars. Opening sets the result to kResume, and
 * only a confirmed question changes it to kGoToMap. The question and the help open over the menu,
 * which stays shown but does not react beneath them. Dragging a bar writes to the profile and the
 * sound manager at once; the button that closes the menu decides whether the new volumes stay.
 * Scenes are registered before the menu is built, and clicks count only after a dialog has
 * finished opening.
 */
#include "dialogs/ingame_menu_window.h"

#include "dialogs/confirm_window.h"
#include "dialogs/help_window.h"
#include "game/dialogs/menu_fixture.h"
#include "sound_system/sound_manager.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::DialogFixture;

// The menu's buttons along the top; the exit question's and the help's
// buttons elsewhere, so a click reaches one button only.
const ZK::Vector2 kMenuAccept(132.0f, 132.0f);
// Click points lie 32 pixels right of and below the offsets given in SetUp(): "l-200t-100" gives
// (232, 132).
const ZK::Vector2 kMenuClose(232.0f, 132.0f);
const ZK::Vector2 kMenuMap(332.0f, 132.0f);
const ZK::Vector2 kMenuHelp(432.0f, 132.0f);
const ZK::Vector2 kYes(332.0f, 532.0f);
const ZK::Vector2 kNo(632.0f, 532.0f);
const ZK::Vector2 kHelpClose(732.0f, 632.0f);

class IngameMenuWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.addMenu("ingame_menu_ui", "InGameMenu",
                  {{"btnAccept", "l-100t-100", "l-100t-100"},
                   {"btnClose", "l-200t-100", "l-200t-100"},
                   {"btnMap", "l-300t-100", "l-300t-100"},
                   {"btnHelp", "l-400t-100", "l-400t-100"}});
        f.addDialog("confirm_exit_level_window_ui", "ConfirmExitLevelWindow",
                    DialogFixture::simpleScene(
                        {{"btnAccept", "l-300t-500", "l-300t-500"}, {"btnReject", "l-600t-500", "l-600t-500"}}));
        f.addDialog("help_window_ui", "HelpWindow",
                    DialogFixture::simpleScene({{"btnClose", "l-700t-600", "l-700t-600"}}));
        // Built after the three scenes are registered, for the menu brings its question and help
        // dialogs with it.
        menu = std::make_unique<IngameMenuWindow>();
        menu->addListener(&listener);
        listener.names = {{menu.get(), "menu"}};
    }

    void openMenu()
    {
        // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
        menu->open();
        ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
    }

    void askToLeave()
    {
        // The menu must be fully shown by now, since its buttons ignore clicks while it opens.
        f.click(kMenuMap);
        ConfirmWindow* question = menu->getConfirmWindow();
        ASSERT_TRUE(f.framesUntil([&] { return question->getState() == DialogWindow::kShown; }));
        EXPECT_TRUE(question->isTopWindow());
        EXPECT_EQ(menu->getState(), DialogWindow::kShown) << "the question opens over the menu";
    }

    ZKTest::MenuFixture m;
    // A shorthand for the fixture inside the menu fixture. It is declared after that one, so it
    // refers to an object already built.
    DialogFixture& f = m.f;
    std::unique_ptr<IngameMenuWindow> menu;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(IngameMenuWindowTest, OpeningMeansGoOnUntilThePlayerLeaves)
{
    // A leftover from an earlier visit: opening has to replace it with kResume.
    menu->setResult(IngameMenuWindow::kGoToMap);
    openMenu();
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    f.click(kMenuAccept);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:menu", "hidden:menu"}));
}

TEST_F(IngameMenuWindowTest, RefusingToLeaveKeepsTheMenuOpen)
{
    openMenu();
    askToLeave();
    f.click(kNo);
    ConfirmWindow* question = menu->getConfirmWindow();
    ASSERT_TRUE(f.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    // Run on after the question is gone, so that a menu closing late because of the refusal would
    // be noticed.
    f.frames(20);
    EXPECT_EQ(menu->getState(), DialogWindow::kShown);
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    EXPECT_TRUE(menu->isTopWindow());
}

TEST_F(IngameMenuWindowTest, ConfirmingToLeaveClosesTheMenuForTheMap)
{
    openMenu();
    askToLeave();
    f.click(kYes);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
    // Two results are involved: the question's own answer, and the code the menu derives from it
    // for its listeners to read.
    EXPECT_EQ(menu->getConfirmWindow()->getResult(), ConfirmWindow::kAccepted);
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kGoToMap);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:menu", "hidden:menu"}));
    EXPECT_FALSE(f.dialogs().hasShownWindows());

    // The menu still holds kGoToMap from the round above, so this shows that opening resets it.
    openMenu();
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume) << "each opening starts from go on";
}

// The menu lies under the question: "Yes" takes it off the screen at once,
// so that it does not show again as the question fades, and the menu tells
// of its close (the level is left) once the question is gone.
TEST_F(IngameMenuWindowTest, ConfirmingToLeaveNeverShowsTheMenuAgain)
{
    openMenu();
    askToLeave();
    ConfirmWindow* question = menu->getConfirmWindow();
    ZKTest::RecordingDialogListener questionListener;
    questionListener.names = {{question, "question"}};
    // Attached once the question is already shown, which is why its log below holds only the
    // hiding.
    question->addListener(&questionListener);
    f.click(kYes);
    // Looks at each frame between the click and the menu's end. The limit of 400 keeps a menu that
    // never closes from hanging the test.
    for (int frames = 0; frames < 400 && menu->getState() != DialogWindow::kHidden; ++frames) {
        SCOPED_TRACE("frame " + std::to_string(frames));
        // From the moment the question starts to close, the menu's widget must be off the screen,
        // although the menu's state is not yet kHidden.
        if (question->getState() != DialogWindow::kShown) {
            EXPECT_FALSE(menu->getWidget()->isShown()) << "the menu shows beneath the closing question";
        }
        // The loop body runs only while the menu is not hidden. A hidden question here would
        // therefore mean a frame with the question gone and the menu still there; both have to end
        // in the same frame.
        EXPECT_NE(question->getState(), DialogWindow::kHidden) << "the question went a frame before the menu";
        f.frames();
    }
    // Tells a real close from a loop that ran into its frame limit.
    ASSERT_EQ(menu->getState(), DialogWindow::kHidden);
    EXPECT_EQ(question->getState(), DialogWindow::kHidden) << "the question is gone when the level is left";
    EXPECT_EQ(questionListener.log, (std::vector<std::string>{"hidden:question"}));
    EXPECT_EQ(menu->getResult(), IngameMenuWindow::kGoToMap);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:menu", "hidden:menu"}));
    EXPECT_FALSE(menu->getWidget()->isShown());
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    // The listener is a local and dies at the end of this test, before the question does, so it
    // must be taken off.
    question->removeListener(&questionListener);
}

TEST_F(IngameMenuWindowTest, HelpOpensOverTheMenu)
{
    openMenu();
    f.click(kMenuHelp);
    HelpWindow* help = menu->getHelpWindow();
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kShown; }));
    EXPECT_EQ(menu->getState(), DialogWindow::kShown);
    EXPECT_TRUE(help->isTopWindow());
    f.click(kHelpClose);
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kHidden; }));
    // Closing the help gives the top place back to the menu without changing the menu's state.
    EXPECT_TRUE(menu->isTopWindow());
}

// The bars are heard while they are dragged; closing puts back the volumes
// of the opening, accepting keeps them and writes the profile file.
TEST_F(IngameMenuWindowTest, DraggedVolumesAreHeardAtOnceAndKeptOnlyByAccepting)
{
    Profile& profile = m.profile();
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    struct Case
    {
        const char* what;
        ZK::Vector2 button;
        bool kept;
    } cases[] = {{"close", kMenuClose, false}, {"accept", kMenuAccept, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew in each round, because the accepting round must start from the same volumes.
        // The two differ, so mixed-up bars would show.
        profile.setSoundVolume(0.8f);
        profile.setMusicVolume(0.6f);
        openMenu();
        EXPECT_FLOAT_EQ(menu->getSoundBar()->getValue(), 0.8f) << "the bars show the volumes";
        EXPECT_FLOAT_EQ(menu->getMusicBar()->getValue(), 0.6f);
        // The answer is dropped: the check at the end of the round is about a save made after this
        // point.
        m.saved();

        // Presses without letting go, so the volume is read while the drag is still under way. The
        // pointer then moves on from 0.5 to 0.25, and the last place is the one that counts.
        m.hold(ZKTest::barPoint(ZKTest::kSoundBar, 0.5f));
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.5f);
        EXPECT_FLOAT_EQ(sound->getGroupVolume(0), 0.5f) << "heard while the button is still down";
        m.moveTo(ZKTest::barPoint(ZKTest::kSoundBar, 0.25f));
        m.letGo();
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.25f);
        // Starts and ends at the same point: pressing a bar is enough to set it, without any
        // movement. Group 1 is the music, group 0 the sounds.
        m.drag(ZKTest::barPoint(ZKTest::kMusicBar, 0.75f), ZKTest::barPoint(ZKTest::kMusicBar, 0.75f));
        EXPECT_FLOAT_EQ(profile.getMusicVolume(), 0.75f);
        EXPECT_FLOAT_EQ(sound->getGroupVolume(1), 0.75f);
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.25f) << "each bar its own volume";

        f.click(c.button);
        ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
        // Closing returns to 0.8 and 0.6, accepting leaves 0.25 and 0.75.
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), c.kept ? 0.25f : 0.8f);
        EXPECT_FLOAT_EQ(profile.getMusicVolume(), c.kept ? 0.75f : 0.6f);
        // The sound manager has to follow the profile in both cases, also when the old volumes are
        // put back.
        EXPECT_FLOAT_EQ(sound->getGroupVolume(0), profile.getSoundVolume());
        EXPECT_EQ(m.saved(), c.kept);
        EXPECT_EQ(menu->getResult(), IngameMenuWindow::kResume);
    }
}

// While the help or the exit question lies over the menu, its bars do not
// follow the pointer.
TEST_F(IngameMenuWindowTest, BarsDoNotReactUnderAnotherDialog)
{
    Profile& profile = m.profile();
    profile.setSoundVolume(0.8f);
    openMenu();
    f.click(kMenuHelp);
    HelpWindow* help = menu->getHelpWindow();
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kShown; }));
    // Aims at half the bar, but the volume stays at 0.8 since the help is on top.
    m.drag(ZKTest::barPoint(ZKTest::kSoundBar, 0.5f), ZKTest::barPoint(ZKTest::kSoundBar, 0.5f));
    EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.8f);

    f.click(kHelpClose);
    ASSERT_TRUE(f.framesUntil([&] { return help->getState() == DialogWindow::kHidden; }));
    // The very same drag now works, which proves that the point was on the bar and that only the
    // help kept it from reacting.
    m.drag(ZKTest::barPoint(ZKTest::kSoundBar, 0.5f), ZKTest::barPoint(ZKTest::kSoundBar, 0.5f));
    EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.5f) << "on top again, the bar reacts";
}

TEST_F(IngameMenuWindowTest, ButtonsDoNothingWhileTheMenuOpens)
{
    menu->open();
    ASSERT_EQ(menu->getState(), DialogWindow::kShowing);
    // Tries each button of the menu in the kShowing state. That the menu still reaches kShown
    // afterwards shows that neither accept nor close has taken effect.
    for (ZK::Vector2 button : {kMenuAccept, kMenuMap, kMenuHelp, kMenuClose})
        f.click(button);
    EXPECT_EQ(menu->getConfirmWindow()->getState(), DialogWindow::kHidden);
    EXPECT_EQ(menu->getHelpWindow()->getState(), DialogWindow::kHidden);
    ASSERT_TRUE(f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
}

} // namespace
