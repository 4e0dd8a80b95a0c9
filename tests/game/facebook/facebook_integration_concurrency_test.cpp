#include "facebook/facebook_integration.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using FacebookIntegrationConcurrencyTest = ZKTest::SocialFixture;

// A reader on a second thread as the photo worker reads: the ready flags
// without a lock, the records under the lock order (the player's mutex, the
// friends mutex, a friend's own), while the main thread opens and closes
// sessions that build and free the records.
TEST_F(FacebookIntegrationConcurrencyTest, RecordsAndReadyFlagsAreSharedRaceFree)
{
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (!integration->isUserReady() || !integration->areFriendsReady()) {
                std::this_thread::yield();
                continue;
            }
            ZK::ScopedLock userLock(&integration->getUser().mutex);
            ZK::ScopedLock friendsLock(integration->getFriendsMutex());
            // Built and freed whole under the friends mutex.
            const size_t count = integration->getFriends().size();
            if (count != 0 && count != 29)
                ADD_FAILURE() << "a list of " << count << " friends";
            for (FacebookUser* user : integration->getFriends()) {
                ZK::ScopedLock lock(&user->mutex);
                if (user->photoLoaded != 0 && user->photo == nullptr)
                    ADD_FAILURE() << "a loaded record without its picture";
            }
            if (count == 29 && integration->findUser(3) == nullptr)
                ADD_FAILURE() << "friend 3 missing from a ready list";
            walks.fetch_add(1);
        }
    });
    for (int i = 0; i < 100; ++i) {
        integration->openSession();
        std::this_thread::yield();
        integration->closeSession();
    }
    integration->openSession();
    while (walks.load() == 0)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(integration->getFriends().size(), 29u);
}

} // namespace
