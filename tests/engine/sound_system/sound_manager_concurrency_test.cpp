/*
 * Tests the sound manager under several threads. The first test holds a load in the middle of its
 * file read: a gate blocks the reading thread, a reader hands out files that wait at that gate,
 * and the test uses the pause to make other calls. The second lets six workers load, play and
 * release a shared set of names while the main thread updates, then compares names, ids and voices
 * once the workers have joined. The gate must be opened before the loader is joined, or the join
 * would never return.
 */
#include "sound_test_support.h"

#include "file_system.h"
#include "sound_system/sound_resource_oal.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using ZKTest::MediaSoundFixture;

namespace {

// Holds readers back until it is opened.
class Gate
{
public:
    // Counts the caller in and wakes waitForWaiters before it blocks. Waiting on mOpen rather than
    // on the signal alone lets a reader that comes after open() go straight through.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mWaiting;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    bool waitForWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mWaiting >= count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mWaiting = 0;
    bool mOpen = false;
};

// A file whose reads wait at the gate: a slow disk.
class GatedFile : public ZK::File
{
public:
    GatedFile(const std::string& bytes, Gate* gate) : mBytes(bytes), mGate(gate) {}
    int read(void* buffer, int count) override
    {
        mGate->pass();
        const int n = std::min<int>(count, static_cast<int>(mBytes.size() - mPosition));
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(n));
        mPosition += static_cast<std::size_t>(n);
        return n;
    }
    int close() override { return 0; }
    int getSize() override { return static_cast<int>(mBytes.size()); }
    int tell() override { return static_cast<int>(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    std::string mBytes;
    std::size_t mPosition = 0;
    Gate* mGate;
};

// Serves the paths under "/gated/" as gated files of one sound.
class GatedReader : public ZK::FileReader
{
public:
    GatedReader(const std::string& bytes, Gate* gate) : mBytes(bytes), mGate(gate) {}
    ZK::File* open(const std::string& path) override
    {
        // rfind from position 0 tests for a prefix. Null means the path is not this reader's; the
        // sound "other" still loads in the same test.
        if (path.rfind("/gated/", 0) != 0)
            return nullptr;
        return new GatedFile(mBytes, mGate);
    }

private:
    std::string mBytes;
    Gate* mGate;
};

class SoundManagerConcurrencyTest : public MediaSoundFixture
{
protected:
    Gate mGate;
};

} // namespace

// While one thread's load waits for its file, the lock is free: the frame
// update and other loads go on, the waiting load's id and name stay reserved.
TEST_F(SoundManagerConcurrencyTest, LoadLetsTheLockGoWhileReadingTheFile)
{
    addSound("other");
    mFiles->addReader(new GatedReader(ZKTest::makeOgg(9000, 2), &mGate));
    mFiles->setFileLocation("slow", "/gated/slow.ogg", "default");

    std::atomic<unsigned> slowId{0};
    std::thread loader([&] { slowId = load("slow", 1, 1.0f, true, 0); });
    ASSERT_TRUE(mGate.waitForWaiters(1)) << "the load never reached the file";

    // Runs on a thread of its own so that a manager that stayed locked shows up as a timeout,
    // where a direct call would hang the test.
    auto others = std::async(std::launch::async, [&] {
        mSound->update();
        const unsigned other = load("other", 0, 1.0f, false, 0);
        const unsigned voice = mSound->createAndPlay(other);
        const unsigned again = load("slow", 0, 1.0f, false, 0);
        const unsigned retained = mSound->retainResource(SoundDescription("slow", 0, 1.0f, false, 0));
        return std::vector<unsigned>{other, voice, again, retained};
    });
    const bool finished = others.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Opened before any check of the result: the loader can then finish and be joined, and if the
    // other calls were stuck behind it they get free too.
    mGate.open();
    loader.join();
    ASSERT_TRUE(finished) << "the manager stayed locked while a file was read";
    const std::vector<unsigned> results = others.get();
    EXPECT_EQ(results[0], 2u) << "id 1 is reserved by the waiting load";
    EXPECT_NE(results[1], 0u);
    EXPECT_EQ(results[2], 0u) << "a second load of a name being loaded";
    EXPECT_EQ(results[3], 0u) << "not loaded yet";

    EXPECT_EQ(slowId.load(), 1u);
    EXPECT_EQ(mSound->retainResource(SoundDescription("slow", 0, 1.0f, false, 0)), 1u);
    // 9000 frames make a chunk of 8192 and one of 808. The group is the 1 of the waiting load, not
    // the 0 of the refused second one.
    EXPECT_EQ(mSound->findResource(1)->getChunkCount(), 2);
    EXPECT_EQ(mSound->findResource(1)->getGroup(), 1);
}

// Several loading threads load, retain, play, stop and release sounds at once
// while the main thread runs the frame update: every name ends with at most
// one resource, and all voices are freed at the end.
TEST_F(SoundManagerConcurrencyTest, ThreadsLoadAndPlayAtOnce)
{
    constexpr int kNames = 12;
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::vector<std::string> names;
    std::string table = "SoundResources = {\n";
    for (int i = 0; i < kNames; ++i) {
        names.push_back("sound" + std::to_string(i));
        addSound(names.back(), 1500 + 500 * i, 1 + i % 2);
        table += "  { filename = \"" + names.back() + "\", group = " + std::to_string(i % 3) + " },\n";
    }
    addFile("table_lua", table + "}\n");

    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Threads 0 to 5 start at names 0, 7, 2, 9, 4 and 11 and step through all twelve,
                // so in step they use different names and can meet on one as soon as they drift
                // apart.
                const std::string& name = names[static_cast<std::size_t>((t * 7 + round) % kNames)];
                const SoundDescription description(name, round % 3, 0.8f, round % 5 == 0, static_cast<unsigned>(t));
                // Another thread may load the name, or be loading it, between these two calls; the
                // load then answers 0, and the calls that follow have to cope with an id and a
                // voice of 0.
                unsigned id = mSound->retainResource(description);
                if (id == 0)
                    id = mSound->loadResource(description);
                const unsigned voice = mSound->createAndPlay(id);
                mSound->setVolume(voice, 0.5f);
                mSound->isPlaying(voice);
                if (round % 3 == 0)
                    mSound->stop(voice);
                if (round % 7 == t)
                    mSound->createAndPlay(names[static_cast<std::size_t>(round % kNames)]);
                if (round % 11 == 0)
                    mSound->setGroupVolume(round % 3, 0.9f);
                if (t == 0 && round % 10 == 0)
                    mSound->loadResourceList("table_lua", "default");
                mSound->releaseResource(id);
            }
            --running;
        });
    }
    while (running.load() > 0) {
        mSound->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& worker : workers)
        worker.join();

    std::set<unsigned> ids;
    int loadedNames = 0;
    for (const std::string& name : names) {
        const unsigned id = mSound->retainResource(SoundDescription(name, 0, 1.0f, false, 0));
        if (id == 0)
            continue;
        ++loadedNames;
        EXPECT_TRUE(ids.insert(id).second) << "two names share id " << id;
        mSound->releaseResource(id);
    }
    int resources = 0;
    // Counts the occupied ids apart from the names. If two loads of one name had both gone
    // through, there would be a resource that no name leads to, and this count would be higher.
    for (unsigned id = 0; id < ZK::SoundManager::kMaxResources; ++id)
        if (mSound->findResource(id) != nullptr)
            ++resources;
    EXPECT_EQ(resources, loadedNames) << "a resource without its name: two loads of one name";

    mSound->stopAll();
    // A stopped voice is kept for kMinimumAge updates and freed by the next.
    for (int i = 0; i < ZK::SoundManager::kMinimumAge + 1; ++i)
        mSound->update();
    for (unsigned handle = 0; handle < ZK::SoundManager::kMaxSounds; ++handle)
        EXPECT_EQ(mSound->findSound(handle), nullptr) << handle;
}
