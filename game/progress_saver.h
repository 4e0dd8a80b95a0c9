#pragma once
#include "singleton.h"

// The one call through which every change of the player's progress is kept:
// what a remote store knows about the player is merged first, then the
// profile file is written. No remote store is connected in this program, so
// saving writes the profile file and changes nothing else.
class ProgressSaver : public ZK::Singleton<ProgressSaver>
{
public:
    // True when the profile file was written.
    bool save();

private:
    // Brings in a remote store's results; nothing while none is connected.
    void mergeRemoteProgress();
};
