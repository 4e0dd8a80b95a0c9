// The player's place on the episode map in the whole game over the shipped
// content, at every level of the episode, in landscape full screen and on
// upright screens (one whose fit cuts the design area above and below): the
// current level's button and the player's marker above it lie whole on the
// screen below the top bar when the map opens on that level, and again once
// the marker has walked on to the next level, after a win and after the
// developer key O; so do they for a player short of the stars the gate
// before the last four levels needs. This program links the cheats build.
#include "game/cheats/shipped_level_play.h"

#include "map/main_mode_map_state.h"
#include "store/store.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The box round everything `root` draws, in map units; false when it draws nothing.
bool drawnBox(AE::ISceneNode* root, ZKTest::DrawnBox& box)
{
    bool any = false;
    for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(root)) {
        if (!any) {
            box = b;
            any = true;
            continue;
        }
        box.extend(b);
    }
    return any;
}

std::string describe(const ZKTest::DrawnBox& b)
{
    std::ostringstream out;
    out << "(" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
    return out.str();
}

struct Screen
{
    const char* name;
    int width, height;
    bool upright;
    // The platform's fit (RenderSystem::computeFit): 0 shows the whole design
    // area between bars; 1 fills the window's width (upright) and cuts it.
    int fitType = 0;
};

class MapPlayerInViewTest : public ZKTest::ShippedLevelPlay
{
protected:
    void startOnMap(const Screen& screen)
    {
        std::string folder = ZK_MEDIA_DIR;
        if (screen.upright) {
            folder = uprightMedia(screen.fitType);
            ASSERT_FALSE(folder.empty());
        }
        start(screen.width, screen.height, folder);
        mode = enterMap();
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->getMapState() != nullptr && mode->getMapState()->isLoaded());
        // The map is laid out in the design area, as far as the window shows
        // it: a fit that cuts it lays the map out otherwise than any window
        // that shows it whole, whatever its size.
        const ZK::Vector2 origin = GameStateManager::getInstance()->getScreenOrigin();
        if (screen.fitType == 0)
            ASSERT_EQ(origin, ZK::Vector2(0.0f, 0.0f)) << "the window shows the whole design area";
        else
            ASSERT_GT(origin.y, 0.0f) << "the window cuts the design area above and below";
    }

    // The first `passed` levels won with three stars each, and every part
    // open whose gate such a player has passed.
    void reach(int passed)
    {
        setProgress(passed, 3 * passed);
        Episode* episode = mode->getEpisode(0);
        const int stars = GameProperties::getInstance()->getProfile()->getStars();
        for (int p = 1; p < episode->getPartCount(); ++p) {
            EpisodePart* part = episode->getPart(p);
            if (episode->getPart(p - 1)->isCompleted() &&
                stars >= Store::getInstance()->getPartStarsNeeded(part->getId()))
                part->unlock();
        }
        mode->updatePosition();
    }

    // The episode's level `k` counted along the path.
    LevelInfo* levelAt(int k) const
    {
        Episode* episode = mode->getEpisode(0);
        for (int p = 0; p < episode->getPartCount(); k -= episode->getPart(p)->getLevelCount(), ++p)
            if (k < episode->getPart(p)->getLevelCount())
                return episode->getPart(p)->getLevel(k);
        return nullptr;
    }

    // The bottom of the map's top bar on the screen.
    float barBottom() const
    {
        auto* gui = dynamic_cast<ZK::UISceneNode*>(mode->getMapState()->getInterface()->findChild("gui"));
        if (gui == nullptr || gui->getNode() == nullptr)
            return -1.0f;
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(gui->getNode()))
            if (b.name.size() >= 4 && b.name.compare(b.name.size() - 4, 4, "/bar") == 0)
                return b.bottom;
        return -1.0f;
    }

    // The current level's button and the marker lie whole on the part of
    // the design area the window shows, below the top bar, as the camera
    // stands now. The marker stands on the player's level, or with
    // `markerBeforeGate` on the level before the closed gate that the
    // player's level lies behind.
    void checkPlayerInView(const std::string& when, bool markerBeforeGate = false)
    {
        MainModeMapState* map = mode->getMapState();
        // The first frame sets the friends' portraits (none ship).
        map->refreshSocial(true);
        const ZK::Vector2 design = GameStateManager::getInstance()->getDesignSize();
        const ZK::Vector2 origin = GameStateManager::getInstance()->getScreenOrigin();
        const float bar = barBottom();
        ASSERT_GT(bar, origin.y) << "the bar is drawn";
        const auto& records = map->getRecords();
        const auto part = static_cast<size_t>(mode->getCurrentPart());
        AE::ISceneNode* button = records.at(part).buttons.at(static_cast<size_t>(mode->getCurrentLevelIndex()));
        ASSERT_NE(button, nullptr);
        AE::ISceneNode* marked = button;
        if (markerBeforeGate) {
            ASSERT_TRUE(part > 0 && records.at(part).part->isLocked()) << "the player's level lies behind a gate";
            marked = records.at(part - 1).buttons.back();
        }
        ASSERT_NE(map->getAvatar(), nullptr);
        ASSERT_EQ(map->getAvatar()->getWorldPosition(), marked->findChild("#user")->getWorldPosition())
            << "the marker stands on " << (markerBeforeGate ? "the level before the gate " : "the player's level ")
            << when;
        const ZK::Vector2 camera = map->getCameraPosition();
        for (const auto& [name, node] : {std::pair<const char*, AE::ISceneNode*>{"the level's button", button},
                                         {"the player's marker", map->getAvatar()}}) {
            ZKTest::DrawnBox b;
            ASSERT_TRUE(drawnBox(node, b)) << name << " draws nothing " << when;
            b.left -= camera.x;
            b.right -= camera.x;
            b.top -= camera.y;
            b.bottom -= camera.y;
            EXPECT_TRUE(b.left >= origin.x && b.right <= design.x - origin.x && b.top >= bar - 1.0f &&
                        b.bottom <= design.y - origin.y)
                << name << " at " << describe(b) << " " << when << " is not whole on the screen (" << origin.x
                << ", " << origin.y << ") - (" << design.x - origin.x << ", " << design.y - origin.y
                << ") below the top bar (down to " << bar << ")";
        }
    }

    // At every level: the map opened on it for the first time, then the
    // level won and the marker walked on to the next one; the map opened on
    // it again and the level passed by the key O, the marker walking on.
    void checkEveryLevel(const Screen& screen)
    {
        ASSERT_NO_FATAL_FAILURE(startOnMap(screen));
        MainModeMapState* map = mode->getMapState();
        const int levels = mode->getLevelCount();
        ASSERT_EQ(levels, 18);
        for (int k = 0; k < levels; ++k) {
            const std::string level = "level " + std::to_string(k + 1);
            SCOPED_TRACE(std::string(screen.name) + ", " + level);
            reach(k);
            openFirstTime();
            ASSERT_EQ(mode->getPositionLevel(), levelAt(k));
            ASSERT_NO_FATAL_FAILURE(checkPlayerInView("with the map opened on " + level));
            if (k + 1 < levels) {
                // Won as the win dialog reports it; the map comes back from
                // the level where it was left and the marker walks on.
                const int part = mode->getCurrentPart();
                const int index = mode->getCurrentLevelIndex();
                reach(k + 1);
                map->unload();
                map->setAvatarPosition(part, index);
                map->setReturnFlags(false, true);
                map->initialize();
                ASSERT_NO_FATAL_FAILURE(walkOn());
                ASSERT_EQ(mode->getPositionLevel(), levelAt(k + 1));
                ASSERT_NO_FATAL_FAILURE(checkPlayerInView("after the walk from " + level + " won"));
                // Opened on the level again, then passed by the key.
                reach(k);
                openFirstTime();
            }
            tap(SDL_SCANCODE_O);
            ASSERT_NO_FATAL_FAILURE(walkOn());
            ASSERT_EQ(mode->getPositionLevel(), levelAt(std::min(k + 1, levels - 1)));
            ASSERT_NO_FATAL_FAILURE(checkPlayerInView("after " + level + " passed by the key O"));
        }
        checkShortOfStars(screen);
    }

    // The fourteenth level won with a star fewer than the gate before the
    // last four needs: the gate stays closed, the marker waits on level 14
    // and the player's level is the fifteenth, behind the gate; both lie
    // whole below the bar as the map opens and after the walk from the
    // fourteenth level won.
    void checkShortOfStars(const Screen& screen)
    {
        SCOPED_TRACE(std::string(screen.name) + ", short of stars before the gate");
        MainModeMapState* map = mode->getMapState();
        Episode* episode = mode->getEpisode(0);
        ASSERT_EQ(episode->getPart(0)->getLevelCount(), 14);
        const int need = Store::getInstance()->getPartStarsNeeded(episode->getPart(1)->getId());
        ASSERT_EQ(need, 40);
        setProgress(14, need - 1);
        ASSERT_TRUE(episode->getPart(1)->isLocked());
        openFirstTime();
        ASSERT_EQ(mode->getPositionLevel(), levelAt(14));
        ASSERT_NO_FATAL_FAILURE(checkPlayerInView("with the map opened short of stars", true));
        map->unload();
        map->setAvatarPosition(0, 13);
        map->setReturnFlags(false, true);
        map->initialize();
        ASSERT_NO_FATAL_FAILURE(walkOn());
        ASSERT_TRUE(episode->getPart(1)->isLocked()) << "the gate stays closed";
        ASSERT_EQ(mode->getPositionLevel(), levelAt(14));
        ASSERT_NO_FATAL_FAILURE(checkPlayerInView("after level 14 won short of stars", true));
    }

    // A first visit, as the game's start makes it.
    void openFirstTime()
    {
        MainModeMapState* map = mode->getMapState();
        map->unload();
        map->setCameraPosition(ZK::Vector2());
        map->initialize();
        frame();
    }

    // Frames until the marker, and the gate before it, stand still: a gate
    // due to open begins to in the frame after the one that met its need.
    void walkOn()
    {
        MainModeMapState* map = mode->getMapState();
        frame();
        ASSERT_TRUE(framesUntil(
            [&] { return !map->isBackFromLevel() && map->getAvatarState() == 0 && map->getBlockerState() == 0; }, 600))
            << "the walk never ended: marker state " << map->getAvatarState() << ", gate state "
            << map->getBlockerState();
        frame();
    }
};

TEST_F(MapPlayerInViewTest, LandscapeFullScreen)
{
    checkEveryLevel({"landscape, 1280 x 1024", 1280, 1024, false});
}

TEST_F(MapPlayerInViewTest, Upright)
{
    checkEveryLevel({"upright, 768 x 1024", 768, 1024, true});
}

// The design area fills the window's width and is cut above and below: the
// map is laid out in the part of it the window shows, which no window of
// the letterboxing fit gives (they show the whole 768 x 1024 of the design).
TEST_F(MapPlayerInViewTest, UprightFullScreenCutAboveAndBelow)
{
    checkEveryLevel({"upright, 1280 x 1024, cut above and below", 1280, 1024, true, 1});
}

} // namespace
