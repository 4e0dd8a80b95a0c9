/*
 * Runs the level start dialog frame by frame and checks what it shows and how it answers clicks. A
 * level is written as Lua text, turned into a LevelInfo by the fixture and handed to setLevel,
 * which fills the dialog and starts its appearance. Checks placed straight after setLevel
 * therefore see the filled but still appearing dialog, while clicks and tutorial events need
 * frames to run until it is shown. The profile and the texts belong to the shared fixture and are
 * set before the level is given, because the fill reads them.
 */
#include "dialogs/play_level_window.h"

#include "animationeditor/markers/marker.h"
#include "dialogs/info_passive_bonus_window.h"
#include "game/dialogs/level_window_fixture.h"
#include "game_application.h"
#include "game_helpers/goals_helper.h"
#include "lua_script.h"
#include "modes/game_event.h"
#include "support/fatal_answer.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using ZKTest::LevelWindowFixture;

// Slot i's centre on the 1024 x 768 design when `shown` slots are shown
// (their 64-pixel pictures at (380 + 110 i, 386), the row moved half a step
// right for each slot fewer than three, so that it stays centred).
ZK::Vector2 playSlotCentre(int i, int shown = 3)
{
    // With three slots shown the centres are at x 412, 522 and 632. With two, each moves right by
    // 55, so slots 0 and 1 are at 467 and 577. A click aimed with the wrong `shown` misses the
    // middle of the slot.
    return ZK::Vector2(412.0f + 110.0f * i + 55.0f * (3 - shown), 418.0f);
}

// Keeps the dialogs the tutorial is told about.
class PlayWindowLesson : public TutorialLesson
{
public:
    // The vector is borrowed from the test and written to whenever an opening is announced, so it
    // has to live as long as events can still reach the lesson.
    PlayWindowLesson(TutorialLessonListener* listener, std::vector<PlayLevelWindow*>* seen)
        : TutorialLesson(listener), mSeen(seen)
    {
    }
    void onGameEvent(GameEvent& event) override
    {
        // The type is checked first because the static_cast is valid for this kind of event alone;
        // other events are ignored.
        if (event.getType() == GameEvent::PlayLevelWindowShown)
            mSeen->push_back(static_cast<PlayLevelWindowGameEvent&>(event).getWindow());
    }

private:
    std::vector<PlayLevelWindow*>* mSeen;
};

class PlayLevelWindowTest : public ::testing::Test
{
protected:
    // Makes a level from Lua text and a fresh dialog for it. It returns while the dialog is still
    // appearing, so the fill can be checked at once, but a test that clicks calls untilShown
    // first. Bonuses and silver have to be in the profile before this call.
    void open(const std::string& levelText, bool currencyPanel = false)
    {
        level = w.makeLevel("play_level", levelText);
        dialog = std::make_unique<PlayLevelWindow>();
        dialog->setLevel(level.get(), currencyPanel);
    }
    void untilShown()
    {
        // ASSERT_TRUE leaves this helper alone, not the test that called it, so after a timeout
        // the test's later checks still run and report too.
        ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
    }
    std::string text(const char* name) { return LevelWindowFixture::textOf(*dialog, name); }
    AE::ISceneNode* node(const char* name) { return dialog->getRoot()->findChild(name); }
    bool playing(AE::ISceneNode* holder, const char* marker)
    {
        // A missing marker counts as not playing. A true answer thus proves that the marker exists
        // and runs, while a false one does not tell the two cases apart.
        AE::Marker* m = holder->findMarker(marker);
        return m != nullptr && m->isPlaying();
    }
    // Played and not stopped: still playing or at its end.
    bool played(AE::ISceneNode* holder, const char* marker)
    {
        AE::Marker* m = holder->findMarker(marker);
        return m != nullptr && (m->isPlaying() || m->getState() == AE::Marker::kFinished);
    }
    // Played by the fill and, as the dialog comes up, at its end: the part
    // it fades in is as opaque as the rest of the dialog from its first frame.
    bool atItsEnd(AE::ISceneNode* holder, const char* marker)
    {
        AE::Marker* m = holder->findMarker(marker);
        return m != nullptr && m->getState() == AE::Marker::kFinished;
    }
    int alphaOf(const char* name) { return node(name)->getColor().getAlphaByte(); }

    // Members are destroyed in reverse order: the dialog first, then the level it points to, and
    // last the fixture with the profile and texts both were built on.
    LevelWindowFixture w;
    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<PlayLevelWindow> dialog;
};

