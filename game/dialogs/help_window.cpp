/*
 * Wires the close button straight to the base hide() and opens the pages non-exclusively.
 */
#include "dialogs/help_window.h"

#include "function.h"

HelpWindow::HelpWindow() : DialogWindow("help_window_ui", "HelpWindow", "gui")
{
    bindButton<DialogWindow>("btnClose", this, &DialogWindow::hide);
}

void HelpWindow::open()
{
    show(false);
}
