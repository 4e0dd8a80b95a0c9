// The bonus lessons on a real level: the active bonus's lesson with the
// main mode's boosters panel and its buy window, and the passive bonus's
// lesson with the level start dialog.
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/play_level_window.h"
#include "game/tutorial/lesson_level.h"
#include "game_helpers/bonuses/bonus_button.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "profile.h"
#include "render_data.h"
#include "sprite.h"
#include "store/store.h"
#include "tutorial/blackout.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/passive_bonus_tutorial_lesson.h"
#include "vertex_buffer.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::LessonLevel;

// The arrows (bonus 3) taught on the first level.
const char* const kArrowLesson = R"({ { class = "BonusLesson", data = {
    bonusType = "arrow", level = "lv0_lua", text1 = "GET_IT", text2 = "USE_IT", hor1 = "0", ver1 = "90",
    hor2 = "180", ver2 = "270", maskFile = "tutorial_sprites", maskTable = "s_mask_round",
    maskOffset = { -56, -56 }, horArrowOffset = { -42, 0 }, verArrowOffset = { 0, -42 } } } })";
constexpr int kArrow = 3;
// The arrow's tip from the button's centre, in landscape and portrait.
const ZK::Vector2 kArrowTipOffsets[2] = {{-42.0f, 0.0f}, {0.0f, -42.0f}};

BonusTutorialLesson& bonusLessonOf(TutorialSequence* sequence)
{
    return dynamic_cast<BonusTutorialLesson&>(*sequence->getLesson(0));
}

class BonusLessonLevel : public LessonLevel
{
public:
    BonusGoldHelper& panel() { return *mode->getBonusPanel(); }
    // The arrows' button released, as the panel hears it.
    void press() { panel().onButtonClicked(panel().getButton(0)); }
    std::string key() { return BonusTutorialLesson::issuedKeyOf(kArrow); }
};

TEST(BonusTutorialLessonTest, TheLessonGivesThePriceOnceOpensTheBuyWindowAndFiresTheBoughtBonus)
{
    BonusLessonLevel m;
    m.profile().addUnlockedBonus(kArrow);
    m.profile().setSilver(7);
    TutorialSequence* sequence = m.addSequence(kArrowLesson);
    BonusTutorialLesson& lesson = bonusLessonOf(sequence);
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));

    // The first window points at the button and refuses the field's clicks.
    ASSERT_EQ(lesson.getState(), TutorialLesson::Shown);
    TutorialWindow* first = lesson.getWindow();
    ASSERT_NE(first, nullptr);
    const ZK::Vector2 button = m.panel().getBonusButtonCenter(kArrow);
    EXPECT_EQ(first->getTarget(), button);
    EXPECT_EQ(first->getRoot()->getPosition(), button + kArrowTipOffsets[0]);
    ASSERT_NE(dynamic_cast<MaskBlackout*>(first->getBlackout()), nullptr);
    EXPECT_FALSE(m.click(1, 5));
    EXPECT_TRUE(TutorialManager::getInstance()->isBlocking());

    // The press hides it; the panel itself does nothing more.
    m.press();
    BuyBonusWindow* buy = m.panel().getBuyWindow();
    EXPECT_EQ(buy->getState(), DialogWindow::kHidden);
    EXPECT_EQ(m.profile().getSilver(), 7) << "nothing given before the window has gone";
    ASSERT_TRUE(m.windowGone(lesson));

    // Once hidden: the price given, once, and a purchase that only buying closes.
    const CurrencyAmount price = m.store.getBonusPrice(kArrow);
    ASSERT_EQ(price.currency, kCurrencySilver);
    EXPECT_EQ(m.profile().getSilver(), 7 + price.amount);
    EXPECT_TRUE(m.profile().hasString(m.key()));
    EXPECT_EQ(lesson.getPhase(), BonusTutorialLesson::Buying);
    EXPECT_NE(buy->getState(), DialogWindow::kHidden);
    EXPECT_TRUE(buy->isMandatory());
    EXPECT_EQ(buy->getBonusId(), kArrow);
    EXPECT_TRUE(m.f.level().isLocked());

    // Buying shows the second window at the button; the purchase count
    // stays 1, as though nothing had been bought before.
    ASSERT_TRUE(m.runUntil([&] { return buy->getState() == DialogWindow::kShown; }, 600));
    ASSERT_TRUE(ZKTest::MainModeLevel::clickButton(buy, "btnBuy"));
    ASSERT_TRUE(m.runUntil([&] { return buy->getState() == DialogWindow::kHidden; }, 600));
    EXPECT_EQ(m.profile().getSilver(), 7);
    EXPECT_EQ(m.profile().getBonusCount(kArrow), 1);
    EXPECT_EQ(m.profile().getPurchaseRecord(Profile::kPassiveBonusCount + kArrow).count, 1);
    EXPECT_EQ(lesson.getPhase(), BonusTutorialLesson::SecondWindow);
    TutorialWindow* second = lesson.getWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isShown());
    EXPECT_EQ(second->getTarget(), button);

    // The next press uses the bonus and ends the lesson.
    m.press();
    ASSERT_TRUE(m.windowGone(lesson));
    EXPECT_EQ(lesson.getState(), TutorialLesson::Done);
    EXPECT_EQ(lesson.getPhase(), BonusTutorialLesson::Finished);
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_TRUE(m.runUntil([&] { return m.profile().getBonusCount(kArrow) == 0; }, 600)) << "the arrows fired";

    // The key outlives a reset of the tutorial: the price is never given
    // twice and the lesson has nothing left to teach.
    TutorialManager::getInstance()->reset();
    EXPECT_EQ(lesson.getPhase(), BonusTutorialLesson::FirstWindow);
    EXPECT_TRUE(m.profile().hasString(m.key()));
    LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
    EXPECT_EQ(lesson.getState(), TutorialLesson::Done);
    EXPECT_EQ(lesson.getWindow(), nullptr);
    EXPECT_EQ(m.profile().getSilver(), 7);
}

