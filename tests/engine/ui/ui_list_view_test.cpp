/*
 * Exercises list views, scroll areas and progress bars in two ways. The first fixture writes
 * layout text to a file, loads it through a UI manager and checks the resulting widgets, while
 * some tests build a list directly and count font and sprite references around its lifetime. The
 * second fixture builds a list of three rows and sends SDL mouse events through the input manager
 * and then the UI manager, checking the selected row and the voices playing. Its UI manager is the
 * first to go on teardown, ahead of the input and sound managers.
 */
#include "ui/ui_list_view.h"

#include "engine/ui/ui_font_fixture.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "engine/sound_system/sound_test_support.h"
#include "input_manager_sdl.h"
#include "log_system.h"
#include "sprite.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ZK::Rect;
using ZK::UIListView;
using ZK::UIProgressBar;
using ZK::UIScrollArea;
using ZK::UIWidget;
using ZK::Vector2;

// Fonts, sprites and a UI manager; layouts and sprite tables are files of a
// temporary media root, the font "system_font_fnt" is the test font.
class UIListViewTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        file("system_font_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 10, 20}, {65, 10, 0, 10, 20} }\n");
        file("selection_lua", "bar = { Image0 = \"test_image\" }\n");
        manager = std::make_unique<ZK::UIManager>();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is torn down, because list views give their
        // font and sprite references back when they are destroyed.
        manager.reset();
        UIFontTest::TearDown();
    }

    UIWidget* load(const std::string& text)
    {
        // The text must define a table called Layout, the name asked for in the next call. A
        // second load in the same test would write to the same file name.
        file("layout_ui", text);
        return manager->loadUI("layout_ui", "Layout", nullptr, "default");
    }

    std::unique_ptr<ZK::UIManager> manager;
};

