// The episode map's top panel and the level's pieces as a player sees them,
// in the whole game over the shipped content, in landscape and on an upright
// screen (the shipped content with the design resolution turned upright),
// also between black bars: every piece a player reads or clicks (the field's
// frame, the score, the goals, the limit, the boosters, the menu buttons)
// lies whole on the screen, and no two of them overlap; every lesson of the
// episode shows its window whole on the screen, its arrow short of what it
// points at and its text clear of it. The map's first view shows the
// player's level, the player's marker and a closed blocker beside the level
// with its star count whole below the top bar, and cuts no level's button or
// blocker at the bar or a screen edge.
#include "game/cheats/shipped_level_play.h"
#include "game/tutorial/ring_glow.h"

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
#include "render_data.h"
#include "sprite.h"
#include "support/drawn_boxes.h"
#include "support/media_root.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        box.extend(b);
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
            folder = uprightMedia();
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

    // What the map draws that its first view must not cut: each level's
    // button (picture, ring, stars and name) along the path, each closed
    // blocker (its gate and its star count) with the number of levels
    // before it on the path, and the player's marker.
    struct MapPieces
    {
        struct Level
        {
            int part, level;
            AE::ISceneNode* button;
            Piece piece;
        };
        struct Blocker
        {
            size_t slot;
            Piece piece;
            std::string count;
        };
        std::vector<Level> path;
        std::vector<Blocker> blockers;
        Piece avatar;
        float barBottom = -1.0f;
    };
    MapPieces mapPieces()
    {
        MapPieces pieces;
        MainModeMapState* map = mode->getMapState();
        // As the player sees the map: its first frame sets the friends'
        // portraits on the buttons (none ship), which the frames here need
        // not have run.
        map->refreshSocial(true);
        // The window shows the whole design area: the design's coordinates are the screen's.
        EXPECT_EQ(GameStateManager::getInstance()->getScreenOrigin(), ZK::Vector2(0.0f, 0.0f));
        auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
        EXPECT_TRUE(gui != nullptr && gui->getNode() != nullptr);
        if (gui != nullptr && gui->getNode() != nullptr)
            for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(gui->getNode()))
                if (b.name.size() >= 4 && b.name.compare(b.name.size() - 4, 4, "/bar") == 0)
                    pieces.barBottom = b.bottom;
        EXPECT_GT(pieces.barBottom, 0.0f) << "the bar is drawn";
        const std::vector<MapPartRecord>& records = map->getRecords();
        for (size_t p = 0; p < records.size(); ++p) {
            if (records[p].blocker != nullptr && records[p].part != nullptr && records[p].part->isLocked()) {
                MapPieces::Blocker blocker{pieces.path.size(), sceneBox("the blocker", records[p].blocker), ""};
                for (const ZKTest::DrawnBox& b : ZKTest::drawnBoxes(records[p].blocker))
                    if (b.isText)
                        blocker.count += b.text;
                EXPECT_TRUE(blocker.piece.drawn) << "the blocker of part " << p + 1 << " draws nothing";
                EXPECT_FALSE(blocker.count.empty()) << "the blocker of part " << p + 1 << " shows no count";
                blocker.piece.name = "the blocker \"" + blocker.count + "\" before level " +
                                     std::to_string(pieces.path.size() + 1);
                pieces.blockers.push_back(blocker);
            }
            for (size_t l = 0; l < records[p].buttons.size(); ++l) {
                const Piece piece = sceneBox("level " + std::to_string(pieces.path.size() + 1), records[p].buttons[l]);
                EXPECT_TRUE(piece.drawn) << piece.name << " draws nothing";
                pieces.path.push_back({static_cast<int>(p), static_cast<int>(l), records[p].buttons[l], piece});
            }
        }
        EXPECT_GE(pieces.path.size(), 3u);
        pieces.avatar = sceneBox("the player's marker", map->getAvatar());
        return pieces;
    }

    // Where a piece of the map lies on the screen with the camera at `camera`.
    static ZKTest::DrawnBox seenFrom(const Piece& piece, const ZK::Vector2& camera)
    {
        ZKTest::DrawnBox b = piece.box;
        b.left -= camera.x;
        b.right -= camera.x;
        b.top -= camera.y;
        b.bottom -= camera.y;
        return b;
    }
    bool wholeBelowBar(const ZKTest::DrawnBox& b, float barBottom) const
    {
        return onScreen(b) && b.top >= barBottom - 1;
    }
    bool offScreen(const ZKTest::DrawnBox& b) const
    {
        return b.bottom <= 0 || b.top >= designHeight || b.right <= 0 || b.left >= designWidth;
    }

    // The map's first view from `camera`: every piece of `whole` lies whole
    // on the screen below the top bar, and every level's button and closed
    // blocker lies so or wholly off the screen: none is cut by the bar or by
    // the screen's left, right or bottom edge.
    void checkView(const MapPieces& pieces, const ZK::Vector2& camera, const std::vector<const Piece*>& whole,
                   const std::string& opened)
    {
        std::vector<const Piece*> uncut;
        for (const MapPieces::Level& level : pieces.path)
            uncut.push_back(&level.piece);
        for (const MapPieces::Blocker& blocker : pieces.blockers)
            uncut.push_back(&blocker.piece);
        for (const Piece* piece : uncut) {
            const ZKTest::DrawnBox b = seenFrom(*piece, camera);
            EXPECT_TRUE(wholeBelowBar(b, pieces.barBottom) || offScreen(b))
                << describeBox(piece->name, b) << opened << " is cut by the top bar (down to " << pieces.barBottom
                << ") or the screen's edge";
        }
        for (const Piece* piece : whole) {
            const ZKTest::DrawnBox b = seenFrom(*piece, camera);
            EXPECT_TRUE(piece->drawn && wholeBelowBar(b, pieces.barBottom))
                << describeBox(piece->name, b) << opened << " is not whole on the screen below the top bar";
        }
    }

    // The map opened on each level in turn, as a first visit opens it on the
    // player's level with the player's marker standing there: the level's
    // button and the marker lie whole on the screen below the top bar, and
    // so does each closed blocker beside the level with its star count, and
    // one neighbour at least of those before and after it along the path,
    // the other whole too or wholly off the screen. No level's button or
    // closed blocker is cut by the bar or a screen edge.
    void checkOpeningPlaces()
    {
        MainModeMapState* map = mode->getMapState();
        ASSERT_NE(map->getAvatar(), nullptr);
        const ZK::Vector2 avatarWasAt = map->getAvatar()->getWorldPosition();
        MapPieces pieces = mapPieces();
        ASSERT_GT(pieces.barBottom, 0.0f);
        ASSERT_GE(pieces.path.size(), 3u);
        ASSERT_FALSE(pieces.blockers.empty()) << "a new player's map shows the closed part's blocker";
        for (size_t k = 0; k < pieces.path.size(); ++k) {
            const MapPieces::Level& level = pieces.path[k];
            AE::ISceneNode* user = level.button->findChild("#user");
            ASSERT_NE(user, nullptr);
            map->getAvatar()->setWorldPosition(user->getWorldPosition());
            pieces.avatar = sceneBox("the player's marker", map->getAvatar());
            const ZK::Vector2 camera = map->getOpeningCameraFor(level.part, level.level);
            const std::string opened = " with the map opened on level " + std::to_string(k + 1);
            std::vector<const Piece*> whole = {&level.piece, &pieces.avatar};
            for (const MapPieces::Blocker& blocker : pieces.blockers)
                if (blocker.slot == k || blocker.slot == k + 1)
                    whole.push_back(&blocker.piece);
            checkView(pieces, camera, whole, opened);
            int neighboursShown = 0, neighbours = 0;
            for (size_t n : {k - 1, k + 1})
                if (n < pieces.path.size()) {
                    ++neighbours;
                    neighboursShown += wholeBelowBar(seenFrom(pieces.path[n].piece, camera), pieces.barBottom) ? 1 : 0;
                }
            EXPECT_GE(neighboursShown, std::min(neighbours, 1)) << "no neighbour shows" << opened;
        }
        map->getAvatar()->setWorldPosition(avatarWasAt);
    }

    // The map opened for the first time, as the game's start opens it, for
    // players of some progress: the player's level, the marker and the level
    // it stands on (before a closed part, the level below its blocker) and a
    // closed blocker beside the player's level with its count lie whole on
    // the screen below the top bar, and one of the level's neighbours at
    // least; no level's button or closed blocker is cut by the bar or a
    // screen edge. At the blocker the player has passed the first part but
    // its last level, or all of it a star short of the blocker's 40.
    void checkFirstViews()
    {
        struct Case
        {
            int passed, stars;
            size_t level, avatarLevel;
            bool atBlocker;
        } cases[] = {
            {4, 12, 4, 4, false},
            {13, 39, 13, 13, true},
            {14, 39, 14, 13, true},
            {17, 51, 17, 17, false},
        };
        for (const Case& c : cases) {
            const std::string opened = " with the map opened after " + std::to_string(c.passed) +
                                       " levels passed and " + std::to_string(c.stars) + " stars";
            SCOPED_TRACE(opened);
            setProgress(c.passed, c.stars);
            // A first visit, as the game's start makes it.
            MainModeMapState* map = mode->getMapState();
            map->unload();
            map->setCameraPosition(ZK::Vector2());
            map->initialize();
            frame();
            ASSERT_EQ(map->getBlockerState(), 0) << "no blocker opens";
            const MapPieces pieces = mapPieces();
            ASSERT_GT(pieces.barBottom, 0.0f);
            ASSERT_LT(c.level, pieces.path.size());
            const MapPieces::Level& level = pieces.path[c.level];
            ASSERT_EQ(mode->getCurrentPart(), level.part);
            ASSERT_EQ(mode->getCurrentLevelIndex(), level.level);
            std::vector<const Piece*> whole = {&level.piece, &pieces.path[c.avatarLevel].piece, &pieces.avatar};
            const MapPieces::Blocker* blocker = nullptr;
            for (const MapPieces::Blocker& b : pieces.blockers)
                if (b.slot == c.level || b.slot == c.level + 1)
                    blocker = &b;
            ASSERT_EQ(blocker != nullptr, c.atBlocker) << "a closed blocker stands beside the player's level";
            if (blocker != nullptr) {
                EXPECT_EQ(blocker->count, "40");
                whole.push_back(&blocker->piece);
            }
            const ZK::Vector2 camera = map->getCameraPosition();
            checkView(pieces, camera, whole, opened);
            int neighboursShown = 0;
            for (size_t n : {c.level - 1, c.level + 1})
                if (n < pieces.path.size())
                    neighboursShown += wholeBelowBar(seenFrom(pieces.path[n].piece, camera), pieces.barBottom) ? 1 : 0;
            EXPECT_GE(neighboursShown, 1) << "no neighbour shows" << opened;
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

    // The box round the vertices `first` to `end` (all without `end`) of
    // render data.
    static ZKTest::DrawnBox verticesBox(const ZK::RenderData& data, unsigned first = 0, unsigned end = 0)
    {
        const ZK::VertexBuffer* vertices = data.vertexBuffer;
        ZKTest::DrawnBox box;
        box.left = box.top = 1e9f;
        box.right = box.bottom = -1e9f;
        for (unsigned i = first; i < (end != 0 ? end : vertices->getCount()); ++i) {
            const float* p = const_cast<ZK::VertexBuffer*>(vertices)->getPosition(i);
            box.left = std::min(box.left, p[0]);
            box.right = std::max(box.right, p[0]);
            box.top = std::min(box.top, p[1]);
            box.bottom = std::max(box.bottom, p[1]);
        }
        return box;
    }

    static ZKTest::DrawnBox inset(ZKTest::DrawnBox box, float x, float y)
    {
        box.left += x;
        box.right -= x;
        box.top += y;
        box.bottom -= y;
        return box;
    }

    // The ring and the lit hole take in the whole of `target`: the ring is
    // drawn round it, its picture clear all along the target's outline (its
    // round corners included), and lies whole on the screen; the mask's hole (its
    // stretched picture less the border the lesson's padding names) holds
    // the target too.
    void checkTakenIn(InfoTutorialLesson* lesson, const Piece& target)
    {
        ASSERT_TRUE(target.drawn) << target.name << " draws nothing";
        TutorialWindow* window = lesson->getWindow();
        auto* mask = dynamic_cast<MaskBlackout*>(window->getBlackout());
        ASSERT_NE(mask, nullptr);
        // The picture is the grid's middle quad.
        const ZKTest::DrawnBox picture = verticesBox(*mask->getRenderData(), 16, 20);
        const ZK::Vector2 size = mask->getMask()->getSize();
        const ZK::Vector2 border = lesson->getPadding();
        const ZKTest::DrawnBox hole =
            inset(picture, border.x * picture.width() / size.x, border.y * picture.height() / size.y);
        EXPECT_TRUE(hole.holds(target.box, 0.0f))
            << describeBox("the lit hole", hole) << " leaves out part of " << describeBox(target.name, target.box);
        RingFrame* ring = window->getRenderer()->getRing();
        ASSERT_NE(ring, nullptr) << "no ring goes round " << target.name;
        const ZKTest::DrawnBox outer = verticesBox(*ring->getRenderData());
        EXPECT_TRUE(onScreen(outer)) << describeBox("the ring", outer) << " lies off the screen";
        ZK::PngImage ringPicture;
        ASSERT_EQ(ringPicture.load(ZKTest::kRingPictureImage, "default"), 0);
        const ZKTest::RingGlow glow = ZKTest::ringGlowOnOutline(*ring, ringPicture, target.box);
        EXPECT_LE(glow.alpha, ZKTest::kRingClearAlpha)
            << ZKTest::describeGlow(glow) << ": " << describeBox("the ring", outer) << " glows over "
            << describeBox(target.name, target.box);
    }

    // The information lesson that shows now, once it has come in, checked
    // as checkWindow does (and checkTakenIn with `takesTargetIn`), then
    // closed as its close button closes it.
    void checkLessonWindow(const std::string& lesson, const Piece& target, const std::vector<Piece>& readable,
                           bool takesTargetIn = false)
    {
        SCOPED_TRACE(lesson);
        ASSERT_TRUE(framesUntil([] { return shownInfoLesson() != nullptr; }, 900)) << "no lesson shows";
        // The window fades in.
        for (int i = 0; i < 30; ++i)
            frame();
        InfoTutorialLesson* shown = shownInfoLesson();
        checkWindow(shown->getWindow(), target, readable);
        if (takesTargetIn)
            checkTakenIn(shown, target);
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
                           sceneBox("the limit", mode->getLimitHelper()->getPanelScene())},
                          true);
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

// A player of some progress starting the game: the map's first view, in
// the three screens.
TEST_F(ShippedScreenLayoutTest, LandscapeMapFirstOpensWithThePlayersLevelMarkerAndBlockerInView)
{
    startOnMap(1024, 768, false);
    ASSERT_FALSE(HasFatalFailure());
    checkFirstViews();
}

TEST_F(ShippedScreenLayoutTest, UprightMapFirstOpensWithThePlayersLevelMarkerAndBlockerInView)
{
    startOnMap(768, 1024, true);
    ASSERT_FALSE(HasFatalFailure());
    checkFirstViews();
}

TEST_F(ShippedScreenLayoutTest, UprightMapBetweenBlackBarsFirstOpensWithThePlayersLevelMarkerAndBlockerInView)
{
    startOnMap(1024, 768, true);
    ASSERT_FALSE(HasFatalFailure());
    checkFirstViews();
}

} // namespace
