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
