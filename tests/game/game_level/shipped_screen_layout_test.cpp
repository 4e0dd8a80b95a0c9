// The episode map's top panel and the level's pieces as a player sees them,
// in the whole game over the shipped content, in landscape and on an upright
// screen (the shipped content with the design resolution turned upright):
// every piece a player reads or clicks (the field's frame, the score, the
// goals, the limit, the boosters, the menu buttons) lies whole on the
// screen, and no two of them overlap; every lesson of the episode shows its
// window whole on the screen, its arrow short of what it points at and its
// text clear of it.
#include "game/cheats/shipped_level_play.h"

#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/limit_helper.h"
#include "map/main_mode_map_state.h"
#include "dialogs/buy_bonus_window.h"
#include "dialogs/play_level_window.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "profile.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/passive_bonus_tutorial_lesson.h"
#include "tutorial/tutorial_window.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"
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

    // The map opened on each level in turn, as a first visit opens it on the
    // player's level: that level's button (picture, ring, stars and name)
    // lies whole on the screen below the top bar, and so do the buttons
    // before and after it along the path, but for one beyond a blocker's
    // gap that cannot show with them, which then lies wholly off the screen.
    // No level's button lies partly under the bar.
    void checkOpeningPlaces()
    {
        MainModeMapState* map = mode->getMapState();
        auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
        ASSERT_TRUE(gui != nullptr && gui->getNode() != nullptr);
        float barBottom = -1.0f;
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(gui->getNode()))
            if (b.name.size() >= 4 && b.name.compare(b.name.size() - 4, 4, "/bar") == 0)
                barBottom = b.bottom;
        ASSERT_GT(barBottom, 0.0f) << "the bar is drawn";
        struct Place
        {
            int part, level;
            Piece piece;
        };
        std::vector<Place> path;
        const std::vector<MapPartRecord>& records = map->getRecords();
        for (size_t p = 0; p < records.size(); ++p)
            for (size_t l = 0; l < records[p].buttons.size(); ++l) {
                Piece piece{"level " + std::to_string(path.size() + 1), {}, false};
                for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(records[p].buttons[l]))
                    piece.add(b);
                ASSERT_TRUE(piece.drawn) << piece.name << " draws nothing";
                path.push_back({static_cast<int>(p), static_cast<int>(l), piece});
            }
        ASSERT_GE(path.size(), 3u);
        for (size_t k = 0; k < path.size(); ++k) {
            const ZK::Vector2 camera = map->getOpeningCameraFor(path[k].part, path[k].level);
            const std::string opened = " with the map opened on level " + std::to_string(k + 1);
            int neighboursShown = 0, neighbours = 0;
            for (size_t n = 0; n < path.size(); ++n) {
                ZKTest::DrawnBox b = path[n].piece.box;
                b.left -= camera.x;
                b.right -= camera.x;
                b.top -= camera.y;
                b.bottom -= camera.y;
                const bool whole = onScreen(b) && b.top >= barBottom - 1;
                const bool off = b.bottom <= 0 || b.top >= designHeight;
                EXPECT_TRUE(b.top >= barBottom - 1 || b.bottom <= 0)
                    << describeBox(path[n].piece.name, b) << opened << " lies partly under the top bar (down to "
                    << barBottom << ")";
                if (n == k) {
                    EXPECT_TRUE(whole) << describeBox(path[n].piece.name, b) << opened
                                       << " is not whole on the screen below the top bar";
                } else if (n + 1 == k || n == k + 1) {
                    ++neighbours;
                    neighboursShown += whole ? 1 : 0;
                    EXPECT_TRUE(whole || off) << describeBox(path[n].piece.name, b) << opened
                                              << " is cut by the screen's edge or the top bar";
                }
            }
            EXPECT_GE(neighboursShown, std::min(neighbours, 1)) << "no neighbour shows" << opened;
        }
    }

    // The boxes of the field's cells from (column, row), `columns` x `rows`
    // of them.
    static Piece cellsBox(const std::string& name, int column, int row, int columns, int rows)
    {
        const ZK::Vector2 a = field()->cellToScreen(ZK::Vector2(static_cast<float>(column), static_cast<float>(row)));
        const ZK::Vector2 b = field()->cellToScreen(
            ZK::Vector2(static_cast<float>(column + columns), static_cast<float>(row + rows)));
        ZKTest::DrawnBox box;
        box.left = std::min(a.x, b.x);
        box.right = std::max(a.x, b.x);
        box.top = std::min(a.y, b.y);
        box.bottom = std::max(a.y, b.y);
        return Piece{name, box, true};
    }

    // The level's panels a lesson's text leaves readable: the score, the
    // goals and the limit.
    std::vector<Piece> levelPanels() const
    {
        return {sceneBox("the score", mode->getProgressHelper()->getScene()),
                sceneBox("the goals", mode->getGoalsHelper()->getScene()),
                sceneBox("the limit", mode->getLimitHelper()->getPanelScene())};
    }

    // A lesson's window that has come in: its ring (when it draws one) sits
    // on `target`; the ring, the arrow and the text with the close button lie
    // whole on the screen; the arrow stands off the target; the text lies
    // clear of the target and of every piece in `readable`. A window that
    // points at nothing (`target` not drawn) has only to lie on the screen.
    void checkWindow(TutorialWindow* window, const Piece& target, const std::vector<Piece>& readable)
    {
        ASSERT_NE(window, nullptr);
        Piece ring{"the ring", {}, false};
        Piece arrow{"the arrow", {}, false};
        Piece panel{"the text", {}, false};
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(window->getScene())) {
            if (b.name.find("#aura") != std::string::npos)
                ring.add(b);
            else if (b.name.find("#arrow_") != std::string::npos)
                arrow.add(b);
            else
                panel.add(b);
        }
        ASSERT_TRUE(panel.drawn) << "the window draws no text";
        for (const Piece* p : {&ring, &arrow, &panel})
            if (p->drawn) {
                EXPECT_TRUE(onScreen(p->box)) << describeBox(p->name, p->box) << " lies off the screen";
            }
        if (!target.drawn)
            return;
        EXPECT_TRUE(arrow.drawn) << "no arrow points at " << target.name;
        if (ring.drawn) {
            const float cx = (ring.box.left + ring.box.right) / 2, cy = (ring.box.top + ring.box.bottom) / 2;
            EXPECT_TRUE(cx >= target.box.left && cx <= target.box.right && cy >= target.box.top &&
                        cy <= target.box.bottom)
                << describeBox(ring.name, ring.box) << " is not centred on " << describeBox(target.name, target.box);
        }
        if (arrow.drawn) {
            EXPECT_LE(arrow.box.overlap(target.box), 0.0f)
                << describeBox(arrow.name, arrow.box) << " covers " << describeBox(target.name, target.box);
        }
        std::vector<Piece> clear = readable;
        clear.push_back(target);
        for (const Piece& p : clear)
            EXPECT_LE(panel.box.overlap(p.box), 0.0f)
                << describeBox(panel.name, panel.box) << " covers " << describeBox(p.name, p.box);
    }

    // The information lesson that shows now, once it has come in, checked
    // as checkWindow does, then closed as its close button closes it.
    void checkLessonWindow(const std::string& lesson, const Piece& target, const std::vector<Piece>& readable)
    {
        SCOPED_TRACE(lesson);
        ASSERT_TRUE(framesUntil([] { return shownInfoLesson() != nullptr; }, 900)) << "no lesson shows";
        // The window fades in.
        for (int i = 0; i < 30; ++i)
            frame();
        InfoTutorialLesson* shown = shownInfoLesson();
        checkWindow(shown->getWindow(), target, readable);
        ASSERT_TRUE(closeInfoLesson());
        ASSERT_TRUE(framesUntil([&] { return shown->getWindow() == nullptr; }, 300));
    }

    // The first levels' lessons as a new player meets them: level 1's red
    // chips and then its goals, level 2's falling diamonds (pointing at
    // nothing) and time limit, level 3's strong wall.
    void checkFieldLessons()
    {
        ASSERT_TRUE(enterLevel(0, 0));
        {
            SCOPED_TRACE("level 1's red chips");
            ASSERT_TRUE(framesUntil([] { return shownLesson<DestroyChipTutorialLesson>() != nullptr; }, 900))
                << "no lesson shows";
            for (int i = 0; i < 30; ++i)
                frame();
            checkWindow(shownLesson<DestroyChipTutorialLesson>()->getWindow(), cellsBox("the red chips", 4, 12, 3, 1),
                        levelPanels());
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(framesUntil([] { return fieldReady(); }, 900));
        clickCell(4, 12);
        checkLessonWindow("level 1's goals", sceneBox("the goals", mode->getGoalsHelper()->getScene()),
                          {sceneBox("the score", mode->getProgressHelper()->getScene()),
                           sceneBox("the limit", mode->getLimitHelper()->getPanelScene())});
        ASSERT_TRUE(backToMap());
        ASSERT_TRUE(enterLevel(0, 1));
        checkLessonWindow("level 2's falling diamonds", Piece{"nothing", {}, false}, {});
        ASSERT_TRUE(framesUntil(
            [] { return shownInfoLesson() != nullptr && shownInfoLesson()->getSlot() == "moves"; }, 900));
        checkLessonWindow("level 2's time limit", sceneBox("the limit", mode->getLimitHelper()->getPanelScene()),
                          {sceneBox("the score", mode->getProgressHelper()->getScene()),
                           sceneBox("the goals", mode->getGoalsHelper()->getScene())});
        ASSERT_TRUE(backToMap());
        ASSERT_TRUE(enterLevel(0, 2));
        checkLessonWindow("level 3's strong wall", cellsBox("the strong wall", 3, 12, 1, 1), levelPanels());
        ASSERT_TRUE(backToMap());
    }

    // Level 7's lesson of the Arrow, unlocked as winning level 6 unlocks it:
    // both its windows point at the Arrow's button, the first before the
    // purchase the press opens, the second after it.
    void checkBoosterLesson()
    {
        SCOPED_TRACE("level 7's Arrow");
        constexpr int kArrowBonus = 3;
        GameProperties::getInstance()->getProfile()->addUnlockedBonus(kArrowBonus);
        ASSERT_TRUE(enterLevel(0, 6));
        BonusGoldHelper* boosters = mode->getBonusPanel();
        ASSERT_NE(boosters, nullptr);
        int slot = -1;
        for (int i = 0; i < BonusGoldHelper::kSlotCount; ++i)
            if (boosters->getBonus(i) != nullptr && boosters->getBonus(i)->getId() == kArrowBonus)
                slot = i;
        ASSERT_GE(slot, 0) << "no button of the Arrow";
        const Piece button = sceneBox("the Arrow's button", boosters->getSlot(slot));
        BonusTutorialLesson* lesson = nullptr;
        ASSERT_TRUE(framesUntil([&] { return (lesson = shownLesson<BonusTutorialLesson>()) != nullptr; }, 900))
            << "no lesson shows";
        for (int i = 0; i < 30; ++i)
            frame();
        checkWindow(lesson->getWindow(), button, levelPanels());
        // The press hides the window and opens the purchase.
        boosters->onButtonClicked(boosters->getButton(slot));
        ASSERT_TRUE(framesUntil([&] { return lesson->getPhase() == BonusTutorialLesson::Buying; }, 300));
        ASSERT_TRUE(framesUntil([&] { return boosters->getBuyWindow()->getState() == DialogWindow::kShown; }, 300));
        auto* buy = dynamic_cast<ZK::UIButton*>(boosters->getBuyWindow()->getWidget()->findChild("btnBuy"));
        ASSERT_NE(buy, nullptr);
        buy->getClickedHandlers()->run();
        ASSERT_TRUE(framesUntil(
            [&] { return lesson->getPhase() == BonusTutorialLesson::SecondWindow && shownLesson<BonusTutorialLesson>(); },
            300));
        for (int i = 0; i < 30; ++i)
            frame();
        checkWindow(lesson->getWindow(), button, levelPanels());
        boosters->onButtonClicked(boosters->getButton(slot));
        ASSERT_TRUE(framesUntil([&] { return lesson->getState() == TutorialLesson::Done; }, 300));
        ASSERT_TRUE(backToMap());
    }

    // A newly unlocked passive bonus pointed out in level 11's start dialog:
    // the window's text says what the slot sells on this timed level, and
    // stays whole on the screen and clear of the slot, of the dialog's
    // title, goals and boosts caption and of its close button.
    void checkPassiveBonusLesson()
    {
        SCOPED_TRACE("level 11's new boost");
        GameProperties::getInstance()->getProfile()->addUnlockedPassiveBonus(MovesPassiveBonusId);
        mode->getMapState()->openLevel(0, 10);
        PassiveBonusTutorialLesson* lesson = nullptr;
        ASSERT_TRUE(framesUntil([&] { return (lesson = shownLesson<PassiveBonusTutorialLesson>()) != nullptr; }, 900))
            << "the lesson shows";
        for (int i = 0; i < 30; ++i)
            frame();
        PlayLevelWindow* dialog = mode->getPlayLevelWindow();
        Piece slot = sceneBox("the boost's slot", dialog->getBonusNode(MovesPassiveBonusId));
        ASSERT_TRUE(slot.drawn);
        std::vector<Piece> readable;
        for (const char* name : {"#levelNum", "#target1", "#target2", "#score_target_text", "#bonuses_title",
                                 "btnClose"}) {
            Piece piece{std::string("the dialog's ") + name, {}, false};
            for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(dialog->getRoot()))
                if (b.name.find(name) != std::string::npos)
                    piece.add(b);
            if (piece.drawn)
                readable.push_back(piece);
        }
        std::string said;
        for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(lesson->getWindow()->getScene()))
            if (b.isText)
                said += b.text;
        EXPECT_EQ(said, ZK::wstringToString(ZK::TextManager::getInstance()->getText("TUTORIAL_PASSIVE_TIME")))
            << "the slot of a timed level sells seconds";
        checkWindow(lesson->getWindow(), slot, readable);
        lesson->getWindow()->onCloseClicked();
        ASSERT_TRUE(framesUntil([&] { return lesson->getWindow() == nullptr; }, 300));
        dialog->hide();
        for (int i = 0; i < 60; ++i)
            frame();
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
    checkOpeningPlaces();
    checkFieldLessons();
    ASSERT_FALSE(HasFatalFailure());
    checkPassiveBonusLesson();
    ASSERT_FALSE(HasFatalFailure());
    checkBoosterLesson();
    ASSERT_FALSE(HasFatalFailure());
    for (int index : kLevels)
        checkLevel(index);
}

TEST_F(ShippedScreenLayoutTest, UprightMapAndLevelsShowEveryPieceWholeAndApart)
{
    startOnMap(768, 1024, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(designWidth, 768);
    checkMapPanel();
    checkOpeningPlaces();
    checkFieldLessons();
    ASSERT_FALSE(HasFatalFailure());
    checkPassiveBonusLesson();
    ASSERT_FALSE(HasFatalFailure());
    checkBoosterLesson();
    ASSERT_FALSE(HasFatalFailure());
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
    checkOpeningPlaces();
    checkFieldLessons();
    ASSERT_FALSE(HasFatalFailure());
    checkPassiveBonusLesson();
    ASSERT_FALSE(HasFatalFailure());
    checkBoosterLesson();
    ASSERT_FALSE(HasFatalFailure());
    for (int index : kLevels)
        checkLevel(index);
}

} // namespace
