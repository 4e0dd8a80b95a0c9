#pragma once
#include "dialogs/dialog_window.h"

#include <cstdint>

namespace AE {
class ISceneNode;
class TextSceneNode;
} // namespace AE

// The question before all progress is reset ("reset_question_window_ui",
// "ResetQuestionWindow"), shown by the options over themselves. The player
// agrees by holding the left button on the scene node "btnAccept" for three
// seconds: "#timer" counts 3, 2, 1 and once more than two whole seconds have
// passed the question closes with result 0. Letting go earlier hides the
// count and keeps the question open; "btnReject" closes it with result 1.
// Main thread only.
class ResetQuestionWindow : public DialogWindow
{
public:
    static constexpr int kReset = 0;
    static constexpr int kKeep = 1;

    ResetQuestionWindow();

    // Result 1, no hold, the count hidden, then the base show.
    void show(bool exclusive) override;
    // Follows the hold on "btnAccept" while shown (when the buttons take
    // clicks).
    void update(float dt) override;

    bool isHolding() const { return mHolding; }

private:
    // Whole seconds of the engine's monotonic clock.
    static int64_t clockSeconds();
    void showCount(int64_t count);

    AE::ISceneNode* mAcceptNode = nullptr;
    AE::TextSceneNode* mTimerText = nullptr;
    bool mHolding = false;
    int64_t mHoldStart = 0;
};
