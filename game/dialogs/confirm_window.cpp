#include "dialogs/confirm_window.h"

#include "function.h"
#include "ui/ui_widget.h"

ConfirmWindow::ConfirmWindow(const std::string& uiScript, const std::string& uiTable)
    : DialogWindow(uiScript, uiTable, "gui")
{
    bindButton("btnAccept", this, &ConfirmWindow::onAccept);
    bindButton("btnReject", this, &ConfirmWindow::onReject);
}

// The answer is set before the close, so the owner reads it when told; while
// the dialog is not shown the buttons are disabled and the hide does nothing.
void ConfirmWindow::onAccept()
{
    setResult(kAccepted);
    hide();
}

void ConfirmWindow::onReject()
{
    setResult(kRejected);
    hide();
}
