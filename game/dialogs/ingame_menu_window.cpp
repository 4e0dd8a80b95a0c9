#include "dialogs/ingame_menu_window.h"

#include "dialogs/confirm_window.h"
#include "dialogs/help_window.h"
#include "function.h"
#include "progress_saver.h"

IngameMenuWindow::IngameMenuWindow() : DialogWindow("ingame_menu_ui", "InGameMenu", "gui")
{
    mVolumes = std::make_unique<VolumeBars>(getRoot(), this);
    mConfirmWindow = new ConfirmWindow("confirm_exit_level_window_ui", "ConfirmExitLevelWindow");
    mConfirmWindow->addListener(this);
    mHelpWindow = new HelpWindow();
    bindButton("btnAccept", this, &IngameMenuWindow::onAccept);
    bindButton("btnClose", this, &IngameMenuWindow::onClose);
    bindButton("btnMap", this, &IngameMenuWindow::onMap);
    bindButton("btnHelp", this, &IngameMenuWindow::onHelp);
}

IngameMenuWindow::~IngameMenuWindow()
{
    // The manager frees them once it has dropped them; they may be reporting.
    mConfirmWindow->removeListener(this);
    mConfirmWindow->release();
    mHelpWindow->release();
}

void IngameMenuWindow::open()
{
    setResult(kResume);
    mVolumes->open();
    show(true);
}

void IngameMenuWindow::update(float dt)
{
    mVolumes->update(isTopWindow() && getState() == kShown, dt);
}

void IngameMenuWindow::onScrollBarChanged(ScrollBar* bar, float value)
{
    mVolumes->volumeChanged(bar, value);
}

void IngameMenuWindow::onAccept()
{
    if (getState() != kShown)
        return;
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    hide();
}

void IngameMenuWindow::onClose()
{
    mVolumes->restore();
    hide();
}

void IngameMenuWindow::onMap()
{
    if (getState() == kShown)
        mConfirmWindow->show(false);
}

void IngameMenuWindow::onHelp()
{
    if (getState() == kShown)
        mHelpWindow->open();
}

void IngameMenuWindow::onHiding(DialogWindow* dialog)
{
    if (dialog != mConfirmWindow || mConfirmWindow->getResult() != ConfirmWindow::kAccepted)
        return;
    // Closed only after the question, the menu would show again between the
    // question's fade and its own.
    setResult(kGoToMap);
    hideUnseen();
}

void IngameMenuWindow::onHidden(DialogWindow* dialog)
{
    if (dialog != mConfirmWindow || mConfirmWindow->getResult() != ConfirmWindow::kAccepted)
        return;
    // The level is left once the question is gone, so that nothing of it
    // fades over the map.
    finishHiding();
}
