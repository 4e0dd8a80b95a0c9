#pragma once
#include "ui/ui_widget.h"

namespace ZK {

class UIFunctionList;

// A clickable area: held over it, it shows "onPress" and takes the mouse
// capture; released, it shows "onSelect" and, when both the press and the
// release were inside, raises "clicked" (its handlers run after the input
// routing) and plays the click sound.
class UIButton : public UIWidget
{
public:
    UIButton(const std::string& name, UIWidget* parent);
    ~UIButton() override;

    // "clicked" keeps the function; any other event deletes it.
    void bindEvent(const std::string& event, IFunction* function) override;
    int processMessage(int kind) override;
    int getType() const override { return 1; }

    UIFunctionList* getClickedHandlers() const { return mClicked; }

private:
    void press();
    // The release step with its pointer test.
    void releasePointer();
    void click();

    UIFunctionList* mClicked;
};

} // namespace ZK
