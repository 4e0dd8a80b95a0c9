// The episode map with the real main mode: the mode makes it among the
// game's states, the map loads on a job with its interface, a click on the
// current level opens its play dialog and "play" starts it; back after a win
// the camera, the walk and the award flights run and the top panel counts
// them; the map reopens where it was left. And the shipped maps' camera
// ranges reach every level.
#include "map/main_mode_map_state.h"
#include "animationeditor/text_scene_node.h"

#include "dialogs/win_level_window.h"
#include "game/map/map_flow_fixture.h"
#include "game/shipped_media_fixture.h"
#include "mutex.h"
#include "profile.h"
#include "support/sdl_events.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZKTest::MapFlow;

TEST(MainModeMapFlowTest, TheModeMakesTheMapOnceAndTheManagerOwnsIt)
{
    MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    MainModeMapState* map = env.map();
    EXPECT_EQ(env.f.manager().findState("MainModeMap"), map);
    env.mode->createStates();
    EXPECT_EQ(env.map(), map) << "a second call makes no second map";
    EXPECT_FALSE(map->isLoaded()) << "made, not loaded";
    // A mode going first takes its map along, so no map calls a mode that has gone.
    env.f.level().setMode(nullptr);
    env.mode.reset();
    EXPECT_EQ(env.f.manager().findState("MainModeMap"), nullptr);
}

TEST(MainModeMapFlowTest, TheMapLoadsOnAJobClickOpensThePlayDialogAndPlayStartsTheLevel)
{
    MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    {
        // Holding the interface's lock keeps the job from finishing its load.
        ZK::ScopedLock hold(env.f.ui().getLock());
        env.mode->goToMap();
        EXPECT_EQ(env.f.manager().getCurrentState(), env.map());
        env.frames(3);
        EXPECT_FALSE(env.map()->isLoaded()) << "loading on its job";
    }
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    ASSERT_TRUE(env.map()->isLoaded());
    EXPECT_EQ(env.f.device().offThreadCalls, 0) << "the job leaves the device to the main thread";
    EXPECT_TRUE(env.commandsRegistered(true));
    ASSERT_NE(env.map()->getInterface(), nullptr);
    const MapTopPanel& panel = env.map()->getTopPanel();
    EXPECT_NE(panel.panel, nullptr);
    for (AE::TextSceneNode* text : {panel.timeText, panel.heartText, panel.silver, panel.gold, panel.stars})
        EXPECT_NE(text, nullptr);
    EXPECT_NE(panel.starIcon, nullptr);
    EXPECT_NE(panel.silverIcon, nullptr);
    env.profile().setSilver(345);
    env.profile().setGold(12);
    env.frames();
    // Every counter of the panel stands beside its icon with its number.
    EXPECT_EQ(env.panelText(panel.silver), "345");
    EXPECT_EQ(env.panelText(panel.stars), std::to_string(env.profile().getStars()));
    EXPECT_EQ(env.panelText(panel.gold), "12");
    EXPECT_EQ(env.panelText(panel.heartText), "5") << "a player's five lives";

    PlayLevelWindow* play = env.openPlayDialog(0);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getLevel(), env.mode->getEpisode(0)->getPart(0)->getLevel(0));
    ASSERT_NO_FATAL_FAILURE(env.close(play, 1));
    ASSERT_NO_FATAL_FAILURE(env.enterLevel());
    EXPECT_EQ(env.mode->getCurrentLevel(), play->getLevel());
    EXPECT_TRUE(env.commandsRegistered(false)) << "the commands go with the map";
}

