#include "scene_list_fixture.h"
#include "animationeditor/scene_node_animation.h"
#include "ui/book_scrolling_helper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using AE::ISceneNode;
using ZK::BookButton;
using ZK::BookScrollingHelper;
using ZK::UISceneList;
using ZK::Vector2;

class BookScrollingHelperTest : public ZKTest::SceneListFixture
{
protected:
    // Five pages of 200 x 100 in a 200 x 100 mask: last page 4. The buttons
    // stand right of the mask, the page bar below it.
    UISceneList* fivePages(const std::vector<std::string>& listMarkers = {}, float maskH = 100)
    {
        ISceneNode* scene = listScene(200, maskH, listMarkers);
        const char* buttons[] = {"#btn_next", "#btn_prev", "#btn_begin", "#btn_end"};
        for (int i = 0; i < 4; ++i)
            stateMarkers(box(scene, buttons[i], 210, 30.0f * i, 20, 20));
        ISceneNode* bar = group(scene, "#page_bar", 0, 110);
        for (int page = 1; page <= 5; ++page) {
            marker(bar, "#page" + std::to_string(page));
            stateMarkers(box(bar, "#page" + std::to_string(page), 30.0f * (page - 1), 0, 20, 20));
        }
        group(scene, "#scroll_bar");
        scene->update(0.0f);
        UISceneList* list = makeList(scene, UISceneList::kBook);
        for (int i = 0; i < 5; ++i)
            addRow(list, std::string(1, static_cast<char>('a' + i)), 200, 100);
        return list;
    }
    BookScrollingHelper* book(UISceneList* list) { return static_cast<BookScrollingHelper*>(list->getHelper()); }
    // Frames with the pointer resting far away until the turn ends.
    void settle(UISceneList* list)
    {
        for (int i = 0; i < 120; ++i)
            frame(list, Vector2(500, 500), false);
    }
    // Drags the list by `dy` from a press beside the row buttons, releases.
    void dragBy(UISceneList* list, float dy)
    {
        frame(list, Vector2(150, 50), true);
        frame(list, Vector2(150, 50), true);
        ASSERT_TRUE(list->getHelper()->isScrolling());
        frame(list, Vector2(150, 50 + dy), true);
        frame(list, Vector2(150, 50 + dy), false);
    }
};

TEST_F(BookScrollingHelperTest, PagesAndTheirDefaults)
{
    UISceneList* list = fivePages();
    BookScrollingHelper* b = book(list);
    EXPECT_EQ(b->getPageSize(), 100.0f);
    EXPECT_EQ(b->getLastPage(), 4);
    EXPECT_FLOAT_EQ(b->getToScrolling(), 0.45f);
    EXPECT_FLOAT_EQ(b->getListTime(), 0.18f);
    EXPECT_EQ(b->getButtons().size(), 4u);
    ASSERT_NE(b->getPageBar(), nullptr);
    EXPECT_EQ(b->getPageBar()->getButtons().size(), 5u);
    EXPECT_FALSE(list->getScene()->findChild("#scroll_bar")->isVisible());
    // A page counts once 0.45 of the way into it.
    EXPECT_EQ(b->getCurrentPage(2.44f), 2);
    EXPECT_EQ(b->getCurrentPage(2.46f), 3);

    UISceneList* tuned = fivePages({"#listTime:0.5", "#toScrolling:0.2"});
    EXPECT_FLOAT_EQ(book(tuned)->getListTime(), 0.5f);
    EXPECT_FLOAT_EQ(book(tuned)->getToScrolling(), 0.2f);
}

TEST_F(BookScrollingHelperTest, AReleasedDragSettlesOnThePageItShowsMostOf)
{
    // Past the last page it settles on the last page.
    const std::pair<float, float> cases[] = {{-260, -300}, {-240, -200}, {-40, 0}, {60, 0}, {-470, -400}};
    for (const auto& [drag, settled] : cases) {
        UISceneList* list = fivePages({"#outside:100"});
        list->getHelper()->setScrollOffset(0);
        dragBy(list, drag);
        EXPECT_FALSE(list->getHelper()->isScrolling()) << drag;
        EXPECT_GT(book(list)->getTurnTimer(), 0.0f) << drag;
        settle(list);
        EXPECT_FLOAT_EQ(list->getListPositionAlong(), settled) << drag;
    }
}

