#pragma once
#include "dialogs/dialog_window.h"

#include <string>

// A yes/no question whose layout the owner chooses (the level's exit
// question, the game's quit question). "btnAccept" closes it with result 0,
// "btnReject" with result 1; the owner listens to it and reads the result in
// its onHidden. Owned by the dialog or state that asks; main thread only.
class ConfirmWindow : public DialogWindow
{
public:
    static constexpr int kAccepted = 0;
    static constexpr int kRejected = 1;

    // The layout (UI script and table) must hold the "gui" scene and both
    // buttons.
    ConfirmWindow(const std::string& uiScript, const std::string& uiTable);

private:
    void onAccept();
    void onReject();
};
