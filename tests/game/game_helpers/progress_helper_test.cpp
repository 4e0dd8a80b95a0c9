/*
 * Checks how ProgressHelper turns a score into a running number, a bar position and star
 * animations, all played on a scene built by the score scene fixture. The star key frames of the
 * scene fix the bar times and setStarScores() fixes the matching scores; setScore() sets the goal
 * and update() moves the display towards it. The tests set the thresholds, call reset() and then
 * set a score, on a fresh bar or between cases. The last test covers scenes that lack a needed
 * part, where construction must end in a fatal error.
 */
#include "game_helpers/progress_helper.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/game_helpers/score_scene_fixture.h"
#include "support/fatal_answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ZKTest::FieldFixture;

class ProgressHelperTest : public testing::Test
{
protected:
    // Registers the text under the id that the ProgressHelper constructor is given, so it must be
    // called before the bar is made.
    void scene(const std::string& id, const std::string& text) { f.addFile(id, id + ".xml", text); }

    // Reads what the scene really shows, not the helper's own counter. The characters are copied
    // one by one, which is enough for digits; the scene must have the #textScore node.
    std::string shownText(const ProgressHelper& bar)
    {
        auto* text = static_cast<AE::TextSceneNode*>(bar.getScene()->findChild("#textScore"));
        return std::string(text->getText().begin(), text->getText().end());
    }
    float barX(const ProgressHelper& bar) { return bar.getScene()->findChild("bar")->getPosition().x; }

    FieldFixture f;
};

// Between two thresholds the time is linear. For 4500 it is 2 + (4500 - 3000) / (6000 - 3000) =
// 2.5 s, and from 6000 up it stays at 3 s.
TEST_F(ProgressHelperTest, TheBarStandsBetweenTheStarTimesAsTheScoreBetweenTheThresholds)
{
    scene("score_scene_xml", ZKTest::scoreScene());
    ProgressHelper bar("score_scene_xml");
    bar.setStarScores(1000, 3000, 6000);
    bar.reset();
    // Star key frames 24, 48, 72 at 24 frames a second: stars at 1, 2, 3 s.
    struct Case
    {
        int score;
        float barTime;
    } cases[] = {{0, 0.0f},    {500, 0.5f},  {1000, 1.0f}, {2000, 1.5f},  {3000, 2.0f},
                 {4500, 2.5f}, {6000, 3.0f}, {7000, 3.0f}, {100000, 3.0f}};
    for (const Case& c : cases) {
        bar.setScore(c.score, false);
        // One second is longer than the run of 0.9 s, so the display has arrived whatever the
        // previous case left behind.
        bar.update(1.0f);
        EXPECT_NEAR(bar.getBarTime(), c.barTime, 1e-5f) << c.score;
        // The thumb moves 240 units for a second of bar time: score 500 gives 0.5 s and x = 120.
        EXPECT_NEAR(barX(bar), 240.0f * c.barTime, 1e-2f) << "the thumb's tracks follow, score " << c.score;
        EXPECT_EQ(bar.getShownScore(), c.score);
        EXPECT_EQ(shownText(bar), std::to_string(c.score));
    }
}

TEST_F(ProgressHelperTest, TheNumberAndTheBarRunToTheScoreInNineTenthsOfASecond)
{
    scene("score_scene_xml", ZKTest::scoreScene());
    ProgressHelper bar("score_scene_xml");
    bar.setStarScores(1000, 3000, 6000);
    bar.reset();
    bar.setScore(2000, false);
    EXPECT_EQ(bar.getScore(), 2000);
    const float dt = 0.1f;
    float left = 0.9f;
    for (int i = 0; i < 9; ++i) {
        bar.update(dt);
        // Follows the helper's remaining time; the clamp keeps float error in the ninth step from
        // making it negative.
        left = std::max(left - dt, 0.0f);
        // This f is the share of the run still to go and hides the fixture member of the same
        // name.
        const float f = left / 0.9f;
        // The part still missing is truncated, not the number shown. After the first step f is 0.8
        // / 0.9, the missing part 1777.7 becomes 1777 and the number is 223.
        EXPECT_EQ(bar.getShownScore(), 2000 - static_cast<int>(std::trunc(2000.0f * f))) << "step " << i;
        EXPECT_NEAR(bar.getBarTime(), 1.5f - 1.5f * f, 1e-4f) << "step " << i;
    }
    EXPECT_EQ(bar.getShownScore(), 2000);
    EXPECT_NEAR(bar.getBarTime(), 1.5f, 1e-5f);

    // From where it stands, not from 0; the immediate score shows at once.
    bar.setScore(2600, false);
    bar.update(0.45f);
    // Half of the 0.9 s has passed, so half of the 600 points between 2000 and 2600 is still
    // missing.
    EXPECT_EQ(bar.getShownScore(), 2600 - 300);
    bar.setScore(3000, true);
    EXPECT_EQ(bar.getShownScore(), 3000);

    // A reset jumps to 0 at the next update, without running down.
    bar.reset();
    // No update runs between the reset and these checks, so the score, the number, the bar time
    // and the text must all be 0 already.
    EXPECT_EQ(bar.getScore(), 0);
    EXPECT_EQ(bar.getShownScore(), 0);
    EXPECT_EQ(bar.getBarTime(), 0.0f);
    EXPECT_EQ(shownText(bar), "0");
}

