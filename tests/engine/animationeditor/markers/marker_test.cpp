/*
 * Drives markers through a small scene and checks the clocks, play states and notices that come
 * out. A marker holds tracks, which name a node and a frame range; playing it starts those nodes,
 * and updating the root advances both the nodes and the marker until the marker finishes and tells
 * its listeners. The fixture supplies the tree, its keys and one counting listener. The remaining
 * tests cover pausing, reversing, cloning, detaching nodes and listeners that change or delete
 * things while they are being told.
 */
#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::Marker;
using ZK::Vector2;

// Counts notices and remembers the marker of the latest one. With removeSelf set it unregisters
// from inside the callback, so the marker's listener list changes in the middle of a notification.
struct CountingListener : AE::MarkerListener
{
    void onMarkerFinished(Marker* marker) override
    {
        ++count;
        last = marker;
        if (removeSelf)
            marker->removeListener(this);
    }
    int count = 0;
    Marker* last = nullptr;
    bool removeSelf = false;
};

// A root with a child "n" whose posX runs 0 -> 48 over frames 0 -> 48, and a
// marker "m" on the root.
class MarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ISceneNode>();
        root->setName("root");
        node = new ISceneNode;
        node->setName("n");
        root->addChild(node, true);
        child = new ISceneNode;
        child->setName("c");
        node->addChild(child, true);
        // Both nodes get the same keys, so a node's x equals its current frame. The clock runs at
        // 24 frames a second: after 0.75 s the node is at frame 18 and x is 18.
        for (ISceneNode* n : {node, child}) {
            n->addKeyFrame(0, Vector2(0, 0), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
            n->addKeyFrame(48, Vector2(48, 0), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
        }
        marker = new Marker("m");
        root->addMarker(marker);
        marker->addListener(&listener);
    }
    // In seconds, not frames: frame 10 reads as 10/24.
    float nodeTime() const { return node->getAnimation()->getTime(); }
    // Updates the scene `count` times by `dt` and returns the notices seen.
    int run(int count, float dt)
    {
        // The result is the listener's total since the fixture was set up, not the notices of this
        // call, so a second notice in a later run shows up as 2.
        for (int i = 0; i < count; ++i)
            root->update(dt);
        return listener.count;
    }

    std::unique_ptr<ISceneNode> root;
    ISceneNode* node = nullptr;
    ISceneNode* child = nullptr;
    Marker* marker = nullptr;
    CountingListener listener;
};

TEST_F(MarkerTest, NotifiesOnceWhenTheClockReachesTheEnd)
{
    // After the node come the first frame, the last frame, the recursive flag and the looped flag.
    // Frames 0 to 24 last one second, which is four updates of 0.25 s.
    marker->addTrack(node, 0, 24, false, false);
    EXPECT_EQ(marker->getState(), Marker::kStopped);
    marker->play(true);
    EXPECT_TRUE(marker->isPlaying());
    EXPECT_TRUE(node->isPlaying());
    EXPECT_EQ(run(3, 0.25f), 0);
    EXPECT_NEAR(node->getPosition().x, 18.0f, 1e-3f);
    EXPECT_EQ(run(1, 0.25f), 1) << "the update that reaches 1 s";
    EXPECT_EQ(listener.last, marker);
    EXPECT_EQ(marker->getState(), Marker::kFinished);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_NEAR(nodeTime(), 1.0f, 1e-6f);
    // Two more seconds pass, long enough for a second notice if the finished state did not hold it
    // back. The node also stays at frame 24 although its keys run on to 48.
    EXPECT_EQ(run(8, 0.25f), 1) << "never again for this play";
    EXPECT_NEAR(node->getPosition().x, 24.0f, 1e-3f);

    // A restart plays from `from` again and tells once more.
    marker->play(true);
    // Exactly 0, because the restart rewinds the node before any update has run.
    EXPECT_EQ(nodeTime(), 0.0f);
    EXPECT_EQ(run(4, 0.25f), 2);
}

