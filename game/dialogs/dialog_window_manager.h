#pragma once
#include "dialogs/dialog_window.h"
#include "mutex.h"
#include "singleton.h"

#include <vector>

// The game's one registry of dialogs: every dialog registers when it is made;
// the manager keeps the dialogs on screen (showing, shown or hiding) in the
// order they were shown, the last one on top, and at most one exclusive
// dialog waiting for the one on top to close. The level, its helpers and the
// episode map ask it whether a dialog is up, to leave clicks and timers
// alone meanwhile. It updates the dialogs on screen once a frame, deletes
// the dialogs their owners have released, and lays every dialog out again
// when the screen turns.
//
// The application's constructor creates it and its destroy step deletes it
// (with the released dialogs still listed). It owns only released dialogs.
// A loading job may build dialogs (register and unregister them) while the
// main thread runs: one lock guards the lists. Everything else is main
// thread only; no dialog is called with the lock held.
class DialogWindowManager : public ZK::Singleton<DialogWindowManager>, public DialogWindowListener
{
public:
    DialogWindowManager();
    ~DialogWindowManager() override;

    // Appends unless present (every dialog's constructor).
    void registerWindow(DialogWindow* window);
    // Forgets the dialog in every list (every dialog's destructor).
    void unregisterWindow(DialogWindow* window);
    // From DialogWindow::show only. Exclusive: opened at once when no dialog
    // is on screen, otherwise it waits (replacing any dialog waiting before)
    // and the top dialog is asked to close. Not exclusive: the dialog joins
    // the top of the screen and any waiting dialog is cancelled.
    void showWindow(DialogWindow* window, bool exclusive);
    // A dialog has closed: it leaves the screen, and the waiting dialog opens
    // once no dialog is left.
    void onHidden(DialogWindow* window) override;
    // Once a frame, after the UI manager and before the states: each dialog
    // on screen settles its opening (settleOpening) and updates, then the
    // released dialogs are dropped and deleted.
    void update(float dt);
    // Every registered dialog not released lays itself out again.
    void updateLayout();

    // True while a dialog is on screen or one waits to be shown.
    bool hasShownWindows() const;
    // True when the dialog is the last one shown (none is on top while the
    // screen holds no dialog).
    bool isTopWindow(const DialogWindow* window) const;

protected:
    // The waiting dialog when none is on screen any more (it opens then).
    DialogWindow* takeStrandedPending();

    // In order of construction, each once.
    std::vector<DialogWindow*> mRegistered;
    // In the order they were shown; the last is on top.
    std::vector<DialogWindow*> mShown;
    // The exclusive dialog waiting for the shown ones to close, or null.
    DialogWindow* mPending = nullptr;
    // Guards the three above (recursive).
    mutable ZK::Mutex mLock;
};
