#pragma once
#include "ui/ui_manager.h"

namespace ZKTest {

// A UI controller whose pointer and left button are set by hand; the press
// position follows the pointer in the frame the button goes down.
class HandController : public ZK::UIController
{
public:
    void update() override {}
    void set(const ZK::Vector2& pointer, bool held)
    {
        if (held && !mLeftButtonDown)
            mPressPosition = pointer;
        mPointerPosition = pointer;
        mLeftButtonDown = held;
    }
};

} // namespace ZKTest

namespace ZKTest {

// The game's routing of pointer messages with a pointer set by hand: set()
// as HandController, then dispatch() one message kind at a time. Its frame
// update routes nothing, so only the test's messages reach the widgets.
class HandRoutingController : public ZK::UIPCController
{
public:
    explicit HandRoutingController(ZK::UIManager* manager) : ZK::UIPCController(manager) {}
    void update() override { runPendingEvents(); }
    void set(const ZK::Vector2& pointer, bool held)
    {
        if (held && !mLeftButtonDown)
            mPressPosition = pointer;
        mPointerPosition = pointer;
        mLeftButtonDown = held;
    }
};

} // namespace ZKTest