TEST_F(MarkerTest, ABackwardsTrackEndsAtItsLastFrame)
{
    // A first frame above the last one makes the track run backwards. It starts at 10/24, about
    // 0.417 s; one update leaves about 0.167 s, and the second would pass 0, so the clock is held
    // there.
    marker->addTrack(node, 10, 0, false, false);
    marker->play(true);
    EXPECT_TRUE(node->isReversed());
    EXPECT_NEAR(nodeTime(), 10.0f / 24.0f, 1e-6f);
    EXPECT_EQ(run(1, 0.25f), 0);
    EXPECT_LT(nodeTime(), 10.0f / 24.0f);
    EXPECT_EQ(run(1, 0.25f), 1);
    EXPECT_EQ(nodeTime(), 0.0f);
    EXPECT_EQ(node->getPosition().x, 0.0f);
}

TEST_F(MarkerTest, APausedMarkerResumesWithItsRemainingTime)
{
    marker->addTrack(node, 0, 24, false, false);
    marker->play(true);
    run(2, 0.25f);
    // An unforced stop in the middle of a play pauses it: half of the one-second track is done and
    // 0.5 s is still owed.
    marker->stop(false);
    EXPECT_EQ(marker->getState(), Marker::kPaused);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_EQ(run(4, 0.25f), 0) << "paused time does not count";
    EXPECT_NEAR(nodeTime(), 0.5f, 1e-6f);
    // Passing false continues from the paused position, whereas play(true) would rewind to the
    // first frame.
    marker->play(false);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_NEAR(nodeTime(), 0.5f, 1e-6f) << "resumes where it stopped";
    EXPECT_EQ(run(1, 0.25f), 0);
    EXPECT_EQ(run(1, 0.25f), 1) << "0.5 s after the resume";

    // A stop before any time passed is a plain stop.
    Marker fresh("fresh");
    // This marker belongs to no node and is never updated, so no time passes between play and stop
    // and there is nothing to resume.
    fresh.addTrack(child, 0, 24, false, false);
    fresh.play(true);
    fresh.stop(false);
    EXPECT_EQ(fresh.getState(), Marker::kStopped);
}

TEST_F(MarkerTest, LoopedAndOpenTracksFinishAtTheFirstUpdate)
{
    // Neither track has an end to wait for: the first loops and the second has -1 as its last
    // frame, which leaves it open. The marker therefore finishes at once while both nodes go on
    // playing.
    marker->addTrack(node, 0, 12, false, true);
    marker->addTrack(child, 6, -1, false, false);
    marker->play(true);
    // The start frame is 6, so the clock begins at 6/24 = 0.25 s.
    EXPECT_NEAR(child->getAnimation()->getTime(), 0.25f, 1e-6f);
    EXPECT_EQ(run(1, 0.25f), 1);
    EXPECT_EQ(marker->getState(), Marker::kFinished);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    // The looped track wraps back to `from` with the time it overran.
    run(1, 0.375f);
    // The clock stood at 0.25 s and gained 0.375 s, giving 0.625 s. The loop is 12 frames or 0.5 s
    // long, so 0.125 s remains after the wrap.
    EXPECT_NEAR(nodeTime(), 0.125f, 1e-5f);
    EXPECT_EQ(run(4, 0.25f), 1);
    // A non-forced stop leaves looped and open tracks playing.
    marker->stop(false);
    EXPECT_TRUE(node->isPlaying());
    // The forced stop also reaches the nodes that the finished marker had left running.
    marker->stop(true);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_FALSE(child->isPlaying());
}

