// The scene maker's output: a rerun writes the shipped scenes byte for byte,
// the new content files parse, and the shipped level content carries what
// the level, its helpers and its effects look up by name.
#include "scene_maker.h"
#include "dialog_scene.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "config_manager.h"
#include "dialogs/dialog_window.h"
#include "timer_manager.h"
#include "file_system.h"
#include "function.h"
#include "game/shipped_media_fixture.h"
#include "game_application.h"
#include "game_helpers/goals_helper.h"
#include "lex_binder.h"
#include "log_system.h"
#include "orientation_layout.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "ui/text_manager.h"
#include "ui/ui_function_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::filesystem::path kMakerMedia = ZK_MEDIA_DIR;

// A rerun of the maker writes every shipped scene and the package file that
// lists them byte for byte: the checked-in scenes have not drifted from
// their source, and a second run into the same folder changes nothing.
TEST(SceneMakerTest, RerunWritesTheShippedScenesByteForByte)
{
    ZKTest::TempDir out;
    std::string error;
    ASSERT_TRUE(ZKScene::writeScenes(out.path(), error)) << error;
    ASSERT_FALSE(ZKScene::madeScenes().empty());
    for (const ZKScene::MadeScene& scene : ZKScene::madeScenes()) {
        const std::string file = "scenes/" + scene.file;
        const std::string made = ZKTest::readWholeFile(out.path() / file);
        EXPECT_FALSE(made.empty()) << file;
        EXPECT_EQ(ZKTest::readWholeFile(kMakerMedia / file), made) << file << " differs: rerun zk_make_scenes";
    }
    const std::string package = ZKTest::readWholeFile(out.path() / "packages/made_scenes.lua");
    EXPECT_EQ(ZKTest::readWholeFile(kMakerMedia / "packages/made_scenes.lua"), package);
    EXPECT_NE(ZKTest::readWholeFile(kMakerMedia / "filelist.lua").find("/packages/made_scenes.lua"), std::string::npos)
        << "the content index names the package";

    ASSERT_TRUE(ZKScene::writeScenes(out.path(), error)) << error;
    for (const ZKScene::MadeScene& scene : ZKScene::madeScenes())
        EXPECT_EQ(ZKTest::readWholeFile(kMakerMedia / "scenes" / scene.file),
                  ZKTest::readWholeFile(out.path() / "scenes" / scene.file));
}

// The dialogs' layouts come from the maker too, and the package lists them.
TEST(SceneMakerTest, RerunWritesTheShippedLayoutsByteForByte)
{
    ZKTest::TempDir out;
    std::string error;
    ASSERT_TRUE(ZKScene::writeScenes(out.path(), error)) << error;
    ASSERT_FALSE(ZKScene::madeLayouts().empty());
    const std::string package = ZKTest::readWholeFile(kMakerMedia / "packages/made_scenes.lua");
    for (const ZKScene::MadeLayout& layout : ZKScene::madeLayouts()) {
        const std::string file = "ui/" + layout.file;
        const std::string made = ZKTest::readWholeFile(out.path() / file);
        EXPECT_FALSE(made.empty()) << file;
        EXPECT_EQ(ZKTest::readWholeFile(kMakerMedia / file), made) << file << " differs: rerun zk_make_scenes";
        EXPECT_NE(package.find("\"" + layout.id + "\", filename = \"/" + file + "\""), std::string::npos)
            << layout.id;
    }
}

