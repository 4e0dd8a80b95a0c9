// The main mode with freezers on the field: it builds the ice helper with the
// other helpers, freezes after a move of a move level and on the timer's
// seconds of a timed one, lets a destroyed chip break a freezer beside it and
// drops the helper when the level state is left.
#include "chip.h"
#include "game_field.h"
#include "game_helpers/ice_helper.h"
#include "game_helpers/limit_helper.h"
#include "modes/main_mode.h"
#include "support/bonus_panel_content.h"
#include "support/level_fixture.h"
#include "support/main_mode_level.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kIcePrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Freezer", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0, score = 50 } } },
  { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip1", CanIterateWithGroup = 0, score = 20 } } },
  { Name = "IceChip2", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip2", CanIterateWithGroup = 0, score = 30 } } },
  { Name = "IceChip3", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                    { Name = "IceChip3", CanIterateWithGroup = 0, score = 40 } } },
}
)";

// A red pair at (0, 1) and (1, 1) with a freezer beside it at (2, 1), and a
// second freezer at (4, 3) away from it; no other two neighbours match.
const char* const kRows[] = {"RRFGBG", "BGMBGB", "GBGMFM", "BMBGBG", "GBGBMB"};

std::string levelText(const std::string& keys)
{
    std::string chips;
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const char c = kRows[y - 1][x];
            const std::string type = c == 'F' ? std::string("Freezer") : std::string("Simple_") + c;
            chips += "{Type='" + type + "',PosX=" + std::to_string(x) + ",PosY=" + std::to_string(y) + "},";
        }
    return "GameField = { Grid = {}, AvailableChips = { 'Simple_Y' }, Chips = {" + chips + "}, " + keys + " }\n";
}

std::string shippedForIce(const std::string& relative)
{
    std::ifstream in(std::string(ZK_MEDIA_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ZKTest::SceneObject anchor(const std::string& name)
{
    ZKTest::SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = ZKTest::withAttribute(ZKTest::visibleParameters(50, 50), "Z", "1");
    return o;
}

ZKTest::LevelFixture::Options iceOptions()
{
    ZKTest::LevelFixture::Options options;
    options.prototypes = kIcePrototypes;
    return options;
}

// A level state driven by the main mode over a one-level tree with the
// shipped panels of the goals, the score bar, the score texts, the limit
// and the boosters.
class IceLevel
{
public:
    IceLevel() : f(iceOptions())
    {
        std::vector<ZKTest::SceneObject> anchors;
        for (const char* name : {"score", "moves", "passiveBonusPanel", "bonusPanel"})
            for (const char* side : {"@h:", "@v:"})
                anchors.push_back(anchor(side + std::string(name)));
        f.addFile("ice_level_scene_xml", "scenes/ice_level_scene.xml", ZKTest::levelSceneXml(anchors));
        f.addFile("main_mode_lua", "main_mode.lua",
                  R"(episodes = { { mapScene = "map", parts = { { levels = {
                         { file = "lv", back1 = "test_background_xml", back2 = "ice_level_scene_xml" } } } } } })");
        for (const char* scene : {"goals_dial_scene", "score_scene", "score_text_scene", "limit_helper_scene",
                                  "limit_preview", "move_warning"})
            f.addFile(std::string(scene) + "_xml", std::string("scenes/") + scene + ".xml",
                      shippedForIce(std::string("scenes/") + scene + ".xml"));
        f.addFile("limit_helper_ui", "ui/limit_helper.lua", shippedForIce("ui/limit_helper.lua"));
        ZKTest::addBonusPanelContent(f);
        // The shipped ring of the freezers.
        f.addFile("freezing_ring_sprites", "art/freezing_ring_sprites.lua", shippedForIce("art/freezing_ring_sprites.lua"));
        f.addFile("freezing_ring_image", "art/freezing_ring.png", shippedForIce("art/freezing_ring.png"));
    }
    ~IceLevel() { f.level().setMode(nullptr); }

    // Plays the level until the limit's intro has ended.
    void play(const std::string& keys)
    {
        f.addFile("lv_lua", "levels/lv.lua", levelText(keys));
        mode = std::make_unique<MainMode>("");
        mode->selectLevel(0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        f.frames();
        for (int i = 0; i < 900 && !(mode->isLevelStarted() && mode->isBeginEventSent()); ++i)
            f.frames();
        ASSERT_TRUE(mode->isBeginEventSent());
    }

    GameField& field() { return *f.level().getField(); }
    Chip* chipAt(int x, int y) { return field().getCell(x, y)->mChip; }
    // How many of the freezer at (4, 3)'s four neighbours carry the first ice layer.
    int frozenNeighbours()
    {
        int count = 0;
        for (const Point& at : {Point{5, 3}, Point{3, 3}, Point{4, 4}, Point{4, 2}})
            count += chipAt(at.x, at.y)->hasBehavior(IceHelper::kIceLayer1) ? 1 : 0;
        return count;
    }

    ZKTest::LevelFixture f;
    std::unique_ptr<MainMode> mode;
};

