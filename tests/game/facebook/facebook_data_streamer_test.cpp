#include "facebook/facebook_data_streamer.h"

#include "streamer_back_end.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using ZKTest::PauseRecorder;
using ZKTest::StreamerBackEnd;

class FacebookDataStreamerTest : public testing::Test
{
protected:
    ZKTest::SpriteManagerScope sprites;
    StreamerBackEnd backEnd;
    PauseRecorder recorder;
    std::unique_ptr<FacebookDataStreamer> streamer = std::make_unique<FacebookDataStreamer>();

    void useBackEnd() { streamer->setSource(&backEnd, backEnd.request()); }
};

TEST_F(FacebookDataStreamerTest, StartsOneThreadAndNoneAfterAStop)
{
    useBackEnd();
    streamer->setPause(recorder.pause());
    streamer->start();
    streamer->start();
    ASSERT_TRUE(recorder.waitFor(20));
    EXPECT_EQ(recorder.threadCount(), 1u);
    EXPECT_TRUE(streamer->isStarted());

    streamer->stop();
    EXPECT_FALSE(streamer->isStarted());
    const size_t afterStop = recorder.pauses().size();
    streamer->start();
    EXPECT_FALSE(streamer->isStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.pauses().size(), afterStop);
    // A second stop is harmless.
    streamer->stop();
}