TEST_F(PlayLevelWindowTest, GoalPanelsCountTheLevelsPiecesOrShowTheScoreTarget)
{
    // One level and what its dialog must show. In the second case the goals 3 and 5 give the
    // falling targets and the strong walls: three falling chips plus TargetChips = 2 make 5, and
    // StrongWall with StrongWall2 make 2, while Wall and ChipUp add nothing.
    struct Case
    {
        const char* what;
        // Pasted between the braces of GameField, so it holds one or more Lua fields without an
        // outer table.
        const char* field;
        std::vector<std::string> panels; // the texts of the panels shown
        // The marker that lays out the panels, named after their number; null when the score
        // target stands in their place and there is no layout to check.
        const char* marker;
    } cases[] = {
        {"no goals: the score target with the first threshold", "stars = { 500, 900, 1500 }", {}, nullptr},
        {"falling targets and strong walls",
         "LevelGoals = { 3, 5 }, TargetChips = 2, Chips = { { Type = \"Falling\" }, { Type = \"Falling_R\" },"
         " { Type = \"Falling\" }, { Type = \"StrongWall\" }, { Type = \"Wall\" }, { Type = \"StrongWall2\" },"
         " { Type = \"ChipUp\" } }",
         {"Bring down 5 targets", "Break 2 strong walls"},
         "goals2"},
        {"the panels go in the level's order",
         "LevelGoals = { 5, 1 }, Chips = { { Type = \"StoneWall\" }, { Type = \"IceWall\" }, { Type = \"StrongWall\" } }",
         {"Break 1 strong walls", "Break 2 walls"},
         "goals2"},
        {"the score goal ends the list, as on the goals panel: the score target",
         "stars = { 500, 900, 1500 }, LevelGoals = { 4, 1 }, Chips = { { Type = \"Wall\" } }",
         {},
         nullptr},
        {"tiles from cells of solidity 2 or more",
         "LevelGoals = { 2 }, Grid = { Cells = { { Solidity = 2 }, { Solidity = 1 }, { Solidity = 3 }, { PosX = 1 } } }",
         {"2"},
         "goals1"},
    };
    // With the bare number as its text, the tiles panel reads just "2" for the cells of solidity 2
    // and 3.
    w.texts->setText("TILES_TARGET", u"%d");
    // One dialog for every level, as the main mode has.
    dialog = std::make_unique<PlayLevelWindow>();
    // The cases show 0, 2, 2, 0 and then 1 panel in the same dialog, so a panel or score text left
    // over from the level before would be caught.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The assignment frees the previous level. The dialog is hidden by then, and setLevel on
        // the next line gives it the new one before any frame runs.
        level = w.makeLevel("play_level", std::string("GameField = { ") + c.field + " }\n");
        dialog->setLevel(level.get(), false);
        AE::ISceneNode* panels[] = {node("#target1"), node("#target2")};
        for (int i = 0; i < 2; ++i) {
            const bool shown = i < static_cast<int>(c.panels.size());
            EXPECT_EQ(panels[i]->isVisible(), shown) << "panel " << i;
            if (shown) {
                EXPECT_EQ(ZK::wstringToString(
                              static_cast<AE::TextSceneNode*>(panels[i]->findChild("#text"))->getText()),
                          c.panels[i]);
            }
        }
        EXPECT_EQ(node("#score_target_text")->isVisible(), c.panels.empty());
        if (c.panels.empty()) {
            EXPECT_EQ(text("#score_target_text"), "Reach 500 points");
        }
        // The panels' marker is at its end as the dialog comes up: each
        // panel opaque and in its place, a single one in the middle of the
        // 440-wide panel (86 right of the first of two).
        if (c.marker != nullptr) {
            EXPECT_TRUE(atItsEnd(dialog->getRoot(), c.marker));
            EXPECT_FLOAT_EQ(panels[0]->getPosition().x, c.panels.size() == 1 ? 86.0f : 0.0f);
        }
        // Finished is not the same as playing: nothing may still be moving the panels while the
        // dialog fades in.
        EXPECT_FALSE(playing(dialog->getRoot(), "goals1") || playing(dialog->getRoot(), "goals2"));
        // Taken before any frame has run, to be compared with the same panels once the dialog is
        // shown. Equal values mean that the panels have no fade of their own on top of the
        // dialog's.
        const int opening[2] = {panels[0]->getColor().getAlphaByte(), panels[1]->getColor().getAlphaByte()};
        EXPECT_EQ(dialog->getState(), DialogWindow::kShowing);
        EXPECT_EQ(text("#levelNum"), "Level 7");
        untilShown();
        for (size_t i = 0; i < c.panels.size(); ++i) {
            EXPECT_GT(panels[i]->getColor().getAlphaByte(), 250) << "panel " << i;
            EXPECT_EQ(opening[i], panels[i]->getColor().getAlphaByte())
                << "panel " << i << " as opaque as the dialog opens as once it is shown";
        }
        // The next round expects the state kShowing right after setLevel, so the dialog has to be
        // fully hidden first. If it never hides, the assertion ends the whole test rather than
        // letting the later cases fail for the wrong reason.
        dialog->hide();
        ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
    }
}

