#pragma once
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration_base.h"
#include "mutex.h"
#include "sprite_manager.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ZKTest {

// User and friend records filled by the test, with a picture request that
// answers from a table: the streamer's back end without any network.
class StreamerBackEnd : public FacebookIntegrationBase
{
public:
    // Fills the current user and one friend per id, all wanting a picture, and
    // marks both ready, as a session's opening does.
    void open(uint64_t userId, const std::vector<uint64_t>& friendIds)
    {
        {
            ZK::ScopedLock lock(&getUser().mutex);
            getUser().id = userId;
        }
        {
            ZK::ScopedLock lock(getFriendsMutex());
            for (uint64_t id : friendIds) {
                auto* record = new FacebookUser();
                record->id = id;
                getFriends().push_back(record);
            }
        }
        setReady(true);
    }

    // Empties the records, giving every picture back, as a session's close does.
    void close()
    {
        clearUser();
        clearFriends();
    }

    void setReady(bool ready)
    {
        mUserReady = ready;
        mFriendsReady = ready;
    }

    // Removes the friend at an index (main thread's work, under the friends' lock).
    void removeFriend(size_t index)
    {
        ZK::ScopedLock friendsLock(getFriendsMutex());
        FacebookUser* record = getFriends()[index];
        getFriends().erase(getFriends().begin() + static_cast<long>(index));
        delete record;
    }

    FacebookUser* friendAt(size_t index) { return getFriends()[index]; }

    // The request the streamer makes: every id asked is recorded; ids in
    // `failing` get nothing, the others a new sprite of the manager.
    int requestPhoto(uint64_t id, ZK::Sprite** out, int width, int height)
    {
        {
            std::lock_guard<std::mutex> lock(mRequestMutex);
            requested.push_back(id);
            sizes.push_back({width, height});
        }
        if (beforeAnswer)
            beforeAnswer(id);
        if (failing.count(id) != 0)
            return 1;
        *out = ZK::SpriteManagerS::getInstance()->createFromTexture(nullptr);
        return 0;
    }

    FacebookDataStreamer::PhotoRequest request()
    {
        return [this](uint64_t id, ZK::Sprite** out, int width, int height) {
            return requestPhoto(id, out, width, height);
        };
    }

    std::vector<uint64_t> requestedIds()
    {
        std::lock_guard<std::mutex> lock(mRequestMutex);
        return requested;
    }

    std::set<uint64_t> failing;
    // Runs inside the request, with no lock of the streamer held.
    std::function<void(uint64_t id)> beforeAnswer;
    std::vector<uint64_t> requested;
    std::vector<std::pair<int, int>> sizes;

private:
    std::mutex mRequestMutex;
};

// Records the worker's pauses and lets the test wait for a number of them.
// Each pause only yields, unless a longer wait is asked for.
class PauseRecorder
{
public:
    FacebookDataStreamer::Pause pause(FacebookDataStreamer* wakeable = nullptr, int scale = 0)
    {
        return [this, wakeable, scale](int milliseconds) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mPauses.push_back(milliseconds);
                mThreads.insert(std::this_thread::get_id());
            }
            mChanged.notify_all();
            if (wakeable != nullptr && scale > 0)
                wakeable->waitUnlessStopped(milliseconds * scale);
            else
                std::this_thread::yield();
        };
    }

    // Waits until at least `count` pauses were made; false after 30 s.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mPauses.size() >= count; });
    }

    std::vector<int> pauses()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPauses;
    }
    size_t threadCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads.size();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<int> mPauses;
    std::set<std::thread::id> mThreads;
};

// The sprite manager the pictures come from, for one test.
struct SpriteManagerScope
{
    SpriteManagerScope()
    {
        if (!ZK::SpriteManagerS::hasInstance()) {
            ZK::SpriteManagerS::createInstance();
            owned = true;
        }
    }
    ~SpriteManagerScope()
    {
        if (owned)
            ZK::SpriteManagerS::destroyInstance();
    }
    size_t count() { return ZK::SpriteManagerS::getInstance()->getCount(); }
    bool owned = false;
};

} // namespace ZKTest