TEST(MainModeMapFlowTest, BackAfterAWinTheAvatarWalksTheAwardsLandAndTheNextLevelOpens)
{
    MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    const int starsBefore = env.profile().getStars();
    ASSERT_NO_FATAL_FAILURE(env.winFirstLevelFromTheMap());
    ASSERT_TRUE(env.runUntil([&] { return env.f.manager().getCurrentState() == env.map(); }, 600));
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    ASSERT_TRUE(env.map()->isLoaded());
    MainModeMapState* map = env.map();
    const MapTopPanel& panel = map->getTopPanel();
    const int stars = env.profile().getStars();
    const int silver = env.profile().getSilver();
    ASSERT_EQ(stars, starsBefore + 3);
    ASSERT_GT(env.mode->getReward(), 0);

    // The panel counts every landing: the stars one by one, then the silver.
    std::vector<std::string> starTexts{env.panelText(panel.stars)};
    std::vector<std::string> silverTexts{env.panelText(panel.silver)};
    bool walked = false;
    ASSERT_TRUE(env.runUntil(
        [&] {
            walked = walked || map->getAvatarState() == 3;
            if (starTexts.back() != env.panelText(panel.stars))
                starTexts.push_back(env.panelText(panel.stars));
            if (silverTexts.back() != env.panelText(panel.silver))
                silverTexts.push_back(env.panelText(panel.silver));
            return !map->isAwardPending() && map->getAvatarState() == 0 && !map->isBackFromLevel();
        },
        600));
    EXPECT_TRUE(walked);
    std::vector<std::string> wantStars;
    for (int n = 3; n >= 0; --n)
        wantStars.push_back(std::to_string(stars - n));
    EXPECT_EQ(starTexts, wantStars);
    EXPECT_EQ(silverTexts,
              (std::vector<std::string>{std::to_string(silver - env.mode->getReward()), std::to_string(silver)}));

    // The avatar stands at the next level, whose play dialog opens.
    AE::ISceneNode* next = map->getRecords().at(0).buttons.at(1);
    ASSERT_NE(map->getAvatar(), nullptr);
    EXPECT_EQ(map->getAvatar()->getWorldPosition(), next->findChild("#user")->getWorldPosition());
    EXPECT_EQ(map->getCameraPosition(), map->getCameraTargetFor(next));
    ASSERT_TRUE(env.runUntil([&] { return env.playWindow()->getState() == DialogWindow::kShown; }, 600));
    EXPECT_EQ(env.playWindow()->getLevel(), env.mode->getEpisode(0)->getPart(0)->getLevel(1));
}

// A walk the map's unload cuts short (the mode leaves for a level while the
// avatar is on its way) does not go on over the next map: that one opens
// with the avatar standing.
TEST(MainModeMapFlowTest, AWalkCutShortByTheUnloadDoesNotGoOnOverTheNextMap)
{
    MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    ASSERT_NO_FATAL_FAILURE(env.winFirstLevelFromTheMap());
    ASSERT_TRUE(env.runUntil([&] { return env.f.manager().getCurrentState() == env.map(); }, 600));
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    MainModeMapState* map = env.map();
    ASSERT_TRUE(env.runUntil([&] { return map->getAvatarState() == 3; }, 600)) << "the avatar sets out";

    env.mode->selectLevel(0, 0, 1);
    ASSERT_NO_FATAL_FAILURE(env.enterLevel());
    EXPECT_FALSE(map->isLoaded());
    EXPECT_EQ(map->getAvatarState(), 0);
    ASSERT_NO_FATAL_FAILURE(env.enterMap());
    EXPECT_EQ(map->getAvatarState(), 0);
    EXPECT_EQ(map->getBlockerState(), 0);
}

