/*
 * Drives the win dialog through opening, the stars, the count of score and reward, and closing,
 * and checks the texts and markers a player would see. Two clocks are at work: the fixture's
 * frames bring the dialog to its shown state, then the tests step the scene or the dialog by hand
 * so that the count advances by known amounts. The dialog's phase tells where it stands: 0 until
 * the stars have ended, 1 while the count is due or running, 2 once the final values are shown. A
 * counting test therefore calls open, untilShown and endStars in that order before it updates the
 * dialog.
 */
#include "dialogs/win_level_window.h"

#include "animationeditor/markers/marker.h"
#include "game/dialogs/level_window_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::LevelWindowFixture;

// The buttons' centres on the 1024 x 768 design (the panel's top-left
// corner at (292, 214)).
const ZK::Vector2 kNext(512.0f, 522.0f);
const ZK::Vector2 kWinClose(706.0f, 240.0f);
// The count runs on a clock stepped by a quarter second.
constexpr float kStep = 0.25f;

class WinLevelWindowTest : public ::testing::Test
{
protected:
    // Builds a fresh dialog each time, so the listener's name table is rewritten too: it is keyed
    // by the dialog's address.
    void open(int score, int money)
    {
        dialog = std::make_unique<WinLevelWindow>();
        dialog->addListener(&listener);
        listener.names = {{dialog.get(), "win"}};
        dialog->setResult(level.get(), score, money);
    }
    void untilShown()
    {
        ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
    }
    // The stars marker plays out on the dialog's scene alone, so no frame of
    // the dialog manager counts meanwhile.
    void endStars()
    {
        // One long step of the scene gets past the end of the stars; phase 1 then confirms that
        // the count may start and that none of it has run yet.
        dialog->getRoot()->update(1.0f);
        ASSERT_EQ(dialog->getPhase(), 1);
    }
    std::string text(const char* name) { return LevelWindowFixture::textOf(*dialog, name); }
    // The silver effects that began to play in one step of the count.
    std::vector<int> effectsOfStep()
    {
        // Markers are looked up by rising index until one is missing, so their indices must run
        // from 0 without a gap.
        std::vector<AE::Marker*> effects;
        for (int i = 0;; ++i) {
            AE::Marker* m = dialog->getRoot()->findMarker("silverEffect[" + std::to_string(i) + "]");
            if (m == nullptr)
                break;
            // An effect begun in an earlier step could still be playing; stopped first, a marker
            // that plays after the update must have been started by it.
            m->stop(true);
            effects.push_back(m);
        }
        dialog->update(kStep);
        std::vector<int> played;
        for (size_t i = 0; i < effects.size(); ++i)
            if (effects[i]->isPlaying())
                played.push_back(static_cast<int>(i));
        return played;
    }

    // The order of these members matters: the level is made by the fixture, and the dialog,
    // declared last, is destroyed before the listener and the level it was given.
    LevelWindowFixture w;
    std::unique_ptr<LevelInfo> level = w.makeLevel("won_level", "GameField = { stars = { 100, 500, 900 } }\n");
    ZKTest::RecordingDialogListener listener;
    std::unique_ptr<WinLevelWindow> dialog;
};

TEST_F(WinLevelWindowTest, CountsTheScoreUpOverTwoSecondsOnceTheStarsHaveEnded)
{
    open(1000, 25);
    EXPECT_EQ(text("#score"), "0");
    EXPECT_EQ(text("#money"), "0");
    EXPECT_EQ(text("#levelNum"), "Level 7");
    untilShown();
    // The stars play once "show" has run out (its last frames are still).
    EXPECT_TRUE(w.f.framesUntil([&] { return dialog->getRoot()->findMarker("stars3")->isPlaying(); }, 20))
        << "1000 reaches all three thresholds";
    EXPECT_EQ(dialog->getPhase(), 0) << "the stars play first";
    EXPECT_EQ(listener.log, std::vector<std::string>{}) << "the opening is not told";
    w.f.frames(4);
    EXPECT_EQ(text("#score"), "0") << "no count before the stars end";

    endStars();
    std::vector<std::string> scores;
    // Eight steps of 0.25 make the two seconds, so each adds an eighth of the score: 1000 / 8 =
    // 125.
    for (int i = 0; i < 8; ++i) {
        dialog->update(kStep);
        scores.push_back(text("#score"));
    }
    EXPECT_EQ(scores, (std::vector<std::string>{"125", "250", "375", "500", "625", "750", "875", "1000"}));
    EXPECT_EQ(dialog->getPhase(), 2);
    // A further step after the end must not carry the score past its value.
    dialog->update(kStep);
    EXPECT_EQ(text("#score"), "1000");
}

// Near the int range a float product rounds past it; the count still ends
// on the score and the reward as given.
TEST_F(WinLevelWindowTest, ScoresNearTheIntRangeCountToTheirValue)
{
    open(2147483647, 2147483647);
    untilShown();
    endStars();
    for (int i = 0; i < 8; ++i) {
        dialog->update(kStep);
        // A value that overflowed int on the way would show up as a negative number.
        EXPECT_NE(text("#score").front(), '-') << "step " << i;
    }
    EXPECT_EQ(text("#score"), "2147483647");
    EXPECT_EQ(text("#money"), "2147483647");
}

