#include "dialogs/dialog_window_manager.h"

#include "input_manager_sdl.h"

#include <algorithm>

namespace {

// Removes the first occurrence; false when there is none.
bool eraseFirst(std::vector<DialogWindow*>& list, const DialogWindow* window)
{
    auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool contains(const std::vector<DialogWindow*>& list, const DialogWindow* window)
{
    return std::find(list.begin(), list.end(), window) != list.end();
}

} // namespace

DialogWindowManager::DialogWindowManager()
{
    mLock.initialize(1);
}

DialogWindowManager::~DialogWindowManager()
{
    // Released dialogs still listed at the end would otherwise never be
    // freed; freeing one may release the dialogs it owns, so go on until a
    // pass finds none.
    for (;;) {
        std::vector<DialogWindow*> released;
        {
            ZK::ScopedLock lock(&mLock);
            for (auto it = mRegistered.begin(); it != mRegistered.end();) {
                if ((*it)->isReleased()) {
                    released.push_back(*it);
                    it = mRegistered.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (released.empty())
            break;
        for (DialogWindow* window : released)
            delete window;
    }
    {
        ZK::ScopedLock lock(&mLock);
        // A dialog that outlives the manager must not report to it.
        for (DialogWindow* window : mRegistered)
            window->removeListener(this);
        mShown.clear();
        mPending = nullptr;
    }
    mLock.destroy();
}

void DialogWindowManager::registerWindow(DialogWindow* window)
{
    ZK::ScopedLock lock(&mLock);
    if (window != nullptr && !contains(mRegistered, window))
        mRegistered.push_back(window);
}

void DialogWindowManager::unregisterWindow(DialogWindow* window)
{
    bool left = false;
    {
        ZK::ScopedLock lock(&mLock);
        if (!eraseFirst(mRegistered, window))
            return;
        left = eraseFirst(mShown, window);
        if (mPending == window)
            mPending = nullptr;
    }
    if (left)
        ZK::InputManager::screenChanged();
    if (DialogWindow* next = takeStrandedPending())
        next->show(false);
}

void DialogWindowManager::showWindow(DialogWindow* window, bool exclusive)
{
    if (window == nullptr)
        return;
    if (exclusive) {
        DialogWindow* top = nullptr;
        {
            ZK::ScopedLock lock(&mLock);
            // With nothing on screen no dialog would ever close to let a
            // waiting one in: it opens at once, replacing one that waited.
            if (!mShown.empty()) {
                mPending = window;
                top = mShown.back();
            }
        }
        if (top != nullptr)
            top->hide();
        else
            window->show(false);
        return;
    }
    {
        ZK::ScopedLock lock(&mLock);
        if (contains(mShown, window))
            return;
        mShown.push_back(window);
        mPending = nullptr;
    }
    // A dialog over the screen: what was pressed before it is not its click.
    ZK::InputManager::screenChanged();
    window->addListener(this);
}

void DialogWindowManager::onHidden(DialogWindow* window)
{
    bool left = false;
    {
        ZK::ScopedLock lock(&mLock);
        left = eraseFirst(mShown, window);
    }
    // What was pressed on the dialog is not a click on what it uncovers.
    if (left)
        ZK::InputManager::screenChanged();
    if (DialogWindow* next = takeStrandedPending())
        next->show(false);
}

void DialogWindowManager::update(float dt)
{
    std::vector<DialogWindow*> shown;
    {
        ZK::ScopedLock lock(&mLock);
        shown = mShown;
    }
    for (DialogWindow* window : shown) {
        if (window->isReleased())
            continue;
        window->settleOpening();
        // A listener told of the opening may have released it.
        if (!window->isReleased())
            window->update(dt);
    }

    std::vector<DialogWindow*> released;
    bool left = false;
    {
        ZK::ScopedLock lock(&mLock);
        for (auto it = mRegistered.begin(); it != mRegistered.end();) {
            DialogWindow* window = *it;
            if (!window->isReleased()) {
                ++it;
                continue;
            }
            it = mRegistered.erase(it);
            left = eraseFirst(mShown, window) || left;
            if (mPending == window)
                mPending = nullptr;
            released.push_back(window);
        }
    }
    // Owners release their dialogs instead of deleting them, so none is
    // deleted while it reports; freeing them here keeps them from leaking.
    for (DialogWindow* window : released)
        delete window;
    if (left)
        ZK::InputManager::screenChanged();

    if (DialogWindow* next = takeStrandedPending())
        next->show(false);
}

void DialogWindowManager::updateLayout()
{
    std::vector<DialogWindow*> registered;
    {
        ZK::ScopedLock lock(&mLock);
        registered = mRegistered;
    }
    for (DialogWindow* window : registered)
        if (!window->isReleased())
            window->updateLayout();
}

bool DialogWindowManager::hasShownWindows() const
{
    ZK::ScopedLock lock(&mLock);
    return !mShown.empty() || mPending != nullptr;
}

bool DialogWindowManager::isTopWindow(const DialogWindow* window) const
{
    ZK::ScopedLock lock(&mLock);
    return !mShown.empty() && mShown.back() == window;
}

DialogWindow* DialogWindowManager::takeStrandedPending()
{
    ZK::ScopedLock lock(&mLock);
    if (!mShown.empty() || mPending == nullptr)
        return nullptr;
    // A dialog left waiting with nothing on screen would wait for ever.
    DialogWindow* next = mPending;
    mPending = nullptr;
    return next;
}
