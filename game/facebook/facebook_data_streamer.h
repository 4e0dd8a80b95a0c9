#pragma once
#include "singleton.h"
#include "thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace ZK {
class Sprite;
}
class FacebookIntegrationBase;
struct FacebookUser;

// Loads the social users' pictures on a worker thread of its own, one picture
// a cycle, and gives back the pictures nobody wants any more, so that the main
// thread never waits for one. The social integration creates it idle and
// starts it when the first session opens; the application deletes it in its
// destroy step (the destructor stops and joins the thread) before the
// integration, whose user and friend records the worker reads under their
// lock order (current user, friends list, one user). The worker never touches
// the graphics device: pictures are made and given back through the sprite
// manager, whose textures are uploaded on the main thread.
class FacebookDataStreamer : public ZK::Singleton<FacebookDataStreamer>
{
public:
    // Asks the back end for a user's picture of a size: 0 with a new sprite of
    // the sprite manager in *out, anything else without one.
    using PhotoRequest = std::function<int(uint64_t id, ZK::Sprite** out, int width, int height)>;
    // How the worker waits between cycles (milliseconds; 0 only yields).
    using Pause = std::function<void(int milliseconds)>;

    // What a cycle waits when it loaded nothing.
    static constexpr int kIdlePauseMs = 250;

    FacebookDataStreamer();
    ~FacebookDataStreamer() override;

    // Starts the worker; nothing while it runs or once it was stopped.
    void start();
    // Asks the worker to end, waking it from its pause, and joins it; a
    // stopped streamer never starts again.
    void stop();
    bool isStarted() const { return mStarted.load(); }

    // The records the worker walks and the picture request it makes. Without
    // them the worker takes the social integration's at its start. Set before
    // start.
    void setSource(FacebookIntegrationBase* records, PhotoRequest request);
    // Replaces the worker's pause between cycles; set before start.
    void setPause(Pause pause);
    // Waits up to the time, returning at once when a stop is asked for.
    void waitUnlessStopped(int milliseconds);

    // The users of the source that pass a filter, the current user first, then
    // the friends in list order: kind 1 wanted and not loaded, kind 0 loaded
    // and no longer wanted, any other kind all. The caller holds the current
    // user's and the friends' locks.
    void collectUsers(std::vector<FacebookUser*>& out, int kind);
    // Kind 1 fetches the picture of the last candidate and returns how many
    // candidates are left; kinds 0 and 2 give back the pictures of theirs and
    // return 0. Runs on the worker (the tests call it directly).
    int processPhotos(int kind);

private:
    static void runEntry(void* self);
    void run();

    ZK::Thread mThread;
    // Read by the worker while the main thread starts and stops it.
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mStopRequested{false};
    std::mutex mWakeMutex;
    std::condition_variable mWake;

    FacebookIntegrationBase* mRecords = nullptr;
    PhotoRequest mRequest;
    Pause mPause;
};