// Cycles that find nothing to load pause 250 ms, touch no record and ask the
// back end for nothing.
TEST_F(FacebookDataStreamerTest, IdleCyclesPauseAQuarterSecondAndTouchNothing)
{
    struct Case
    {
        const char* name;
        bool open;
        std::vector<uint64_t> friends;
    } cases[] = {
        // Closed: the records are not ready, although a friend wants a picture.
        {"closed", false, {5}},
        // Only the current user, whose id 0 is never fetched.
        {"only the current user", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamerBackEnd records;
        PauseRecorder pauses;
        FacebookDataStreamer worker;
        records.open(0, c.friends);
        records.setReady(c.open);
        const size_t before = sprites.count();
        worker.setSource(&records, records.request());
        worker.setPause(pauses.pause());
        worker.start();
        ASSERT_TRUE(pauses.waitFor(10));
        worker.stop();
        for (int pause : pauses.pauses())
            EXPECT_EQ(pause, 250);
        EXPECT_TRUE(records.requestedIds().empty());
        EXPECT_EQ(sprites.count(), before);
        for (FacebookUser* record : records.getFriends())
            EXPECT_EQ(record->photo, nullptr);
    }
}

TEST_F(FacebookDataStreamerTest, FetchesFromTheEndOfTheListAndRetriesAFailedUserFirst)
{
    struct Case
    {
        const char* name;
        std::set<uint64_t> failing;
        std::vector<uint64_t> requested;  // over four cycles
        std::vector<int> left;            // each cycle's result
    } cases[] = {
        {"all succeed", {}, {3, 2, 1}, {3, 2, 1, 0}},
        // The failed user stays the last candidate and is asked for again;
        // the others wait behind it.
        {"last fails", {3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
        {"first fails", {1}, {3, 2, 1, 1}, {3, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamerBackEnd records;
        records.open(0, {1, 2, 3});
        records.failing = c.failing;
        FacebookDataStreamer worker;
        worker.setSource(&records, records.request());
        std::vector<int> left;
        for (int cycle = 0; cycle < 4; ++cycle)
            left.push_back(worker.processPhotos(1));
        EXPECT_EQ(records.requestedIds(), c.requested);
        EXPECT_EQ(left, c.left);
        for (FacebookUser* record : records.getFriends()) {
            const bool failed = c.failing.count(record->id) != 0;
            const bool reached = std::count(c.requested.begin(), c.requested.end(), record->id) != 0;
            EXPECT_EQ(record->photoLoaded != 0, reached && !failed) << record->id;
            EXPECT_EQ(record->photo != nullptr, reached && !failed) << record->id;
        }
        for (const auto& size : records.sizes)
            EXPECT_EQ(size, (std::pair<int, int>{64, 64}));
    }
}

TEST_F(FacebookDataStreamerTest, UnloadPassesGiveBackUnwantedOrAllPictures)
{
    useBackEnd();
    backEnd.open(0, {1, 2, 3});
    while (streamer->processPhotos(1) != 0) {
    }
    const size_t loaded = sprites.count();
    backEnd.friendAt(1)->photoWanted = false;

    EXPECT_EQ(streamer->processPhotos(0), 0);
    EXPECT_EQ(sprites.count(), loaded - 1);
    EXPECT_EQ(backEnd.friendAt(1)->photo, nullptr);
    EXPECT_FALSE(backEnd.friendAt(1)->photoLoaded);
    EXPECT_NE(backEnd.friendAt(0)->photo, nullptr);
    // Nothing wants the unloaded picture back.
    EXPECT_EQ(streamer->processPhotos(1), 0);
    EXPECT_EQ(backEnd.requestedIds().size(), 3u);

    EXPECT_EQ(streamer->processPhotos(2), 0);
    EXPECT_EQ(sprites.count(), loaded - 3);
    for (FacebookUser* record : backEnd.getFriends())
        EXPECT_FALSE(record->photoLoaded);
}

TEST_F(FacebookDataStreamerTest, AUserRemovedDuringItsFetchGetsNoPicture)
{
    useBackEnd();
    backEnd.open(0, {1, 2, 3});
    const size_t before = sprites.count();
    // The main thread drops the friend while the back end works on its picture.
    backEnd.beforeAnswer = [&](uint64_t id) {
        if (id == 3)
            backEnd.removeFriend(2);
    };
    // Left: the current user and the two friends before it.
    EXPECT_EQ(streamer->processPhotos(1), 3);
    EXPECT_EQ(backEnd.requestedIds(), (std::vector<uint64_t>{3}));
    EXPECT_EQ(sprites.count(), before);
    for (FacebookUser* record : backEnd.getFriends())
        EXPECT_EQ(record->photo, nullptr);
}

TEST_F(FacebookDataStreamerTest, AFetchForAnIdWhoseFirstRecordHasAPictureIsGivenBack)
{
    useBackEnd();
    // Two records of id 2: the later one is the candidate, the lookup finds the
    // earlier one, which holds a picture already.
    backEnd.open(0, {2, 2});
    ZK::Sprite* first = ZK::SpriteManagerS::getInstance()->createFromTexture(nullptr);
    backEnd.friendAt(0)->photo = first;
    backEnd.friendAt(0)->photoLoaded = true;
    const size_t before = sprites.count();

    EXPECT_EQ(streamer->processPhotos(1), 1);
    EXPECT_EQ(backEnd.requestedIds(), (std::vector<uint64_t>{2}));
    EXPECT_EQ(backEnd.friendAt(0)->photo, first);
    EXPECT_EQ(sprites.count(), before);
    EXPECT_EQ(backEnd.friendAt(1)->photo, nullptr);
}

// Each idle pause is stretched to 250 s: only a wake-up ends it in time,
// whether the streamer is stopped or deleted (the application's destroy step).
TEST_F(FacebookDataStreamerTest, StoppingOrDeletingWakesTheWorkerFromItsPause)
{
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deleted" : "stopped");
        StreamerBackEnd records;
        PauseRecorder pauses;
        records.open(0, {1});
        auto worker = std::make_unique<FacebookDataStreamer>();
        worker->setSource(&records, records.request());
        worker->setPause(pauses.pause(worker.get(), 1000));
        worker->start();
        // A pause of 0 after the friend's fetch, then an idle one.
        ASSERT_TRUE(pauses.waitFor(2));
        const auto before = std::chrono::steady_clock::now();
        if (deleting)
            worker.reset();
        else
            worker->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
        EXPECT_EQ(pauses.pauses(), (std::vector<int>{0, 250}));
        // The one friend's picture was fetched in the only cycle.
        EXPECT_EQ(records.requestedIds(), (std::vector<uint64_t>{1}));
        EXPECT_NE(records.friendAt(0)->photo, nullptr);
    }
}

} // namespace