// Nothing to teach: the bonus owned or its price given before ends the
// lesson at the level's start; a locked bonus waits for a later level, and
// so does the lesson on another level.
TEST(BonusTutorialLessonTest, AnOwnedBonusOrAGivenPriceEndsItAndALockedBonusWaits)
{
    struct Case
    {
        const char* name;
        bool unlocked;
        int owned;
        bool issued;
        bool passed;
        int state;
    } cases[] = {
        {"owned", true, 1, false, false, TutorialLesson::Done},
        {"price given", true, 0, true, false, TutorialLesson::Done},
        {"level won", true, 0, false, true, TutorialLesson::Done},
        {"locked", false, 0, false, false, TutorialLesson::Waiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonusLessonLevel m;
        if (c.unlocked)
            m.profile().addUnlockedBonus(kArrow);
        if (c.owned > 0)
            m.profile().changeBonusCount(kArrow, true);
        if (c.issued)
            m.profile().setString(m.key(), "true");
        ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
        const int silver = m.profile().getSilver();
        if (c.passed)
            m.mode->getCurrentLevel()->setPassed(10);
        TutorialSequence* sequence = m.addSequence(kArrowLesson);
        LessonLevel::post<BeginLevelGameEvent>("lv0_lua");
        BonusTutorialLesson& lesson = bonusLessonOf(sequence);
        EXPECT_EQ(lesson.getState(), c.state);
        EXPECT_EQ(lesson.getWindow(), nullptr);
        // A finished level ends a waiting lesson only once its bonus is unlocked.
        LessonLevel::post<LevelFinishedEvent>("lv0_lua");
        EXPECT_EQ(sequence->isFinished(), c.unlocked);
        EXPECT_EQ(m.profile().getSilver(), silver);
    }
}

// A purchase told while the first window is still up replaces that window
// instead of leaving it on screen without an owner; the orientation points
// the current window at the button again with that orientation's marker.
TEST(BonusTutorialLessonTest, APurchaseDuringTheFirstWindowReplacesIt)
{
    BonusLessonLevel m;
    m.profile().addUnlockedBonus(kArrow);
    TutorialSequence* sequence = m.addSequence(kArrowLesson);
    BonusTutorialLesson& lesson = bonusLessonOf(sequence);
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    TutorialWindow* first = lesson.getWindow();
    ASSERT_NE(first, nullptr);
    ZK::UIWidget* firstRoot = first->getRoot();
    LessonLevel::post<BonusEvent>(kArrow + 1, BonusEvent::Bought);
    EXPECT_EQ(lesson.getWindow(), first) << "another bonus's purchase";
    LessonLevel::post<BonusEvent>(kArrow, BonusEvent::Bought);
    ASSERT_NE(lesson.getWindow(), nullptr);
    EXPECT_EQ(lesson.getPhase(), BonusTutorialLesson::SecondWindow);
    EXPECT_TRUE(firstRoot->isReleased()) << "the first window was deleted";
    EXPECT_TRUE(lesson.getWindow()->isShown());

    m.panel().setPanelPlacement(ZK::Vector2(300, 500), 0.0f);
    for (int orientation : {1, 0}) {
        LessonLevel::postOrientation(m.f, orientation);
        const ZK::Vector2 button = m.panel().getBonusButtonCenter(kArrow);
        EXPECT_EQ(lesson.getWindow()->getTarget(), button);
        EXPECT_EQ(lesson.getWindow()->getRoot()->getPosition(), button + kArrowTipOffsets[orientation]);
    }
}

// The passive bonus's lesson with the level start dialog of the main mode.
class PassiveLessonLevel : public LessonLevel
{
public:
    static constexpr int kMoves = 1;

    // The level start dialog opened for the first level; true once its show
    // animation has ended (and the tutorial has heard of it).
    bool openPlayLevel()
    {
        PlayLevelWindow* window = mode->getPlayLevelWindow();
        window->setLevel(mode->getCurrentLevel(), false);
        return runUntil([&] { return window->getState() == DialogWindow::kShown && lessonHeard(); }, 600);
    }
    bool lessonHeard() { return mHeard || (mHeard = lesson != nullptr && lesson->getState() != TutorialLesson::Waiting); }

    PassiveBonusTutorialLesson* lesson = nullptr;

private:
    bool mHeard = false;
};

const char* const kMovesLesson = R"({ { class = "PassiveBonusLesson", data = {
    bonus = "moves", text = "NEW_BOOST", maskFile = "tutorial_sprites", maskTable = "s_mask_round" } } })";

