#include "dialogs/ingame_menu_window.h"

#include "dialogs/confirm_window.h"
#include "dialogs/help_window.h"
#include "function.h"
#include "game_properties.h"
#include "progress_saver.h"

namespace {

Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

} // namespace

IngameMenuWindow::IngameMenuWindow() : DialogWindow("ingame_menu_ui", "InGameMenu", "gui")
{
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
    if (Profile* p = profile()) {
        mSavedMusicVolume = p->getMusicVolume();
        mSavedSoundVolume = p->getSoundVolume();
    }
    show(true);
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
    if (Profile* p = profile()) {
        p->setMusicVolume(mSavedMusicVolume);
        p->setSoundVolume(mSavedSoundVolume);
    }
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

void IngameMenuWindow::onHidden(DialogWindow* dialog)
{
    if (dialog != mConfirmWindow || mConfirmWindow->getResult() != ConfirmWindow::kAccepted)
        return;
    setResult(kGoToMap);
    hide();
}
