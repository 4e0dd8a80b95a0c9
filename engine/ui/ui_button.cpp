/*
 * Turns pointer messages into a button's pressed look, its mouse capture and its click. Message 2
 * starts a press if the press position hits the button, message 3 ends it, and message 1 only
 * returns 1.
 */
#include "ui/ui_button.h"

#include "alloc_operators.h"
#include "function.h"
#include "ui/ui_function_list.h"
#include "ui/ui_manager.h"

namespace ZK {

UIButton::UIButton(const std::string& name, UIWidget* parent)
    : UIWidget(name, parent), mClicked(ZK_NEW UIFunctionList(this))
{
}

UIButton::~UIButton()
{
    delete mClicked;
    mClicked = nullptr;
}

void UIButton::bindEvent(const std::string& event, IFunction* function)
{
    if (event == "clicked")
        mClicked->add(function);
    else
        delete function;
}

int UIButton::processMessage(int kind)
{
    switch (kind) {
    case 1:
        return 1;
    case 2:
        if (!hitTest(UIManager::getInstance()->getPressPosition()))
            return 0;
        press();
        return 1;
    case 3:
        releasePointer();
        return 1;
    default:
        return 0;
    }
}

void UIButton::press()
{
    setState("onPress");
    UIManager::getInstance()->setCapture(this);
}

void UIButton::releasePointer()
{
    // Both points must hit, so a drag that began or ended outside gives no click. State and
    // capture are reset either way.
    if (hitTest(UIManager::getInstance()->getPointerPosition()) && hitTest(UIManager::getInstance()->getPressPosition()))
        click();
    setState("onSelect");
    UIManager::getInstance()->releaseCapture(this);
}

void UIButton::click()
{
    UIManager::getInstance()->queueEvent(mClicked);
    UIManager::getInstance()->playClickSound();
}

} // namespace ZK
