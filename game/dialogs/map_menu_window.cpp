/*
 * Lets the player change the volumes, open two further dialogs or leave the menu. VolumeBars keeps
 * the volumes of the opening and is passed the scroll bar changes; the close and main menu
 * handlers put the kept volumes back through restore(), while accept leaves the new ones. The
 * result is written before hide(), so that listeners can read it as the menu closes.
 */
#include "dialogs/map_menu_window.h"

#include "dialogs/authors_window.h"
#include "dialogs/help_window.h"
#include "function.h"
#include "progress_saver.h"

MapMenuWindow::MapMenuWindow() : DialogWindow("map_menu_ui", "MapMenu", "gui")
{
    mVolumes = std::make_unique<VolumeBars>(getRoot(), this);
    mHelpWindow = new HelpWindow();
    mAuthorsWindow = new AuthorsWindow();
    bindButton("btnAccept", this, &MapMenuWindow::onAccept);
    bindButton("btnClose", this, &MapMenuWindow::onClose);
    bindButton("btnMainMenu", this, &MapMenuWindow::onMainMenu);
    bindButton("btnHelp", this, &MapMenuWindow::onHelp);
    bindButton("btnAuthors", this, &MapMenuWindow::onAuthors);
}

MapMenuWindow::~MapMenuWindow()
{
    // The manager frees them once it has dropped them.
    mHelpWindow->release();
    mAuthorsWindow->release();
}

void MapMenuWindow::open()
{
    mVolumes->open();
    show(true);
}

void MapMenuWindow::update(float dt)
{
    // While the help pages or the credits lie on top, the bars are told they are inactive, so the
    // pointer does not drag them through the dialog above.
    mVolumes->update(isTopWindow() && getState() == kShown, dt);
}

void MapMenuWindow::onScrollBarChanged(ScrollBar* bar, float value)
{
    mVolumes->volumeChanged(bar, value);
}

void MapMenuWindow::onAccept()
{
    if (getState() != kShown)
        return;
    setResult(kBackToMap);
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    hide();
}

void MapMenuWindow::onClose()
{
    if (getState() != kShown)
        return;
    setResult(kBackToMap);
    mVolumes->restore();
    hide();
}

void MapMenuWindow::onMainMenu()
{
    if (getState() != kShown)
        return;
    mVolumes->restore();
    setResult(kMainMenu);
    hide();
}

void MapMenuWindow::onHelp()
{
    if (getState() == kShown)
        mHelpWindow->open();
}

void MapMenuWindow::onAuthors()
{
    if (getState() == kShown)
        mAuthorsWindow->open();
}
