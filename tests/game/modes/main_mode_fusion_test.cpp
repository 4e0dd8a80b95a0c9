// The main mode's bonus-chip fusion: made with the level's helpers only once
// the player has won a level, offered every clicked group, gone when the
// level state is left.
#include "chip.h"
#include "game_field.h"
#include "game_helpers/bonuses/bonus_chip_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_level/game_level.h"
#include "lua_script.h"
#include "game_properties.h"
#include "hint_finder.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "support/bonus_panel_content.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads a file below ZK_MEDIA_DIR in binary mode, so that its bytes arrive unchanged. A file that
// cannot be opened gives an empty string and no error, so a wrong path shows up only later, in the
// level that uses the content.
std::string shipped(const std::string& relative)
{
    std::ifstream in(std::string(ZK_MEDIA_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three reds in the bottom row's left corner; the refill offers green and blue.
const char* const kLevel = R"(GameField = { Grid = {}, AvailableChips = { "Simple_G", "Simple_B" }, Chips = {
  { Type = "Simple_R", PosX = 0, PosY = 5 }, { Type = "Simple_R", PosX = 1, PosY = 5 },
  { Type = "Simple_R", PosX = 2, PosY = 5 },
} }
)";

// A level state driven by the main mode over a one-level tree without a
// limit, with the shipped panels of the goals and the score bar.
class FusionLevel
{
public:
    // Registers all content up front; the mode itself is made later, in play(). That leaves a test
    // room to change the profile in between.
    FusionLevel()
    {
        std::vector<ZKTest::SceneObject> anchors;
        for (const char* name : {"score", "moves", "bonusPanel"})
            for (const char* side : {"@h:", "@v:"}) {
                // Each panel needs two anchors, one named with @h: and one with @v:, so the three
                // names here give six nodes, and the passive bonus row below adds two.
                ZKTest::SceneObject o;
                o.type = "Node";
                o.name = side + std::string(name);
                o.parameters = ZKTest::visibleParameters(10, 10);
                anchors.push_back(o);
            }
        // The row of the passive bonuses.
        for (const char* side : {"@h:", "@v:"}) {
            ZKTest::SceneObject o;
            o.type = "Node";
            o.name = side + std::string("passiveBonusPanel");
            o.parameters = ZKTest::visibleParameters(10, 10);
            anchors.push_back(o);
        }
        f.addFile("fusion_level_scene_xml", "scenes/fusion_level_scene.xml", ZKTest::levelSceneXml(anchors));
        // One episode with one part and one level, which is what selectLevel(0, 0, 0) in play()
        // picks. Its back2 is the scene built above from the anchors.
        f.addFile("main_mode_lua", "main_mode.lua",
                  R"(episodes = { { mapScene = "map", parts = { { levels = {
                         { file = "lv", back1 = "test_background_xml", back2 = "fusion_level_scene_xml" } } } } } })");
        for (const char* scene : {"goals_dial_scene", "score_scene", "score_text_scene"})
            f.addFile(std::string(scene) + "_xml", std::string("scenes/") + scene + ".xml",
                      shipped(std::string("scenes/") + scene + ".xml"));
        f.addFile("lv_lua", "levels/lv.lua", kLevel);
        ZKTest::addBonusPanelContent(f);
        // A single rule that needs three Simple chips, just as many as the red group in kLevel, so
        // one click on that group satisfies it.
        f.addFile("main_mode_bonus_lua", "main_mode_bonus.lua",
                  R"(bonuses = { { needChips = { { type = "Simple", need = 3 } }, chipTypes = { "Simple" } } })");
    }
    // Detaches the mode while both objects still exist. Members are destroyed in reverse order, so
    // the mode goes before the fixture, and the level would otherwise be left pointing at a
    // deleted mode.
    ~FusionLevel() { f.level().setMode(nullptr); }

    // Plays the level until the attempt has begun.
    void play()
    {
        // Created here and not in the constructor, so a won level marked in the profile before
        // play() is already known when the mode makes its helpers.
        mode = std::make_unique<MainMode>("");
        mode->selectLevel(0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        for (int i = 0; i < 600 && !mode->isLevelStarted(); ++i)
            f.frames();
        // A fatal assertion only returns from this function, so callers wrap play() in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(mode->isLevelStarted());
        // Lets the tasks from the level's start run out, so that a task found after a click must
        // come from that click.
        for (int i = 0; i < 600 && f.level().getField()->getTaskManager()->hasTasks(); ++i)
            f.frames();
    }
    bool inLevel(GameHelper* helper)
    {
        const std::vector<GameHelper*>& helpers = f.level().getHelpers();
        // Asks for exactly one entry, so a helper added twice fails just like a missing one.
        return std::count(helpers.begin(), helpers.end(), helper) == 1;
    }

    ZKTest::LevelFixture f;
    GameProperties properties;
    std::unique_ptr<MainMode> mode;
};