TEST_F(ProgressHelperTest, EachStarPlaysOnceAsTheBarPassesIt)
{
    scene("score_scene_xml", ZKTest::scoreScene());
    ProgressHelper bar("score_scene_xml");
    ZKTest::MarkerEnds ends;
    for (const char* name : {"#star1", "#star2", "#star3"})
        bar.getScene()->findMarker(name)->addListener(&ends);
    bar.setStarScores(1000, 3000, 6000);
    bar.reset();
    bar.setScore(7000, false);
    // Forty steps of 0.05 s make 2 s, which leaves the star animations time to end after the bar
    // has arrived.
    for (int i = 0; i < 40; ++i)
        bar.update(0.05f);
    EXPECT_NEAR(bar.getBarTime(), 3.0f, 1e-5f);
    EXPECT_EQ(bar.getStarsShown(), 3);
    EXPECT_EQ(ends.ends, (std::vector<std::string>{"#star1", "#star2", "#star3"}));

    bar.setScore(9000, false);
    for (int i = 0; i < 40; ++i)
        bar.update(0.05f);
    EXPECT_EQ(std::count(ends.ends.begin(), ends.ends.end(), "#star3"), 1) << "past the third star, once";
}

// Where thresholds coincide, the bar goes to the last star reached, since the span between them is
// zero and cannot be divided by. With 500, 1000, 1000 a score of 1000 gives 3 s, while 900 still
// lies in the first span: 1 + 400 / 500 = 1.8 s.
TEST_F(ProgressHelperTest, EqualThresholdsPutTheBarAtTheirStarNeverAtNaN)
{
    scene("score_scene_xml", ZKTest::scoreScene());
    ProgressHelper bar("score_scene_xml");
    struct Case
    {
        int first, second, third, score;
        float barTime;
    } cases[] = {
        {500, 1000, 1000, 1000, 3.0f}, {500, 1000, 1000, 900, 1.8f}, {0, 0, 0, 0, 3.0f},
        {0, 100, 200, 0, 1.0f},        {0, 100, 200, 50, 1.5f},     {100, 100, 300, 100, 2.0f},
    };
    for (const Case& c : cases) {
        bar.setStarScores(c.first, c.second, c.third);
        bar.reset();
        bar.setScore(c.score, false);
        bar.update(1.0f);
        EXPECT_FALSE(std::isnan(bar.getBarTime()));
        EXPECT_NEAR(bar.getBarTime(), c.barTime, 1e-5f)
            << c.first << "/" << c.second << "/" << c.third << " at " << c.score;
        EXPECT_FALSE(std::isnan(barX(bar)));
    }
}

using ProgressHelperDeathTest = ProgressHelperTest;

TEST_F(ProgressHelperDeathTest, AScoreSceneWithoutItsPartsIsAFatalErrorNamingThePart)
{
    // In this style the child process runs the test binary anew instead of going on from a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    scene("no_thumb_xml", ZKTest::scoreScene({24, 48, 72}, false));
    scene("no_text_xml", ZKTest::scoreScene({24, 48, 72}, true, false));
    scene("no_time_xml", ZKTest::scoreScene({24, 48, 72}, true, true, false));
    scene("two_keys_xml", ZKTest::scoreScene({24, 48}));
    struct Case
    {
        const char* id;
        // Matched as a regular expression against the child's error output, so it may be a part of
        // the whole message.
        const char* message;
    } cases[] = {{"no_thumb_xml", "no_thumb_xml has no marker thumb"},
                 {"no_text_xml", "no_text_xml has no text node #textScore"},
                 {"no_time_xml", "no_time_xml has no node #timeNode"},
                 {"two_keys_xml", "#timeNode needs three key frames"},
                 {"missing_xml", "missing_xml not found"}};
    for (const Case& c : cases) {
        // The statement runs in the child process. The answer to the fatal error must be set
        // before the constructor, which is where the error is raised.
        EXPECT_DEATH(
            {
                ZKTest::answerFatalWithCancel();
                ProgressHelper bar(c.id);
            },
            c.message)
            << c.id;
    }
}

} // namespace
