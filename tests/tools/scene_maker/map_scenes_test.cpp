// The episode map's content: every level of the main mode's list has its
// placeholder in its episode's map, the map's fixed scenes carry the nodes
// and markers the map looks up, the top panel's buttons run the map's
// commands, and a rerun of the maker writes the shipped maps byte for byte.
#include "map_scenes.h"
#include "scene_maker.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "config_manager.h"
#include "file_system.h"
#include "game/shipped_media_fixture.h"
#include "game_application.h"
#include "lex_binder.h"
#include "log_system.h"
#include "map/main_mode_map_state.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"
#include "support/drawn_boxes.h"
#include "support/hand_controller.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "ui/text_manager.h"
#include "ui/ui_function_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the episode map from two sides. The shipped side reads the level list with Lua into
// ListedEpisode records, loads each episode's scene and compares its nodes, markers and drawn
// boxes with what the list calls for; one test also builds an application and clicks through the
// top panel. The maker side gives writeMapScenes a level list in a temporary folder and reads the
// written files back as text. Both sides share listedEpisodes and the file helpers, so the list
// must be in place before either starts.
const std::filesystem::path kMapMedia = ZK_MEDIA_DIR;

// Binary mode keeps line ends as they are, which a byte for byte comparison needs. A file that
// cannot be opened gives an empty string and no error, so two missing files would compare as
// equal; callers that care test for empty first.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // maker can read the file at once.
    std::ofstream(file, std::ios::binary) << text;
}

// An episode as the main mode's list gives it, read by Lua 5.1 itself.
struct ListedEpisode
{
    std::string mapScene;
    // One entry per part in the parts' order, "" for a part that names no marker.
    std::vector<std::string> openMarkers;
    // The level file names, one inner list per part.
    std::vector<std::vector<std::string>> parts;
    // The cut-scenes its levels name, in level order.
    std::vector<std::string> movieScenes;
};