// Disabled mid-drag (its dialog closing), the book lets go of the drag and
// turns on to the page it shows most of, as at a release.
TEST_F(BookScrollingHelperTest, ADragLetGoOfByDisablingSettlesOnAPage)
{
    UISceneList* list = fivePages({"#outside:100"});
    frame(list, Vector2(150, 50), true);
    frame(list, Vector2(150, 50), true);
    frame(list, Vector2(150, -190), true);
    ASSERT_TRUE(list->getHelper()->isScrolling());
    list->setEnabled(false);
    for (int i = 0; i < 120; ++i)
        frame(list, Vector2(150, -190.0f + i), true);
    EXPECT_FALSE(list->getHelper()->isScrolling());
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -200.0f);
}

// The next opening refills the list: a page turn of the old rows must not
// carry the new ones to its page, whether the list is enabled or disabled
// (its dialog fading), and the page bar shows the first page, also when the
// new rows fill no more than one page and the book no longer scrolls.
TEST_F(BookScrollingHelperTest, RefilledRowsStartAtTheFirstPage)
{
    struct Case
    {
        const char* name;
        bool disabled;
        int framesIntoTurn;
        int pageShown; // by the bar as the list is refilled
        int rows;
    } cases[] = {
        {"enabled, one frame into the turn", false, 1, 0, 5},
        {"disabled, one frame into the turn", true, 1, 0, 5},
        // 20 frames into the turn of 0.54 s, the book stands at page 1.85.
        {"enabled, one page of rows, mid-turn", false, 20, 2, 1},
        {"disabled, one page of rows, mid-turn", true, 20, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISceneList* list = fivePages();
        BookScrollingHelper* b = book(list);
        ISceneNode* bar = list->getScene()->findChild("#page_bar");
        // Each page's marker sets the bar's time to its page number, so the
        // bar's time tells the page it shows.
        for (int page = 1; page <= 5; ++page)
            bar->findMarker("#page" + std::to_string(page))->addTrack(bar, page, page, false, false);
        const auto pageShown = [bar] {
            return std::lround(bar->getAnimation()->getTime() / bar->getAnimation()->getFrameTime());
        };
        b->goToPage(3);
        for (int i = 0; i < c.framesIntoTurn; ++i)
            frame(list, Vector2(500, 500), false);
        ASSERT_LT(list->getListPositionAlong(), 0.0f);
        ASSERT_EQ(b->getPageBar()->getCurrentPage(), c.pageShown);
        ASSERT_EQ(pageShown(), c.pageShown + 1);
        list->setEnabled(!c.disabled);
        list->clearItems();
        for (int i = 0; i < c.rows; ++i)
            addRow(list, std::string(1, static_cast<char>('a' + i)), 200, 100);
        EXPECT_EQ(b->getTurnTimer(), 0.0f);
        EXPECT_EQ(b->getTurnTarget(), 0.0f);
        for (int i = 0; i < 120; ++i)
            frame(list, Vector2(500, 500), false);
        EXPECT_EQ(list->getListPositionAlong(), 0.0f);
        EXPECT_EQ(b->getPageBar()->getCurrentPage(), 0);
        EXPECT_EQ(pageShown(), 1);
        manager->unloadUI(list);
    }
}

// Refilled while the old rows are dragged or spring back from beyond the
// last page, the new rows start at the first page and stay there: the drag
// goes on from the first page, and a release where the pointer was at the
// refill settles there.
TEST_F(BookScrollingHelperTest, RefilledDuringADragOrABounceBackTheRowsStayOnTheFirstPage)
{
    struct Case
    {
        const char* name;
        float dragBeforeRefill;
        bool releasedBeforeRefill; // the refill comes during the bounce-back
        float dragAfterRefill;
        float settled;
    } cases[] = {
        {"mid-drag, released where it was", -250, false, 0, 0},
        {"mid-drag, dragged a little further", -250, false, -30, 0},
        {"mid-drag, dragged on into the second page", -250, false, -60, -100},
        {"mid-drag beyond the first page", 60, false, 0, 0},
        {"bouncing back from beyond the last page", -470, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISceneList* list = fivePages({"#outside:100"});
        const Vector2 press(150, 50);
        const Vector2 dragged = press + Vector2(0, c.dragBeforeRefill);
        frame(list, press, true);
        frame(list, press, true);
        ASSERT_TRUE(list->getHelper()->isScrolling());
        frame(list, dragged, true);
        ASSERT_FLOAT_EQ(list->getListPositionAlong(), c.dragBeforeRefill);
        if (c.releasedBeforeRefill) {
            frame(list, dragged, false);
            frame(list, dragged, false);
            ASSERT_GT(list->getCorrectionTimer(), 0.0f);
        }
        list->clearItems();
        for (int i = 0; i < 5; ++i)
            addRow(list, std::string(1, static_cast<char>('a' + i)), 200, 100);
        EXPECT_EQ(list->getListPositionAlong(), 0.0f);
        const Vector2 released = dragged + Vector2(0, c.dragAfterRefill);
        if (!c.releasedBeforeRefill) {
            frame(list, released, true);
            EXPECT_FLOAT_EQ(list->getListPositionAlong(), c.dragAfterRefill);
        }
        for (int i = 0; i < 120; ++i)
            frame(list, released, false);
        EXPECT_FLOAT_EQ(list->getListPositionAlong(), c.settled);
        EXPECT_EQ(book(list)->getPageBar()->getCurrentPage(), c.settled == 0 ? 0 : 1);
        manager->unloadUI(list);
    }
}

TEST_F(BookScrollingHelperTest, PageStepsStayWithinTheBook)
{
    UISceneList* list = fivePages();
    BookScrollingHelper* b = book(list);
    b->goToPage(7);
    EXPECT_EQ(b->getTurnTarget(), 4.0f);
    EXPECT_FLOAT_EQ(b->getTurnTimer(), 4 * 0.18f);
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -400.0f);
    b->nextPage();
    EXPECT_EQ(b->getTurnTarget(), 4.0f) << "nextPage on the last page stays";
    b->goToFirst();
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), 0.0f);
    b->prevPage();
    EXPECT_EQ(b->getTurnTarget(), 0.0f);
    b->goToLast();
    EXPECT_EQ(b->getTurnTarget(), 4.0f);

    // A turn is linear: half way through two pages after half the time.
    b->goToFirst();
    settle(list);
    b->goToPage(2);
    frame(list, Vector2(500, 500), false, 0.18f);
    EXPECT_NEAR(list->getListPositionAlong(), -100.0f, 0.01f);
}