bool haveTool(const std::string& name)
{
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// The level's Lua files parse with the reference compiler and its XML files
// are well formed.
TEST(SceneMakerTest, LevelContentParsesWithLuacAndXmllint)
{
    if (!haveTool("luac5.1") || !haveTool("xmllint"))
        GTEST_SKIP() << "luac5.1 or xmllint is not installed";
    const std::vector<std::string> lua = {"ui/ingame_interface.lua",   "ui/limit_helper.lua", "packages/ui.lua",
                                          "packages/made_scenes.lua",  "packages/sounds.lua",
                                          "packages/art.lua",          "art/level_sprites.lua",
                                          "art/freezing_ring_sprites.lua", "art/ui_sprites.lua",
                                          "art/targets_sprites.lua",
                                          "filelist.lua"};
    for (const std::string& file : lua)
        EXPECT_EQ(std::system(("luac5.1 -p -- '" + (kMakerMedia / file).string() + "'").c_str()), 0) << file;
    for (const ZKScene::MadeLayout& layout : ZKScene::madeLayouts())
        EXPECT_EQ(std::system(("luac5.1 -p -- '" + (kMakerMedia / "ui" / layout.file).string() + "'").c_str()), 0)
            << layout.file;
    std::vector<std::string> xml = {"art/level_sprites.xml", "art/freezing_ring_sprites.xml", "art/ui_sprites.xml",
                                    "art/targets_sprites.xml", "text/en/strings.xml"};
    for (const ZKScene::MadeScene& scene : ZKScene::madeScenes())
        xml.push_back("scenes/" + scene.file);
    for (const std::string& file : xml)
        EXPECT_EQ(std::system(("xmllint --noout '" + (kMakerMedia / file).string() + "'").c_str()), 0) << file;
}

// Counts the finishes of the markers it listens to.
struct FinishCounter : AE::MarkerListener
{
    int finished = 0;
    void onMarkerFinished(AE::Marker*) override { ++finished; }
};

// Plays `name` on `scene` and updates the scene in steps of 0.05 s until the
// marker has told its listener (at most `limit` seconds); the seconds taken,
// or a negative number when it did not end.
float playToEnd(AE::ISceneNode* scene, const std::string& name, float limit, FinishCounter& counter)
{
    AE::Marker* marker = scene->findMarker(name);
    if (marker == nullptr)
        return -1.0f;
    marker->addListener(&counter);
    marker->play(true);
    float elapsed = 0.0f;
    while (counter.finished == 0 && elapsed < limit) {
        scene->update(0.05f);
        elapsed += 0.05f;
    }
    // A few more frames: the notice comes once per play.
    for (int i = 0; i < 5; ++i)
        scene->update(0.05f);
    marker->removeListener(&counter);
    return counter.finished > 0 ? elapsed : -1.0f;
}

// The shipped media over the game-state manager (1024 x 768, the platform's
// design), with the strings loaded and a sound manager on the null device.
class ShippedLevelContentTest : public ZKTest::ShippedScenesTest
{
};

constexpr float kCell = 43.0f;
constexpr float kSide = 12 * kCell;

// In both orientations (each on its own design area: the shipped one, and
// the same turned upright) the field's playable rows lie inside the design
// area, "fieldCenter" is their centre and every panel's anchor lies inside
// the design area and off the field; the anchors' depths order the helpers.
TEST_F(ShippedLevelContentTest, LevelSceneAnchorsLieAroundTheFieldInBothOrientations)
{
    AE::ISceneNode* scene = load("level_field_1_scene_xml");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->findChild("#shaker"), nullptr);
    ASSERT_NE(scene->findMarker("init"), nullptr);
    auto* tray = dynamic_cast<AE::SpriteSceneNode*>(scene->findChild("#tray"));
    ASSERT_NE(tray, nullptr) << "the field's tray sprite loads";
    EXPECT_TRUE(tray->hasSprite());
    AE::ISceneNode* field = scene->findChild("#game_field");
    ASSERT_NE(field, nullptr);
    ZK::ScreenFitSettings upright = ZK::RenderSystem::getScreenFitSettings();
    std::swap(upright.designWidth, upright.designHeight);
    struct ClearFit
    {
        ~ClearFit() { ZK::RenderSystem::setScreenFitOverride(nullptr); }
    } clearFit;
    ZK::Vector2 design;
    auto inside = [&](ZK::Vector2 p) { return p.x >= 0 && p.y >= 0 && p.x <= design.x && p.y <= design.y; };

    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        if (orientation == 1)
            ZK::RenderSystem::setScreenFitOverride(&upright);
        design = manager->getDesignSize();
        ASSERT_EQ(design.y > design.x, orientation == 1);
        manager->setOrientation(orientation);
        applyOrientationLayout(scene);
        scene->update(0.0f);
        const std::string prefix = orientation == 1 ? "@v:" : "@h:";
        // The level puts the field's renderer at "#game_field", which takes
        // it for the top-left corner of row 1 (the hidden spawn row, row 0,
        // lies above it); the tray's rim of 12 pixels goes round those rows.
        const ZK::Vector2 origin = field->getWorldPosition();
        const float left = origin.x;
        const float top = origin.y;
        EXPECT_TRUE(inside({left, top}) && inside({left + kSide, top + kSide})) << origin.x << ", " << origin.y;
        const ZK::Vector2 trayAt = tray->getWorldPosition();
        EXPECT_NEAR(trayAt.x, left - 12.0f, 0.5f);
        EXPECT_NEAR(trayAt.y, top - 12.0f, 0.5f) << "the tray's top rim lies just above row 1";
        auto at = [&](const std::string& name) {
            AE::ISceneNode* node = scene->findChild((prefix + name).c_str());
            EXPECT_NE(node, nullptr) << prefix << name;
            return node != nullptr ? node->getWorldPosition() : ZK::Vector2(-1.0f, -1.0f);
        };
        const ZK::Vector2 centre = at("fieldCenter");
        EXPECT_NEAR(centre.x, left + kSide / 2, 0.5f);
        EXPECT_NEAR(centre.y, top + kSide / 2, 0.5f);
        for (const char* panel : {"menuButton", "goals", "moves", "score", "bonusPanel", "passiveBonusPanel"}) {
            SCOPED_TRACE(panel);
            const ZK::Vector2 p = at(panel);
            EXPECT_TRUE(inside(p)) << p.x << ", " << p.y;
            const bool overField = p.x > left && p.x < left + kSide && p.y > top && p.y < top + kSide;
            EXPECT_FALSE(overField) << p.x << ", " << p.y;
        }
        const ZK::Vector2 menu = at("menuButton");
        EXPECT_TRUE(inside({menu.x + 64.0f, menu.y + 64.0f})) << "the whole menu button shows";
        // The score bar is drawn first, the passive bonuses last.
        AE::ISceneNode* score = scene->findChild((prefix + "score").c_str());
        AE::ISceneNode* passive = scene->findChild((prefix + "passiveBonusPanel").c_str());
        ASSERT_TRUE(score != nullptr && passive != nullptr);
        EXPECT_GT(static_cast<int>(score->getPosZ()), static_cast<int>(passive->getPosZ()));
    }
}

