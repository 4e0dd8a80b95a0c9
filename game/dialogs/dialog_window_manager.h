#pragma once
#include "singleton.h"

#include <vector>

class DialogWindow;

// The game's one registry of dialogs: every dialog registers when it is made;
// the manager keeps the dialogs on screen (showing, shown or hiding) in the
// order they were shown, the last one on top, and at most one exclusive
// dialog waiting for the one on top to close. The level, its helpers and the
// episode map ask it whether a dialog is up, to leave clicks and timers
// alone meanwhile.
//
// The application's constructor creates it and its destroy step deletes it;
// it owns none of the dialogs it lists. Main thread only.
class DialogWindowManager : public ZK::Singleton<DialogWindowManager>
{
public:
    DialogWindowManager() = default;
    ~DialogWindowManager() override = default;

    // True while a dialog is on screen or one waits to be shown.
    bool hasShownWindows() const { return !mShown.empty() || mPending != nullptr; }
    // True when the dialog is the last one shown (none is on top while the
    // screen holds no dialog).
    bool isTopWindow(const DialogWindow* window) const { return !mShown.empty() && mShown.back() == window; }

protected:
    // In order of construction, each once.
    std::vector<DialogWindow*> mRegistered;
    // In the order they were shown; the last is on top.
    std::vector<DialogWindow*> mShown;
    // The exclusive dialog waiting for the shown ones to close, or null.
    DialogWindow* mPending = nullptr;
};