// Every shipped level's start dialog lists its goals as the level's goals
// panel does: the same kinds in the same order.
TEST_F(PlayLevelWindowTest, EveryShippedLevelListsItsGoalsInThePanelsOrder)
{
    const std::filesystem::path media = ZK_MEDIA_DIR;
    // Each panel's text names its goal kind.
    for (unsigned kind = 1; kind <= 6; ++kind)
        w.texts->setText(getTargetTextKey(kind), ZK::stringToWString(std::string(getTargetTextKey(kind)) + ":%d"));
    w.f.level().addFile("goals_dial_scene_xml", "scenes/goals_dial_scene.xml",
                        ZKTest::readWholeFile(media / "scenes/goals_dial_scene.xml"));
    GoalsHelper goals("goals_dial_scene_xml");

    const std::string mainMode = ZKTest::readWholeFile(media / "main_mode.lua");
    // Captures the name between the quotes after `file = `. The pattern depends on the single
    // spaces and on names made of letters, digits and underscores.
    const std::regex entry("file = \"(\\w+)\"");
    int levels = 0;
    int twoGoals = 0;
    for (std::sregex_iterator it(mainMode.begin(), mainMode.end(), entry), end; it != end; ++it) {
        const std::string file = (*it)[1].str();
        SCOPED_TRACE(file);
        ++levels;
        level = w.makeLevel(file, ZKTest::readWholeFile(media / "levels" / (file + ".lua")));
        ASSERT_NE(level, nullptr);
        dialog = std::make_unique<PlayLevelWindow>();
        dialog->setLevel(level.get(), false);

        // The same level is read a second time, by GoalsHelper, so the dialog is compared with the
        // goals panel's own reading and not with a list kept by hand. The goals are asked for only
        // after both readLevel and reset.
        ZK::LuaState state;
        ASSERT_TRUE(state.load(file + "_lua"));
        goals.readLevel(state);
        goals.reset(nullptr);

        AE::ISceneNode* panels[] = {node("#target1"), node("#target2")};
        for (int i = 0; i < 2; ++i) {
            const int kind = goals.getGoal(i).kind;
            EXPECT_EQ(panels[i]->isVisible(), kind != kGoalNone) << "panel " << i;
            // A hidden panel that should be shown has already failed the check above; its text
            // would add nothing.
            if (kind == kGoalNone || !panels[i]->isVisible())
                continue;
            const std::string shown =
                ZK::wstringToString(static_cast<AE::TextSceneNode*>(panels[i]->findChild("#text"))->getText());
            // The texts were set to the key, a colon and the number, so the part before the colon
            // names the kind whatever the count is. Without a colon, find gives npos and the
            // entire text is compared, which then fails.
            EXPECT_EQ(shown.substr(0, shown.find(':')), getTargetTextKey(static_cast<unsigned>(kind)))
                << "panel " << i;
            // Counts the levels whose second panel was really compared. The check after the loop
            // needs at least one, since with single goals the order would go untested.
            twoGoals += i == 1 ? 1 : 0;
        }
        EXPECT_EQ(node("#score_target_text")->isVisible(), goals.isScoreOnly());
        // The dialog points to the level, so it goes before the next round replaces the level.
        dialog.reset();
        w.f.frames();
    }
    // Guards against a pattern that matches nothing, which would let the loop pass without a
    // check. The number has to follow when a level is added to or taken from main_mode.lua.
    EXPECT_EQ(levels, 18);
    EXPECT_GT(twoGoals, 0) << "some level has two goals to order";
}

