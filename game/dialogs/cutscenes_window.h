#pragma once
#include "dialogs/dialog_window.h"

// The credits page built from the authors layout ("authors_window_ui",
// "AuthorsWindow") with only its close button; the main mode makes it with
// its level dialogs. Main thread only.
class CutscenesWindow : public DialogWindow
{
public:
    CutscenesWindow();
};
