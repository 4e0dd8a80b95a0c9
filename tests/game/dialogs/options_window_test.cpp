/*
 * Drives the options dialog and the dialogs it opens (reset question, authors, social message) by
 * mouse, and checks what reaches the profile, the sound groups, the tutorial and the save file.
 * The tests open the options, wait until they are shown, act through clicks, holds or drags, and
 * wait for the fade-out before reading results. Whether something was saved is told by the profile
 * file, which each check also deletes, so a test clears it just before the step it watches. The
 * options window must be destroyed before the tutorial manager and the menu fixture.
 */
#include "dialogs/options_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/authors_window.h"
#include "dialogs/reset_question_window.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "game/dialogs/made_menu_fixture.h"
#include "mesh_anim/marketing_tools.h"
#include "sound_system/sound_manager.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/ui_check_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A lesson that waits for nothing.
class PlainLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent&) override {}
};

// Keeps each report as text. A report with parameters gets a suffix, so comparing with a plain "0"
// also proves that none were passed.
class RecordingMarketing : public MarketingTools
{
public:
    void reportEvent(int number, const Params& params) override
    {
        reports.push_back(std::to_string(number) + (params.empty() ? "" : " with parameters"));
    }
    std::vector<std::string> reports;
};

class OptionsWindowTest : public ::testing::Test
{
protected:
    // The layouts are added before the window is built. The listener is attached to the reset
    // question alone, so its log stays free of entries from the options themselves.
    void SetUp() override
    {
        ZKTest::addMadeMenus(m);
        options = std::make_unique<OptionsWindow>();
        options->getResetWindow()->addListener(&listener);
        listener.names = {{options.get(), "options"}, {options->getResetWindow(), "reset"}};
    }
    void TearDown() override
    {
        // The options go first, while the tutorial manager and the fixture still exist. Destroying
        // the manager keeps one test's sequences out of the next.
        options.reset();
        TutorialManager::destroyInstance();
    }

    void open(bool inGame = false)
    {
        options->open(true, inGame);
        ASSERT_TRUE(m.f.framesUntil([&] { return options->getState() == DialogWindow::kShown; }));
    }
    // The place is taken from the dialog's own layout, so the tests need no coordinates. The click
    // counts only if the dialog is already shown.
    void click(const DialogWindow& dialog, const char* button)
    {
        m.f.click(ZKTest::middleOf(dialog, button));
    }
    // Gives null both when the layout has no such widget and when it is of another kind, so a test
    // asserts it before the first use.
    ZK::UICheckBox* box(const char* name) const
    {
        return dynamic_cast<ZK::UICheckBox*>(options->getWidget()->findChild(name));
    }
    // The options must be shown when this is called, since a button pressed during the fade-in
    // does nothing and the wait would run out.
    void closeWith(const char* button)
    {
        click(*options, button);
        ASSERT_TRUE(m.f.framesUntil([&] { return options->getState() == DialogWindow::kHidden; }));
    }
    // The reset question over the options, shown.
    ResetQuestionWindow* askReset()
    {
        // Needs the options open and shown, as the question is reached through their own button.
        click(*options, "btnReset");
        ResetQuestionWindow* question = options->getResetWindow();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // returns the question.
        EXPECT_TRUE(m.f.framesUntil([&] { return question->getState() == DialogWindow::kShown; }));
        EXPECT_TRUE(question->isTopWindow());
        return question;
    }

    // Declared first and so destroyed last: the window and the listener go before the services
    // they were made with.
    ZKTest::MenuFixture m;
    std::unique_ptr<OptionsWindow> options;
    ZKTest::RecordingDialogListener listener;
};