TEST(MainModeIceTest, AMoveBreaksTheFreezerBesideTheGroupAndFreezesAroundTheOtherOne)
{
    IceLevel env;
    ASSERT_NO_FATAL_FAILURE(env.play("LevelLimit = 20"));
    MainMode& mode = *env.mode;
    IceHelper* ice = mode.getIceHelper();
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(mode.getHelper(5), ice);
    EXPECT_EQ(ice->getType(), 5);
    EXPECT_EQ(ice->getLevel(), &env.f.level());
    EXPECT_FALSE(ice->isTimed());
    ASSERT_TRUE(env.chipAt(2, 1)->hasBehavior(IceHelper::kFreezer));

    env.field().onClick({0, 1});
    // The group's hit on (2, 1) went to the ice helper, which broke the freezer.
    const Chip* broken = env.field().getCell(2, 1)->mChip;
    EXPECT_TRUE(broken == nullptr || broken->mDead || !broken->hasBehavior(IceHelper::kFreezer));
    EXPECT_EQ(env.frozenNeighbours(), 4);

    // Leaving the level state deletes the helper with the others.
    mode.onStateLeft("GameLevel");
    EXPECT_EQ(mode.getIceHelper(), nullptr);
    EXPECT_EQ(mode.getHelper(5), nullptr);
}

TEST(MainModeIceTest, OnATimedLevelTheTimerFreezesEveryThreeSecondsAndAMoveDoesNot)
{
    struct Case
    {
        const char* keys;
    } cases[] = {{"LevelLimit = 60, LevelLimitType = 1"}, {"LevelTime = 60, LevelLimitType = 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        IceLevel env;
        ASSERT_NO_FATAL_FAILURE(env.play(c.keys));
        MainMode& mode = *env.mode;
        IceHelper* ice = mode.getIceHelper();
        ASSERT_NE(ice, nullptr);
        ASSERT_TRUE(ice->isTimed());
        EXPECT_EQ(ice->getThreshold(), 57);
        auto* timer = dynamic_cast<TimerHelper*>(mode.getHelper(2));
        ASSERT_NE(timer, nullptr);

        // The move starts the countdown and freezes nothing by itself.
        env.field().onClick({0, 1});
        EXPECT_EQ(env.frozenNeighbours(), 0);
        // The counter's whole seconds go from 58 to 57 when the time left
        // drops below 58.
        for (int i = 0; i < 3000 && timer->getTimeLeft() >= 58.05f; ++i)
            env.f.frames();
        EXPECT_EQ(env.frozenNeighbours(), 0);
        for (int i = 0; i < 200 && timer->getTimeLeft() >= 58.0f; ++i)
            env.f.frames();
        EXPECT_EQ(env.frozenNeighbours(), 4);
        EXPECT_EQ(ice->getThreshold(), 54);
    }
}

} // namespace
