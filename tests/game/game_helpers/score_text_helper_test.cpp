/*
 * Checks how points gathered between two updates become one score text on the field. The tests
 * write a template scene into the fixture's media, construct the helper and feed it through
 * setCell and addPoints; its update then turns the pending sum into a TextScoreEffect in the
 * renderer's effect list. Two clocks are involved: the helper's update creates the text, and the
 * effect list's own update plays and removes it. The last test covers the function that reads a
 * limit out of a marker name.
 */
#include "game_helpers/score_text_helper.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game/game_helpers/score_scene_fixture.h"
#include "game_field.h"
#include "game_field_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZKTest::FieldFixture;

std::string textOf(AE::ISceneNode* scene, const char* name)
{
    // The cast is unchecked, so the name must belong to a text node; a name that is not in the
    // scene gives "(none)".
    auto* text = static_cast<AE::TextSceneNode*>(scene->findChild(name));
    return text != nullptr ? std::string(text->getText().begin(), text->getText().end()) : "(none)";
}

class ScoreTextHelperTest : public testing::Test
{
protected:
    // The tests call this before they construct the helper that is to read the template.
    void templateWith(const std::vector<std::string>& markers)
    {
        f.addFile("score_text_scene_xml", "score_text.xml", ZKTest::scoreTextScene(markers));
    }
    GameFieldEffectList& effects() { return *f.renderer().getEffectList(); }
    // The size check does not stop the test, and the result is null for an empty list or an effect
    // of another type, so callers assert on the pointer before using it.
    TextScoreEffect* onlyText()
    {
        EXPECT_EQ(effects().getEffects().size(), 1u);
        return effects().getEffects().empty() ? nullptr
                                              : dynamic_cast<TextScoreEffect*>(effects().getEffects().front());
    }

    FieldFixture f;
};

TEST_F(ScoreTextHelperTest, ThePointsOfOneFrameMakeOneTextAtTheLastCell)
{
    templateWith({"limit:0", "limit:500", "limit:1000"});
    ScoreTextHelper helper;
    f.level().addHelper(&helper);
    helper.setCell(1, 1);
    helper.addPoints(40);
    // The second cell replaces the first while the points add up: 40 + 60 gives "+100", centred on
    // cell (2, 3) at 2.5 and 3.5 cell sizes.
    helper.setCell(2, 3);
    helper.addPoints(60);
    EXPECT_TRUE(effects().getEffects().empty()) << "nothing before the helper's update";
    helper.update(0.1f);
    EXPECT_EQ(helper.getPendingPoints(), 0);
    TextScoreEffect* text = onlyText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getOrder(), 2000);
    EXPECT_EQ(text->getMarkerName(), "limit:0");
    EXPECT_EQ(textOf(text->getScene(), "#text[0]"), "+100");
    EXPECT_EQ(textOf(text->getScene(), "#text[1]"), "+100");
    const float cell = static_cast<float>(f.field().getCellSize());
    EXPECT_FLOAT_EQ(text->getScene()->getPosition().x, 2.5f * cell);
    EXPECT_FLOAT_EQ(text->getScene()->getPosition().y, 3.5f * cell);

    // No points, no text.
    helper.update(0.1f);
    // Still one, the earlier text: the helper's update does not advance the effect list, so that
    // text has not aged yet.
    EXPECT_EQ(effects().getEffects().size(), 1u);

    // The text goes when its marker has played (half a second).
    int steps = 0;
    // The marker's 12 frames last half a second, which is four steps of 0.125 s; a fifth is
    // allowed for rounding. The cap of 20 keeps a text that never ends from hanging the test.
    while (!effects().getEffects().empty() && steps < 20) {
        effects().update(0.125f);
        ++steps;
    }
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 5);
    EXPECT_TRUE(effects().getEffects().empty());
}

