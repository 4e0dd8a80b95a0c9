#include "facebook/facebook_data_streamer.h"

#include "social_fixture.h"
#include "streamer_back_end.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::PauseRecorder;
using ZKTest::StreamerBackEnd;

// Sessions open and close on the main thread while the worker fetches and
// gives back pictures of the same records; the thread sanitizer watches.
TEST(FacebookDataStreamerConcurrencyTest, AHundredSessionsOpenAndCloseWhileTheWorkerRuns)
{
    ZKTest::SpriteManagerScope sprites;
    const size_t before = sprites.count();
    StreamerBackEnd records;
    // Every third friend's picture fails, so some cycles go on without a pause.
    records.failing = {3, 6, 9};
    PauseRecorder pauses;
    {
        FacebookDataStreamer worker;
        worker.setSource(&records, records.request());
        worker.setPause(pauses.pause());
        worker.start();
        std::vector<uint64_t> ids;
        for (uint64_t id = 1; id <= 10; ++id)
            ids.push_back(id);
        for (int session = 0; session < 100; ++session) {
            records.open(0, ids);
            // Some pictures go unwanted while the worker walks the list.
            for (size_t i = 0; i < ids.size(); i += 4) {
                FacebookUser* record = records.friendAt(i);
                ZK::ScopedLock lock(&record->mutex);
                record->photoWanted = false;
            }
            ASSERT_TRUE(pauses.waitFor(pauses.pauses().size() + 2));
            records.close();
        }
        worker.stop();
    }
    EXPECT_FALSE(records.requestedIds().empty());
    // Every picture fetched went to a record and back, or straight back.
    EXPECT_EQ(sprites.count(), before);
}


// The game's own integration over its local back end: the streamer walks its
// records while a hundred sessions open (user and 29 friends made) and close
// (all deleted) on the main thread.
class FacebookDataStreamerSessionConcurrencyTest : public ZKTest::SocialFixture
{
};

TEST_F(FacebookDataStreamerSessionConcurrencyTest, AHundredLocalSessionsOpenAndCloseWhileTheWorkerRuns)
{
    PauseRecorder pauses;
    // The integration made the streamer idle; the first session starts it.
    FacebookDataStreamer* worker = FacebookDataStreamer::getInstance();
    ASSERT_FALSE(worker->isStarted());
    worker->setPause(pauses.pause());
    for (int session = 0; session < 100; ++session) {
        integration->openSession();
        ASSERT_EQ(integration->getFriends().size(), 29u);
        ASSERT_TRUE(pauses.waitFor(pauses.pauses().size() + 2));
        integration->closeSession();
    }
    FacebookDataStreamer::destroyInstance();
    // The local back end gives no picture and the current user's id 0 is never
    // asked for: every cycle idles.
    for (int pause : pauses.pauses())
        EXPECT_EQ(pause, 250);
    EXPECT_EQ(pauses.threadCount(), 1u);
}

} // namespace