// Walks the nested tables on Lua's stack. Each loop pushes entry 1, 2 and so on until it meets
// something that is not a table, so a gap in a list ends it early. Every turn must pop exactly
// what it pushed, or the relative index -1 of the next turn points at the wrong value. A file that
// fails to load or run is recorded as a test failure and gives an empty list.
std::vector<ListedEpisode> listedEpisodes(const std::filesystem::path& file)
{
    std::vector<ListedEpisode> out;
    lua_State* L = luaL_newstate();
    // Non-zero covers syntax errors and runtime errors alike; the message is then on top of the
    // stack and has to be read before the state is closed.
    if (luaL_dofile(L, file.string().c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_close(L);
        return out;
    }
    // The outer loop addresses this table as index 1, so nothing may lie beneath it on the stack.
    lua_getglobal(L, "episodes");
    // The comma expression first pushes the entry and then tests it, so the value that ends the
    // loop stays on the stack as well.
    for (int e = 1; lua_rawgeti(L, 1, e), lua_istable(L, -1); ++e) {
        ListedEpisode episode;
        lua_getfield(L, -1, "mapScene");
        episode.mapScene = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, -1, "parts");
        // Here -1 is the parts table, so the body has to end with that table on top again.
        for (int p = 1; lua_rawgeti(L, -1, p), lua_istable(L, -1); ++p) {
            lua_getfield(L, -1, "openMarker");
            episode.openMarkers.push_back(lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
            lua_pop(L, 1);
            std::vector<std::string> files;
            lua_getfield(L, -1, "levels");
            for (int l = 1; lua_rawgeti(L, -1, l), lua_istable(L, -1); ++l) {
                lua_getfield(L, -1, "file");
                // Lua owns the characters only while the value is reachable, so they are copied
                // into the string before the pop.
                files.push_back(lua_tostring(L, -1));
                lua_pop(L, 1);
                lua_getfield(L, -1, "movieScene");
                if (lua_isstring(L, -1))
                    episode.movieScenes.push_back(lua_tostring(L, -1));
                // Removes the "movieScene" value and the level itself. A missing field was still
                // pushed as nil, so the count is two either way.
                lua_pop(L, 2);
            }
            lua_pop(L, 3); // the nil, levels, the part
            episode.parts.push_back(files);
        }
        lua_pop(L, 3); // the nil, parts, the episode
        out.push_back(episode);
    }
    // Also drops what the outer loop left behind, the closing nil and the episodes table.
    lua_close(L);
    return out;
}

// The shipped media with the strings loaded.
class ShippedMapContentTest : public ZKTest::ShippedScenesTest
{
};

TEST_F(ShippedMapContentTest, EveryListedLevelHasItsPlaceholderInItsEpisodesMap)
{
    const std::vector<ListedEpisode> episodes = listedEpisodes(kMapMedia / "main_mode.lua");
    // Without this an unreadable or empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(episodes.empty());
    for (std::size_t e = 0; e < episodes.size(); ++e) {
        const ListedEpisode& episode = episodes[e];
        AE::ISceneNode* map = load(episode.mapScene);
        ASSERT_NE(map, nullptr) << episode.mapScene;
        for (const auto& part : episode.parts)
            for (const std::string& file : part)
                EXPECT_NE(map->findChild(("#" + file).c_str()), nullptr) << episode.mapScene << ": #" << file;
        // A blocker before every part but an episode's very first, and before
        // the next episode's first part.
        const bool hasNext = e + 1 < episodes.size();
        // The extra turn is the blocker at the episode's end. With two parts and a next episode, p
        // runs 0, 1, 2: the first episode must lack "#blocker:0" and have 1 and 2, while a later
        // one must have all three. In the last episode p stops at 1.
        for (std::size_t p = 0; p < episode.parts.size() + (hasNext ? 1 : 0); ++p) {
            const std::string name = "#blocker:" + std::to_string(p);
            EXPECT_EQ(map->findChild(name.c_str()) != nullptr, p > 0 || e > 0) << episode.mapScene << ": " << name;
        }
        for (const std::string& open : episode.openMarkers)
            EXPECT_NE(map->findMarker(open), nullptr) << episode.mapScene << ": " << open;
        EXPECT_NE(map->findMarker("init"), nullptr);
        AE::ISceneNode* camera = map->findChild("#camera");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->getType(), 5) << "a movie camera";
        for (const char* bound : {"#h:bound-hor:", "#h:bound-ver:", "#v:bound-hor:", "#v:bound-ver:", "#over:"}) {
            bool found = false;
            // rfind with position 0 matches only at the start of the name, so whatever follows the
            // last colon is left open.
            for (int i = 0; i < camera->getMarkersCount(); ++i)
                found = found || camera->getMarkerAt(i)->getName().rfind(bound, 0) == 0;
            EXPECT_TRUE(found) << bound;
        }
        // The arrows must be missing as well as present: the first episode has no way back and the
        // last no way on.
        EXPECT_EQ(map->findChild("@prevEpisode") != nullptr, e > 0);
        EXPECT_EQ(map->findChild("@nextEpisode") != nullptr, hasNext);
        // A flag in the wind by every blocker, and water somewhere on the map.
        const auto hasMarker = [](AE::ISceneNode* node, const std::string& name) {
            // A null node counts as having no marker, so a missing flag or pond fails the
            // expectation instead of ending the run.
            for (int i = 0; node != nullptr && i < node->getMarkersCount(); ++i)
                if (node->getMarkerAt(i)->getName() == name)
                    return true;
            return false;
        };
        // Starts at 1, so neither the blocker before part 0 nor the one at the episode's end is
        // asked for a flag; an episode of three parts needs "flag_1" and "flag_2".
        for (std::size_t p = 1; p < episode.parts.size(); ++p) {
            const std::string flag = "#mesh:flag_" + std::to_string(p);
            EXPECT_TRUE(hasMarker(map->findChild(flag.c_str()), "#transformer:Wind")) << episode.mapScene << ": " << flag;
        }
        EXPECT_TRUE(hasMarker(map->findChild("#mesh:pond"), "#transformer:Water")) << episode.mapScene;
    }
}