TEST_F(ScoreTextHelperTest, TheAmountChoosesTheGreatestLimitNotAboveIt)
{
    // Listed out of order in the template: the helper sorts them.
    templateWith({"limit:1000", "limit:0", "limit:500", "init"});
    ScoreTextHelper helper;
    f.level().addHelper(&helper);
    // "init" carries no limit and is left out, so four markers give three sizes.
    ASSERT_EQ(helper.getSizeMarkers().size(), 3u);
    struct Case
    {
        // A limit counts from its own value on: 499 still plays "limit:0" and 500 already plays
        // "limit:500". -20 lies below every limit and falls back to the smallest.
        int points;
        const char* marker;
    } cases[] = {{1, "limit:0"},      {499, "limit:0"},     {500, "limit:500"}, {700, "limit:500"},
                 {999, "limit:500"},  {1000, "limit:1000"}, {5000, "limit:1000"}, {-20, "limit:0"}};
    for (const Case& c : cases) {
        // Drops the previous case's text, because onlyText expects exactly one effect.
        effects().clear();
        helper.addPoints(c.points);
        helper.update(0.0f);
        TextScoreEffect* text = onlyText();
        ASSERT_NE(text, nullptr) << c.points;
        EXPECT_EQ(text->getMarkerName(), c.marker) << c.points;
        EXPECT_EQ(textOf(text->getScene(), "#text[0]"), "+" + std::to_string(c.points));
    }
}

TEST_F(ScoreTextHelperTest, PointsBelowEveryLimitPlayTheSmallestAndATemplateWithoutLimitsMakesNoText)
{
    // The inner block ends the first helper's life before the template is rewritten below, so the
    // second helper starts from the new markers.
    templateWith({"limit:500", "limit:200", "init"});
    {
        ScoreTextHelper helper;
        f.level().addHelper(&helper);
        helper.addPoints(100);
        helper.update(0.0f);
        TextScoreEffect* text = onlyText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getMarkerName(), "limit:200");
    }
    // Without this the text of the first helper would still be listed and the emptiness check
    // below would fail.
    effects().clear();

    templateWith({"init", "show"});
    ScoreTextHelper plain;
    f.level().addHelper(&plain);
    plain.addPoints(100);
    plain.update(0.0f);
    EXPECT_TRUE(effects().getEffects().empty());
    EXPECT_EQ(plain.getPendingPoints(), 0) << "the points are not kept for later";

    // Outside a level the points go the same way.
    f.level().removeHelper(&plain);
    plain.addPoints(10);
    plain.update(0.0f);
    EXPECT_EQ(plain.getPendingPoints(), 0);
}

TEST_F(ScoreTextHelperTest, WithoutItsTemplateTheHelperShowsNothing)
{
    ScoreTextHelper helper;
    f.level().addHelper(&helper);
    helper.addPoints(700);
    helper.update(0.0f);
    EXPECT_TRUE(effects().getEffects().empty());
}

// The cases pin two separate steps: whether the name contains "limit:", and the number read from
// index 6 on. "xlimit:5" passes the first, but its index 6 is the colon, so the number is 0.
// Reading stops at the first character that is no digit, so "limit:12ab" gives 12.
TEST(SizeMarkerReaderTest, ReadsTheLimitFromTheSeventhCharacterOfANameWithLimit)
{
    struct Case
    {
        const char* name;
        bool read;
        int limit;
    } cases[] = {{"limit:0", true, 0},     {"limit:500", true, 500},  {"limit:1000", true, 1000},
                 {"limit:", true, 0},      {"limit:x", true, 0},      {"limit:-5", true, -5},
                 {"limit:12ab", true, 12}, {"bigLimit:5", false, 0},  {"xlimit:5", true, 0},
                 {"init", false, 0},       {"", false, 0},            {"limit", false, 0}};
    for (const Case& c : cases) {
        // Reset for every case, so a refused name must also leave the limit at 0.
        int limit = 0;
        EXPECT_EQ(readSizeMarkerLimit(c.name, limit), c.read) << c.name;
        EXPECT_EQ(limit, c.limit) << c.name;
    }
}

} // namespace