// "shake" jolts "#game_field" (at the level's 72 frames a second) and ends
// with it back at rest, so the field goes back where it was.
TEST_F(ShippedLevelContentTest, LevelSceneShakesTheFieldAndPutsItBack)
{
    AE::ISceneNode* scene = load("level_field_1_scene_xml");
    ASSERT_NE(scene, nullptr);
    scene->findChild("#shaker")->setFps(72.0f, false);
    applyOrientationLayout(scene);
    scene->update(0.0f);
    AE::ISceneNode* field = scene->findChild("#game_field");
    const ZK::Vector2 rest = field->getWorldPosition();
    AE::Marker* shake = scene->findMarker("shake");
    ASSERT_NE(shake, nullptr);
    FinishCounter counter;
    shake->addListener(&counter);
    shake->play(true);
    scene->update(0.1f);
    const ZK::Vector2 moved = field->getWorldPosition();
    EXPECT_TRUE(moved.x != rest.x || moved.y != rest.y) << "the field is jolted";
    for (int i = 0; i < 10; ++i)
        scene->update(0.05f);
    EXPECT_EQ(counter.finished, 1);
    EXPECT_FLOAT_EQ(field->getWorldPosition().x, rest.x);
    EXPECT_FLOAT_EQ(field->getWorldPosition().y, rest.y);
    shake->removeListener(&counter);
}

// Each end effect says its words (a key the strings have) on its band and
// tells the level once when "init" has played.
TEST_F(ShippedLevelContentTest, EndEffectsSayTheirWordsAndEndOnce)
{
    for (const char* id : {"win_effect_scene_xml", "fail_effect_scene_xml", "no_more_moves_effect_xml",
                           "no_possible_moves_effect_xml", "time_up_xml"}) {
        SCOPED_TRACE(id);
        AE::ISceneNode* scene = load(id);
        ASSERT_NE(scene, nullptr);
        auto* band = dynamic_cast<AE::SpriteSceneNode*>(scene->findChild("band"));
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(band->hasSprite());
        auto* words = dynamic_cast<AE::TextSceneNode*>(scene->findChild("#text"));
        ASSERT_NE(words, nullptr);
        EXPECT_TRUE(words->getLocaleEnabled());
        const std::string key(words->getText().begin(), words->getText().end());
        EXPECT_NE(texts->getText(key), u"!ERROR!") << key;
        FinishCounter counter;
        const float seconds = playToEnd(scene, "init", 5.0f, counter);
        EXPECT_GT(seconds, 1.0f) << "long enough to be read";
        EXPECT_LT(seconds, 3.0f);
        EXPECT_EQ(counter.finished, 1);
    }
}