TEST(MainModeFusionTest, NoFusionBeforeTheFirstWonLevel)
{
    FusionLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play());
    EXPECT_EQ(env.mode->getBonusChipHelper(), nullptr);
    GameField* field = env.f.level().getField();
    // The pointer is taken before the click, because the cell may hold another chip or none
    // afterwards. It is read again before any frame runs.
    Chip* clicked = field->getCell(1, 5)->mChip;
    ASSERT_NE(clicked, nullptr);
    field->onClick({1, 5});
    EXPECT_TRUE(clicked->mDead) << "the group went as usual";
    EXPECT_TRUE(field->getTaskManager()->hasTasks()) << "with its delay";

    // Winning now leaves this stay in the level without fusion.
    env.properties.getProfile()->markLevelWon();
    GoalsHelper* goals = env.mode->getGoalsHelper();
    ZK::LuaState state;
    env.mode->loadLevel(state);
    // The same pointer shows that loading again kept the helpers already made. Since they are not
    // rebuilt, the win marked above cannot bring in the fusion during this stay.
    EXPECT_EQ(env.mode->getGoalsHelper(), goals);
    EXPECT_EQ(env.mode->getBonusChipHelper(), nullptr);
}

TEST(MainModeFusionTest, OnceALevelWasWonClickedGroupsGoToTheFusionUntilTheLevelIsLeft)
{
    FusionLevel env;
    // Has to come before play(): the helpers are made while the level loads, and a win marked
    // later has no effect on them, as the test above shows.
    env.properties.getProfile()->markLevelWon();
    ASSERT_NO_FATAL_FAILURE(env.play());
    BonusChipHelper* helper = env.mode->getBonusChipHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(env.inLevel(helper));
    ASSERT_EQ(helper->getRules().size(), 1u);

    GameField* field = env.f.level().getField();
    field->onClick({1, 5});
    EXPECT_TRUE(helper->isFusing());
    EXPECT_TRUE(env.f.level().isLocked());
    EXPECT_FALSE(field->getTaskManager()->hasTasks()) << "a fusion queues no delay";
    // The level runs the flight to its end.
    for (int i = 0; i < 60 && helper->isFusing(); ++i)
        env.f.frames();
    EXPECT_FALSE(helper->isFusing());
    // The new chip appears in the clicked cell (1, 5), the middle of the three reds, not at an end
    // of the group.
    Chip* made = field->getCell(1, 5)->mChip;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mColor, 0);
    EXPECT_TRUE(made->hasBehavior(1));

    env.mode->onStateLeft("GameLevel");
    EXPECT_EQ(env.mode->getBonusChipHelper(), nullptr);
    // Searches by type instead of comparing with the old pointer, since the helper must not be
    // relied on once the level state has been left.
    EXPECT_TRUE(std::none_of(env.f.level().getHelpers().begin(), env.f.level().getHelpers().end(),
                             [](GameHelper* h) { return dynamic_cast<BonusChipHelper*>(h) != nullptr; }));
    // With the helper gone the mode must decline the group, and do so without reaching for a
    // helper that is null.
    EXPECT_FALSE(env.mode->onGroupClicked({1, 5}, {}));
}

TEST(MainModeFusionTest, TheAutoPlayerWaitsForAFlightToLand)
{
    FusionLevel env;
    env.properties.getProfile()->markLevelWon();
    ASSERT_NO_FATAL_FAILURE(env.play());
    BonusChipHelper* helper = env.mode->getBonusChipHelper();
    ASSERT_NE(helper, nullptr);
    GameField* field = env.f.level().getField();
    // The refill has to settle first, so that the click meets a complete field and the flight is
    // the one thing the auto-player can be waiting for.
    for (int i = 0; i < 600 && (field->isFalling() || field->hasEmptyOrFallingCells()); ++i)
        env.f.frames();
    ASSERT_FALSE(field->isFalling());
    field->onClick({1, 5});
    ASSERT_TRUE(helper->isFusing());
    // A copy, not a reference, so the later comparison notices if the step changes the helper's
    // own list.
    const std::vector<Chip*> flying = helper->getFusingChips();

    // Rested long enough, but the flight is on: no automatic click.
    field->setIdleTime(1.0f);
    int size = 0;
    // Makes sure the next check means something: without a group of at least two, the auto-player
    // would have nothing to click and would hold back for that reason instead.
    field->getHintFinder()->findBestGroup(true, &size);
    ASSERT_GE(size, 2) << "there is a group to click";
    env.mode->autoPlayStep();
    // No frame runs between setting the time and this check, so a changed value could come only
    // from the step itself. A click would have set it to 0.
    EXPECT_FLOAT_EQ(field->getIdleTime(), 1.0f);
    EXPECT_TRUE(helper->isFusing());
    EXPECT_EQ(helper->getFusingChips(), flying);
    EXPECT_FALSE(field->getTaskManager()->hasTasks());

    // Once it has landed and the field rests, the auto-player clicks.
    for (int i = 0; i < 60 && helper->isFusing(); ++i)
        env.f.frames();
    ASSERT_FALSE(helper->isFusing());
    // Landing is not enough: the chips that fall afterwards and the queued tasks must finish too
    // before the field counts as resting.
    for (int i = 0; i < 600 && (field->isFalling() || field->getTaskManager()->hasTasks()); ++i)
        env.f.frames();
    // Set again because the frames since then have changed it; one second lies above the 0.72 s of
    // rest the auto-player asks for.
    field->setIdleTime(1.0f);
    env.mode->autoPlayStep();
    EXPECT_EQ(field->getIdleTime(), 0.0f) << "the click was taken";
}

} // namespace
