#pragma once
#include "ui/ui_widget.h"

#include <string>

namespace ZK {

// A toggle: a release over it flips its state (wherever the press began) and
// plays the click sound. Its check-mark widget, named by the layout's
// "thumb", is looked for below it once, on the first update, and from then
// on is visible exactly while the box is checked. No event is raised: the
// game reads the state when it needs it.
class UICheckBox : public UIWidget
{
public:
    UICheckBox(const std::string& name, UIWidget* parent);

    int processMessage(int kind) override;
    int getType() const override { return 2; }
    void update(float dt) override;
    void readProperties(LuaScript& script) override;

    bool isChecked() const { return mChecked; }
    void setChecked(bool checked) { mChecked = checked; }
    void toggle() { mChecked = !mChecked; }
    // Finds the check mark below the box (the box itself first); a missing one
    // is not looked for again.
    void resolveCheckWidget();

    void setCheckName(const std::string& name) { mCheckName = name; }
    const std::string& getCheckName() const { return mCheckName; }
    UIWidget* getCheckWidget() const { return mCheckWidget; }

private:
    bool mChecked = false;
    UIWidget* mCheckWidget = nullptr;
    bool mCheckResolved = false;
    std::string mCheckName;
};

} // namespace ZK