// The star times are the key frames 24, 48 and 72 of "#timeNode" at 24
// frames a second; at each the bar's knob stands under its star, and each
// "#star%d" marker lights its star and ends.
TEST_F(ShippedLevelContentTest, ScoreBarStarsStandWhereTheBarReachesThem)
{
    AE::ISceneNode* scene = load("score_scene_xml");
    ASSERT_NE(scene, nullptr);
    AE::ISceneNode* times = scene->findChild("#timeNode");
    ASSERT_TRUE(times != nullptr && times->getAnimation() != nullptr);
    EXPECT_EQ(times->getAnimation()->getKeyFrames(), (std::vector<int>{24, 48, 72}));
    EXPECT_FLOAT_EQ(times->getAnimation()->getFrameTime(), 1.0f / 24.0f);
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(scene->findChild("#textScore")), nullptr);
    AE::Marker* thumb = scene->findMarker("thumb");
    ASSERT_NE(thumb, nullptr);
    for (const char* name : {"back", "#fill", "#knob"}) {
        auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(scene->findChild(name));
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_TRUE(sprite->hasSprite()) << name;
    }
    AE::ISceneNode* knob = scene->findChild("#knob");
    const int frames[] = {24, 48, 72};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        AE::ISceneNode* star = scene->findChild(("#star_" + std::to_string(i + 1)).c_str());
        ASSERT_NE(star, nullptr);
        knob->setTime(frames[i] / 24.0f, false);
        scene->update(0.0f);
        // Knob (24 wide) and star (32 wide) share their centre line.
        EXPECT_NEAR(knob->getWorldPosition().x + 12.0f, star->getPosition().x + 16.0f, 0.5f);
        FinishCounter counter;
        const float seconds = playToEnd(scene, "#star" + std::to_string(i + 1), 2.0f, counter);
        EXPECT_GT(seconds, 0.0f);
        EXPECT_EQ(counter.finished, 1);
        EXPECT_GT(star->getColor().getAlphaByte(), 250) << "lit";
    }
    FinishCounter counter;
    EXPECT_GE(playToEnd(scene, "init", 1.0f, counter), 0.0f);
    EXPECT_LT(scene->findChild("#star_2")->getColor().getAlphaByte(), 128) << "put out again";
}

// The score text's template numbers its texts from 0 without a gap and has
// the size markers 0, 500 and 1000; each plays on a copy and ends, a larger
// amount floating longer.
TEST_F(ShippedLevelContentTest, ScoreTextNumbersItsTextsAndEndsEverySizeMarker)
{
    AE::ISceneNode* scene = load("score_text_scene_xml");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(scene->findChild("#text[0]")), nullptr);
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(scene->findChild("#text[1]")), nullptr);
    EXPECT_EQ(scene->findChild("#text[2]"), nullptr);
    std::vector<std::string> limits;
    for (int i = 0; i < scene->getMarkersCount(); ++i)
        if (scene->getMarkerAt(i)->getName().find("limit:") != std::string::npos)
            limits.push_back(scene->getMarkerAt(i)->getName());
    EXPECT_EQ(limits, (std::vector<std::string>{"limit:0", "limit:500", "limit:1000"}));
    float previous = 0.0f;
    for (const std::string& name : limits) {
        SCOPED_TRACE(name);
        AE::ISceneNode* copy = scene->clone(nullptr);
        scenes.push_back(copy);
        FinishCounter counter;
        const float seconds = playToEnd(copy, name, 3.0f, counter);
        EXPECT_GT(seconds, previous);
        EXPECT_EQ(counter.finished, 1);
        previous = seconds;
    }
}