TEST(MainModeMapFlowTest, TheMapReopensWhereItWasLeftAndUnloadingTwiceIsHarmless)
{
    MapFlow env;
    ASSERT_NO_FATAL_FAILURE(env.start());
    ASSERT_NO_FATAL_FAILURE(env.enterMap());
    MainModeMapState* map = env.map();
    // A drag up the map: the camera follows against the pointer.
    const ZK::Vector2 opened = map->getCameraPosition();
    env.f.input({ZKTest::mouseMotion(500, 300), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 500, 300)});
    env.frames();
    env.f.input({ZKTest::mouseMotion(500, 500)});
    env.frames();
    env.f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 500, 500)});
    env.frames(120);
    const ZK::Vector2 left = map->getCameraPosition();
    ASSERT_LT(left.y, opened.y);

    env.mode->selectLevel(0, 0, 0);
    ASSERT_NO_FATAL_FAILURE(env.enterLevel());
    EXPECT_FALSE(map->isLoaded());
    EXPECT_EQ(map->getInterface(), nullptr);
    ASSERT_NO_FATAL_FAILURE(env.enterMap());
    EXPECT_EQ(map->getEpisodeIndex(), 0);
    EXPECT_EQ(map->getCameraPosition(), left);
    EXPECT_TRUE(env.commandsRegistered(true));

    map->unload();
    map->unload();
    map->onDeactivate();
    EXPECT_FALSE(map->isLoaded());
    EXPECT_TRUE(env.commandsRegistered(false));
    env.frames(2);
}

// The shipped maps as the map state reads them on the fixture's 1024 x 768
// design: in both orientations the camera's range brings every level's
// button onto the screen.
class ShippedMapCameraTest : public ZKTest::ShippedScenesTest
{
};

TEST_F(ShippedMapCameraTest, TheCameraRangeReachesEveryLevelOfEveryMap)
{
    for (const char* id : {"map_1_scene_xml"}) { // the episodes' maps
        AE::ISceneNode* scene = load(id);
        ASSERT_NE(scene, nullptr) << id;
        scene->update(0.0f);
        std::vector<AE::ISceneNode*> levels;
        for (int i = 0; i < scene->getChildrenCount(); ++i) {
            AE::ISceneNode* area = scene->getChild(i);
            if (area->getName().rfind("part_", 0) == 0)
                for (int j = 0; j < area->getChildrenCount(); ++j)
                    levels.push_back(area->getChild(j));
        }
        ASSERT_FALSE(levels.empty()) << id;
        MainModeMapState map;
        map.setCamera(scene->findChild("#camera"));
        for (int orientation = 0; orientation < 2; ++orientation) {
            map.onOrientationChanged(orientation);
            const MapCameraRect& range = map.getCurrentBounds();
            const ZK::Vector2 screen = manager->getDesignSize();
            for (AE::ISceneNode* level : levels) {
                const ZK::Vector2& at = level->getWorldPosition();
                EXPECT_TRUE(at.y >= range.top && at.y <= range.bottom + screen.y)
                    << id << " " << level->getName() << " at y " << at.y << ", camera " << range.top << ".."
                    << range.bottom << ", orientation " << orientation;
                EXPECT_TRUE(at.x >= range.left && at.x <= range.right + screen.x)
                    << id << " " << level->getName() << " at x " << at.x << ", orientation " << orientation;
            }
        }
    }
}


