/*
 * Handles a toggle's press and release and mirrors its checked flag onto a check-mark widget.
 * Message 3 flips only the flag; update() carries it to the widget, so a change shows at the next
 * update.
 */
#include "ui/ui_check_box.h"

#include "ui/ui_manager.h"

namespace ZK {

UICheckBox::UICheckBox(const std::string& name, UIWidget* parent) : UIWidget(name, parent)
{
}

int UICheckBox::processMessage(int kind)
{
    UIManager* manager = UIManager::getInstance();
    switch (kind) {
    case 1:
        setState("onPress");
        manager->setCapture(this);
        return 1;
    case 3:
        if (hitTest(UIManager::getInstance()->getPointerPosition())) {
            toggle();
            UIManager::getInstance()->playClickSound();
        }
        setState("onSelect");
        manager->releaseCapture(this);
        return 1;
    default:
        return 0;
    }
}

void UICheckBox::resolveCheckWidget()
{
    mCheckWidget = findChild(mCheckName);
    mCheckResolved = true;
}

void UICheckBox::update(float)
{
    // The name must be set before the first update; a later one has no effect until
    // resolveCheckWidget is called again.
    if (!mCheckResolved)
        resolveCheckWidget();
    if (mCheckWidget != nullptr)
        mCheckWidget->setVisible(mChecked);
}

void UICheckBox::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readCheckBoxProperties(this, script);
}

} // namespace ZK