TEST_F(BookScrollingHelperTest, ButtonsTurnWhenPressed)
{
    UISceneList* list = fivePages();
    BookScrollingHelper* b = book(list);
    const Vector2 end(215, 95);
    frame(list, end, false);
    EXPECT_EQ(b->getButtons()[3]->getState(), 1);
    EXPECT_EQ(b->getTurnTimer(), 0.0f);
    frame(list, end, true);
    EXPECT_EQ(b->getButtons()[3]->getState(), 2);
    EXPECT_EQ(b->getTurnTarget(), 4.0f) << "on the press, not the release";
    EXPECT_TRUE(list->getScene()->findChild("#btn_end")->findMarker("select>pressed")->isPlaying());
    frame(list, Vector2(500, 500), false);
    EXPECT_EQ(b->getButtons()[3]->getState(), 0);
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -400.0f);

    const Vector2 prev(215, 35);
    frame(list, prev, false);
    frame(list, prev, true);
    frame(list, prev, true);
    frame(list, prev, false);
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -300.0f) << "one turn per press";
    for (const Vector2& p : {Vector2(215, 65), Vector2(215, 65)}) {
        frame(list, p, false);
        frame(list, p, true);
    }
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), 0.0f);
    frame(list, Vector2(215, 5), false);
    frame(list, Vector2(215, 5), true);
    EXPECT_EQ(b->getTurnTarget(), 1.0f);
}