// A box on the screen: left, top, right, bottom.
struct ScreenBox
{
    float left, top, right, bottom;
    bool overlaps(const ScreenBox& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// The box around `node` and what it draws, at the camera's position.
ScreenBox boxOnScreen(AE::ISceneNode* node, const ZK::Vector2& camera)
{
    const ZK::Vector2 at = node->getWorldPosition() - camera;
    const ZK::Vector2 size = node->getBoundingSize();
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// The map a new player first sees, in both orientations: the shipped map
// with the shipped level button and marker at every level's place and the
// camera on the first level, as the map state places them, under the
// shipped top panel. No level's button or name lies partly under the top
// bar (each is below it or wholly above the screen), and the player's
// marker, on whichever level it stands, covers no other level's name.
class ShippedMapFirstViewTest : public ZKTest::ShippedScenesTest
{
};

TEST_F(ShippedMapFirstViewTest, NoLevelLiesUnderTheTopBarAndTheMarkerCoversNoName)
{
    AE::ISceneNode* scene = load("map_1_scene_xml");
    AE::ISceneNode* level = load("level_scene_xml");
    AE::ISceneNode* player = load("player_scene_xml");
    AE::ISceneNode* panel = load("map_interface_scene_xml");
    ASSERT_TRUE(scene != nullptr && level != nullptr && player != nullptr && panel != nullptr);
    for (AE::ISceneNode* s : {scene, level, player, panel})
        s->update(0.0f);
    AE::ISceneNode* button = level->findChild("level");
    ASSERT_NE(button, nullptr);
    // The parts of a button, from its centre: its picture (the ring of the
    // player's level is the largest) and its name's box.
    const ScreenBox ring = boxOnScreen(button->findChild("#glow"), button->getWorldPosition());
    AE::ISceneNode* name = button->findChild("text");
    ASSERT_NE(name, nullptr);
    const ZK::Vector2 nameAt = name->getWorldPosition() - button->getWorldPosition();
    const ZK::Vector2 nameArea = static_cast<AE::TextSceneNode*>(name)->getTextArea();
    const ScreenBox nameBox{nameAt.x, nameAt.y, nameAt.x + nameArea.x, nameAt.y + nameArea.y};
    // The marker stands with its tip on the button's "#user".
    const ZK::Vector2 user = button->findChild("#user")->getWorldPosition() - button->getWorldPosition();
    ScreenBox marker = boxOnScreen(player->findChild("frame"), player->getWorldPosition());
    marker = {marker.left + user.x, marker.top + user.y, marker.right + user.x, marker.bottom + user.y};
    const ScreenBox bar = boxOnScreen(panel->findChild("bar"), ZK::Vector2(0.0f, 0.0f));
    ASSERT_GT(bar.bottom, bar.top);
    ASSERT_GT(ring.right, ring.left);
    ASSERT_GT(marker.bottom, marker.top);

    std::vector<ZK::Vector2> places;
    for (int i = 0; i < scene->getChildrenCount(); ++i) {
        AE::ISceneNode* area = scene->getChild(i);
        if (area->getName().rfind("part_", 0) == 0)
            for (int j = 0; j < area->getChildrenCount(); ++j)
                places.push_back(area->getChild(j)->getWorldPosition());
    }
    ASSERT_GE(places.size(), 4u);
    const auto shifted = [](const ScreenBox& b, const ZK::Vector2& by) {
        return ScreenBox{b.left + by.x, b.top + by.y, b.right + by.x, b.bottom + by.y};
    };
    for (std::size_t k = 0; k < places.size(); ++k) {
        for (std::size_t other = 0; other < places.size(); ++other) {
            if (other != k) {
                EXPECT_FALSE(shifted(marker, places[k]).overlaps(shifted(nameBox, places[other])))
                    << "the marker on level " << k + 1 << " covers the name of level " << other + 1;
            }
        }
    }

    MainModeMapState map;
    map.setCamera(scene->findChild("#camera"));
    for (int orientation = 0; orientation < 2; ++orientation) {
        SCOPED_TRACE(orientation == 0 ? "landscape" : "portrait");
        manager->setOrientation(orientation);
        map.onOrientationChanged(orientation);
        // The first level's place stands for its button.
        AE::ISceneNode* first = nullptr;
        for (int i = 0; i < scene->getChildrenCount() && first == nullptr; ++i)
            if (scene->getChild(i)->getName() == "part_1")
                first = scene->getChild(i)->getChild(0);
        ASSERT_NE(first, nullptr);
        const ZK::Vector2 camera = map.getCameraTargetFor(first);
        const ZK::Vector2 screen = manager->getDesignSize();
        for (std::size_t k = 0; k < places.size(); ++k) {
            const ZK::Vector2 at = places[k] - camera;
            const ScreenBox whole = shifted({ring.left, ring.top, std::max(ring.right, nameBox.right),
                                             std::max(ring.bottom, nameBox.bottom)},
                                            at);
            if (whole.bottom <= 0.0f || whole.top >= screen.y)
                continue;
            EXPECT_FALSE(whole.overlaps(bar)) << "level " << k + 1 << " at " << at.x << ", " << at.y
                                              << " lies under the top bar (down to " << bar.bottom << ")";
        }
    }
}

} // namespace