// The map's water runs across the whole width of its ground, so neither
// orientation's camera shows an end of it, and from the ground's foot on
// past the ground's bottom edge: farther than the waves lift its lower edge
// (4 px) and the camera may be dragged beyond the map, so the water's lower
// edge never shows.
TEST_F(ShippedMapContentTest, TheMapsWaterRunsOffTheGroundsSidesAndFoot)
{
    for (const ListedEpisode& episode : listedEpisodes(kMapMedia / "main_mode.lua")) {
        SCOPED_TRACE(episode.mapScene);
        AE::ISceneNode* map = load(episode.mapScene);
        ASSERT_NE(map, nullptr);
        // Brings the scene up to date without letting any animation time pass, before its boxes
        // are measured.
        map->update(0.0f);
        ZKTest::DrawnBox ground;
        ZKTest::DrawnBox water;
        // Boxes are told apart by their path in the tree, so moving the pond out of "decor" or
        // renaming the ground makes the height checks below fail.
        for (const ZKTest::DrawnBox& box : ZKTest::drawnBoxes(map)) {
            if (box.name == "ground")
                ground = box;
            else if (box.name == "decor/#mesh:pond")
                water = box;
        }
        ASSERT_GT(ground.height(), 0.0f) << "the map has its ground";
        ASSERT_GT(water.height(), 0.0f) << "the map has its water";
        const float overScroll = readCameraMarkers(map->findChild("#camera")).overScroll.y;
        EXPECT_LE(water.left, ground.left);
        EXPECT_GE(water.right, ground.right);
        EXPECT_LT(water.top, ground.bottom) << "the water's surface lies on the map";
        // The y axis points down, so a larger bottom lies lower. With a ground ending at 768 and
        // an over-scroll of 50, the water has to reach below 768 + 50 + 4 = 822.
        EXPECT_GT(water.bottom, ground.bottom + overScroll + 4.0f)
            << "the water's lower edge at " << water.bottom << " may show above the ground's bottom "
            << ground.bottom << " and the camera's reach " << overScroll << " beyond it";
    }
}

// Every cut-scene a level names loads and has its first part's marker.
TEST_F(ShippedMapContentTest, EveryNamedCutSceneLoadsWithItsFirstPart)
{
    // Counts the scenes tried, so a list that names none fails at the end and does not pass
    // unchecked.
    int named = 0;
    for (const ListedEpisode& episode : listedEpisodes(kMapMedia / "main_mode.lua"))
        for (const std::string& id : episode.movieScenes) {
            ++named;
            AE::ISceneNode* scene = load(id);
            ASSERT_NE(scene, nullptr) << id;
            EXPECT_NE(scene->findMarker("#part:1"), nullptr) << id;
        }
    EXPECT_GT(named, 0);
    // The intro's and the first part's cut-scenes run in three parts, the
    // second running on.
    for (const char* id : {"dialog_1_xml", "dialog_2_xml"}) {
        AE::ISceneNode* scene = load(id);
        ASSERT_NE(scene, nullptr) << id;
        for (const char* part : {"#part:1", "#part:2a", "#part:3"})
            EXPECT_NE(scene->findMarker(part), nullptr) << id << ": " << part;
    }
}

// Collects the text nodes of a tree.
void collectTexts(AE::ISceneNode* node, std::vector<AE::TextSceneNode*>& out)
{
    // A text node is taken before its children and its children are still searched, so nested
    // texts are found too, in tree order. The node must not be null.
    if (auto* text = dynamic_cast<AE::TextSceneNode*>(node))
        out.push_back(text);
    for (int i = 0; i < node->getChildrenCount(); ++i)
        collectTexts(node->getChild(i), out);
}

// The main menu's and the cut-scenes' words come from the shipped strings:
// no text node shows the missing-key text.
TEST_F(ShippedMapContentTest, MenuAndCutSceneTextsHaveTheirStrings)
{
    for (const char* id : {"main_menu_scene_xml", "dialog_1_xml", "dialog_2_xml"}) {
        AE::ISceneNode* scene = load(id);
        ASSERT_NE(scene, nullptr) << id;
        std::vector<AE::TextSceneNode*> nodes;
        collectTexts(scene, nodes);
        int keyed = 0;
        for (AE::TextSceneNode* node : nodes) {
            // Only nodes with the locale switched on hold a key; the others hold words to show as
            // they are, and looking those up would prove nothing.
            if (!node->getLocaleEnabled())
                continue;
            ++keyed;
            const std::string key = ZK::wstringToString(node->getText());
            EXPECT_NE(texts->getText(key), ZK::TextManager::getErrorText()) << id << ": " << key;
        }
        // At least one keyed text per scene, or the loop above would have had nothing to test.
        EXPECT_GT(keyed, 0) << id;
    }
}

