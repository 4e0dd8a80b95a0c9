// The shipped first level as a player meets it, in the whole game headless
// over the shipped content: the moves left stand on the screen, "20" before
// the first click and "19" after it (the first lesson's group). The panel is
// drawn by the UI manager, so its widgets must be shown and opaque, and its
// counter's scene node must carry that opacity.
#include "game/recorded_game_fixture.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_window_manager.h"
#include "game_field.h"
#include "game_helpers/limit_helper.h"
#include "game_level/game_level.h"
#include "random.h"
#include "string_utils.h"
#include "task_manager.h"
#include "timer_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int64_t gTicks = 0;
int64_t ticks()
{
    return gTicks;
}

class ShippedLevelOneTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override
    {
        gTicks = 0;
        ZK::setClockSource(ticks, 30);
        ZK::srand(1234);
    }
    void TearDown() override
    {
        RecordedGameTest::TearDown();
        ZK::setClockSource(nullptr, 0);
    }

    static void waitForJobs()
    {
        for (int i = 0; i < 60000 && ZK::JobManager::getInstance()->update() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // One frame of the game loop on a clock of 1/30 s frames.
    void frame()
    {
        waitForJobs();
        ++gTicks;
        app->update();
        app->render();
        waitForJobs();
    }
    template <class Done>
    bool framesUntil(Done done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }

    // The moves the panel's counter shows, or why it shows none.
    std::string counter() const
    {
        LimitHelper* limit = mode->getLimitHelper();
        if (limit == nullptr || limit->getPanelScene() == nullptr)
            return "(no panel)";
        auto* text = dynamic_cast<AE::TextSceneNode*>(limit->getPanelScene()->findChild("#textNode"));
        return text != nullptr ? ZK::wstringToString(text->getText()) : "(no counter)";
    }

    // What keeps the counter from the screen, or shows it in the warning's
    // colour; empty when it shows plainly.
    std::string hiddenBy() const
    {
        LimitHelper* limit = mode->getLimitHelper();
        ZK::UIWidget* root = limit->getWidget();
        ZK::UIWidget* scene = root->findChild("scene");
        AE::ISceneNode* number = limit->getPanelScene()->findChild("#textNode");
        if (!root->isShown() || !root->isVisible() || root->getTransparency() < 1.0f)
            return "the panel's root is hidden";
        if (scene == nullptr || !scene->isVisible() || scene->getTransparency() < 1.0f)
            return "the panel's scene widget is transparent";
        if (!number->isVisible() || number->getEffectiveColor().getAlphaByte() < 200)
            return "the counter's node is transparent";
        if (number->getEffectiveColor().getGreen() < 200)
            return "the counter stands in the warning's red";
        return "";
    }

    // Pressed, held, let go at a workspace point.
    void click(const ZK::Vector2& workspace)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        const SDL_Event down = mouseAt(true, workspace, SDL_BUTTON_LEFT);
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        frame();
        frame();
        input->handleEvent(mouseAt(false, workspace, SDL_BUTTON_LEFT));
        frame();
    }

    // The field takes a click: settled, unlocked, no dialog over it.
    static bool fieldReady()
    {
        GameLevel* level = GameStateManager::getInstance()->getLevel();
        GameField* field = level != nullptr ? level->getField() : nullptr;
        return field != nullptr && !level->isLocked() && !DialogWindowManager::getInstance()->hasShownWindows() &&
               field->isAppearanceFinished() && !field->getTaskManager()->hasTasks() && !field->isFalling() &&
               field->getIdleTime() >= 0.1f;
    }

    MainMode* mode = nullptr;
};

TEST_F(ShippedLevelOneTest, TheMovesLeftShowTwentyThenNineteenAfterTheFirstClick)
{
    start(1024, 768);
    mode = enterMap();
    ASSERT_NE(mode, nullptr);
    mode->selectLevel(0, 0, 0);
    ASSERT_TRUE(framesUntil([&] { return mode->isLevelStarted() && mode->getLimitHelper() != nullptr; }, 900));
    ASSERT_TRUE(framesUntil([&] { return counter() == "20" && fieldReady(); }, 900)) << counter();
    EXPECT_EQ(mode->getMoveLimitHelper()->getMovesLeft(), 20);
    EXPECT_EQ(hiddenBy(), "") << "before the first click";

    // The first lesson's group: the three red chips on the bottom row.
    GameField* field = GameStateManager::getInstance()->getLevel()->getField();
    click(field->cellToScreen(ZK::Vector2(4.5f, 12.5f)));
    ASSERT_TRUE(framesUntil([&] { return counter() == "19"; }, 300)) << counter();
    EXPECT_EQ(mode->getMoveLimitHelper()->getMovesLeft(), 19);
    EXPECT_EQ(hiddenBy(), "") << "after the first click";
}

} // namespace
