/*
 * Builds the authors page, whose only bound button hides it.
 */
#include "dialogs/cutscenes_window.h"

#include "function.h"

CutscenesWindow::CutscenesWindow() : DialogWindow("authors_window_ui", "AuthorsWindow", "gui")
{
    bindButton<DialogWindow>("btnClose", this, &DialogWindow::hide);
}
