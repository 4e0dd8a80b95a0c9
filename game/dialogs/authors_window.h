#pragma once
#include "dialogs/dialog_window.h"

// The credits ("authors_window_ui", "AuthorsWindow"), opened over the map
// menu or the options, which each own one; "btnClose" closes it. Opening and
// closing are reported to the marketing hook. Main thread only.
class AuthorsWindow : public DialogWindow
{
public:
    AuthorsWindow();

    // Reported, then shown on top of the dialog that asks.
    void open();
    // Reported, then closed (only while shown, as every dialog).
    void hide() override;
};