TEST_F(ShippedMapContentTest, MapScenesHoldTheNodesAndMarkersTheMapLooksUp)
{
    struct Case
    {
        const char* scene;
        // The node that carries the markers ("" for the scene's root).
        const char* holder;
        std::vector<std::string> nodes;
        std::vector<std::string> markers;
    } cases[] = {
        {"level_scene_xml",
         "level",
         {"#user", "#center", "text", "#roller", "#portret", "#portret1", "#portret2", "#trigger"},
         {"init", "select", "unselect", "show", "disable", "star0", "star1", "star2", "star3", "onSelect", "onRegular",
          "expand", "regular", "regular>selected", "selected>pressed", "pressed>selected", "selected>regular",
          "pressed>regular", "regular>pressed"}},
        {"blocker_scene_xml", "", {"#stars"}, {"init", "open"}},
        {"player_scene_xml", "", {"portret"}, {"init", "move"}},
        {"award_star_xml", "", {}, {"init"}},
        {"award_silver_xml", "", {}, {"init"}},
        {"map_interface_scene_xml",
         "",
         {"top_panel", "#timeText", "#heartText", "#silver", "#gold", "#stars", "#silverIcon", "#starIcon",
          "#action_panel", "#action_title", "#action_time"},
         {"scroll_open", "getStar", "getSilver", "getGold"}},
    };
    for (const Case& c : cases) {
        AE::ISceneNode* scene = load(c.scene);
        ASSERT_NE(scene, nullptr) << c.scene;
        // An empty holder name means the root. Otherwise every lookup starts at the holder, so the
        // level button's nodes and markers must lie in "level" itself and not merely somewhere in
        // its scene.
        AE::ISceneNode* holder = *c.holder != '\0' ? scene->findChild(c.holder) : scene;
        ASSERT_NE(holder, nullptr) << c.scene << ": " << c.holder;
        for (const std::string& name : c.nodes)
            EXPECT_NE(holder->findChild(name.c_str()), nullptr) << c.scene << ": node " << name;
        for (const std::string& name : c.markers)
            EXPECT_NE(holder->findMarker(name), nullptr) << c.scene << ": marker " << name;
    }
    // The texts the map writes into are text nodes; every portrait has its photo.
    AE::ISceneNode* level = load("level_scene_xml")->findChild("level");
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(level->findChild("text")), nullptr);
    // The table only shows that some "#trigger" lies under "level"; here each portrait is asked
    // for its own.
    for (const char* portrait : {"#portret", "#portret1", "#portret2"})
        EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(level->findChild(portrait)->findChild("#trigger")), nullptr)
            << portrait;
    EXPECT_NE(dynamic_cast<AE::TextSceneNode*>(load("blocker_scene_xml")->findChild("#stars")), nullptr);
    EXPECT_NE(dynamic_cast<AE::SpriteSceneNode*>(load("player_scene_xml")->findChild("portret")), nullptr);
    // A clone of the button template plays its markers on its own nodes.
    AE::ISceneNode* map = load("map_1_scene_xml");
    ASSERT_NE(map, nullptr);
    // The copy hangs under the map, so updating the map moves the copy's markers on while the
    // template gets no update.
    AE::ISceneNode* copy = level->clone(map);
    copy->playMarker("disable", true);
    map->update(1.0f);
    // The limits leave room for rounding: above 230 of 255 is about nine tenths opaque, below 25
    // about one tenth. The effective colour is read because a node's own alpha need not be what is
    // shown.
    EXPECT_GT(copy->findChild("locked")->getEffectiveColor().getAlphaByte(), 230) << "a disabled level shows locked";
    // Played on the same copy right after "disable", so it also shows that "star3" puts the lock
    // out again.
    copy->playMarker("star3", true);
    map->update(1.0f);
    EXPECT_LT(copy->findChild("locked")->getEffectiveColor().getAlphaByte(), 25);
    EXPECT_GT(copy->findChild("star3")->getEffectiveColor().getAlphaByte(), 230);
    EXPECT_LT(level->findChild("star3")->getEffectiveColor().getAlphaByte(), 25) << "the template is left alone";
    // The level titles have their texts.
    for (int n = 1; n <= 18; ++n) {
        const std::string key = "LEVEL_TITLE_" + std::to_string(n);
        EXPECT_NE(texts->getText(key), ZK::TextManager::getErrorText()) << key;
    }
}

// Counts its calls.
struct Counter
{
    int runs = 0;
    void hit() { ++runs; }
};

