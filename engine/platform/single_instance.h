#pragma once
#include <string>

namespace ZK::Platform {

// One running copy of the program per user. The first start holds a lock and
// listens on a Unix socket in the user's runtime folder ($XDG_RUNTIME_DIR, else
// the temporary folder with the user id in the name); a later start asks it to
// bring its window to the front and ends.
class SingleInstance
{
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another process of this name runs; it has been asked to
    // restore and raise its window. False when this process is now the one
    // instance (or the check cannot be made: then the program runs anyway).
    bool findRunningInstance();

    // The one instance: true when a later start asked for the window since the
    // last call. Never blocks.
    bool takeRaiseRequest();

    const std::string& getSocketPath() const { return mSocketPath; }
    const std::string& getLockPath() const { return mLockPath; }

private:
    std::string mSocketPath;
    std::string mLockPath;
    int mLockFd = -1;
    int mListenFd = -1;
    // This object is the process's holder, which releaseSingleInstance() ends.
    bool mHolder = false;
};

// Gives up this process's hold on the single instance at once: the socket is
// removed and closed, then the lock closed, so that a later start runs. For a
// fatal error, which ends the game whatever happens next: called before its
// box shows. Safe inside a signal handler; harmless when nothing is held.
// A child process made by fork never keeps the lock or the socket: they are
// closed in the child as it starts.
void releaseSingleInstance();

} // namespace ZK::Platform