// A new amount is shown once it is at least ten above the last one, or at the end of the count. A
// reward of 25 grows by 3.125 a step: 12 appears at the fourth step, 21 at the seventh is only
// nine more and is held back, and 25 comes with the eighth. A reward of 9 shows only its end
// value, and 0 never changes the text. The effects take turns, 0, 1, 2 and then 0 again.
TEST_F(WinLevelWindowTest, ShowsTheRewardInStepsOfTenOrMoreWithTheNextSilverEffectEach)
{
    struct Step
    {
        std::string money;
        std::vector<int> effects;
    };
    struct Case
    {
        int money;
        std::vector<Step> steps; // each step that showed a new amount
    } cases[] = {
        {25, {{"12", {0}}, {"25", {1}}}},
        {100, {{"12", {0}}, {"25", {1}}, {"37", {2}}, {"50", {0}}, {"62", {1}}, {"75", {2}}, {"87", {0}},
               {"100", {1}}}},
        {9, {{"9", {0}}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reward " + std::to_string(c.money));
        open(500, c.money);
        untilShown();
        endStars();
        EXPECT_EQ(dialog->getSilverEffectCount(), 3);
        std::vector<std::string> shown;
        std::vector<Step> steps;
        // Starts from the text before the count, so a reward of 0 records no step.
        std::string last = text("#money");
        for (int i = 0; i < 8; ++i) {
            const std::vector<int> effects = effectsOfStep();
            if (text("#money") != last) {
                last = text("#money");
                steps.push_back({last, effects});
            } else {
                EXPECT_TRUE(effects.empty()) << "an effect without a new amount at step " << i;
            }
        }
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].money, c.steps[i].money) << "step " << i;
            EXPECT_EQ(steps[i].effects, c.steps[i].effects) << "step " << i;
        }
        // Destroys this dialog before the next case; open alone would build the new one while the
        // old still existed.
        dialog.reset();
    }
}

TEST_F(WinLevelWindowTest, ALayoutWithoutAnEffectCountPlaysNoSilverEffect)
{
    std::string scene = ZKScene::winLevelWindowScene();
    const std::string count = "<m name=\"#effectCount:3\"></m>";
    // The marker must be in the scene text, or the erase below would throw on a position of npos.
    ASSERT_NE(scene.find(count), std::string::npos);
    scene.erase(scene.find(count), count.size());
    // Must come before open, which builds the dialog from the replaced scene.
    w.replaceFile("win_level_window_scene_xml", "scenes/win.xml", scene);

    open(500, 25);
    EXPECT_EQ(dialog->getSilverEffectCount(), 0);
    untilShown();
    endStars();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(effectsOfStep(), std::vector<int>{}) << "step " << i;
    EXPECT_EQ(text("#money"), "25") << "the reward still counts";
}

TEST_F(WinLevelWindowTest, ANullLevelOpensNothing)
{
    dialog = std::make_unique<WinLevelWindow>();
    dialog->setResult(nullptr, 1000, 25);
    // Enough frames for a dialog opened by mistake to leave its hidden state.
    w.f.frames(20);
    EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(w.f.dialogs().hasShownWindows());
    EXPECT_EQ(text("#score"), "0");
}

TEST_F(WinLevelWindowTest, NextAndCloseTakeClicksOnlyOnceShown)
{
    open(500, 25);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing);
    w.f.click(kNext);
    w.f.click(kWinClose);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing) << "no click while the dialog opens";
    EXPECT_EQ(dialog->getResult(), 0);
    untilShown();
    w.f.click(kNext);
    EXPECT_EQ(dialog->getResult(), 1);
    EXPECT_EQ(dialog->getState(), DialogWindow::kHiding);
    ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
    // Only the hiding is reported, with no entry for the opening.
    EXPECT_EQ(listener.log, std::vector<std::string>{"hidden:win"});

    // The same dialog is opened again after a result of 1, so the 0 at the end also shows that the
    // earlier answer does not linger.
    dialog->setResult(level.get(), 500, 25);
    untilShown();
    w.f.click(kWinClose);
    ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(dialog->getResult(), 0);
}

// Closing moves the phase to 1 even from 0, and the next update jumps to the end whatever time is
// left: after two steps the score goes from 250 straight to 1000.
TEST_F(WinLevelWindowTest, ClosingDuringOrBeforeTheCountShowsTheFinalValuesAtTheNextUpdate)
{
    for (bool starsEnded : {true, false}) {
        SCOPED_TRACE(starsEnded ? "during the count" : "before the stars ended");
        open(1000, 25);
        untilShown();
        if (starsEnded) {
            endStars();
            dialog->update(kStep);
            dialog->update(kStep);
            EXPECT_EQ(text("#score"), "250");
        }
        w.f.click(kWinClose);
        EXPECT_EQ(dialog->getState(), DialogWindow::kHiding);
        // The click itself does not finish the count; the final values wait for the update below.
        EXPECT_EQ(dialog->getPhase(), 1) << "closing starts the count";
        dialog->update(kStep);
        EXPECT_EQ(text("#score"), "1000");
        EXPECT_EQ(text("#money"), "25");
        EXPECT_EQ(dialog->getPhase(), 2);
        ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
        dialog.reset();
    }
}

TEST_F(WinLevelWindowTest, LoggedOutShowsTheSocialButtonsWithoutListTitles)
{
    open(500, 25);
    for (const char* button : {"facebook_btn_left", "facebook_btn_bottom"}) {
        ASSERT_NE(dialog->getWidget()->findChild(button), nullptr) << button;
        EXPECT_TRUE(dialog->getWidget()->findChild(button)->isVisible()) << button;
    }
    // The titles are sought in the scene and must exist but be hidden, while the buttons and lists
    // are found through the widget tree.
    for (const char* title : {"#left_list_title", "#bottom_list_title"}) {
        ASSERT_NE(dialog->getRoot()->findChild(title), nullptr) << title;
        EXPECT_FALSE(dialog->getRoot()->findChild(title)->isVisible()) << title;
    }
    for (const char* list : {"leftListFriends", "bottomListFriends"})
        EXPECT_NE(dialog->getWidget()->findChild(list), nullptr) << list;
}

} // namespace
