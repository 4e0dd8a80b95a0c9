/*
 * Shows and closes the credits window, sending the same marketing event in both directions before
 * the dialog itself changes.
 */
#include "dialogs/authors_window.h"

#include "function.h"
#include "mesh_anim/marketing_tools.h"

namespace {

// The credits were opened or closed; no parameters.
constexpr int kAuthorsEvent = 0;

// Without a marketing instance the report is skipped and the window works as usual.
void reportAuthors()
{
    if (MarketingTools::hasInstance())
        MarketingTools::getInstance()->reportEvent(kAuthorsEvent, {});
}

} // namespace

AuthorsWindow::AuthorsWindow() : DialogWindow("authors_window_ui", "AuthorsWindow", "gui")
{
    bindButton<AuthorsWindow>("btnClose", this, &AuthorsWindow::hide);
}

void AuthorsWindow::open()
{
    reportAuthors();
    show(false);
}

void AuthorsWindow::hide()
{
    reportAuthors();
    DialogWindow::hide();
}
