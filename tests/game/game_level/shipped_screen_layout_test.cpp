// The episode map's top panel and the level's pieces as a player sees them,
// in the whole game over the shipped content, in landscape and on an upright
// screen (the shipped content with the design resolution turned upright):
// every piece a player reads or clicks (the field's frame, the score, the
// goals, the limit, the boosters, the menu buttons) lies whole on the
// screen, and no two of them overlap.
#include "game/cheats/shipped_level_play.h"

#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/limit_helper.h"
#include "map/main_mode_map_state.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string describeBox(const std::string& name, const ZKTest::DrawnBox& b)
{
    std::ostringstream out;
    out << name << " (" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
    return out.str();
}

// One piece of the screen: the box round everything of it that draws.
struct Piece
{
    std::string name;
    ZKTest::DrawnBox box;
    bool drawn = false;

    void add(const ZKTest::DrawnBox& b)
    {
        if (!drawn) {
            box = b;
            drawn = true;
            return;
        }
        box.left = std::min(box.left, b.left);
        box.top = std::min(box.top, b.top);
        box.right = std::max(box.right, b.right);
        box.bottom = std::max(box.bottom, b.bottom);
    }
};

Piece sceneBox(const std::string& name, AE::ISceneNode* root)
{
    Piece piece{name, {}, false};
    if (root != nullptr)
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(root))
            piece.add(b);
    return piece;
}

// Where a widget takes the pointer, which is where it draws.
Piece pointedBox(const std::string& name, ZK::UIWidget* widget, int width, int height)
{
    Piece piece{name, {}, false};
    if (widget == nullptr)
        return piece;
    for (int y = -256; y < height + 256; y += 2)
        for (int x = -256; x < width + 256; x += 2) {
            if (!widget->hitTest(ZK::Vector2(static_cast<float>(x), static_cast<float>(y))))
                continue;
            ZKTest::DrawnBox b;
            b.left = b.right = static_cast<float>(x);
            b.top = b.bottom = static_cast<float>(y);
            piece.add(b);
        }
    return piece;
}

class ShippedScreenLayoutTest : public ZKTest::ShippedLevelPlay
{
protected:
    // The whole game in a window of `width` x `height` on its episode map;
    // with `upright` over the shipped content whose platform stands upright.
    void startOnMap(int width, int height, bool upright)
    {
        std::string folder = ZK_MEDIA_DIR;
        if (upright) {
            folder = ZKTest::writeUprightMedia(uprightMedia, ZK_MEDIA_DIR);
            ASSERT_FALSE(folder.empty());
        }
        start(width, height, folder);
        mode = enterMap();
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getMapState(), nullptr);
        ASSERT_TRUE(mode->getMapState()->isLoaded());
        ZK::RenderSystem::getDesignResolution(designWidth, designHeight);
    }

    bool onScreen(const ZKTest::DrawnBox& b) const
    {
        return b.left >= -1 && b.top >= -1 && b.right <= designWidth + 1 && b.bottom <= designHeight + 1;
    }

    // Every piece is drawn whole on the screen and overlaps no other.
    void checkPieces(const std::vector<Piece>& pieces)
    {
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            EXPECT_TRUE(p.drawn) << p.name << " draws nothing";
            if (!p.drawn)
                continue;
            EXPECT_TRUE(onScreen(p.box)) << describeBox(p.name, p.box) << " lies off the screen";
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                if (pieces[j].drawn) {
                    EXPECT_LE(p.box.overlap(pieces[j].box), 0.0f)
                        << describeBox(p.name, p.box) << " overlaps " << describeBox(pieces[j].name, pieces[j].box);
                }
            }
        }
    }

    // The map's top panel: everything it draws lies on the screen, each
    // counter on the bar, and the menu button beside the bar.
    void checkMapPanel()
    {
        auto* gui = dynamic_cast<ZK::UISceneNode*>(mode->getMapState()->getInterface()->findChild("gui"));
        ASSERT_TRUE(gui != nullptr && gui->getNode() != nullptr);
        ZKTest::DrawnBox bar;
        bool hasBar = false;
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(gui->getNode())) {
            EXPECT_TRUE(onScreen(b)) << describeBox(b.name, b) << " lies off the screen";
            if (b.name.size() >= 4 && b.name.compare(b.name.size() - 4, 4, "/bar") == 0) {
                bar = b;
                hasBar = true;
            }
        }
        ASSERT_TRUE(hasBar) << "the bar is drawn";
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(gui->getNode())) {
            if (b.isText) {
                EXPECT_TRUE(bar.holds(b)) << describeBox(b.name + " \"" + b.text + "\"", b) << " lies off the bar";
            }
        }
        const Piece menu = pointedBox("the map's menu button", mode->getMapState()->getInterface()->findChild("btnMenu"),
                                      designWidth, designHeight);
        checkPieces({Piece{"the bar", bar, true}, menu});
    }

    // Level `index` of the first part, entered as the map enters it.
    void checkLevel(int index)
    {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        ASSERT_TRUE(enterLevel(0, index));
        // The field's frame and the panels fade and pop in.
        for (int i = 0; i < 60; ++i)
            frame();
        Piece field{"the field's frame", {}, false};
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(level()->getLevelScene()))
            if (b.name.size() >= 5 && b.name.compare(b.name.size() - 5, 5, "#tray") == 0)
                field.add(b);
        ASSERT_NE(mode->getLimitHelper(), nullptr);
        ASSERT_NE(mode->getBonusPanel(), nullptr);
        checkPieces({
            field,
            sceneBox("the score", mode->getProgressHelper()->getScene()),
            sceneBox("the goals", mode->getGoalsHelper()->getScene()),
            sceneBox("the limit", mode->getLimitHelper()->getPanelScene()),
            sceneBox("the boosters", mode->getBonusPanel()->getScene()),
            pointedBox("the level's menu button", level()->getInterface()->findChild("btnMenu"), designWidth,
                       designHeight),
        });
        ASSERT_TRUE(backToMap());
    }

    ZKTest::TempDir uprightMedia;
    int designWidth = 0;
    int designHeight = 0;
};

// Level 1 counts moves and has two chip goals; levels 2 and 5 count time.
constexpr int kLevels[] = {0, 1, 4};

TEST_F(ShippedScreenLayoutTest, LandscapeMapAndLevelsShowEveryPieceWholeAndApart)
{
    startOnMap(1024, 768, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 1024);
    checkMapPanel();
    for (int index : kLevels)
        checkLevel(index);
}

TEST_F(ShippedScreenLayoutTest, UprightMapAndLevelsShowEveryPieceWholeAndApart)
{
    startOnMap(768, 1024, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 768);
    checkMapPanel();
    for (int index : kLevels)
        checkLevel(index);
}

// The upright design letterboxed in a landscape window: the same design
// area, so the same places, drawn between black bars.
TEST_F(ShippedScreenLayoutTest, UprightMapAndLevelsBetweenBlackBarsShowEveryPieceWholeAndApart)
{
    startOnMap(1024, 768, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 768);
    checkMapPanel();
    for (int index : kLevels)
        checkLevel(index);
}

} // namespace