// The freezing ring's sprite, the level's backdrop and its ambient loop load.
TEST_F(ShippedLevelContentTest, FreezingRingBackdropAndAmbientLoopLoad)
{
    ZK::Sprite* ring = sprites->tryCreate("freezing_ring_sprites", "s_freezing_ring", "default");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getSize().x, 128.0f);
    EXPECT_EQ(ring->getSize().y, 128.0f);
    AE::ISceneNode* back = load("level_back_1_scene_xml");
    ASSERT_NE(back, nullptr);
    auto* picture = dynamic_cast<AE::SpriteSceneNode*>(back->findChild("#back"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->hasSprite());
    const SoundDescription ambient("game_level_ambient_sound_1_sound", 1, 1.0f, true, 0);
    const unsigned id = sounds->loadResource(ambient);
    EXPECT_NE(id, 0u);
    sounds->releaseResource(id);
}

// The goals panel holds the counters and the icon places of two chip goals
// in their groups, the score counter in "#score", and a marker for each
// number of chip goals that ends; every goal kind's icon loads.
TEST_F(ShippedLevelContentTest, GoalsPanelHoldsItsCountersIconPlacesAndMarkers)
{
    AE::ISceneNode* scene = load("goals_dial_scene_xml");
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 2; ++i) {
        AE::ISceneNode* group = scene->findChild(("goal" + std::to_string(i + 1)).c_str());
        ASSERT_NE(group, nullptr) << i;
        AE::ISceneNode* icon = group->findChild(("#icon" + std::to_string(i)).c_str());
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_GT(icon->getScaleX(), 0.0f);
        EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(group->findChild(("#text" + std::to_string(i)).c_str())), nullptr);
    }
    AE::ISceneNode* score = scene->findChild("#score");
    ASSERT_NE(score, nullptr);
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(score->findChild("#score_text")), nullptr);
    for (int goals = 0; goals <= 2; ++goals) {
        FinishCounter counter;
        EXPECT_GT(playToEnd(scene, "goals" + std::to_string(goals), 3.0f, counter), 0.0f) << goals;
    }
    for (unsigned kind = 0; kind <= 6; ++kind) {
        ZK::Sprite* icon = sprites->tryCreate("targets_sprites", getTargetSpriteName(kind), "default");
        ASSERT_NE(icon, nullptr) << kind;
        EXPECT_EQ(icon->getSize().x, 48.0f);
    }
    // The helper finds every node it shows the goals in.
    GoalsHelper goals("goals_dial_scene_xml");
    EXPECT_TRUE(goals.isScoreOnly());
}

