// The friends' requests through the whole game over the shipped content:
// a connected player who enters the map finds the mail scroll open, and the
// requests window takes a life request without going past five lives.
#include "game/recorded_game_fixture.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/facebook_request_wnd.h"
#include "facebook/ui/request_item.h"
#include "lex_binder.h"
#include "ui/ui_button.h"
#include "timer_manager.h"
#include "ui/ui_function_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class MapRequestsGameTest : public ZKTest::RecordedGameTest
{
protected:
    // Whole engine frames (the clock, the UI manager that plays the dialogs'
    // scenes, then the game's frame) until `done` holds, at most a few seconds.
    template <class Done>
    bool framesUntil(Done done)
    {
        for (int i = 0; i < 3000 && !done(); ++i) {
            ZK::JobManager::getInstance()->update();
            ZK::TimerManager::getInstance()->update();
            ZK::UIManager::getInstance()->update();
            app->onUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // What the button `name` of `window` does when clicked.
    static void press(DialogWindow* window, const char* name)
    {
        auto* button = dynamic_cast<ZK::UIButton*>(window->getWidget()->findChild(name));
        ASSERT_NE(button, nullptr) << name;
        button->getClickedHandlers()->run();
    }
};

TEST_F(MapRequestsGameTest, AConnectedPlayerFindsTheMailOpenAndALifeRequestKeepsFiveLives)
{
    ASSERT_NO_FATAL_FAILURE(start(1024, 768));
    FacebookIntegration::getInstance()->openSession();
    MainMode* mode = enterMap();
    ASSERT_NE(mode, nullptr);
    MainModeMapState* map = mode->getMapState();
    ASSERT_TRUE(map != nullptr && map->isLoaded());

    auto* gui = dynamic_cast<ZK::UISceneNode*>(map->getInterface()->findChild("gui"));
    ASSERT_NE(gui, nullptr);
    AE::Marker* scroll = gui->getNode()->findMarker("scroll_open");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isReversed()) << "the mail scroll opens";
    FacebookRequestWnd* requests = map->getRequestsWindow();
    ASSERT_NE(requests, nullptr);
    ASSERT_EQ(requests->getRequestCount(), 3);

    // Only the life request stays ticked.
    ASSERT_EQ(mode->getLives(), 5);
    for (int i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<RequestItem*>(requests->getList()->getItem(i));
        ASSERT_NE(row, nullptr);
        row->setChecked(row->getType() == "takeLife");
    }
    ZK::LexBindedFunctionManager::getInstance()->findFunction("showMail")->call();
    ASSERT_TRUE(framesUntil([&] { return requests->getState() == DialogWindow::kShown; }));
    press(requests, "btnOk");
    ASSERT_TRUE(framesUntil([&] { return requests->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(mode->getLives(), 5) << "never more than five";
    EXPECT_EQ(requests->getRequestCount(), 2);
    EXPECT_FALSE(scroll->isReversed()) << "two requests are left";
}

} // namespace
