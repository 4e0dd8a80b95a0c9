// The shipped first level as a player meets it, in the whole game headless
// over the shipped content: the moves left stand on the screen, "20" before
// the first click and "19" after it (the first lesson's group). The panel is
// drawn by the UI manager, so its widgets must be shown and opaque, and its
// counter's scene node must carry that opacity.
#include "game/cheats/shipped_level_play.h"

#include "game_helpers/limit_helper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShippedLevelOneTest : public ZKTest::ShippedLevelPlay
{
protected:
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
    clickCell(4, 12);
    ASSERT_TRUE(framesUntil([&] { return counter() == "19"; }, 300)) << counter();
    EXPECT_EQ(mode->getMoveLimitHelper()->getMovesLeft(), 19);
    EXPECT_EQ(hiddenBy(), "") << "after the first click";
}

} // namespace