// Opening shows the profile's flags; accepting stores the boxes as they are
// then and saves; closing stores nothing.
TEST_F(OptionsWindowTest, CheckBoxesShowTheFlagsAndAcceptingStoresThemAndSaves)
{
    Profile& profile = m.profile();
    ASSERT_NE(box("checkFullScreen"), nullptr);
    ASSERT_NE(box("checkGameCursor"), nullptr);
    // One box is toggled per case and the other must keep its value. The first case starts at full
    // screen on and cursor off, toggles the cursor and accepts, so both end on. The last toggles
    // full screen but closes, so both stay off and nothing is saved.
    struct Case
    {
        bool fullScreen, gameCursor;
        const char* toggle;
        const char* button;
        bool fullScreenAfter, gameCursorAfter;
        bool saves;
    } cases[] = {
        {true, false, "checkGameCursor", "btnAccept", true, true, true},
        {true, true, "checkFullScreen", "btnAccept", false, true, true},
        {false, false, "checkFullScreen", "btnClose", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toggle) + " then " + c.button);
        profile.setFullScreen(c.fullScreen);
        profile.setGameCursor(c.gameCursor);
        open();
        EXPECT_EQ(box("checkFullScreen")->isChecked(), c.fullScreen);
        EXPECT_EQ(box("checkGameCursor")->isChecked(), c.gameCursor);
        click(*options, c.toggle);
        // Called for its side effect: it removes a profile file written earlier, so the later call
        // speaks for the closing button alone.
        m.saved();
        closeWith(c.button);
        EXPECT_EQ(profile.isFullScreen(), c.fullScreenAfter);
        EXPECT_EQ(profile.isGameCursor(), c.gameCursorAfter);
        EXPECT_EQ(m.saved(), c.saves);
    }
}

TEST_F(OptionsWindowTest, OpeningPlaysTheMarkerOfWhereItOpensFrom)
{
    AE::Marker* inGame = options->getRoot()->findMarker("ingame_menu");
    AE::Marker* mainMenu = options->getRoot()->findMarker("main_menu");
    ASSERT_NE(inGame, nullptr);
    ASSERT_NE(mainMenu, nullptr);
    // Notes the names in the order the markers finish, which shows both which marker was played
    // and that the other was not.
    struct Played : AE::MarkerListener
    {
        void onMarkerFinished(AE::Marker* marker) override { names.push_back(marker->getName()); }
        std::vector<std::string> names;
    } played;
    inGame->addListener(&played);
    mainMenu->addListener(&played);
    open(false);
    closeWith("btnClose");
    open(true);
    EXPECT_EQ(played.names, (std::vector<std::string>{"main_menu", "ingame_menu"}));
    // The listener is a local of this test, while the markers live on with the options until
    // TearDown, so it has to be taken off before it goes.
    inGame->removeListener(&played);
    mainMenu->removeListener(&played);
}

TEST_F(OptionsWindowTest, VolumeBarsAreHeardAtOnceAndCloseGivesBackTheOpeningVolumes)
{
    Profile& profile = m.profile();
    profile.setSoundVolume(0.8f);
    profile.setMusicVolume(0.8f);
    open();
    // Both ends of the drag are the same point, so the bar takes its value from the press itself
    // and no movement is needed.
    m.drag(ZKTest::madeBarPoint(*options, "#soundBar", 0.5f), ZKTest::madeBarPoint(*options, "#soundBar", 0.5f));
    m.drag(ZKTest::madeBarPoint(*options, "#musicBar", 0.25f), ZKTest::madeBarPoint(*options, "#musicBar", 0.25f));
    EXPECT_NEAR(profile.getSoundVolume(), 0.5f, 1e-3f);
    // Sound group 0 follows the sound bar and group 2 the music bar, before anything has been
    // accepted.
    EXPECT_NEAR(ZK::SoundManager::getInstance()->getGroupVolume(0), 0.5f, 1e-3f);
    EXPECT_NEAR(profile.getMusicVolume(), 0.25f, 1e-3f);
    EXPECT_NEAR(ZK::SoundManager::getInstance()->getGroupVolume(2), 0.25f, 1e-3f);
    // Closing has to undo changes already made: the sound goes from 0.5 back to 0.8 and the music
    // from 0.25 back to 0.8.
    closeWith("btnClose");
    EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.8f);
    EXPECT_FLOAT_EQ(profile.getMusicVolume(), 0.8f);
}