// Each of the top panel's buttons runs its command of the map once per click.
TEST(ShippedMapInterfaceTest, PanelButtonsRunTheMapsCommands)
{
    // Set before the application is built and, as a local, kept until the test has taken the
    // application down.
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    struct Binding
    {
        const char* button;
        const char* command;
        // The binder registered below keeps this counter's address, so the array must stay where
        // it is until the commands are unregistered; the loops therefore take each binding by
        // reference.
        Counter counter;
    } bindings[] = {{"btnMenu", "showMenu", {}},
                    {"btnMail", "showMail", {}},
                    {"btnBuyGold", "showBuyGoldWindow", {}},
                    {"btnBuySilver", "showBuySilverWindow", {}},
                    {"btnBuyStars", "showBuyStarsWindow", {}},
                    {"btnAction", "buyHolidayPurchase", {}}};
    // The commands are there before the layout that uses them is loaded.
    for (Binding& b : bindings)
        ZK::LexBindedFunctionManager::getInstance()->registerFunction(
            b.command, new ZK::LexBinder<Counter>(&b.counter, &Counter::hit));
    ZK::UIManager* ui = ZK::UIManager::getInstance();
    auto* hand = new ZKTest::HandController();
    ui->setController(hand);
    ZK::UIWidget* root = ui->loadUI("map_interface_ui", "MapInterface", nullptr, "default");
    ASSERT_NE(root, nullptr);
    root->showForcibly();
    ui->update();
    EXPECT_NE(root->findChild("gui"), nullptr);
    for (Binding& b : bindings) {
        ZK::UIWidget* button = root->findChild(b.button);
        ASSERT_NE(button, nullptr) << b.button;
        // Pressed and released where the button is drawn.
        ZK::Vector2 at;
        bool found = false;
        // Scans for a point on the button in steps of 4, row by row, over a 1024 x 768 screen and
        // half a screen more on each side: x from -512 up to 1536, y from -384 up to 1152. Both
        // loops test found before another point is written, so the hit stays in `at`.
        for (int y = -384; y < 1152 && !found; y += 4)
            for (int x = -512; x < 1536 && !found; x += 4) {
                at = ZK::Vector2(static_cast<float>(x), static_cast<float>(y));
                found = button->hitTest(at);
            }
        ASSERT_TRUE(found) << b.button;
        hand->set(at, true);
        button->processMessage(1);
        button->processMessage(2);
        // The hand lets go before message 3, as it was pressed before messages 1 and 2; the button
        // sees the state that belongs to each message.
        hand->set(at, false);
        button->processMessage(3);
        auto& pending = ui->getPendingEvents();
        // The clicks only queue their handlers, so the queue is emptied here, before the next
        // button's turn. Each list leaves the queue before it runs, so a handler that queues
        // another finds the queue in order.
        while (!pending.empty()) {
            ZK::UIFunctionList* list = pending.front();
            pending.pop_front();
            list->run();
        }
    }
    // Checked after all the clicks, so crossed wires show up too: if "btnMail" ran "showMenu",
    // that counter would stand at 2 and the one for "showMail" at 0.
    for (const Binding& b : bindings)
        EXPECT_EQ(b.counter.runs, 1) << b.button << " runs " << b.command;
    ui->unloadUI(root);
    // The counters are locals of this test, so the commands that point at them have to go before
    // it returns, and after the layout that uses them.
    for (const Binding& b : bindings)
        ZK::LexBindedFunctionManager::getInstance()->unregisterFunction(b.command);
    // Keeps what the shutdown prints out of the test's output; the captured text is thrown away.
    testing::internal::CaptureStdout();
    application->shutdown();
    delete application;
    testing::internal::GetCapturedStdout();
    // The application is deleted, so the global must not go on pointing at it for the tests that
    // follow.
    gApplication = nullptr;
}

// A rerun over the shipped level list writes the shipped maps and their
// package byte for byte, and the content index names the package.
TEST(MapScenesTest, RerunWritesTheShippedMapsByteForByte)
{
    ZKTest::TempDir out;
    // The maker takes the level list from the folder it writes into, so the shipped list is copied
    // there first.
    writeAll(out.path() / "main_mode.lua", readAll(kMapMedia / "main_mode.lua"));
    std::string error;
    ASSERT_TRUE(ZKScene::writeMapScenes(out.path(), error)) << error;
    const std::vector<ListedEpisode> episodes = listedEpisodes(kMapMedia / "main_mode.lua");
    ASSERT_FALSE(episodes.empty());
    for (const ListedEpisode& e : episodes) {
        const std::string file = "scenes/" + ZKScene::mapSceneFile(e.mapScene);
        // Two missing files would compare as equal, so the new one must first be shown to have
        // content.
        EXPECT_FALSE(readAll(out.path() / file).empty()) << file;
        EXPECT_EQ(readAll(kMapMedia / file), readAll(out.path() / file)) << file << " differs: rerun zk_make_scenes";
    }
    EXPECT_EQ(readAll(kMapMedia / "packages/map_scenes.lua"), readAll(out.path() / "packages/map_scenes.lua"));
    EXPECT_NE(readAll(kMapMedia / "filelist.lua").find("/packages/map_scenes.lua"), std::string::npos);
    // The full run writes the maps too, when the folder holds a level list.
    ASSERT_TRUE(ZKScene::writeScenes(out.path(), error)) << error;
    for (const ListedEpisode& e : episodes) {
        const std::string file = "scenes/" + ZKScene::mapSceneFile(e.mapScene);
        EXPECT_EQ(readAll(kMapMedia / file), readAll(out.path() / file)) << file;
    }
}

