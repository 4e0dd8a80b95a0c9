#pragma once
#include "dialogs/dialog_window.h"

// The help pages ("help_window_ui", "HelpWindow"), opened over the menu that
// owns it; "btnClose" closes it. Main thread only.
class HelpWindow : public DialogWindow
{
public:
    HelpWindow();

    // Opens on top of the dialog that asks, which stays on screen beneath.
    void open();
};