TEST_F(BookScrollingHelperTest, TheWheelTurnsPagesOverTheMask)
{
    UISceneList* list = fivePages();
    BookScrollingHelper* b = book(list);
    controller->set(Vector2(150, 50), false);
    list->processMessage(7);
    EXPECT_EQ(b->getTurnTarget(), 1.0f) << "up turns to the next page";
    settle(list);
    controller->set(Vector2(150, 50), false);
    list->processMessage(8);
    EXPECT_EQ(b->getTurnTarget(), 0.0f);
    controller->set(Vector2(500, 50), false);
    list->processMessage(7);
    EXPECT_EQ(b->getTurnTarget(), 0.0f) << "not over the mask";
}

TEST_F(BookScrollingHelperTest, ThePageBarShowsAndTurnsToItsPages)
{
    UISceneList* list = fivePages();
    BookScrollingHelper* b = book(list);
    b->goToPage(3);
    settle(list);
    ISceneNode* bar = list->getScene()->findChild("#page_bar");
    EXPECT_EQ(b->getPageBar()->getCurrentPage(), 3);
    EXPECT_TRUE(bar->findMarker("#page4")->isPlaying());
    EXPECT_FALSE(bar->findMarker("#page1")->isPlaying());

    const Vector2 second(35, 115);
    frame(list, second, false);
    EXPECT_EQ(b->getPageBar()->getCurrentButton()->getPage(), 2);
    frame(list, second, true);
    EXPECT_EQ(b->getTurnTimer(), 0.0f) << "page buttons act on the release";
    frame(list, second, false);
    EXPECT_EQ(b->getTurnTarget(), 1.0f);
    settle(list);
    EXPECT_FLOAT_EQ(list->getListPositionAlong(), -100.0f);
    EXPECT_EQ(b->getPageBar()->getCurrentButton(), nullptr);
    EXPECT_TRUE(bar->findMarker("#page2")->isPlaying());
}

TEST_F(BookScrollingHelperTest, AZeroSizedMaskStaysOnPageZero)
{
    UISceneList* list = fivePages({"#outside:10"}, 0);
    BookScrollingHelper* b = book(list);
    EXPECT_EQ(b->getPageSize(), 0.0f);
    EXPECT_EQ(b->getPagePosition(), 0.0f);
    EXPECT_EQ(b->getLastPage(), 0);
    b->goToPage(3);
    b->nextPage();
    list->setListNodePosition(Vector2(0, -7));
    for (int i = 0; i < 30; ++i) {
        frame(list, Vector2(150, 0), i < 10);
        ASSERT_TRUE(std::isfinite(list->getListPositionAlong())) << i;
    }
    EXPECT_EQ(b->getTurnTarget(), 0.0f);
    settle(list);
    EXPECT_TRUE(std::isfinite(list->getListPositionAlong()));
}

TEST_F(BookScrollingHelperTest, AHorizontalBookPagesByTheMaskWidth)
{
    ISceneNode* scene = listScene(300, 100, {});
    UISceneList* list = makeList(scene, UISceneList::kBook);
    list->setVertical(false);
    for (int i = 0; i < 3; ++i)
        addRow(list, "r", 300, 100);
    EXPECT_EQ(book(list)->getPageSize(), 300.0f);
    EXPECT_EQ(book(list)->getLastPage(), 2);
    book(list)->goToLast();
    settle(list);
    EXPECT_EQ(list->getListPosition(), Vector2(-600, 0));
}

} // namespace
