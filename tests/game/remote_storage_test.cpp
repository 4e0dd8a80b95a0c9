/*
 * Runs a RemoteStorage through registration, queries, uploads and frame updates, with two counting
 * listeners attached whose totals are checked only at the end.
 */
#include "remote_storage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tallies callbacks and ignores the user id, so one check after the last step covers the whole
// test.
class CountingListener : public RemoteStorageListener
{
public:
    void onUserChanged() override { ++changes; }
    void onUserDataReceived(const UserId&) override { ++data; }
    int changes = 0;
    int data = 0;
};

// The local imitation: never connected, user 0, every answer empty, and
// nothing it is sent or any number of frames ever reaches its listeners.
TEST(RemoteStorageTest, TheLocalImitationAnswersEmptyAndNeverCallsItsListeners)
{
    RemoteStorage remote;
    CountingListener first;
    CountingListener second;
    remote.addListener(&first);
    remote.addListener(&second);
    // A repeated listener and a null one must both leave the list unchanged: four calls, two
    // entries.
    remote.addListener(&first);
    remote.addListener(nullptr);
    EXPECT_EQ(remote.getListeners(), (std::vector<RemoteStorageListener*>{&first, &second}))
        << "each listener once, in order";

    EXPECT_FALSE(remote.isConnected());
    EXPECT_TRUE(remote.getUserId().isZero());
    EXPECT_TRUE(remote.getUserResults(UserId(7, 0)).empty());
    EXPECT_TRUE(remote.getTransactions().empty());
    remote.submitLevelResult({3, 1200});
    remote.submitTransaction({100, 5});
    remote.clearRemoteProgress();
    // Updates follow the uploads, so a callback put off to a later frame would be counted too.
    for (int i = 0; i < 10; ++i)
        remote.update(0.5f);
    EXPECT_TRUE(remote.getUserResults(UserId(7, 0)).empty()) << "uploads are not kept";
    EXPECT_TRUE(remote.getTransactions().empty());
    // The counters only go up, so a zero sum means each of the four is zero.
    EXPECT_EQ(first.changes + first.data + second.changes + second.data, 0);
}

} // namespace
