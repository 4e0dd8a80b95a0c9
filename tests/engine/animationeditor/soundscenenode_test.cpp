/*
 * Checks how a sound node turns its play and volume tracks into a voice in the sound manager, and
 * how it holds and gives back the sound resource behind that voice. The playback tests set a
 * sound, add keys, call play and then update; the handle is read only after that update, because
 * play by itself is not expected to start the voice. Results are compared on two sides: what the
 * node reports, and what the manager says about the same handle or sound id. The later tests cover
 * reference counts across copies and loads, the values that new keys receive, and the saved state.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/soundscenenode.h"
#include "animationeditor/vector_stream.h"
#include "sound_system/sound_resource_oal.h"

#include "engine/sound_system/sound_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::SoundSceneNode;

// Sound nodes over the sound manager on OpenAL Soft's null device, with the
// sounds "long" (two seconds) and "blip" (a few milliseconds).
class SoundSceneNodeTest : public ZKTest::MediaSoundFixture
{
protected:
    void SetUp() override
    {
        // The inherited setup has to run first, since the sounds are added to what it prepares.
        MediaSoundFixture::SetUp();
        addSound("long", 2 * ZKTest::kTestRate);
        addSound("blip", 256);
    }
    // Gives 0 when the manager has no such resource, so a released sound and one that was never
    // loaded look the same to the caller.
    int referencesOf(int id)
    {
        ZK::SoundResourceOal* resource = mSound->findResource(static_cast<unsigned>(id));
        return resource != nullptr ? resource->getReferenceCount() : 0;
    }
    // The -1 for a missing voice lies far outside the volumes tested, so a comparison with an
    // expected volume also fails when the voice is gone.
    float voiceVolume(int handle)
    {
        ZK::SoundOal* sound = mSound->findSound(static_cast<unsigned>(handle));
        return sound != nullptr ? sound->getVolume() : -1.0f;
    }
    // Asks the manager about each handle it lists instead of using the node's own, so a voice
    // started behind the node's back is noticed too.
    bool anyVoicePlays()
    {
        for (unsigned handle : mSound->getSoundHandles())
            if (mSound->isPlaying(handle))
                return true;
        return false;
    }
};

TEST_F(SoundSceneNodeTest, PlayKeysStartAndStopTheVoiceAndVolumeFollowsItsKeys)
{
    ISceneNode root;
    auto* node = new SoundSceneNode;
    root.addChild(node, true);
    node->setSound("long", 1);
    ASSERT_GT(node->getSoundId(), 0);
    EXPECT_EQ(node->getType(), 3);
    // The arguments are play value, volume and frame. Play holds its value until the next key,
    // while volume is interpolated: at frame 24, halfway from 12 to 36, it is 0.2 + 0.5 * (1.0 -
    // 0.2) = 0.6.
    node->addKeyFrame(0, 0.2f, 0);
    node->addKeyFrame(1, 0.2f, 12);
    node->addKeyFrame(0, 1.0f, 36);
    root.play(true);

    // Steps of 0.125 s are three frames each.
    std::vector<int> handles;
    for (int update = 0; update < 14; ++update) {
        root.update(0.125f);
        handles.push_back(node->getHandle());
        // The handle is read after the update, so index 0 stands for frame 3, index 3 for frame 12
        // and index 11 for frame 36.
        const int frame = 3 * (update + 1);
        if (frame == 24) {
            EXPECT_NEAR(node->getVolume(), 0.6f, 1e-5f);
            EXPECT_NEAR(voiceVolume(node->getHandle()), 0.6f, 1e-5f) << "the volume between the keys";
        }
    }
    // Frames 3 .. 42: started at the update reaching frame 12, stopped at 36.
    const std::vector<bool> expected{false, false, false, true, true, true, true, true, true, true, true, false,
                                     false, false};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(handles[i] != 0, expected[i]) << "frame " << 3 * (i + 1);
    // By now the node's own handle is back to 0, so the value noted at frame 12 is the only way
    // left to ask the manager about that voice.
    const int started = handles[3];
    EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(started))) << "stopped at frame 36";
    for (size_t i = 4; i < 11; ++i)
        EXPECT_EQ(handles[i], started) << "one voice all along";
    EXPECT_FALSE(mSound->findResource(static_cast<unsigned>(node->getSoundId()))->isLooped());
}

TEST_F(SoundSceneNodeTest, AVoiceThatEndsByItselfIsNotRestarted)
{
    SoundSceneNode node;
    node.setSound("blip", 1);
    node.addKeyFrame(1, 1.0f, 0);
    // At 24 frames a second this key lies ten seconds away, so the play track stays at 1 long
    // after the short sound has run out. A restart would therefore show up in the updates below.
    node.addKeyFrame(1, 1.0f, 240);
    node.play(false);
    node.update(0.01f);
    const int handle = node.getHandle();
    ASSERT_NE(handle, 0);
    // The sound runs out in the device's time, not in the node's, so the test polls and updates
    // the manager meanwhile. The node itself is not updated here and its animation stands still.
    ASSERT_TRUE(ZKTest::pollUntil([&] { return !mSound->isPlaying(static_cast<unsigned>(handle)); },
                                  [&] { mSound->update(); }));
    for (int i = 0; i < 10; ++i) {
        node.update(0.01f);
        mSound->update();
    }
    EXPECT_EQ(node.getHandle(), handle) << "a finished voice keeps its handle";
    EXPECT_FALSE(anyVoicePlays());

    // Only "play" going to 0 and back starts it again.
    node.getAnimation()->getValue<int>("play", 0) = 0;
    node.update(0.01f);
    EXPECT_EQ(node.getHandle(), 0);
    node.getAnimation()->getValue<int>("play", 0) = 1;
    node.update(0.01f);
    EXPECT_NE(node.getHandle(), 0);
    // The restart has to create a new voice; the ended one's handle must not come back.
    EXPECT_NE(node.getHandle(), handle);
}

TEST_F(SoundSceneNodeTest, FadingScalesTheVolumeByTheEffectiveAlpha)
{
    SoundSceneNode node;
    node.setSound("long", 1);
    // An alpha of 51 is 51 / 255 = 0.2, which makes the expected voice volume 1.0 * 0.2 with
    // fading on.
    node.setColor(ZK::Color(255, 255, 255, 51));
    node.addKeyFrame(1, 1.0f, 0);
    node.setFading(true);
    node.play(false);
    node.update(0.01f);
    ASSERT_NE(node.getHandle(), 0);
    // The colour track has rounded the key's colour; the node's own update
    // takes the effective colour from the own one as it stands.
    node.setColor(ZK::Color(255, 255, 255, 51));
    // updateDerived is called directly because a full update would run the colour track again and
    // overwrite the alpha just set.
    node.updateDerived(0.01f);
    EXPECT_EQ(node.getEffectiveColor().getAlphaByte(), 51);
    EXPECT_NEAR(voiceVolume(node.getHandle()), 0.2f, 1e-5f);

    // The colour is still nearly transparent at this point, so a full volume of 1.0 shows that
    // alpha counts only while fading is on.
    node.setFading(false);
    node.update(0.01f);
    EXPECT_NEAR(voiceVolume(node.getHandle()), 1.0f, 1e-5f);

    // The setter reaches the voice at once.
    node.setVolume(0.5f);
    EXPECT_NEAR(voiceVolume(node.getHandle()), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(node.getVolume(), 0.5f);
}

TEST_F(SoundSceneNodeTest, HidingStoppingAndPausingEndTheVoice)
{
    SoundSceneNode node;
    node.setSound("long", 1);
    // Looped before the first update, so that the voice starts with the flag and cannot run out by
    // itself. Each handle that drops to 0 below is then the node's doing.
    node.setLooped(true, false);
    node.addKeyFrame(1, 1.0f, 0);
    node.addKeyFrame(1, 1.0f, 48);
    node.play(false);
    node.update(0.01f);
    int handle = node.getHandle();
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(mSound->findResource(static_cast<unsigned>(node.getSoundId()))->isLooped())
        << "the resource takes the node's loop flag";

    // The node's own update stops the voice when it runs hidden (a tree's
    // update does the same for its hidden sound nodes, tested below).
    node.setVisible(false);
    node.updateDerived(0.01f);
    EXPECT_EQ(node.getHandle(), 0);
    EXPECT_EQ(node.getPlay(), 0);
    EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(handle)));

    // Hiding left the play value at 0. The next full update runs the tracks, whose key still says
    // 1, and that starts a new voice without another call to play.
    node.setVisible(true);
    node.update(0.01f);
    handle = node.getHandle();
    ASSERT_NE(handle, 0) << "the play track writes 1 again";
    // No update follows before the checks: stop has to end the voice and clear the play value
    // within the call itself.
    node.stop(false);
    EXPECT_EQ(node.getHandle(), 0);
    EXPECT_EQ(node.getPlay(), 0);
    EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(handle)));

    // After stop the animation no longer runs, so play is needed before an update can start a
    // voice again. The same holds after setPlaying(false) below.
    node.play(false);
    node.update(0.01f);
    handle = node.getHandle();
    ASSERT_NE(handle, 0);
    node.setPlaying(false, false);
    EXPECT_EQ(node.getHandle(), 0);
    EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(handle)));

    // A new priority ends the voice and keeps one reference.
    node.play(false);
    node.update(0.01f);
    handle = node.getHandle();
    ASSERT_NE(handle, 0);
    node.setPriority(3);
    EXPECT_EQ(node.getPriority(), 3);
    EXPECT_EQ(node.getHandle(), 0);
    EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(handle)));
    // The count must be exactly 1: 2 would mean that the change of priority leaked a reference, 0
    // that the node lost its sound.
    EXPECT_EQ(referencesOf(node.getSoundId()), 1);
}

// Hidden inside a tree, by itself or with an ancestor, a sound node ends its
// voice (looped here, so it would never end by itself); its sibling outside
// the hidden part plays on, and showing the node again lets its play track
// start a new voice.
TEST_F(SoundSceneNodeTest, HidingANodeInATreeStopsItsVoice)
{
    enum Hidden { Itself, Parent, Root };
    struct Case {
        const char* name;
        Hidden hidden;
    } cases[] = {{"the node itself", Itself}, {"its parent", Parent}, {"the root", Root}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISceneNode root;
        // The first sound node sits under the group and the second directly under the root. Hiding
        // the group thus reaches only the first, while hiding the root reaches both.
        auto* group = new ISceneNode;
        root.addChild(group, true);
        SoundSceneNode* nodes[2] = {new SoundSceneNode, new SoundSceneNode};
        group->addChild(nodes[0], true);
        root.addChild(nodes[1], true);
        for (SoundSceneNode* node : nodes) {
            node->setSound("long", 1);
            node->addKeyFrame(1, 1.0f, 0);
            node->addKeyFrame(1, 1.0f, 480);
        }
        // Setting the flag on the root passes it down to the sound nodes. It comes before the
        // first update because the voices start there, and the assertion on the resource below
        // confirms that it arrived.
        root.setLooped(true, true);
        root.play(true);
        root.update(0.01f);
        const int handles[2] = {nodes[0]->getHandle(), nodes[1]->getHandle()};
        ASSERT_NE(handles[0], 0);
        ASSERT_NE(handles[1], 0);
        ASSERT_TRUE(mSound->findResource(static_cast<unsigned>(nodes[0]->getSoundId()))->isLooped());

        ISceneNode* hidden = c.hidden == Itself ? static_cast<ISceneNode*>(nodes[0]) : c.hidden == Parent ? group : &root;
        hidden->setVisible(false);
        root.update(0.01f);
        EXPECT_FALSE(mSound->isPlaying(static_cast<unsigned>(handles[0])));
        EXPECT_EQ(nodes[0]->getHandle(), 0);
        EXPECT_EQ(nodes[0]->getPlay(), 0);
        EXPECT_EQ(mSound->isPlaying(static_cast<unsigned>(handles[1])), c.hidden != Root)
            << "only what was hidden falls silent";
        // A second hidden update catches a node whose play track would write 1 again while it is
        // still invisible, which would restart the voice one frame after it was stopped.
        root.update(0.01f);
        EXPECT_EQ(nodes[0]->getHandle(), 0) << "no new voice while hidden";

        hidden->setVisible(true);
        root.update(0.01f);
        EXPECT_NE(nodes[0]->getHandle(), 0) << "the play track writes 1 again";
        EXPECT_TRUE(mSound->isPlaying(static_cast<unsigned>(nodes[0]->getHandle())));
    }
}

// A node keeps the handle of a voice that ended by itself. Whatever it does
// with it later leaves alone the voices started since, one of which took the
// ended voice's place in the sound manager.
TEST_F(SoundSceneNodeTest, ANodeWhoseVoiceEndedLeavesOtherVoicesAlone)
{
    // Loaded once outside the loop, so the resource for the competing voices does not depend on
    // any node and survives the deletion of each case's tree.
    const unsigned longId = mSound->loadResource(SoundDescription("long", 1, 1.0f, true, 0));
    ASSERT_NE(longId, 0u);
    using Action = std::function<void(std::unique_ptr<ISceneNode>&, SoundSceneNode*)>;
    struct Case {
        const char* action;
        Action act;
    } cases[] = {
        {"next frame", [](std::unique_ptr<ISceneNode>& root, SoundSceneNode*) { root->update(0.01f); }},
        {"play track to 0",
         [](std::unique_ptr<ISceneNode>& root, SoundSceneNode* node) {
             // Both keys are set to 0, so the result does not depend on where between them the
             // animation stands.
             for (int key = 0; key < 2; ++key)
                 node->getAnimation()->getValue<int>("play", static_cast<unsigned>(key)) = 0;
             root->update(0.01f);
         }},
        {"hidden",
         [](std::unique_ptr<ISceneNode>& root, SoundSceneNode* node) {
             node->setVisible(false);
             root->update(0.01f);
         }},
        {"setPlaying(false)", [](std::unique_ptr<ISceneNode>&, SoundSceneNode* node) { node->setPlaying(false, false); }},
        {"stop", [](std::unique_ptr<ISceneNode>& root, SoundSceneNode*) { root->stop(true); }},
        {"setVolume", [](std::unique_ptr<ISceneNode>&, SoundSceneNode* node) { node->setVolume(0.5f); }},
        {"setPriority", [](std::unique_ptr<ISceneNode>&, SoundSceneNode* node) { node->setPriority(2); }},
        {"deleted", [](std::unique_ptr<ISceneNode>& root, SoundSceneNode*) { root.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto root = std::make_unique<ISceneNode>();
        auto* node = new SoundSceneNode;
        root->addChild(node, true);
        node->setSound("blip", 1);
        node->addKeyFrame(1, 0.1f, 0);
        node->addKeyFrame(1, 0.1f, 240);
        root->play(true);
        root->update(0.01f);
        const unsigned old = static_cast<unsigned>(node->getHandle());
        ASSERT_NE(old, 0u);
        ASSERT_TRUE(ZKTest::pollUntil([&] { return !mSound->isPlaying(old); }, [&] { mSound->update(); }));
        // A voice that has ended is not freed at once. Running kMinimumAge + 1 updates takes it
        // past the minimum age, and only then can its place go to another voice.
        for (int i = 0; i <= ZK::SoundManager::kMinimumAge; ++i)
            mSound->update();
        ASSERT_EQ(mSound->findSound(old), nullptr) << "the ended voice is freed";

        std::vector<unsigned> voices;
        // createAndPlay returns 0 once no place is left, which ends the loop. The volume 0.9
        // differs from the node's 0.1 and from the 0.5 set by one of the actions, so a change
        // reaching the wrong voice would be visible.
        for (unsigned handle; (handle = mSound->createAndPlay(longId)) != 0;) {
            mSound->setVolume(handle, 0.9f);
            voices.push_back(handle);
        }
        // Without a full manager the ended voice's place might have stayed empty, and the case
        // would prove nothing.
        ASSERT_EQ(voices.size(), ZK::SoundManager::kMaxSounds - 1) << "every slot busy, the ended voice's too";

        c.act(root, node);
        for (unsigned handle : voices) {
            EXPECT_TRUE(mSound->isPlaying(handle)) << handle;
            EXPECT_NEAR(voiceVolume(static_cast<int>(handle)), 0.9f, 1e-5f) << handle;
        }

        // Empties the manager for the next case; voices left over would take the places its node
        // and its filling loop need. In the "deleted" case the root is already null and reset does
        // nothing.
        root.reset();
        mSound->stopAll();
        for (int i = 0; i <= ZK::SoundManager::kMinimumAge; ++i)
            mSound->update();
    }
}

TEST_F(SoundSceneNodeTest, CopiesHoldTheirOwnReference)
{
    ISceneNode root;
    auto* source = new SoundSceneNode;
    root.addChild(source, true);
    source->setSound("long", 1);
    source->setFading(true);
    source->setPriority(2);
    source->addKeyFrame(1, 0.5f, 0);
    const int id = source->getSoundId();
    ASSERT_EQ(referencesOf(id), 1);

    // The clone is attached to the root passed in, so the root's update below drives it.
    auto* copy = dynamic_cast<SoundSceneNode*>(source->clone(&root));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(referencesOf(id), 2);
    EXPECT_EQ(copy->getSoundId(), id);
    EXPECT_TRUE(copy->getFading());
    EXPECT_EQ(copy->getPriority(), 2);
    EXPECT_EQ(copy->getGroup(), 1);

    // The source is deleted while it is still a child of the root, and the root is updated
    // afterwards. Deleting a node therefore has to take it out of its parent's children as well as
    // release its reference.
    delete source;
    EXPECT_EQ(referencesOf(id), 1);
    copy->play(false);
    root.update(0.01f);
    EXPECT_NE(copy->getHandle(), 0) << "the copy's sound outlives the source";
    // Its own tracks drive it, faded by its effective alpha.
    const float alpha = static_cast<float>(copy->getEffectiveColor().getAlphaByte()) / 255.0f;
    EXPECT_GT(alpha, 0.98f);
    EXPECT_NEAR(voiceVolume(copy->getHandle()), 0.5f * alpha, 1e-5f);

    // Setting another sound gives back the one held.
    copy->setSound("blip", 0);
    EXPECT_EQ(mSound->findResource(static_cast<unsigned>(id)), nullptr);
    EXPECT_EQ(referencesOf(copy->getSoundId()), 1);

    // A node that never got a sound is harmless to delete, copy and stop.
    const int blip = copy->getSoundId();
    {
        // The id -1 marks a node without a sound. The count checked after this block shows that
        // neither the node nor its copy released a reference it never took.
        SoundSceneNode empty;
        EXPECT_EQ(empty.getSoundId(), -1);
        std::unique_ptr<ISceneNode> emptyCopy(empty.clone(nullptr));
        empty.stop(false);
    }
    EXPECT_EQ(referencesOf(blip), 1);
}

TEST_F(SoundSceneNodeTest, KeysTakeThePlayValueAndVolume)
{
    SoundSceneNode node;
    node.setColor(ZK::Color(10, 20, 30, 40));
    // Scales other than 1 are set on purpose: the captured key takes colour, play and volume from
    // the node but must still hold a scale of 1.
    node.setScaleX(3);
    node.setScaleY(4);
    node.setPlay(true);
    node.setVolume(0.75f);
    node.captureKeyFrame(6);
    ASSERT_EQ(node.getKeyFramesCount(), 1);
    EXPECT_EQ(node.getKeyValue<ZK::Color>(0, "color"), ZK::Color(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(0, "scaleX"), 1.0f);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(0, "scaleY"), 1.0f);
    EXPECT_EQ(node.getKeyValue<int>(0, "play"), 1);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(0, "volume"), 0.75f);

    // Records: a sound record gives its values; a base record repeats the
    // previous key's, or the node's for the first key.
    AE::SoundFrameData sound;
    sound.mPlay = 0;
    sound.mVolume = 0.25f;
    node.setKeyFrameData(12, &sound);
    AE::IFrameData base;
    node.setKeyFrameData(18, &base);
    // The node's values now differ from those of the key at 6 (1 and 0.75), so the key about to be
    // placed in front of it at frame 0 can only get 0 and 0.1 from the node.
    node.setPlay(false);
    node.setVolume(0.1f);
    node.setKeyFrameData(0, &base);
    EXPECT_EQ(node.getKeyFrames(), (std::vector<int>{0, 6, 12, 18}));
    EXPECT_EQ(node.getKeyValue<int>(0, "play"), 0);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(0, "volume"), 0.1f);
    EXPECT_EQ(node.getKeyValue<int>(2, "play"), 0);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(2, "volume"), 0.25f);
    EXPECT_EQ(node.getKeyValue<int>(3, "play"), 0);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(3, "volume"), 0.25f);

    // Frame 7 lies between the keys at 6 and 12. The record takes the values of the key at 6 as
    // they are; an interpolated volume would be about 0.67 instead of 0.75. The caller owns the
    // returned record.
    std::unique_ptr<AE::IFrameData> read(node.createFrameData(7, false));
    auto* readSound = dynamic_cast<AE::SoundFrameData*>(read.get());
    ASSERT_NE(readSound, nullptr);
    EXPECT_EQ(readSound->mPlay, 1);
    EXPECT_FLOAT_EQ(readSound->mVolume, 0.75f);

    node.copyKeyFrame(6, 30);
    // The keys are now at 0, 6, 12, 18 and 30, so the copy has index 4.
    EXPECT_EQ(node.getKeyValue<int>(4, "play"), 1);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(4, "volume"), 0.75f);
    node.copyKeyFrame(6, 30);
    node.copyKeyFrame(7, 31);
    EXPECT_EQ(node.getKeyFramesCount(), 5) << "onto a key or from no key: nothing";

    // Half a second is frame 12, which makes that key the current one. The new key at 15 goes in
    // between 12 and 18, so it gets index 3 and the key at 18 moves up to 4.
    node.setTime(12.0f / 24.0f, false);
    node.insertKeyFrame(15);
    EXPECT_EQ(node.getKeyValue<int>(3, "play"), 0);
    EXPECT_FLOAT_EQ(node.getKeyValue<float>(3, "volume"), 0.25f) << "the current key's values";

    SoundSceneNode bare;
    bare.setVolume(0.3f);
    bare.insertKeyFrame(4);
    EXPECT_FLOAT_EQ(bare.getKeyValue<float>(0, "volume"), 0.3f) << "without keys, the node's values";
}

TEST_F(SoundSceneNodeTest, SnapshotsKeepThePlayStateAndTakeTheSoundAgain)
{
    SoundSceneNode node;
    node.setSound("long", 2);
    node.setFading(true);
    node.setPriority(4);
    node.setPlay(true);
    node.setVolume(0.4f);
    node.addKeyFrame(1, 0.4f, 0);

    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    node.save(out, false);
    std::vector<char> baseBytes;
    AE::VectorStream baseOut(baseBytes);
    // The qualified call bypasses the override and writes only the base part. Its length is the
    // yardstick, so the test needs no fixed total: the 13 extra bytes fit two ints, a float and a
    // flag, 4 + 4 + 4 + 1.
    node.ISceneNode::save(baseOut, false);
    EXPECT_EQ(bytes.size(), baseBytes.size() + 13) << "play, volume, group, fading";

    SoundSceneNode loaded;
    AE::VectorStream in(bytes);
    loaded.load(in);
    EXPECT_FALSE(in.isFailed());
    EXPECT_EQ(loaded.getPlay(), 1);
    EXPECT_FLOAT_EQ(loaded.getVolume(), 0.4f);
    EXPECT_EQ(loaded.getGroup(), 2);
    EXPECT_TRUE(loaded.getFading());
    EXPECT_EQ(loaded.getPriority(), 0) << "the priority is not saved";
    EXPECT_EQ(loaded.getSoundId(), node.getSoundId());
    // One reference belongs to the saved node and one to the loaded one, which must take its own
    // instead of sharing.
    EXPECT_EQ(referencesOf(node.getSoundId()), 2);
    // The first stream has been read through, so loading again needs a new one that starts at the
    // beginning of the same bytes.
    AE::VectorStream again(bytes);
    loaded.load(again);
    EXPECT_EQ(referencesOf(node.getSoundId()), 2) << "loading again gives back the reference held";

    std::unique_ptr<AE::ISceneNodeData> data(node.createData(false));
    auto* record = dynamic_cast<AE::SoundSceneNodeData*>(data.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mPlay, 1);
    EXPECT_FLOAT_EQ(record->mVolume, 0.4f);
    EXPECT_EQ(record->mGroup, 2);
    SoundSceneNode restored;
    // The record pointer still belongs to the unique_ptr above, so setData only reads from it and
    // must not delete it.
    restored.setData(record);
    EXPECT_EQ(restored.getPlay(), 1);
    EXPECT_FLOAT_EQ(restored.getVolume(), 0.4f);
    EXPECT_EQ(restored.getGroup(), 2);
}

} // namespace
