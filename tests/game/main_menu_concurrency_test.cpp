#include "main_menu.h"

#include "animationeditor/scenenode.h"

#include "game/main_menu_fixture.h"
#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class MainMenuConcurrencyTest : public ZKTest::MenuTest
{
};

// The menu, whose build on its loading job waits until the main thread has
// drawn ten loading frames, so the two run side by side.
class WaitingMenu : public MainMenu
{
public:
    explicit WaitingMenu(std::atomic<int>& loadingFrames) : mLoadingFrames(loadingFrames) {}

    void onActivate() override
    {
        if (!isLoaded()) {
            while (mLoadingFrames.load() < 10 && std::chrono::steady_clock::now() < mDeadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited = mLoadingFrames.load() >= 10;
        }
        MainMenu::onActivate();
    }

    std::atomic<bool> waited{false};

private:
    std::atomic<int>& mLoadingFrames;
    // Made on the test's thread: the job waits no longer than the test.
    const ZKTest::TestDeadline::Clock::time_point mDeadline = ZKTest::testDeadline();
};

// The menu builds its layout, pictures, exit question and commands on its
// job while the main thread updates and draws the shipped loading scene, as
// the application does, and nothing on the job reached the render device.
// Again after every unload.
TEST_F(MainMenuConcurrencyTest, TheMenuBuildsOnItsJobWhileTheLoopDrawsTheLoadingScene)
{
    f.addFile("loading_scene_xml", "scenes/loading_scene.xml",
              ZKTest::MainModeLevel::shippedText("scenes/loading_scene.xml"));
    std::unique_ptr<AE::ISceneNode> loading(AE::ISceneNode::loadScene("loading_scene_xml"));
    ASSERT_NE(loading, nullptr);
    loading->play(true);

    std::atomic<int> loadingFrames{0};
    delete menu;
    auto* waiting = new WaitingMenu(loadingFrames);
    menu = waiting;
    ASSERT_TRUE(f.manager().addState(menu));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        loadingFrames = 0;
        waiting->waited = false;
        f.manager().setState("MainMenu");
        // Loading frames until the test's deadline at most (a load on a busy
        // machine is slow).
        const auto where = [&] {
            return "the menu's load still ran (menu " + std::string(menu->isLoaded() ? "loaded" : "not loaded") + ")";
        };
        while (f.jobs().update() != 0 && ZKTest::keepWaiting(where)) {
            loading->update(ZKTest::LevelFixture::kStep);
            if (f.renderer().beginFrame()) {
                loading->renderTree();
                f.renderer().endFrame();
            }
            ++loadingFrames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(f.jobs().update(), 0) << where();
        EXPECT_TRUE(waiting->waited.load());
        ASSERT_TRUE(menu->isLoaded());
        frames(3);
        EXPECT_EQ(topLevelMenus(), 1);
        EXPECT_NE(menu->getExitQuestion(), nullptr);
        f.manager().setState("Other");
        EXPECT_FALSE(menu->isLoaded());
        ZKTest::settleDialogs(f);
    }
    EXPECT_EQ(f.device().offThreadCalls.load(), 0);
}

} // namespace