// The level dialogs' scenes hold every node and marker the dialogs look up,
// their sprites exist, and their markers end.
TEST_F(ShippedLevelContentTest, LevelDialogScenesHoldWhatTheirDialogsLookUp)
{
    struct Case
    {
        const char* scene;
        std::vector<std::string> nodes;
        std::vector<std::string> markers;
    } cases[] = {
        {"win_level_window_scene_xml",
         {"#score", "#money", "#levelNum", "#left_list_title", "#bottom_list_title"},
         {"init", "show", "hide", "leftPanel", "bottomPanel", "stars0", "stars1", "stars2", "stars3",
          "silverEffect[0]", "silverEffect[1]", "silverEffect[2]", "#effectCount:3"}},
        {"play_level_window_scene_xml",
         {"#target1", "#target2", "#score_target_text", "#time_limit_icon", "#levelNum", "#silver", "#bonus0",
          "#bonus1", "#bonus2", "#left_list_title", "#bottom_list_title"},
         {"init", "show", "hide", "goals1", "goals2", "stars0", "stars1", "stars2", "stars3", "bonuses0", "bonuses1",
          "bonuses2", "bonuses3", "leftPanel", "bottomPanel", "show_valuta_panel", "hide_valuta_panel"}},
        {"info_passive_bonus_window_scene_xml",
         {"root_group", "#icon", "#title", "#desc", "#priceIcon", "#price"},
         {"init", "show", "hide", "left", "center", "right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        AE::ISceneNode* scene = load(c.scene);
        ASSERT_NE(scene, nullptr);
        for (const std::string& name : c.nodes)
            EXPECT_NE(scene->findChild(name.c_str()), nullptr) << name;
        for (const std::string& name : c.markers) {
            FinishCounter counter;
            EXPECT_GE(playToEnd(scene, name, 3.0f, counter), 0.0f) << name;
        }
        for (AE::ISceneNode* node : scene->getDescendants()) {
            if (auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(node)) {
                EXPECT_NE(sprite->getSprite(), nullptr) << node->getName();
            }
        }
    }
    AE::ISceneNode* play = load("play_level_window_scene_xml");
    for (int i = 0; i < 3; ++i) {
        AE::ISceneNode* slot = play->findChild(("#bonus" + std::to_string(i)).c_str());
        ASSERT_NE(slot, nullptr);
        EXPECT_NE(slot->findChild("regular"), nullptr);
        EXPECT_NE(slot->findMarker("buy"), nullptr);
        EXPECT_NE(slot->findMarker("sell"), nullptr);
    }
    for (const char* target : {"#target1", "#target2"}) {
        EXPECT_NE(play->findChild(target)->findChild("#icon"), nullptr);
        EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(play->findChild(target)->findChild("#text")), nullptr);
    }
    for (const char* sprite : {"s_bonus_minus_tsvet_ui_p_psd", "s_bonus_plus_step_ui_p_psd", "s_bonus_plus_time_ui_p_psd",
                               "s_bonus_plus_bonus_ui_p_psd", "s_bonus_minus_tsvet_pass_window_bonus_aktiv_psd",
                               "s_bonus_plus_step_pass_window_bonus_aktiv_psd",
                               "s_bonus_plus_time_pass_window_bonus_aktiv_psd",
                               "s_bonus_plus_bonus_pass_window_bonus_aktiv_psd", "s_bonus_valuta_silver_ui_p_psd",
                               "s_bonus_valuta_gold_ui_p_psd"})
        EXPECT_NE(sprites->tryCreate("ui_sprites", sprite, "default"), nullptr) << sprite;
    for (const char* key : {"WALLS_TARGET", "TILES_TARGET", "FALLING_TARGET", "STRONG_WALLS_TARGET", "CHIP_UP_TARGET",
                            "PASSIVE_BONUS_COLOR_TITLE", "PASSIVE_BONUS_MOVES_DESC", "PASSIVE_BONUS_TIME_TITLE",
                            "BOOM_BONUS_DESC", "WIN_TITLE", "PLAY_BUTTON"})
        EXPECT_NE(texts->getText(key), ZK::TextManager::getErrorText()) << key;
}

// Counts its calls.
struct HitCounter
{
    int runs = 0;
    void hit() { ++runs; }
};

// Reports the positions the test sets; routes nothing.
class PointerController : public ZK::UIController
{
public:
    void update() override {}
    void set(const ZK::Vector2& at)
    {
        mPressPosition = at;
        mPointerPosition = at;
    }
};

// The shipped interface is built by the level once "showIngameMenu" is
// registered: a click on its menu button runs the command once.
TEST(ShippedInterfaceTest, MenuButtonRunsShowIngameMenu)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    HitCounter menu;
    ZK::LexBindedFunctionManager::getInstance()->registerFunction(
        "showIngameMenu", new ZK::LexBinder<HitCounter>(&menu, &HitCounter::hit));
    ZK::UIManager* ui = ZK::UIManager::getInstance();
    auto* controller = new PointerController();
    ui->setController(controller);
    ZK::UIWidget* root = ui->loadUI("ingame_interface_ui", "IngameInterface", nullptr, "default");
    ASSERT_NE(root, nullptr);
    root->setPosition(ZK::Vector2(900.0f, 20.0f));
    root->showForcibly();
    ZK::UIWidget* button = root->findChild("btnMenu");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getType(), 1);
    EXPECT_TRUE(root->isShown());
    controller->set(ZK::Vector2(932.0f, 52.0f));
    EXPECT_TRUE(button->hitTest(ZK::Vector2(932.0f, 52.0f))) << "the icon is the button's area";
    EXPECT_FALSE(button->hitTest(ZK::Vector2(880.0f, 52.0f)));
    button->processMessage(1);
    button->processMessage(2);
    button->processMessage(3);
    // The queued handlers run after the frame's routing.
    auto& pending = ui->getPendingEvents();
    while (!pending.empty()) {
        ZK::UIFunctionList* list = pending.front();
        pending.pop_front();
        list->run();
    }
    EXPECT_EQ(menu.runs, 1);
    ui->unloadUI(root);
    ZK::LexBindedFunctionManager::getInstance()->unregisterFunction("showIngameMenu");
    // The texture manager reports its count as it goes.
    testing::internal::CaptureStdout();
    application->shutdown();
    delete application;
    testing::internal::GetCapturedStdout();
    gApplication = nullptr;
}