TEST(PassiveBonusTutorialLessonTest, ItCentresTheHoleLeftOfTheNewBonusSlotAndClosingClearsTheFlag)
{
    PassiveLessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair, 0, true));
    m.profile().addUnlockedPassiveBonus(PassiveLessonLevel::kMoves);
    ASSERT_TRUE(m.profile().hasNewPassiveBonus());
    TutorialSequence* sequence = m.addSequence(kMovesLesson);
    m.lesson = dynamic_cast<PassiveBonusTutorialLesson*>(sequence->getLesson(0));
    ASSERT_TRUE(m.openPlayLevel());
    PassiveBonusTutorialLesson& lesson = *m.lesson;
    ASSERT_EQ(lesson.getState(), TutorialLesson::Shown);
    AE::ISceneNode* slot = m.mode->getPlayLevelWindow()->getBonusNode(PassiveLessonLevel::kMoves);
    ASSERT_NE(slot, nullptr);
    AE::ISceneNode* regular = slot->findChild("regular");
    ASSERT_EQ(lesson.getNode(), regular);
    const ZK::Vector2 target = regular->getWorldPosition() - ZK::Vector2(5, 0) + regular->getSize() * 0.5f;
    TutorialWindow* window = lesson.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTarget(), target);
    // The hole's middle quad starts half the mask's size up and left of it.
    auto* mask = dynamic_cast<MaskBlackout*>(window->getBlackout());
    ASSERT_NE(mask, nullptr);
    const ZK::Vector2 corner = target - mask->getMask()->getSize() * 0.5f;
    const float* middle = mask->getRenderData()->vertexBuffer->getPosition(16);
    EXPECT_FLOAT_EQ(middle[0], corner.x);
    EXPECT_FLOAT_EQ(middle[1], corner.y);
    EXPECT_FALSE(window->getScene()->findChild("#aura")->isVisible());
    LessonLevel::postOrientation(m.f, 1);
    EXPECT_EQ(window->getTarget(), lesson.getTarget());

    m.pressClose(*window);
    ASSERT_TRUE(m.windowGone(lesson));
    EXPECT_EQ(lesson.getState(), TutorialLesson::Done);
    EXPECT_FALSE(m.profile().hasNewPassiveBonus());
    EXPECT_TRUE(sequence->isFinished());
}

