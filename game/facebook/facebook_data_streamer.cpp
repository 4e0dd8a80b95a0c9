#include "facebook/facebook_data_streamer.h"

#include "facebook/facebook_integration.h"
#include "mutex.h"
#include "sprite_manager.h"

#include <chrono>

namespace {

// Room for this many users before a cycle's candidate list grows.
constexpr size_t kCandidateReserve = 1024;

enum PhotoPass
{
    kUnload = 0,
    kLoad = 1,
    kUnloadAll = 2,
};

bool passes(const FacebookUser& user, int kind)
{
    if (kind == kLoad)
        return user.photoWanted && !user.photoLoaded;
    if (kind == kUnload)
        return user.photoLoaded && !user.photoWanted;
    return true;
}

} // namespace

FacebookDataStreamer::FacebookDataStreamer()
{
    mPause = [this](int milliseconds) { waitUnlessStopped(milliseconds); };
}

FacebookDataStreamer::~FacebookDataStreamer()
{
    stop();
}

void FacebookDataStreamer::setSource(FacebookIntegrationBase* records, PhotoRequest request)
{
    mRecords = records;
    mRequest = std::move(request);
}

void FacebookDataStreamer::setPause(Pause pause)
{
    mPause = std::move(pause);
}

void FacebookDataStreamer::start()
{
    if (mStarted.load() || mStopRequested.load())
        return;
    // Without a source of its own the worker walks the social integration's
    // records, taken once here; with no integration it only idles.
    if (mRecords == nullptr) {
        if (FacebookIntegration* integration = FacebookIntegration::getInstanceUnchecked()) {
            mRecords = integration;
            mRequest = [integration](uint64_t id, ZK::Sprite** out, int width, int height) {
                return integration->getUserPhoto(id, out, width, height);
            };
        }
    }
    mStarted = true;
    if (mThread.start(&FacebookDataStreamer::runEntry, this))
        mStarted = false;
}

void FacebookDataStreamer::stop()
{
    if (!mStarted.load() || mStopRequested.load())
        return;
    {
        // Set under the pause's lock, so a worker about to wait sees it.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStopRequested = true;
    }
    // Wakes a pausing worker at once instead of letting the destroy step wait
    // out its sleep.
    mWake.notify_all();
    mThread.join();
    mStarted = false;
}

void FacebookDataStreamer::waitUnlessStopped(int milliseconds)
{
    if (milliseconds <= 0) {
        ZK::Thread::sleep(0);
        return;
    }
    std::unique_lock<std::mutex> lock(mWakeMutex);
    mWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mStopRequested.load(); });
}

void FacebookDataStreamer::runEntry(void* self)
{
    static_cast<FacebookDataStreamer*>(self)->run();
}

void FacebookDataStreamer::run()
{
    while (!mStopRequested.load()) {
        int loaded = 0;
        if (mRecords != nullptr && mRecords->isUserReady() && mRecords->areFriendsReady()) {
            processPhotos(kUnload);
            loaded = processPhotos(kLoad);
        }
        mPause(loaded != 0 ? 0 : kIdlePauseMs);
    }
}

void FacebookDataStreamer::collectUsers(std::vector<FacebookUser*>& out, int kind)
{
    out.clear();
    FacebookUser& user = mRecords->getUser();
    {
        ZK::ScopedLock lock(&user.mutex);
        if (passes(user, kind))
            out.push_back(&user);
    }
    for (FacebookUser* other : mRecords->getFriends()) {
        ZK::ScopedLock lock(&other->mutex);
        if (passes(*other, kind))
            out.push_back(other);
    }
}

int FacebookDataStreamer::processPhotos(int kind)
{
    if (mRecords == nullptr)
        return 0;
    std::vector<FacebookUser*> candidates;
    candidates.reserve(kCandidateReserve);
    FacebookUser& current = mRecords->getUser();
    auto* sprites = ZK::SpriteManagerS::getInstance();

    if (kind != kLoad) {
        ZK::ScopedLock userLock(&current.mutex);
        ZK::ScopedLock friendsLock(mRecords->getFriendsMutex());
        collectUsers(candidates, kind);
        for (FacebookUser* user : candidates) {
            ZK::ScopedLock lock(&user->mutex);
            user->releasePhoto();
            user->photoLoaded = 0;
        }
        return 0;
    }

    uint64_t id = 0;
    {
        ZK::ScopedLock userLock(&current.mutex);
        ZK::ScopedLock friendsLock(mRecords->getFriendsMutex());
        collectUsers(candidates, kind);
        if (!candidates.empty()) {
            id = candidates.back()->id;
            candidates.pop_back();
        }
    }
    if (id != 0 && mRequest) {
        // No lock is held while the back end works on the picture.
        ZK::Sprite* photo = nullptr;
        const FacebookPhotoSize& size = mRecords->getPhotoSize();
        if (mRequest(id, &photo, size.width, size.height) == 0 && photo != nullptr) {
            ZK::ScopedLock userLock(&current.mutex);
            ZK::ScopedLock friendsLock(mRecords->getFriendsMutex());
            FacebookUser* user = mRecords->findUser(id);
            bool kept = false;
            if (user != nullptr) {
                ZK::ScopedLock lock(&user->mutex);
                // A user that holds a picture already (another record of the
                // same id was fetched) keeps it: overwriting would lose it.
                if (user->photo == nullptr) {
                    user->photo = photo;
                    user->photoLoaded = 1;
                    kept = true;
                }
            }
            // Removed while it was fetched: the picture goes back.
            if (!kept)
                sprites->destroy(photo);
        }
    }
    return static_cast<int>(candidates.size());
}