TEST_F(PlayLevelWindowTest, UnlockedPassiveBonusesFillTheSlotsAndTheRestHide)
{
    w.profile().addUnlockedPassiveBonus(2);
    w.profile().addUnlockedPassiveBonus(0);
    open("GameField = { LevelLimitType = 1 }\n");
    EXPECT_TRUE(played(dialog->getRoot(), "bonuses2"));
    // Slots are filled in the order of unlocking, not by number: 2 was unlocked before 0, so it
    // takes slot 0. An empty slot reads -1.
    EXPECT_EQ(dialog->getSlotBonus(0), 2);
    EXPECT_EQ(dialog->getSlotBonus(1), 0);
    EXPECT_EQ(dialog->getSlotBonus(2), -1);
    EXPECT_TRUE(node("#bonus0")->isVisible());
    EXPECT_TRUE(node("#bonus1")->isVisible());
    EXPECT_FALSE(node("#bonus2")->isVisible());
    // getBonusNode takes the bonus number and not the slot: bonus 0 sits in slot 1, hence
    // "#bonus1", and bonus 1 is not unlocked, hence null.
    EXPECT_EQ(dialog->getBonusNode(0), node("#bonus1"));
    EXPECT_EQ(dialog->getBonusNode(1), nullptr);
    EXPECT_TRUE(node("#time_limit_icon")->isVisible());
    EXPECT_TRUE(dialog->getInfoWindow()->isTimed());
}

// A profile file may hold any number as an unlocked passive bonus; one that
// is none of the three takes no slot and reads no bought flag.
TEST_F(PlayLevelWindowTest, AnUnknownPassiveBonusInTheProfileTakesNoSlot)
{
    w.profile().addUnlockedPassiveBonus(7);
    w.profile().addUnlockedPassiveBonus(1);
    w.profile().addUnlockedPassiveBonus(-5);
    open("GameField = { }\n");
    // The numbers 7 and -5 are passed over without leaving a gap, so bonus 1 moves up to the first
    // slot although it was added second.
    EXPECT_EQ(dialog->getSlotBonus(0), 1);
    EXPECT_EQ(dialog->getSlotBonus(1), -1);
    EXPECT_EQ(dialog->getSlotBonus(2), -1);
    EXPECT_EQ(dialog->getBonusNode(7), nullptr);
    untilShown();
    const int silver = w.profile().getSilver();
    w.f.click(playSlotCentre(1));
    w.f.click(playSlotCentre(2));
    EXPECT_EQ(w.profile().getSilver(), silver);
    EXPECT_EQ(dialog->getInfoWindow()->getState(), DialogWindow::kHidden);
}