TEST(PassiveBonusTutorialLessonTest, WithoutTheNewFlagOrTheBonusItShowsNothing)
{
    PassiveLessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair, 0, true));
    // Another passive bonus unlocked: the lesson waits for its own.
    m.profile().addUnlockedPassiveBonus(0);
    TutorialSequence* sequence = m.addSequence(kMovesLesson);
    m.lesson = dynamic_cast<PassiveBonusTutorialLesson*>(sequence->getLesson(0));
    EXPECT_FALSE(m.openPlayLevel());
    EXPECT_EQ(m.lesson->getState(), TutorialLesson::Waiting);
    LessonLevel::post<LevelFinishedEvent>("lv0_lua");
    EXPECT_EQ(m.lesson->getState(), TutorialLesson::Waiting);
    m.mode->getPlayLevelWindow()->hide();
    ASSERT_TRUE(m.runUntil([&] { return m.mode->getPlayLevelWindow()->getState() == DialogWindow::kHidden; }, 600));

    // Its own bonus unlocked, but no longer new: done, with no window.
    m.profile().addUnlockedPassiveBonus(PassiveLessonLevel::kMoves);
    m.profile().clearNewPassiveBonus();
    EXPECT_TRUE(m.openPlayLevel());
    EXPECT_EQ(m.lesson->getState(), TutorialLesson::Done);
    EXPECT_EQ(m.lesson->getWindow(), nullptr);
}

// The moves' slot of a timed level sells seconds: the lesson's text says
// what the slot of the dialog's level gives, its "text" where the level
// counts moves or where no "textTimed" is given.
TEST(PassiveBonusTutorialLessonTest, ItSaysWhatTheSlotGivesOnTheLevelsLimit)
{
    struct Case
    {
        const char* name;
        const char* limit;
        const char* texts;
        const char16_t* shown;
    } cases[] = {
        {"moves", "", R"(text = "MORE_MOVES", textTimed = "MORE_TIME")", u"MORE_MOVES"},
        {"timed", "LevelLimitType = 1,", R"(text = "MORE_MOVES", textTimed = "MORE_TIME")", u"MORE_TIME"},
        {"timed, one text", "LevelLimitType = 1,", R"(text = "MORE_MOVES")", u"MORE_MOVES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassiveLessonLevel m;
        ASSERT_NO_FATAL_FAILURE(m.play(std::string(ZKTest::kRedPair) + c.limit, 0, true));
        m.profile().addUnlockedPassiveBonus(PassiveLessonLevel::kMoves);
        TutorialSequence* sequence = m.addSequence(std::string(R"({ { class = "PassiveBonusLesson", data = {
            bonus = "moves", )") + c.texts + " } } }");
        m.lesson = dynamic_cast<PassiveBonusTutorialLesson*>(sequence->getLesson(0));
        ASSERT_TRUE(m.openPlayLevel());
        ASSERT_NE(m.lesson->getWindow(), nullptr);
        auto* text = dynamic_cast<AE::TextSceneNode*>(m.lesson->getWindow()->getScene()->findChild("#text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getText(), c.shown);
    }
}

TEST(PassiveBonusTutorialLessonTest, AFinishedLevelEndsItOnceItsBonusIsUnlockedAndClearsTheFlag)
{
    PassiveLessonLevel m;
    ASSERT_NO_FATAL_FAILURE(m.play(ZKTest::kRedPair));
    TutorialSequence* sequence = m.addSequence(kMovesLesson);
    LessonLevel::post<LevelFinishedEvent>("lv3_lua");
    EXPECT_FALSE(sequence->isFinished());
    m.profile().addUnlockedPassiveBonus(PassiveLessonLevel::kMoves);
    LessonLevel::post<LevelFinishedEvent>("lv3_lua");
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_FALSE(m.profile().hasNewPassiveBonus());
}

} // namespace
