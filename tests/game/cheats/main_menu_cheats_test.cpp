// The main menu's developer keys in the cheats build: the release of 'R'
// reads the menu's layout again, the release of 'P' starts the main mode;
// both in one frame only reload. This program links the cheats build.
#include "main_menu.h"

#include "game/main_menu_fixture.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::MenuTest;

TEST_F(MenuTest, TheReleaseOfRReloadsTheLayoutAndOfPStartsTheMainMode)
{
    ASSERT_NO_FATAL_FAILURE(enterMenu());
    const SDL_Event pressR = ZKTest::key(true, SDL_SCANCODE_R, SDLK_r);
    const SDL_Event releaseR = ZKTest::key(false, SDL_SCANCODE_R, SDLK_r);
    const SDL_Event pressP = ZKTest::key(true, SDL_SCANCODE_P, SDLK_p);
    const SDL_Event releaseP = ZKTest::key(false, SDL_SCANCODE_P, SDLK_p);

    // Both let go in one frame: the layout is read again, and only that.
    ZK::UIWidget* before = menu->getRoot();
    f.input({pressR, pressP});
    frames();
    EXPECT_EQ(menu->getRoot(), before) << "a key held down does nothing";
    f.input({releaseR, releaseP});
    frames();
    EXPECT_NE(menu->getRoot(), nullptr);
    EXPECT_NE(menu->getRoot(), before) << "the layout is new";
    EXPECT_EQ(topLevelMenus(), 1) << "the old layout went";
    EXPECT_EQ(ZKTest::sMainMode->count("activate"), 0);
    // The commands stay registered and the new buttons run them.
    click("btnOptions");
    EXPECT_NE(f.commands().findFunction("exit"), nullptr);

    // 'P' alone starts the main mode.
    f.input({pressP});
    frames();
    f.input({releaseP});
    frames();
    EXPECT_EQ(ZKTest::sMainMode->count("activate"), 1);
    EXPECT_EQ(properties->getCurrentMode(), ZKTest::sMainMode);
}

} // namespace