// While a dialog opens none of its controls answers, as none of its
// buttons does; once it is shown each one does: the check boxes, the volume
// bars, the buttons and the reset question's hold on its accept button.
TEST_F(OptionsWindowTest, EveryControlAnswersOnlyOnceItsDialogIsShown)
{
    Profile& profile = m.profile();
    profile.setFullScreen(false);
    profile.setSoundVolume(0.8f);
    ResetQuestionWindow* question = options->getResetWindow();
    // Returns without waiting, so the caller gets the dialog still fading in.
    auto openOptions = [&]() -> DialogWindow* {
        options->open(true, false);
        return options.get();
    };
    // The options are waited for here, since their reset button answers only once they are shown.
    // The question itself is returned in the middle of its fade-in.
    auto openQuestion = [&]() -> DialogWindow* {
        open();
        click(*options, "btnReset");
        return question;
    };
    // Each case runs the same act twice, during the fade-in and once shown. The acted check must
    // fail the first time and hold the second, so it has to read a state that the first try leaves
    // unchanged.
    struct Case
    {
        const char* name;
        std::function<DialogWindow*()> open;
        std::function<void()> act;
        std::function<bool()> acted;
    } cases[] = {
        {"the full-screen box", openOptions, [&] { click(*options, "checkFullScreen"); },
         [&] { return box("checkFullScreen")->isChecked(); }},
        {"the sound bar", openOptions,
         [&] {
             m.hold(ZKTest::madeBarPoint(*options, "#soundBar", 0.25f));
             m.letGo();
         },
         [&] { return std::fabs(profile.getSoundVolume() - 0.25f) < 1e-3f; }},
        {"the accept button", openOptions, [&] { click(*options, "btnAccept"); },
         [&] { return options->getState() == DialogWindow::kHiding; }},
        {"the reset question's hold", openQuestion,
         [&] {
             m.hold(ZKTest::middleOf(*question, "btnAccept"));
             m.frames(2);
         },
         [&] {
             // The state is read before the button comes up, because letting go ends the hold.
             // Releasing here also keeps the first try's press from running on into the second, so
             // this check may be called once per act.
             const bool holding = question->isHolding();
             m.letGo();
             return holding;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogWindow* dialog = c.open();
        // A few frames into the fade-in, so that the try doesn't fall on the very first frame.
        m.frames(4);
        ASSERT_EQ(dialog->getState(), DialogWindow::kShowing);
        c.act();
        EXPECT_FALSE(c.acted()) << "taken during the fade-in";
        // If the fade-in had ended during the try, the check above would say nothing about a
        // dialog that is still opening.
        ASSERT_EQ(dialog->getState(), DialogWindow::kShowing) << "the fade-in lasted through the try";
        ASSERT_TRUE(m.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
        c.act();
        EXPECT_TRUE(c.acted()) << "not taken once shown";
        // The question lies over the options and has to be rejected before their close button can
        // be reached.
        if (dialog == question) {
            click(*question, "btnReject");
            ASSERT_TRUE(m.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
        }
        // The accept case is already hiding the options by now; the other cases leave them shown
        // and need the click.
        if (options->getState() == DialogWindow::kShown)
            click(*options, "btnClose");
        ASSERT_TRUE(m.framesUntil([&] { return options->getState() == DialogWindow::kHidden; }));
    }
    EXPECT_FALSE(profile.isFullScreen()) << "closed without accepting";
    // The bar was moved to 0.25 in its own case, and closing gave the opening volume back.
    EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.8f);
}

// The made layout's social button is hidden and its caption is the connect
// text; the status dialog opens over the options in the mode asked for.
TEST_F(OptionsWindowTest, TheSocialButtonIsHiddenWithItsConnectCaption)
{
    AE::ISceneNode* button = options->getRoot()->findChild("facebook_btn");
    auto* caption = dynamic_cast<AE::TextSceneNode*>(options->getRoot()->findChild("#facebook_btn_text"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(caption, nullptr);
    open();
    EXPECT_FALSE(button->isVisible());
    // The caption is compared with the text key itself, and the locale flag shows that it is meant
    // to be translated.
    EXPECT_TRUE(caption->getLocaleEnabled());
    EXPECT_EQ(caption->getText(), u"FACEBOOK_BTN_TEXT_CONNECT");
    // Mode 0 is the waiting one, and its node must be the one visible in the message.
    options->showFacebookMessage(0);
    FacebookMessageWnd* message = options->getSocialMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMode(), FacebookMessageWnd::kWaiting);
    EXPECT_TRUE(message->getCurrentNode() != nullptr && message->getCurrentNode()->isVisible());
    EXPECT_EQ(message->getState(), DialogWindow::kShowing) << "opened at once, over the options";
    EXPECT_FALSE(options->isTopWindow());
}

TEST_F(OptionsWindowTest, AuthorsOpenOverTheOptionsAndReportOpeningAndClosing)
{
    // The recorder is handed to nobody, so being constructed is what makes the reports reach it.
    // It must exist before the click that opens the authors.
    RecordingMarketing marketing;
    open();
    click(*options, "btnAuthors");
    AuthorsWindow* authors = options->getAuthorsWindow();
    ASSERT_TRUE(m.f.framesUntil([&] { return authors->getState() == DialogWindow::kShown; }));
    EXPECT_TRUE(authors->isTopWindow());
    // The options keep their shown state underneath; they merely stop being the top window until
    // the authors are closed.
    EXPECT_EQ(options->getState(), DialogWindow::kShown);
    EXPECT_EQ(marketing.reports, (std::vector<std::string>{"0"}));
    click(*authors, "btnClose");
    ASSERT_TRUE(m.f.framesUntil([&] { return authors->getState() == DialogWindow::kHidden; }));
    // The second entry comes from closing: opening and closing send the same number.
    EXPECT_EQ(marketing.reports, (std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(options->isTopWindow());
}

// Holding the question's "btnAccept" past two whole seconds resets the
// progress (the bought currencies and star grants stay), the tutorial, and
// saves.
TEST_F(OptionsWindowTest, AHeldResetStartsTheProgressAndTheTutorialOverAndSaves)
{
    Profile& profile = m.profile();
    profile.setGold(12);
    profile.setSilver(34);
    // Stars are added in two ways, 5 with a second argument of 777 and 9 with 0. After the reset
    // the 5 remain and the 9 are gone.
    profile.addStars(5, 777);
    profile.addStars(9, 0);
    profile.addUnlockedBonus(2);
    profile.markLevelWon();
    // The test keeps this pointer and reads it after the reset, so the reset must put the sequence
    // back to its start and not replace it.
    auto* sequence = new TutorialSequence("lessons");
    sequence->appendLesson(new PlainLesson(sequence));
    sequence->appendLesson(new PlainLesson(sequence));
    TutorialManager::getInstance()->addSequence(sequence);
    sequence->next();
    // The sequence has to stand past its first lesson, or an index of 0 at the end would prove
    // nothing.
    ASSERT_EQ(sequence->getIndex(), 1);

    open();
    ResetQuestionWindow* question = askReset();
    // Removes any profile file written before, so that the check at the end sees the save made by
    // the reset.
    m.saved();
    m.hold(ZKTest::middleOf(*question, "btnAccept"));
    // Waits with the menu fixture's own frames, which sample the mouse before each one, so the
    // button stays held. The question closes by itself and the button is let go only afterwards.
    ASSERT_TRUE(m.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    m.letGo();
    EXPECT_EQ(question->getResult(), ResetQuestionWindow::kReset);
    // The log would show a second "hidden:reset" if the continued hold or the late release closed
    // the question again.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:reset", "hidden:reset"})) << "one close";

    EXPECT_EQ(profile.getGold(), 12);
    EXPECT_EQ(profile.getSilver(), 34);
    EXPECT_EQ(profile.getStars(), 5) << "the grant stays, the earned stars go";
    EXPECT_FALSE(profile.isBonusUnlocked(2));
    EXPECT_FALSE(profile.hasWonLevel());
    EXPECT_EQ(sequence->getIndex(), 0);
    EXPECT_TRUE(m.saved());
    EXPECT_EQ(options->getState(), DialogWindow::kShown) << "the options stay open";
}

TEST_F(OptionsWindowTest, ALetGoOrRejectedQuestionResetsNothing)
{
    Profile& profile = m.profile();
    profile.markLevelWon();
    open();
    ResetQuestionWindow* question = askReset();
    m.saved();
    // Let go after a second: the count goes, the question stays.
    m.hold(ZKTest::middleOf(*question, "btnAccept"));
    // The hold is checked before it is let go, so the later false can't come from a press that
    // missed the button.
    EXPECT_TRUE(question->isHolding());
    m.frames(40);
    m.letGo();
    EXPECT_FALSE(question->isHolding());
    // By the same measure as the 40 frames above this is about five seconds, well past the two
    // that a reset needs, so a count still running would show.
    m.frames(200);
    EXPECT_EQ(question->getState(), DialogWindow::kShown);
    click(*question, "btnReject");
    ASSERT_TRUE(m.f.framesUntil([&] { return question->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(question->getResult(), ResetQuestionWindow::kKeep);
    EXPECT_TRUE(profile.hasWonLevel());
    // The file was cleared before the hold, so this covers the hold, the release and the rejection
    // together.
    EXPECT_FALSE(m.saved());
    EXPECT_TRUE(options->isTopWindow());
}

} // namespace

namespace {

// A layout of the options without the check boxes (nor the markers, the
// social button or the bars) opens, and accepting saves and changes no flag.
TEST(OptionsWindowLayoutTest, WithoutCheckBoxesItOpensAndAcceptingSaves)
{
    // Uses a menu fixture of its own, because the shared test class would register the full
    // layouts. The empty list at the end of addMenu replaces its two default bars.
    ZKTest::MenuFixture m;
    m.addMenu("options_window_ui", "OptionsWindow",
              {{"btnReset", "l-100t-100", "l-100t-100"},
               {"btnAccept", "l-200t-100", "l-200t-100"},
               {"btnClose", "l-300t-100", "l-300t-100"},
               {"btnAuthors", "l-400t-100", "l-400t-100"}},
              {});
    // The question's layout has no accept button either, and the options must still be built with
    // it.
    m.f.addDialog("reset_question_window_ui", "ResetQuestionWindow",
                  ZKTest::DialogFixture::simpleScene({{"btnReject", "l-600t-500", "l-600t-500"}}));
    m.f.addDialog("authors_window_ui", "AuthorsWindow",
                  ZKTest::DialogFixture::simpleScene({{"btnClose", "l-700t-600", "l-700t-600"}}));
    m.f.addDialog("facebook_message_wnd_ui", "FacebookMessageWnd", ZKTest::DialogFixture::simpleScene({}));
    // Starts from true, so that a missing check box taken as unchecked would be noticed: accepting
    // would turn the flag off.
    m.profile().setFullScreen(true);
    {
        // The inner block ends the window's life before the tutorial manager is destroyed below
        // it.
        OptionsWindow options;
        options.open(true, true);
        ASSERT_TRUE(m.framesUntil([&] { return options.getState() == DialogWindow::kShown; }));
        m.saved();
        // The centre of "btnAccept", whose corner the layout puts at (200, 100), 32 pixels in each
        // way.
        m.f.click({232.0f, 132.0f});
        ASSERT_TRUE(m.framesUntil([&] { return options.getState() == DialogWindow::kHidden; }));
        EXPECT_TRUE(m.saved());
        EXPECT_TRUE(m.profile().isFullScreen());
    }
    TutorialManager::destroyInstance();
}

} // namespace
