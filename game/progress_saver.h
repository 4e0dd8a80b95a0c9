#pragma once
#include "remote_storage.h"
#include "singleton.h"

// The one call through which every change of the player's progress is kept:
// what the remote store knows about the player is merged into the local
// progress first, then the profile file is written. While the store is not
// connected (the local imitation never is) saving writes the profile file and
// changes nothing else.
//
// The application creates it in its create step, adds it to the remote
// store's listeners and deletes it in its destroy step. Main thread only.
class ProgressSaver : public ZK::Singleton<ProgressSaver>, public RemoteStorageListener
{
public:
    // True when the profile file was written.
    bool save();

    // The store's user is now another: the old player's file is saved and
    // the new one's loaded; without a file for the new id (or while the
    // profile has no id of its own) the profile takes the store's id.
    void onUserChanged() override;
    // News of the profile's own user: the progress is merged and saved.
    void onUserDataReceived(const UserId& userId) override;

private:
    // Brings in the remote store's level results and star grants, opens the
    // parts they complete, and sends the store what it lacks. Nothing unless
    // the store is connected and the profile has a user id.
    void mergeRemoteProgress();

    // Set while a merge that found the progress reset goes on: the saves its
    // star grants make merge again, and must not take the results the reset
    // turned away either.
    bool mRefuseRemoteResults = false;
};
