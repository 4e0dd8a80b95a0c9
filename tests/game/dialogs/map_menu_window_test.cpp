/*
 * Drives the map menu with clicks and drags at fixed screen points and checks what it leaves
 * behind: its result, the profile's volumes, whether the profile was saved and which dialog is on
 * top. The fixture supplies the menu's files, the input and the profile, while a listener records
 * the events the menu sends. Most checks first wait for the menu to be fully shown, because clicks
 * made while it is opening have no effect, which the last test proves.
 */
#include "dialogs/map_menu_window.h"

#include "dialogs/authors_window.h"
#include "dialogs/help_window.h"
#include "game/dialogs/menu_fixture.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::MenuFixture;

const ZK::Vector2 kMapMenuAccept = MenuFixture::mapMenuButton("btnAccept");
const ZK::Vector2 kMapMenuClose = MenuFixture::mapMenuButton("btnClose");
const ZK::Vector2 kMainMenu = MenuFixture::mapMenuButton("btnMainMenu");
const ZK::Vector2 kHelp = MenuFixture::mapMenuButton("btnHelp");
const ZK::Vector2 kAuthors = MenuFixture::mapMenuButton("btnAuthors");
const ZK::Vector2 kMapMenuHelpClose = MenuFixture::kHelpClose;
const ZK::Vector2 kAuthorsClose = MenuFixture::kAuthorsClose;

class MapMenuWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The menu's files have to be in place before the window is made.
        m.addMapMenu();
        menu = std::make_unique<MapMenuWindow>();
        menu->addListener(&listener);
        listener.names = {{menu.get(), "menu"}};
    }

    // Returns once the menu takes input. Opening alone is not enough, as it passes through
    // kShowing first.
    void openMenu()
    {
        menu->open();
        ASSERT_TRUE(m.f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
    }

    // Declared before the menu so that it is destroyed after it.
    ZKTest::MenuFixture m;
    std::unique_ptr<MapMenuWindow> menu;
    ZKTest::RecordingDialogListener listener;
};

// Each way out of the menu: its result, the volumes of the opening put back
// or kept, the profile saved or not.
TEST_F(MapMenuWindowTest, EachButtonClosesWithItsResultVolumesAndSave)
{
    Profile& profile = m.profile();
    struct Case
    {
        const char* what;
        ZK::Vector2 button;
        int result;
        // True when the volumes set in the menu (0.5 and 1.0) stay in the profile, false when
        // those from before the opening (0.8 and 0.4) come back.
        bool keepsVolumes;
        bool saves;
    } cases[] = {
        {"main menu", kMainMenu, MapMenuWindow::kMainMenu, false, false},
        {"accept", kMapMenuAccept, MapMenuWindow::kBackToMap, true, true},
        {"close", kMapMenuClose, MapMenuWindow::kBackToMap, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the menu opens, as these are the values that closing without accepting has to
        // bring back. They also undo what the previous case left in the profile.
        profile.setSoundVolume(0.8f);
        profile.setMusicVolume(0.4f);
        // The result is the last button's until a button sets it.
        menu->setResult(c.result == 0 ? 1 : 0);
        openMenu();
        EXPECT_FLOAT_EQ(menu->getMusicBar()->getValue(), 0.4f);
        // Start and end are the same point, so this is a press on the bar that moves its value
        // straight to 0.5.
        m.drag(ZKTest::barPoint(ZKTest::kSoundBar, 0.5f), ZKTest::barPoint(ZKTest::kSoundBar, 0.5f));
        m.drag(ZKTest::barPoint(ZKTest::kMusicBar, 1.0f), ZKTest::barPoint(ZKTest::kMusicBar, 1.0f));
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.5f);
        EXPECT_FLOAT_EQ(profile.getMusicVolume(), 1.0f);
        // The answer is dropped on purpose: asking clears the record, so the check at the end sees
        // only a save made by the button.
        m.saved();
        // Drops the events of the opening, so the log must hold exactly the one event of the
        // closing.
        listener.log.clear();
        m.f.click(c.button);
        ASSERT_TRUE(m.f.framesUntil([&] { return menu->getState() == DialogWindow::kHidden; }));
        EXPECT_EQ(menu->getResult(), c.result);
        EXPECT_EQ(listener.log, (std::vector<std::string>{"hidden:menu"}));
        EXPECT_FLOAT_EQ(profile.getSoundVolume(), c.keepsVolumes ? 0.5f : 0.8f);
        EXPECT_FLOAT_EQ(profile.getMusicVolume(), c.keepsVolumes ? 1.0f : 0.4f);
        EXPECT_EQ(m.saved(), c.saves);
    }
}

// Help and the credits open over the menu, which stays shown beneath and
// keeps its bars still until it is on top again.
TEST_F(MapMenuWindowTest, HelpAndCreditsOpenOverTheMenu)
{
    struct Case
    {
        const char* what;
        ZK::Vector2 button, close;
        // Fetches the dialog from the menu, so both cases can share one loop. The lambdas capture
        // nothing and therefore convert to plain function pointers.
        DialogWindow* (*dialog)(MapMenuWindow&);
    } cases[] = {
        {"help", kHelp, kMapMenuHelpClose, [](MapMenuWindow& w) -> DialogWindow* { return w.getHelpWindow(); }},
        {"credits", kAuthors, kAuthorsClose, [](MapMenuWindow& w) -> DialogWindow* { return w.getAuthorsWindow(); }},
    };
    // Opened once for both cases: the menu has to survive the first dialog's closing to take the
    // click for the second.
    openMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogWindow* over = c.dialog(*menu);
        m.f.click(c.button);
        ASSERT_TRUE(m.f.framesUntil([&] { return over->getState() == DialogWindow::kShown; }));
        EXPECT_TRUE(over->isTopWindow());
        EXPECT_EQ(menu->getState(), DialogWindow::kShown);
        // Read before the press so that the check holds for whatever volume the profile has. A bar
        // that still took input would write 0.1 here.
        const float sound = m.profile().getSoundVolume();
        m.drag(ZKTest::barPoint(ZKTest::kSoundBar, 0.1f), ZKTest::barPoint(ZKTest::kSoundBar, 0.1f));
        EXPECT_FLOAT_EQ(m.profile().getSoundVolume(), sound);
        m.f.click(c.close);
        ASSERT_TRUE(m.f.framesUntil([&] { return over->getState() == DialogWindow::kHidden; }));
        EXPECT_TRUE(menu->isTopWindow());
    }
}

TEST_F(MapMenuWindowTest, ButtonsDoNothingWhileTheMenuOpens)
{
    // A mark to recognise later: it must come through both the opening and the clicks unchanged.
    menu->setResult(7);
    menu->open();
    // Makes sure the clicks below really fall within the opening; on a menu already shown they
    // would act.
    ASSERT_EQ(menu->getState(), DialogWindow::kShowing);
    for (ZK::Vector2 button : {kMapMenuAccept, kMapMenuClose, kMainMenu, kHelp, kAuthors})
        m.f.click(button);
    EXPECT_EQ(menu->getResult(), 7) << "opening leaves the result alone";
    EXPECT_EQ(menu->getHelpWindow()->getState(), DialogWindow::kHidden);
    EXPECT_EQ(menu->getAuthorsWindow()->getState(), DialogWindow::kHidden);
    EXPECT_FALSE(m.saved());
    // The ignored clicks must not have stopped the opening or closed the menu, so it still has to
    // arrive at kShown.
    ASSERT_TRUE(m.f.framesUntil([&] { return menu->getState() == DialogWindow::kShown; }));
}

} // namespace