// Levels and episodes added to the list get their placeholders, blockers and
// arrows on the next run.
TEST(MapScenesTest, PlaceholdersFollowTheLevelList)
{
    ZKTest::TempDir out;
    // Two small episodes that cover the edges: one with two parts and a successor, one with a
    // single part and nothing after it.
    writeAll(out.path() / "main_mode.lua", R"(episodes = {
  { mapScene = "map_a_scene_xml", parts = {
    { openMarker = "open_a1", levels = { { file = "one" }, { file = "two" } } },
    { openMarker = "open_a2", levels = { { file = "three" } } } } },
  { mapScene = "map_b_scene_xml", parts = {
    { openMarker = "open_b1", levels = { { file = "four" }, { file = "five" }, { file = "six" } } } } },
})");
    std::string error;
    ASSERT_TRUE(ZKScene::writeMapScenes(out.path(), error)) << error;
    const std::string a = readAll(out.path() / "scenes/map_a_scene.xml");
    const std::string b = readAll(out.path() / "scenes/map_b_scene.xml");
    // A plain text search that does not tell nodes from markers. The closing quote is part of the
    // pattern, so "#one" is not found in a longer name that starts with it.
    const auto has = [](const std::string& xml, const std::string& name) {
        return xml.find("name=\"" + name + "\"") != std::string::npos;
    };
    struct Case
    {
        const std::string* xml;
        const char* name;
        // The false rows matter as much as the true ones. Episode a has two parts and a next
        // episode, so it gets blockers 1 and 2 but not 0; episode b has one part and is last, so
        // it gets only 0.
        bool present;
    } cases[] = {
        {&a, "#one", true},           {&a, "#two", true},          {&a, "#three", true},
        {&a, "#four", false},         {&b, "#four", true},         {&b, "#six", true},
        {&a, "#blocker:0", false},    {&a, "#blocker:1", true},    {&a, "#blocker:2", true},
        {&b, "#blocker:0", true},     {&b, "#blocker:1", false},   {&a, "@nextEpisode", true},
        {&a, "@prevEpisode", false},  {&b, "@prevEpisode", true},  {&b, "@nextEpisode", false},
        {&a, "open_a1", true},        {&a, "open_a2", true},       {&b, "open_b1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has(*c.xml, c.name), c.present) << (c.xml == &a ? "a: " : "b: ") << c.name;
    const std::string package = readAll(out.path() / "packages/map_scenes.lua");
    // Matches the package's text literally, spacing included, so a change of its layout has to be
    // made here too.
    EXPECT_NE(package.find("\"map_b_scene_xml\", filename = \"/scenes/map_b_scene.xml\""), std::string::npos);
}

TEST(MapScenesTest, ABrokenLevelListIsReportedAndWritesNoMap)
{
    struct Case
    {
        const char* what;
        const char* list; // nullptr: no file
    } cases[] = {
        {"no file", nullptr},
        {"broken Lua", "episodes = {"},
        {"no table", "levels = 3"},
        {"no scene name", "episodes = { { parts = {} } }"},
        {"a scene name leaving the folder", "episodes = { { mapScene = \"../../evil\", parts = {} } }"},
        {"a level without a file", "episodes = { { mapScene = \"m_xml\", parts = { { levels = { {} } } } } }"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so nothing written for one can be found by the next.
        ZKTest::TempDir out;
        if (c.list != nullptr)
            writeAll(out.path() / "main_mode.lua", c.list);
        std::string error;
        EXPECT_FALSE(ZKScene::writeMapScenes(out.path(), error)) << c.what;
        // The string starts out empty in each case, so any text in it comes from this call.
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out.path() / "packages/map_scenes.lua")) << c.what;
    }
}

} // namespace