// A dialog made of the maker's parts from the shipped art and strings: a
// panel sprite, a localised title and a captioned button. It loads in the
// game, opens by its "show" and its button is hit where its anchor put it.
class MadePartsDialog : public DialogWindow
{
public:
    MadePartsDialog() : DialogWindow("made_parts_ui", "MadeParts", "gui")
    {
        bound = bindButton("btnClose", this, &MadePartsDialog::onClose);
    }
    void onClose() { hide(); }
    bool bound = false;
};

int64_t gPartsTicks = 0;
int64_t partsTicks()
{
    return gPartsTicks += 25;
}

TEST(MadeDialogPartsTest, PanelTitleAndCaptionedButtonFromTheShippedArtLoadAndOpen)
{
    ZKTest::TempMediaRoot root;
    ASSERT_EQ(root.run("cp -r '" ZK_MEDIA_DIR "'/. ."), 0);
    ZKScene::DialogScene scene;
    scene.panel = ZKScene::dialogSprite("panel", "level", "s_effect_band", "ch--160cv--100", "ch--160cv--100", 5.0f);
    scene.texts = {ZKScene::dialogText("#title", "LEVEL_WON", 320, 40, "ch--160cv--90", "ch--160cv--90")};
    scene.buttons = {ZKScene::dialogButton("btnClose", "ui", "s_menu_button", "LEVEL_WON", 64, 64, "ch--32cv-20",
                                           "ch--32cv-20")};
    root.write("scenes/made_parts_scene.xml", ZKScene::dialogSceneXml(scene, "A made dialog"));
    root.write("ui/made_parts.lua", ZKScene::dialogLayoutLua("MadeParts", "made_parts_scene_xml", scene));
    root.write("packages/made_parts.lua", "name = \"default\"\nfilelist = {\n"
                                          "  { name = \"made_parts_scene_xml\", filename = \"/scenes/made_parts_scene.xml\" },\n"
                                          "  { name = \"made_parts_ui\", filename = \"/ui/made_parts.lua\" },\n}\n");
    std::string filelist = ZKTest::readWholeFile(root.path() / "filelist.lua");
    filelist.insert(filelist.rfind("  },"), "    { \"/packages/made_parts.lua\" },\n");
    root.write("filelist.lua", filelist);

    ZK::setClockSource(partsTicks, 1000);
    auto* application = new GameApplication();
    application->getWindowInfo()->width = 1024;
    application->getWindowInfo()->height = 768;
    application->create();
    {
        MadePartsDialog dialog;
        EXPECT_TRUE(dialog.bound);
        ASSERT_NE(dialog.getRoot(), nullptr);
        auto* panel = dynamic_cast<AE::SpriteSceneNode*>(dialog.getRoot()->findChild("panel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->hasSprite());
        auto* title = dynamic_cast<AE::TextSceneNode*>(dialog.getRoot()->findChild("#title"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->getLocaleEnabled());
        auto* button = dynamic_cast<AE::SpriteSceneNode*>(dialog.getRoot()->findChild("btnClose"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->hasSprite());
        EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(dialog.getRoot()->findChild("btnCloseCaption")), nullptr);

        dialog.show(true);
        for (int i = 0; i < 100 && dialog.getState() != DialogWindow::kShown; ++i)
            application->update();
        ASSERT_EQ(dialog.getState(), DialogWindow::kShown);
        ZK::UIWidget* widget = dialog.getWidget()->findChild("btnClose");
        ASSERT_NE(widget, nullptr);
        // The 64 x 64 button's top left at the middle's x - 32, y + 20.
        EXPECT_TRUE(widget->hitTest(ZK::Vector2(512.0f, 436.0f)));
        EXPECT_FALSE(widget->hitTest(ZK::Vector2(512.0f, 300.0f)));
    }
    testing::internal::CaptureStdout();
    application->shutdown();
    delete application;
    testing::internal::GetCapturedStdout();
    gApplication = nullptr;
    ZK::setClockSource(nullptr, 0);
}

} // namespace