TEST_F(UIListViewTest, LoaderGivesTheListAScrollAreaReadFromItsOwnTable)
{
    UIWidget* root = load(R"(
Layout = { id = "root", class = "UIWidget", childs = {
  { id = "scroll", class = "UIProgressBar", bar = "fill", thumb = "knob", lrOffsets = {4, 6}, orientation = 1,
    kinetic = 1, kineticSpeed = 3, step = 0.25, locked = 1 },
  { id = "list", class = "UIListView", position = {10, 20}, progressBar = "scroll", size = {200, 96},
    orientation = "hor", selectionImagename = "selection_lua", selectionTablename = "bar", lineHeight = 48 },
} }
)");
    auto* bar = dynamic_cast<UIProgressBar*>(root->findChild("scroll"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getType(), 6);
    EXPECT_TRUE(bar->isKinetic());
    EXPECT_TRUE(bar->isLocked());
    // Starts from a known value of 1, so that one step of the layout's 0.25 leaves the target at
    // 0.75 and shows that the key was read.
    bar->setValueImmediately(1.0f);
    bar->stepDown();
    EXPECT_FLOAT_EQ(bar->getTarget(), 0.75f);

    auto* list = dynamic_cast<UIListView*>(root->findChild("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(), 4);
    EXPECT_EQ(list->getPosition(), Vector2(10.0f, 20.0f));
    EXPECT_EQ(list->getLineHeight(), 48.0f);
    ASSERT_NE(list->getSelectionSprite(), nullptr);
    // The selection table gives no size, so the sprite has the 64 x 64 of its image.
    EXPECT_EQ(list->getSelectionSprite()->getSize(), Vector2(64.0f, 64.0f));
    // Without "fontPreset": the system font, centred both ways.
    EXPECT_EQ(list->getFontPreset().font, fonts->getFont("system_font_fnt"));
    // The getFont call in the comparison took a reference of its own. It is given back here, which
    // leaves the list with just the one it holds.
    fonts->releaseFont(list->getFontPreset().font);
    EXPECT_EQ(list->getFontPreset().hAlign, 1);
    EXPECT_EQ(list->getFontPreset().vAlign, 1);

    UIScrollArea* area = list->getScrollArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getName(), "childScrollArea");
    EXPECT_EQ(area->getType(), 0);
    EXPECT_EQ(list->getChildren(), std::vector<UIWidget*>{area});
    EXPECT_EQ(area->getViewSize(), Vector2(200.0f, 96.0f));
    EXPECT_TRUE(area->isHorizontal());
    // The common keys stay with the list view.
    EXPECT_EQ(area->getPosition(), Vector2(0.0f, 0.0f));
    // Its bar lies in the grandparent's subtree.
    area->update(0.0f);
    EXPECT_EQ(area->getProgressBar(), bar);

    // The list's own size is checked after an update, which brings it to the view size of its
    // area.
    list->update(0.0f);
    EXPECT_EQ(list->getSize(), Vector2(200.0f, 96.0f));
}

TEST_F(UIListViewTest, AScrollAreaAmongTheChildsIsAdoptedOnce)
{
    UIWidget* root = load(R"(
Layout = { id = "list", class = "UIListView", fontPreset = "none", size = {50, 60}, childs = {
  { id = "childScrollArea", class = "UIScrollArea", size = {10, 10}, childs = {
    { id = "row0", class = "UIWidget" }, { id = "row1", class = "UIWidget" } } },
} }
)");
    auto* list = dynamic_cast<UIListView*>(root);
    ASSERT_NE(list, nullptr);
    // One child, not two: the area declared in the layout is used, and no second one is made
    // beside it.
    ASSERT_EQ(list->getChildren().size(), 1u);
    EXPECT_EQ(list->getScrollArea(), list->getChildren()[0]);
    // The list view's own keys win over the area's table.
    EXPECT_EQ(list->getScrollArea()->getViewSize(), Vector2(50.0f, 60.0f));
    // Applying the list's keys to the area leaves the rows declared under it in place.
    EXPECT_EQ(list->getScrollArea()->getChildren().size(), 2u);
    // A preset name without a colon loads nothing.
    EXPECT_EQ(list->getFontPreset().font, nullptr);
    // A preset name that loads nothing differs from a missing one, which falls back to the system
    // font and so would make this count 1.
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

// A "fontPreset" of the form "script:table": the list keeps the preset and
// its font reference until it goes.
TEST_F(UIListViewTest, FontPresetIsReadAndItsFontGivenBackWithTheList)
{
    file("presets_lua", "listPreset = { font = \"test_fnt\", halign = 2, valign = 0, xcoeff = 0.5 }\n");
    UIWidget* root = load(R"(
Layout = { id = "list", class = "UIListView", fontPreset = "presets_lua:listPreset" }
)");
    auto* list = dynamic_cast<UIListView*>(root);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getFontPreset().hAlign, 2);
    EXPECT_EQ(list->getFontPreset().vAlign, 0);
    EXPECT_EQ(list->getFontPreset().xCoeff, 0.5f);
    ASSERT_NE(list->getFontPreset().font, nullptr);
    EXPECT_EQ(fonts->getFontCount(), 1u);
    // Unloading deletes the list, which drops the only reference to the font, so the count falls
    // from 1 to 0. Neither root nor list may be used after this.
    EXPECT_EQ(manager->unloadUI(root), 0);
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

// A bar of a layout over sprite widgets of its "childs": "bar" names the
// fill (64 texels wide, shown over 100 pixels), "thumb" the thumb.
TEST_F(UIListViewTest, LayoutBarCutsItsSpriteFillAndPlacesItsThumb)
{
    file("parts_lua", "fill = { Image0 = \"test_image\", Size = {100, 10} }\n"
                      "thumb = { Image0 = \"test_image\", SrcRect0 = {0, 0, 8, 8} }\n");
    UIWidget* root = load(R"(
Layout = { id = "bar", class = "UIProgressBar", bar = "fill", thumb = "knob", lrOffsets = {10, 10}, childs = {
  { id = "fill", class = "UISprite", imagename = "parts_lua", tablename = "fill" },
  { id = "knob", class = "UISprite", imagename = "parts_lua", tablename = "thumb", position = {0, 12} } } }
)");
    auto* bar = dynamic_cast<UIProgressBar*>(root);
    ASSERT_NE(bar, nullptr);
    bar->setValue(0.25f);
    bar->update(0.0f);
    // The fill is 100 wide and the offsets take 10 from each end, which leaves a track of 80.
    EXPECT_EQ(bar->getTrackLength(), 80.0f);
    ASSERT_NE(bar->getFillWidget(), nullptr);
    const ZK::FastSprite* fill = bar->getFillWidget()->getSprite();
    // The left offset stays visible and a quarter of the track is added: 10 + 80 * 0.25 = 30.
    EXPECT_FLOAT_EQ(fill->getSize().x, 30.0f);
    // The same cut in texels: the 64 texels less both offsets leave 44, so the source ends at 10 +
    // 11 = 21. Width and source rectangle are scaled separately because the image is shown wider
    // than it is.
    EXPECT_FLOAT_EQ(fill->getSrcRect(0).right, 10.0f + 44.0f * 0.25f);
    ASSERT_NE(bar->getThumbWidget(), nullptr);
    // The thumb is centred on the end of the fill: 30 less half of its 8 pixels is 26. Its y stays
    // as the layout set it.
    EXPECT_FLOAT_EQ(bar->getThumbWidget()->getPosition().x, 26.0f);
    EXPECT_EQ(bar->getThumbWidget()->getPosition().y, 12.0f);
}

TEST_F(UIListViewTest, ScrollAreaKeysOnTheirOwnKind)
{
    UIWidget* root = load(R"(
Layout = { id = "area", class = "UIScrollArea", progressBar = "b", size = {30, 40}, orientation = "ver",
  kinetic = 1, kineticSpeed = 2, position = {5, 6} }
)");
    auto* area = dynamic_cast<UIScrollArea*>(root);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getViewSize(), Vector2(30.0f, 40.0f));
    EXPECT_FALSE(area->isHorizontal());
    // An area loaded as a widget of its own takes the position key, whereas one made from a list's
    // table stays at (0, 0).
    EXPECT_EQ(area->getPosition(), Vector2(5.0f, 6.0f));
}

TEST_F(UIListViewTest, ListWithoutScrollAreaUpdatesAndDrawsNothing)
{
    UIListView list("list", nullptr);
    list.update(0.1f);
    list.render();
    EXPECT_EQ(list.processMessage(3), 1);
    // Before any row has been selected the index is -1.
    EXPECT_EQ(list.getSelectedRow(), -1);
    EXPECT_EQ(list.getSize(), Vector2(0.0f, 0.0f));
}

TEST_F(UIListViewTest, SelectionSpriteAndPresetFontAreGivenBack)
{
    // The counts are compared with this starting value, so sprites that exist already do not
    // matter.
    const size_t spritesBefore = sprites->getCount();
    {
        UIListView list("list", nullptr);
        list.setSelectionSprite(sprites->create("selection_lua", "bar"));
        // Setting a second sprite releases the first, hence one more sprite than at the start and
        // not two.
        list.setSelectionSprite(sprites->create("selection_lua", "bar"));
        EXPECT_EQ(sprites->getCount(), spritesBefore + 1);
        ZK::FontPreset preset;
        preset.font = fonts->getFont("test_fnt");
        // The list takes over the reference obtained by getFont. The test does not release it, and
        // the count still reaches 0 once the list is gone.
        list.setFontPreset(preset);
        EXPECT_EQ(fonts->getFontCount(), 1u);
    }
    EXPECT_EQ(sprites->getCount(), spritesBefore);
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

} // namespace

// ---- Clicks through the input manager and the UI manager's routing ----

namespace {

// A shown list view at (10, 10) with a view of 100 x 90 and three rows of
// 30 pixels; the click sound is a short tone played on OpenAL's null device.
class UIListViewClickTest : public UIListViewTest
{
protected:
    void SetUp() override
    {
        UIListViewTest::SetUp();
        log = std::make_unique<ZK::LogSystem>();
        sound = std::make_unique<ZK::SoundManager>();
        // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs.
        // Resetting the pointers that are still empty is harmless.
        ASSERT_TRUE(sound->isEnabled()) << "no OpenAL device (tests run with ALSOFT_DRIVERS=null)";
        root.write("click.ogg", ZKTest::makeOgg(8192, 1));
        files->setFileLocation("button_clicked_sound", "/click.ogg", "default");
        input = std::make_unique<ZK::InputManager>(nullptr);
        input->initialize();

        auto* top = new UIWidget("top", nullptr);
        manager->addTopLevelWidget(top);
        manager->onWidgetShown(top);
        list = new UIListView("list", top);
        top->addChild(list);
        list->setPosition(Vector2(10.0f, 10.0f));
        area = new UIScrollArea("childScrollArea", list);
        area->setViewSize(Vector2(100.0f, 90.0f));
        list->setScrollArea(area);
        for (int i = 0; i < 3; ++i) {
            auto* row = new UIWidget("row" + std::to_string(i), area);
            // With the list at (10, 10), the rows cover y 10 to 40, 40 to 70 and 70 to 100 on
            // screen. The click coordinates in the tests rest on this.
            row->setPosition(Vector2(0.0f, 30.0f * static_cast<float>(i)));
            row->setSize(Vector2(100.0f, 30.0f));
            area->addChild(row);
        }
        // One update without events gives the list the area's 100 x 90 before the first click
        // arrives.
        frame({});
    }
    void TearDown() override
    {
        // Widgets go before the input and sound managers they work with. The base TearDown resets
        // this pointer again, which then does nothing.
        manager.reset();
        input.reset();
        sound.reset();
        log.reset();
        UIListViewTest::TearDown();
    }

    void frame(std::initializer_list<SDL_Event> events)
    {
        // All events are fed in first, then the input manager is updated, then the UI manager, so
        // that widgets react to this frame's input and not to that of the frame before.
        for (const SDL_Event& e : events)
            input->handleEvent(e);
        input->update();
        manager->update();
    }
    void click(int x, int y)
    {
        // Motion, press and release each get their own frame, so the pointer is already in place
        // when the button goes down and the release is handled separately from the press.
        frame({ZKTest::mouseMotion(x, y)});
        frame({ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y)});
        frame({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y)});
    }
    // Voices playing now.
    int voices()
    {
        int count = 0;
        // Handle 0 is left out, and a handle without a voice yields null and is not counted.
        for (unsigned handle = 1; handle < ZK::SoundManager::kMaxSounds; ++handle)
            count += sound->findSound(handle) != nullptr ? 1 : 0;
        return count;
    }

    std::unique_ptr<ZK::LogSystem> log;
    std::unique_ptr<ZK::SoundManager> sound;
    std::unique_ptr<ZK::InputManager> input;
    UIListView* list = nullptr;
    UIScrollArea* area = nullptr;
};

TEST_F(UIListViewClickTest, ReleaseOverARowSelectsItAndClicksOnce)
{
    EXPECT_EQ(list->getSize(), Vector2(100.0f, 90.0f));
    // A y of 85 lies 75 below the list's top, within row 2, which spans 60 to 90.
    click(60, 85);
    EXPECT_EQ(list->getSelectedRow(), 2);
    EXPECT_EQ(voices(), 1);
    // The mouse capture must not outlast the release, or later clicks would still go to the
    // captured widget.
    EXPECT_EQ(manager->getCapture(), nullptr);

    // Outside every row (but over the list view's area's edge): kept, silent.
    area->getChildren()[2]->setSize(Vector2(50.0f, 30.0f));
    // Row 2 now ends at x 60, so a click at 90 misses it although the list reaches to 110.
    click(90, 85);
    EXPECT_EQ(list->getSelectedRow(), 2);
    // This is still the voice of the first click; another sound would have made it two.
    EXPECT_EQ(voices(), 1);
    // Outside the list view altogether.
    click(150, 40);
    EXPECT_EQ(list->getSelectedRow(), 2);
    EXPECT_EQ(voices(), 1);
}

TEST_F(UIListViewClickTest, RemovedRowsMoveTheSelectionToTheLastAtTheNextUpdate)
{
    list->setSelectionSprite(sprites->create("selection_lua", "bar"));
    click(60, 85);
    ASSERT_EQ(list->getSelectedRow(), 2);
    UIWidget* last = area->getChildren()[2];
    area->removeChild(last);
    // A removed row no longer belongs to the area, so the test deletes it.
    delete last;
    // Removal alone does not touch the index: it stays at 2, past the two rows left, until the
    // next update brings it down to 1.
    EXPECT_EQ(list->getSelectedRow(), 2);
    frame({});
    EXPECT_EQ(list->getSelectedRow(), 1);
    // The selection sprite (64 x 64) centred on row 1 at (10, 40): x 10 + 50 - 32,
    // y 40 + 16 - 32; clipped to the view.
    ZK::Sprite* selection = list->getSelectionSprite();
    EXPECT_EQ(selection->getPos(), Vector2(28.0f, 24.0f));
    EXPECT_TRUE(selection->isClipEnabled());
    // The rectangle holds edges, not a size: a view of 100 x 90 at (10, 10) ends at (110, 100).
    EXPECT_EQ(selection->getClipRect(), Rect(10.0f, 10.0f, 110.0f, 100.0f));
}

TEST_F(UIListViewClickTest, WithoutSelectionSpriteTheRowIsStillRecorded)
{
    ASSERT_EQ(list->getSelectionSprite(), nullptr);
    // A y of 45 is 35 below the list's top, which falls in row 1.
    click(60, 45);
    EXPECT_EQ(list->getSelectedRow(), 1);
}

} // namespace