TEST_F(MarkerTest, SkippingToTheEndTellsNobody)
{
    // The track is recursive here, so the child of the node is played and stopped along with it.
    marker->addTrack(node, 0, 24, true, false);
    marker->resume(); // nothing played yet: starts, then jumps to the end
    EXPECT_EQ(marker->getState(), Marker::kFinished);
    EXPECT_NEAR(nodeTime(), 1.0f, 1e-6f);
    EXPECT_NEAR(node->getPosition().x, 24.0f, 1e-3f);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_EQ(child->getAnimation()->getTime(), 0.0f) << "the paused track's descendants are stopped";
    // The count stays 0 even though the state is already finished: a skip settles the marker
    // without a notice, and later updates do not make up for it.
    EXPECT_EQ(run(8, 0.25f), 0);

    marker->play(true);
    run(1, 0.25f);
    // Skipping halfway through a play behaves the same. The 0.75 s still owed is dropped, so the
    // two seconds that follow bring no notice.
    marker->skipToEnd();
    EXPECT_EQ(run(8, 0.25f), 0);
    EXPECT_NEAR(nodeTime(), 1.0f, 1e-6f);
}

TEST_F(MarkerTest, ListenersMayRemoveThemselvesWhileTold)
{
    CountingListener second;
    // The fixture's listener was registered first, so its removal happens before the second
    // listener is told. The second one must still get its notice.
    listener.removeSelf = true;
    marker->addListener(&second);
    marker->addListener(&second);
    // Six frames last 0.25 s, so two updates of 0.25 s are more than enough to finish.
    marker->addTrack(node, 0, 6, false, false);
    marker->play(true);
    run(2, 0.25f);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(second.count, 1) << "added once, told once";
    marker->play(true);
    run(2, 0.25f);
    EXPECT_EQ(listener.count, 1) << "it removed itself";
    EXPECT_EQ(second.count, 2);
    // The marker lives on in the fixture's tree after this local listener is gone, so it has to be
    // unregistered here or the marker would keep a dangling pointer.
    marker->removeListener(&second);
}

// A listener that deletes the whole scene when the marker ends.
TEST(MarkerDeletionTest, AListenerMayDeleteTheSceneOfTheMarker)
{
    // Deleting the root destroys the marker whose update is still running, so that update must not
    // touch its own members after the notice.
    struct Deleter : AE::MarkerListener
    {
        void onMarkerFinished(Marker*) override
        {
            delete root;
            root = nullptr;
        }
        ISceneNode* root = nullptr;
    } deleter;
    // Raw pointers are used because the listener does the deleting; a smart pointer or a local
    // node would free the scene twice.
    auto* root = new ISceneNode;
    auto* node = new ISceneNode;
    root->addChild(node, true);
    node->addKeyFrame(0, Vector2(), 0, 0, 1, 1, ZK::Color(), Vector2(), Matrix3());
    node->addKeyFrame(6, Vector2(), 0, 0, 1, 1, ZK::Color(), Vector2(), Matrix3());
    auto* marker = new Marker("m");
    root->addMarker(marker);
    marker->addTrack(node, 0, 6, false, false);
    marker->addListener(&deleter);
    deleter.root = root;
    marker->play(true);
    // The marker is updated directly rather than through the root, so no walk over the tree is
    // under way when the tree is deleted. One second is well past the 0.25 s of the track.
    marker->update(1.0f);
    EXPECT_EQ(deleter.root, nullptr);
}

TEST_F(MarkerTest, TracksFollowTheTree)
{
    marker->addTrack(node, 0, 24, false, false);
    // The node already has a track, so this one is dropped and the first keeps its range, as the
    // last frame of 24 checked below shows.
    marker->addTrack(node, 5, 6, false, false);
    marker->addTrack(nullptr, 0, 1, false, false);
    marker->addTrack(child, 0, 24, false, false);
    EXPECT_EQ(marker->getTrackCount(), 2) << "one track per node, none for null";
    ASSERT_NE(marker->getTrack(0), nullptr);
    EXPECT_EQ(marker->getTrack(0)->to, 24);
    // An index past the last track gives null instead of failing.
    EXPECT_EQ(marker->getTrack(2), nullptr);

    // A marker of the child itself keeps its track of the grandchild.
    auto* own = new Marker("own");
    node->addMarker(own);
    own->addTrack(child, 0, 1, false, false);

    // Detaching a subtree drops its tracks from the markers above it.
    node->setParent(nullptr, true);
    // The track of the child goes as well, although the child is still attached to the detached
    // node: the whole subtree has left the root.
    EXPECT_EQ(marker->getTrackCount(), 0);
    EXPECT_EQ(own->getTrackCount(), 1);
    // The detached node is no longer the root's to delete. From here the fixture's node and child
    // pointers are dangling.
    delete node;
}