TEST_F(PlayLevelWindowTest, ABoughtSlotIsSoldBackAnUnboughtOneOpensItsDescriptionBesideIt)
{
    w.profile().addUnlockedPassiveBonus(0);
    w.profile().addUnlockedPassiveBonus(1);
    w.profile().setSilver(300);
    // Makes the bonus bought without taking silver, so the purse still holds 300 when the sale
    // begins.
    w.profile().setPassiveBonusActive(0, true, false);
    open("GameField = { }\n");
    untilShown();

    w.f.click(playSlotCentre(0, 2));
    EXPECT_FALSE(w.profile().isPassiveBonusActive(0));
    // The sale gives back the full price: 300 plus 110 is the 410 that the later check spells out.
    EXPECT_EQ(w.profile().getSilver(), 300 + Store::getInstance()->getPassiveBonusPrice(0).amount);
    EXPECT_TRUE(playing(node("#bonus0"), "sell"));
    EXPECT_EQ(dialog->getInfoWindow()->getState(), DialogWindow::kHidden) << "a sale opens nothing";

    w.f.click(playSlotCentre(1, 2));
    InfoPassiveBonusWindow* info = dialog->getInfoWindow();
    EXPECT_EQ(info->getState(), DialogWindow::kShowing);
    EXPECT_EQ(info->getBonus(), 1);
    EXPECT_EQ(w.profile().getSilver(), 410) << "opening the description buys nothing";
    // Beside the slot: the right edge of its picture.
    AE::ISceneNode* regular = node("#bonus1")->findChild("regular");
    const ZK::Vector2 edge = regular->getWorldPosition() + ZK::Vector2(regular->getSize().x / 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(info->getRoot()->findChild("root_group")->getPosition().x, edge.x);
    EXPECT_FLOAT_EQ(info->getRoot()->findChild("root_group")->getPosition().y, edge.y);
    EXPECT_TRUE(playing(info->getRoot(), "center"));
}

TEST_F(PlayLevelWindowTest, TheTutorialHearsOfEveryOpeningAndPlayClosesWithOne)
{
    std::vector<PlayLevelWindow*> seen;
    auto* sequence = new TutorialSequence("tutorial_test_lua");
    sequence->appendLesson(new PlayWindowLesson(sequence, &seen));
    // The lesson hears only what is sent after its sequence is with the manager, so this comes
    // before the dialog opens.
    TutorialManager::getInstance()->addSequence(sequence);

    open("GameField = { stars = { 10, 20, 30 } }\n");
    // setLevel alone announces nothing; the event comes once the dialog is fully shown, and then
    // exactly once.
    EXPECT_TRUE(seen.empty());
    untilShown();
    EXPECT_EQ(seen, std::vector<PlayLevelWindow*>{dialog.get()});
    for (const char* stars : {"stars1", "stars2", "stars3"})
        EXPECT_FALSE(played(dialog->getRoot(), stars)) << "an unplayed level has no star";

    ZKTest::RecordingDialogListener listener;
    listener.names = {{dialog.get(), "play"}};
    dialog->addListener(&listener);
    w.f.click(ZK::Vector2(512.0f, 522.0f));
    ASSERT_TRUE(w.f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(dialog->getResult(), 1);
    EXPECT_EQ(listener.log, std::vector<std::string>{"hidden:play"}) << "the opening is not told to listeners";

    // With the thresholds 10, 20 and 30, a score of 25 passes two of them and misses the third,
    // which gives the 2 stars expected below.
    level->setPassed(25);
    dialog->setLevel(level.get(), false);
    // Opening again clears the 1 left by the play button, so an old answer cannot be taken for a
    // new one.
    EXPECT_EQ(dialog->getResult(), 0);
    untilShown();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(dialog->getStars(), 2);
    // The stars play once "show" has run out (its last frames are still).
    EXPECT_TRUE(w.f.framesUntil([&] { return playing(dialog->getRoot(), "stars2"); }, 20));
}

TEST_F(PlayLevelWindowTest, LoggedOutShowsTheSocialButtonsAndBuildsNoRows)
{
    open("GameField = { }\n");
    for (const char* button : {"facebook_btn_left", "facebook_btn_bottom"})
        EXPECT_TRUE(dialog->getWidget()->findChild(button)->isVisible()) << button;
    for (const char* title : {"#left_list_title", "#bottom_list_title"})
        EXPECT_FALSE(node(title)->isVisible()) << title;
    for (const char* list : {"leftListFriends", "bottomListFriends"}) {
        // dynamic_cast of a null pointer is null, so the assertion below catches both a missing
        // widget and one of another class.
        auto* rows = dynamic_cast<ZK::UISceneList*>(dialog->getWidget()->findChild(list));
        ASSERT_NE(rows, nullptr) << list;
        EXPECT_EQ(rows->getItemCount(), 0) << list;
    }
}

TEST_F(PlayLevelWindowTest, TheCurrencyPanelShowsTheSilverUntilTheDialogCloses)
{
    w.profile().setSilver(123);
    open("GameField = { }\n", true);
    EXPECT_TRUE(atItsEnd(dialog->getRoot(), "show_valuta_panel"));
    const int opening = alphaOf("valuta_panel");
    untilShown();
    EXPECT_GT(alphaOf("valuta_panel"), 250);
    EXPECT_EQ(opening, alphaOf("valuta_panel")) << "the silver as opaque as the dialog opens as once it is shown";
    EXPECT_EQ(text("#silver"), "You have 123");
    w.profile().setSilver(45);
    // The panel follows the profile while it is open: one update is enough, with no new setLevel.
    w.f.frames();
    EXPECT_EQ(text("#silver"), "You have 45");
    w.f.click(ZK::Vector2(706.0f, 240.0f));
    EXPECT_EQ(dialog->getState(), DialogWindow::kHiding);
    EXPECT_EQ(dialog->getResult(), 0);
    EXPECT_TRUE(playing(dialog->getRoot(), "hide_valuta_panel"));
}

TEST_F(PlayLevelWindowTest, ALevelWithoutGameFieldLeavesTheDialogClosed)
{
    open("Something = { }\n");
    // Frames are run so that an opening that starts late would be noticed too.
    w.f.frames(20);
    EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(w.f.dialogs().hasShownWindows());
    EXPECT_EQ(dialog->getLevel(), level.get());

    dialog->setLevel(nullptr, false);
    EXPECT_EQ(dialog->getLevel(), level.get()) << "a null level changes nothing";
}

TEST_F(PlayLevelWindowTest, AMissingLevelFileIsAContentErrorNamingIt)
{
    // The block runs in a child process that is expected to die, and the pattern is matched
    // against its error output. The fatal answer is set before setLevel, which raises the error,
    // and nothing done in the block reaches this process.
    EXPECT_DEATH(
        {
            ZKTest::answerFatalWithCancel();
            LevelWindowFixture fixture;
            std::unique_ptr<LevelInfo> missing = fixture.makeLevel("missing_level", "");
            PlayLevelWindow window;
            window.setLevel(missing.get(), false);
        },
        "Not found missing_level_lua level file!");
}

} // namespace