TEST_F(MarkerTest, ClonesLookTheNodesUpByName)
{
    marker->addTrack(node, 0, 24, true, false);
    marker->addTrack(child, 3, 9, false, true);
    marker->addTrack(root.get(), -1, -1, false, false); // not valid: never copied
    ISceneNode other;
    other.setName("other");
    auto* n = new ISceneNode;
    n->setName("n");
    other.addChild(n, true);
    // The clone is not added to the other node, so the test owns it and has to free it.
    std::unique_ptr<Marker> copy(marker->clone(&other));
    EXPECT_EQ(copy->getName(), "m");
    ASSERT_EQ(copy->getTrackCount(), 1) << "the track of c has no node in the copy";
    EXPECT_EQ(copy->getTrack(0)->node, n);
    EXPECT_TRUE(copy->getTrack(0)->recursive);
    EXPECT_EQ(copy->getState(), Marker::kStopped);

    // A cloned scene carries its markers against its own nodes.
    ISceneNode* sceneCopy = root->clone(nullptr);
    ASSERT_EQ(sceneCopy->getMarkersCount(), 1);
    Marker* copied = sceneCopy->getMarkerAt(0);
    // Both valid tracks survive because the copied tree has nodes called "n" and "c"; the track
    // with -1 at both ends is left out.
    EXPECT_EQ(copied->getTrackCount(), 2);
    EXPECT_EQ(copied->getTrack(0)->node, sceneCopy->findChild("n"));
    delete sceneCopy;
}

TEST_F(MarkerTest, ReversingTurnsThePlayingTracksBack)
{
    // Half of the one-second track has played when it is turned round, so the way back to frame 0
    // takes 0.5 s, two updates of 0.25 s.
    marker->addTrack(node, 0, 24, false, false);
    marker->play(true);
    run(2, 0.25f);
    marker->setReversed(true);
    EXPECT_TRUE(marker->isReversed());
    EXPECT_TRUE(node->isReversed());
    // The ends of the track are swapped: 24 was its last frame and is now its first.
    EXPECT_EQ(marker->getTrack(0)->from, 24);
    EXPECT_EQ(run(1, 0.25f), 0);
    EXPECT_EQ(run(1, 0.25f), 1) << "back in the time it played";
    EXPECT_EQ(nodeTime(), 0.0f);

    // The marker has finished by now, so changing direction starts nothing and resets the state
    // from finished to stopped.
    marker->setReversed(false);
    EXPECT_EQ(marker->getState(), Marker::kStopped) << "not playing: stopped";
}

TEST_F(MarkerTest, NodeMarkerOperations)
{
    marker->addTrack(node, 0, 24, false, false);
    EXPECT_EQ(root->findMarker("m"), marker);
    EXPECT_EQ(root->getMarker("none"), nullptr);
    // An unknown name is ignored: nothing starts and nothing fails.
    root->playMarker("none", true);
    root->playMarkerIfExists("m", true);
    EXPECT_TRUE(marker->isPlaying());
    run(2, 0.25f);
    root->stopMarker("m", false);
    EXPECT_EQ(marker->getState(), Marker::kPaused);
    // The paused marker would otherwise keep its position for a resume; this call gives that up
    // and puts the node's clock back to 0.
    root->stopAllMarkers(true, true);
    EXPECT_EQ(marker->getState(), Marker::kStopped) << "rewound, then stopped";
    EXPECT_EQ(nodeTime(), 0.0f);
    EXPECT_FALSE(node->isPlaying());
}

} // namespace
