/*
 * Exercises keyframe animation through its public calls: named typed tracks are bound to plain
 * variables, keys are added and filled, and an update writes the blended values back through the
 * bound addresses. The usual path is to add parameters first, then keys, then set a time and call
 * update with 0, which applies values without advancing the clock. At 24 frames per second, a key
 * at frame 24 lies at 1 second, so many expected values can be worked out by hand. Later tests
 * carry the same state through cloning, Lua tables and a byte stream, including truncated bytes.
 * The inline list used for keys and targets is compared with std::vector step by step.
 */
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/vector_stream.h"

#include "file_system.h"
#include "lua_script_2.h"

#include "support/fatal_answer.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using AE::SceneNodeAnimation;
using ZK::Color;
using ZK::Vector2;

// An animation with one float track "v" keyed at the given frames and values.
struct FloatTrack
{
    FloatTrack(std::initializer_list<std::pair<int, float>> keys, bool lerp = false) : animation(lerp)
    {
        // The track must exist before the keys are added, because a track created afterwards gets
        // no entries for keys already present. The bound address belongs to this object, so the
        // object must stay where it was built while its animation is updated.
        animation.addParameter<float>("v", &value, true);
        for (const auto& [frame, v] : keys) {
            animation.addKeyFrame(frame);
            // The index is looked up after the insertion because a key's position depends on the
            // other keys. The loop counter would be wrong for a key that does not land at the end.
            int index = 0;
            animation.findKeyFrame(frame, &index);
            animation.getValue<float>("v", static_cast<unsigned>(index)) = v;
        }
    }
    // Samples the track at an absolute time. setTime alone is not relied on to change the value:
    // the update with 0 writes it into the bound member without moving time further.
    float at(float seconds)
    {
        animation.setTime(seconds);
        animation.update(0.0f);
        return value;
    }
    // Declared before the animation, so it is destroyed after it and the bound address stays valid
    // for the animation's whole life.
    float value = -1.0f;
    SceneNodeAnimation animation;
};

TEST(SceneNodeAnimationTest, WithoutKeysNothingMovesNotEvenTime)
{
    SceneNodeAnimation animation(true);
    float value = 7.0f;
    animation.addParameter<float>("v", &value, true);
    // A step of 0.5 is passed on purpose: with no keys the clock must stay at 0 and the bound 7
    // must survive, rather than being overwritten by a default.
    animation.update(0.5f);
    EXPECT_EQ(animation.getTime(), 0.0f);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(animation.getLength(), 0.0f);
    EXPECT_FALSE(animation.isLooped());
}

TEST(SceneNodeAnimationTest, TimeSelectsTheKeysAroundIt)
{
    FloatTrack track({{10, 5.0f}, {20, 15.0f}});
    EXPECT_EQ(track.at(0.0f), 5.0f) << "before the first key: key 0";
    EXPECT_EQ(track.animation.getCurrentFrame(), 10);
    // 15/24 s is frame 15, halfway from key 10 to key 20, so the result is 5 + 0.5 * (15 - 5) =
    // 10.
    EXPECT_NEAR(track.at(15.0f / 24.0f), 10.0f, 1e-4f);
    EXPECT_EQ(track.at(5.0f), 15.0f) << "past the last key: the last key";
    // The length runs from frame 0 to the last key, 20/24 s. It is not the 10-frame span between
    // the two keys.
    EXPECT_NEAR(track.animation.getLength(), 20.0f / 24.0f, 1e-6f);

    // Without looping time runs on.
    track.animation.setTime(0.0f);
    // Three seconds is well past the length of about 0.83 s. The clock keeps the full 3.0 while
    // the value stays at the last key's 15.
    track.animation.update(3.0f);
    EXPECT_EQ(track.animation.getTime(), 3.0f);
    EXPECT_EQ(track.value, 15.0f);

    // Not running: values apply, time stays.
    track.animation.setRunning(false);
    track.animation.update(1.0f);
    EXPECT_EQ(track.animation.getTime(), 3.0f);
}

TEST(SceneNodeAnimationTest, LoopingWrapsStrictlyPastTheLength)
{
    FloatTrack track({{0, 0.0f}, {24, 24.0f}});
    track.animation.setLoop(true);
    EXPECT_TRUE(track.animation.isLooped());
    // The length is exactly 1 s, and landing exactly on it does not wrap. This lets the last key
    // be shown before the next step starts the loop again.
    track.animation.update(1.0f);
    EXPECT_FLOAT_EQ(track.animation.getTime(), 1.0f);
    // 1.0 + 0.25 = 1.25 is past the length, so one period is taken off and 0.25 s remains. That is
    // frame 6, and the value equals the frame number on this track.
    track.animation.update(0.25f);
    EXPECT_NEAR(track.animation.getTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(track.value, 6.0f, 1e-4f);

    // Keys 12 and 24: the period is measured from frame 0 and the first key
    // holds until its time.
    FloatTrack late({{12, 1.0f}, {24, 2.0f}});
    late.animation.setLoop(true);
    // The length is 24/24 = 1 s, so 1.4 wraps to 0.4 s, or frame 9.6. That is still before key 12,
    // whose value 1 therefore applies.
    late.animation.update(1.4f);
    EXPECT_NEAR(late.animation.getTime(), 0.4f, 1e-5f);
    EXPECT_EQ(late.value, 1.0f);
}

TEST(SceneNodeAnimationTest, BezierBlendUsesKeyAsCoefficientForBothHandles)
{
    FloatTrack track({{0, 0.0f}, {24, 100.0f}});
    // The Bezier flag and tangent of the segment's first key shape the blend. With a tangent of 10
    // the midpoint is 53.75, which is 3.75 above the straight blend's 50. The coefficient is left
    // at its default, which the saved layout below shows to be 0.5.
    track.animation.getBezierFlag("v", 0) = true;
    track.animation.getTangent("v", 0) = 10.0f;
    EXPECT_NEAR(track.at(0.5f), 53.75f, 1e-3f);

    // Key B's coefficient is never read.
    track.animation.getBezierFlag("v", 1) = true;
    track.animation.getTangent("v", 1) = 0.0f;
    // 0.9 differs clearly from the default 0.5, so an unchanged 53.75 shows that the second key's
    // coefficient has no part in the segment.
    track.animation.getCoefficient("v", 1) = 0.9f;
    EXPECT_NEAR(track.at(0.5f), 53.75f, 1e-3f);

    // Interpolation off: key A's value.
    track.animation.getInterpolateFlag("v") = false;
    EXPECT_EQ(track.at(0.5f), 0.0f);
}

TEST(SceneNodeAnimationTest, IntAndBoolTracksStepByThousandths)
{
    struct Case
    {
        int a, b;
        float seconds;
        int expected;
    };
    // The blend factor is cut to whole thousandths and the division drops the remainder. For 1 to
    // 4 at 0.5 s, 3 * 500 / 1000 gives 1, so the result is 2; at 0.9999 s, 3 * 999 / 1000 gives 2,
    // so the result is 3. The wide case checks large products: 6000000 * 250 is 1.5e9, which still
    // fits in a 32-bit int.
    const Case cases[] = {
        {1, 4, 0.5f, 2},
        {1, 4, 0.9999f, 3},
        {3000, 6000, 0.5f, 4500},
        {-3000000, 3000000, 0.25f, -1500000},
        {5, 5, 0.3f, 5},
    };
    for (const Case& c : cases) {
        SceneNodeAnimation animation(false);
        int value = 0;
        animation.addParameter<int>("i", &value, true);
        animation.addKeyFrame(0);
        animation.addKeyFrame(24);
        animation.getValue<int>("i", 0) = c.a;
        animation.getValue<int>("i", 1) = c.b;
        animation.setTime(c.seconds);
        animation.update(0.0f);
        EXPECT_EQ(value, c.expected) << c.a << " -> " << c.b << " at " << c.seconds;
    }

    SceneNodeAnimation animation(false);
    bool flag = false;
    animation.addParameter<bool>("b", &flag, true);
    animation.addKeyFrame(0);
    animation.addKeyFrame(24);
    // Only the second key is set, so the first must start out false. The expected list shows that
    // the flag is already true at 0.01 s: a false to true segment switches just after its first
    // key, not halfway.
    animation.getValue<bool>("b", 1) = true;
    const float times[] = {0.0f, 0.01f, 0.5f, 1.0f};
    const bool expected[] = {false, true, true, true};
    for (int i = 0; i < 4; ++i) {
        animation.setTime(times[i]);
        animation.update(0.0f);
        EXPECT_EQ(flag, expected[i]) << times[i];
    }
}

TEST(SceneNodeAnimationTest, VectorAndColourTracksBlendPerComponent)
{
    SceneNodeAnimation animation(false);
    Vector2 v;
    Color c;
    animation.addParameter<Vector2>("p", &v, true);
    animation.addParameter<Color>("c", &c, true);
    animation.addKeyFrame(0);
    animation.addKeyFrame(24);
    animation.getValue<Vector2>("p", 1) = Vector2(10, -20);
    animation.getValue<Color>("c", 0) = Color(0, 0, 0, 255);
    animation.getValue<Color>("c", 1) = Color(255, 255, 255, 255);
    animation.setTime(0.5f);
    animation.update(0.0f);
    EXPECT_NEAR(v.x, 5.0f, 1e-4f);
    EXPECT_NEAR(v.y, -10.0f, 1e-4f);
    // 255 * grey(0.5) = (255 * 127) >> 8 = 126 per channel, summed.
    EXPECT_EQ(c.getRed(), 126);
    // Both keys have alpha 255, yet the blend gives 252. Each half is rounded down to 126 before
    // the two are added, so an opaque colour is not exactly opaque between keys.
    EXPECT_EQ(c.getAlphaByte(), 126 + 126);
}

TEST(SceneNodeAnimationTest, KeyFrameOperations)
{
    FloatTrack track({{10, 1.0f}, {20, 2.0f}, {21, 3.0f}});
    EXPECT_FALSE(track.animation.addKeyFrame(20)) << "an existing frame";
    EXPECT_EQ(track.animation.getKeyFramesCount(), 3);

    // Frame 20 is taken and so is 21, so the moved key lands on the first free frame, 22. The keys
    // already there stay put, and the moved key's index changes from 0 to 2.
    EXPECT_TRUE(track.animation.moveKeyFrame(10, 20));
    EXPECT_EQ(track.animation.getKeyFrames(), (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(track.animation.getValue<float>("v", 2), 1.0f) << "the moved key keeps its value";
    // A move fails when no key exists at the source frame, and also when source and destination
    // are the same.
    EXPECT_FALSE(track.animation.moveKeyFrame(5, 6));
    EXPECT_FALSE(track.animation.moveKeyFrame(20, 20));

    // A new key takes the last key's value.
    EXPECT_TRUE(track.animation.addKeyFrame(0));
    EXPECT_EQ(track.animation.getValue<float>("v", 0), 1.0f);

    track.animation.removeKeyFrame(0);
    // No key exists at frame 99, so this removal must leave the list as it is.
    track.animation.removeKeyFrame(99);
    EXPECT_EQ(track.animation.getKeyFrames(), (std::vector<int>{20, 21, 22}));
    int frame = -1;
    EXPECT_TRUE(track.animation.getKeyFrame(1, &frame));
    EXPECT_EQ(frame, 21);
    EXPECT_FALSE(track.animation.getKeyFrame(3, &frame));
    int index = -1;
    EXPECT_TRUE(track.animation.findKeyFrame(22, &index));
    EXPECT_EQ(index, 2);
    // The index output is optional: a null pointer is accepted when only the presence of a key
    // matters.
    EXPECT_FALSE(track.animation.findKeyFrame(23, nullptr));
    EXPECT_NEAR(track.animation.getKeyDuration(0), 1.0f / 24.0f, 1e-7f);
    // The last key has no following key to measure to, so its duration is 0.
    EXPECT_EQ(track.animation.getKeyDuration(2), 0.0f);
}

TEST(SceneNodeAnimationTest, BindingAndUnbindingTargets)
{
    SceneNodeAnimation animation(false);
    float a = 0, b = 0;
    animation.addParameter<float>("v", &a, true);
    animation.addParameter<float>("v", &b, true);
    // Binding the same address a second time is deliberate. The name still maps to one track, and
    // the removal below must clear both bindings of a, not just one.
    animation.addParameter<float>("v", &a, true);
    EXPECT_EQ(animation.getContainers().size(), 1u);
    animation.addKeyFrame(0);
    animation.getValue<float>("v", 0) = 3.0f;
    animation.update(0.0f);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(b, 3.0f);

    animation.removeParameter<float>("v", &a);
    // Removing a parameter that was never added has no effect and, unlike the flag lookup by an
    // unknown name, is not fatal.
    animation.removeParameter<float>("missing", &a);
    animation.getValue<float>("v", 0) = 4.0f;
    animation.update(0.0f);
    EXPECT_EQ(a, 3.0f) << "every binding of a was removed";
    EXPECT_EQ(b, 4.0f);

    // A track made after keys exist has no keys and is never applied.
    float late = 9.0f;
    // The animation already has a key at frame 0, but the new track has no entry for it. An update
    // has to skip such a track and leave 9 in place rather than read a key that does not exist.
    animation.addParameter<float>("late", &late, true);
    animation.update(0.0f);
    EXPECT_EQ(late, 9.0f);
}

TEST(SceneNodeAnimationTest, WrongTypesAndBadIndicesAreFatal)
{
    // EXPECT_EXIT runs each block in a child process, so the fatal exit does not end the test run.
    // The fatal answer has to be set up inside the block, before the call that fails.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            SceneNodeAnimation animation(false);
            float f = 0;
            int i = 0;
            animation.addParameter<float>("v", &f, true);
            animation.addParameter<int>("v", &i, true);
        },
        ::testing::ExitedWithCode(255), "Bad type specified");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            SceneNodeAnimation animation(false);
            float f = 0;
            animation.addParameter<float>("v", &f, true);
            animation.getValue<float>("v", 0);
        },
        ::testing::ExitedWithCode(255), "Bad frameIndex specified");
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            SceneNodeAnimation animation(false);
            animation.getInterpolateFlag("none");
        },
        ::testing::ExitedWithCode(255), "Failed to find parameter with specified name");
}

TEST(SceneNodeAnimationTest, ACopysLerpAnimationDrivesOnlyTheCopy)
{
    // Passing true gives the animation a nested one that drives its own blend coefficient through
    // a track named mLerpCoeff.
    FloatTrack source({{0, 0.0f}, {24, 100.0f}}, true);
    SceneNodeAnimation* lerp = source.animation.getLerpAnimation();
    ASSERT_NE(lerp, nullptr);
    EXPECT_TRUE(lerp->isSmooth());
    lerp->addKeyFrame(0);
    lerp->addKeyFrame(24);
    // Both nested keys hold 0.5, so the coefficient is constant over the segment. The factor 0.5
    // at half a second becomes 0.5 * 0.5 = 0.25, and 0.25 * 100 = 25.
    lerp->getValue<float>("mLerpCoeff", 0) = 0.5f;
    lerp->getValue<float>("mLerpCoeff", 1) = 0.5f;
    EXPECT_NEAR(source.at(0.5f), 25.0f, 1e-3f) << "f 0.5 eased by 0.5";

    SceneNodeAnimation* copy = source.animation.clone();
    float copied = -1.0f;
    // A clone carries the tracks and keys but not the bound targets, so a variable must be bound
    // before the copy's result can be seen.
    copy->addParameter<float>("v", &copied, true);
    // The copy has its own nested animation, bound to its own coefficient. Raising that to 1 gives
    // the plain 50 in the copy, while the source keeps 0.5.
    copy->getLerpAnimation()->getValue<float>("mLerpCoeff", 0) = 1.0f;
    copy->getLerpAnimation()->getValue<float>("mLerpCoeff", 1) = 1.0f;
    copy->setTime(0.5f);
    copy->update(0.0f);
    EXPECT_NEAR(copied, 50.0f, 1e-3f);
    EXPECT_EQ(copy->getLerpCoeff(), 1.0f);
    EXPECT_EQ(source.animation.getLerpCoeff(), 0.5f) << "the source's coefficient is untouched";
    EXPECT_NEAR(source.value, 25.0f, 1e-3f) << "the copy has no binding to the source's member";
    // The caller owns the clone and has to delete it.
    delete copy;

    // Without keys in the lerp animation the coefficient is 1.
    FloatTrack plain({{0, 0.0f}, {24, 100.0f}}, true);
    EXPECT_NEAR(plain.at(0.5f), 50.0f, 1e-3f);
}

TEST(SceneNodeAnimationTest, ZeroFrameRateStaysFinite)
{
    FloatTrack track({{0, 0.0f}, {2, 10.0f}});
    // A rate of 0 has no usable reciprocal, so the frame time becomes 1 s. The key at frame 2 then
    // lies at 2 s, and sampling at 1 s is halfway, giving 5.
    track.animation.setFps(0.0f);
    EXPECT_EQ(track.animation.getFrameTime(), 1.0f);
    EXPECT_EQ(track.animation.getKeyDuration(0), 2.0f);
    EXPECT_NEAR(track.at(1.0f), 5.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(track.value));
}

// Keys read from Lua tables: a value missing at the first key disables its
// track for good; missing later is fatal.
TEST(SceneNodeAnimationLuaTest, TracksLoadKeysFromLuaTables)
{
    ZKTest::TempMediaRoot root;
    ZK::FileSystem files;
    root.write("keys.lua", R"(
first = { posX = 1.5, on = 1, pos = { 1, 2 } }
second = { posX = 3.5, on = 0, pos = { 3, 4 }, late = 7 }
)");
    files.setFileLocation("keys", "/keys.lua", "default");
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("keys", "default"));

    SceneNodeAnimation animation(false);
    float x = 0;
    bool on = false;
    Vector2 pos;
    float late = -1.0f;
    animation.addParameter<float>("posX", &x, true);
    animation.addParameter<bool>("on", &on, true);
    animation.addParameter<Vector2>("pos", &pos, true);
    animation.addParameter<float>("late", &late, true);
    const char* tables[] = {"first", "second"};
    // Each track reads the field with its own name from the table that is currently open, so a
    // table must be opened before the loads and closed after them. The tables become keys at
    // frames 0 and 24.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(script.openTable(tables[i]));
        for (SceneNodeAnimation::IContainer* track : animation.getContainers())
            track->loadKeyFrame(script, i * 24);
        script.closeTable();
    }
    auto* lateTrack = animation.findTypedContainer<float>("late");
    ASSERT_NE(lateTrack, nullptr);
    // The first table has no value named late, which disables the track. The 7 in the second table
    // is then ignored, so the key count stays 0.
    EXPECT_FALSE(lateTrack->isEnabled());
    EXPECT_EQ(lateTrack->getKeyCount(), 0u);
    EXPECT_EQ(animation.findTypedContainer<float>("posX")->getKeyCount(), 2u);
    EXPECT_EQ(animation.findTypedContainer<Vector2>("pos")->getKeys()[1].value, Vector2(3, 4));
    ASSERT_EQ(animation.findTypedContainer<bool>("on")->getKeyCount(), 2u) << "Lua booleans are read from numbers";
    EXPECT_EQ(animation.findTypedContainer<bool>("on")->getKeys()[1].frame, 24);
    EXPECT_TRUE(animation.findTypedContainer<bool>("on")->getKeys()[0].value);

    // The tables are read in the opposite order here. The track gets its first key from the second
    // table, so the missing value in the first table now comes after a key and is fatal.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            SceneNodeAnimation other(false);
            float v = 0;
            other.addParameter<float>("late", &v, true);
            script.openTable("second");
            other.getContainers()[0]->loadKeyFrame(script, 0);
            script.closeTable();
            script.openTable("first");
            other.getContainers()[0]->loadKeyFrame(script, 24);
        },
        ::testing::ExitedWithCode(255), "Failed to load animation parameter late");
}

// Returns the saved state as unsigned bytes, so that values such as 0x80 and 0xC0 compare the same
// whether plain char is signed or not.
std::vector<unsigned char> saved(const SceneNodeAnimation& animation)
{
    std::vector<char> buffer;
    AE::VectorStream stream(buffer);
    animation.save(stream);
    return std::vector<unsigned char>(buffer.begin(), buffer.end());
}

TEST(SceneNodeAnimationTest, SavedTracksHaveTheirFixedKeyLayout)
{
    SceneNodeAnimation animation(false);
    float f = 0;
    Vector2 v;
    bool b = false;
    animation.addParameter<float>("f", &f, true);
    animation.addParameter<Vector2>("v", &v, true);
    animation.addParameter<bool>("b", &b, true);
    animation.addKeyFrame(3);
    animation.getValue<float>("f", 0) = 1.0f;
    animation.getTangent("f", 0) = 2.0f;
    animation.getBezierFlag("f", 0) = true;
    animation.getValue<Vector2>("v", 0) = Vector2(1.0f, 2.0f);
    animation.getValue<bool>("b", 0) = true;

    const std::vector<unsigned char> bytes = saved(animation);
    // Numbers are little-endian and flags take one byte. A float key is 20 bytes: value, tangent,
    // coefficient and frame at 4 each, then the Bezier flag and 3 bytes of padding. With the
    // 4-byte count and two flags, that track takes 26 bytes. The Vector2 track takes 34 and the
    // bool track 22. The padding is expected to be zero, so the same state always gives the same
    // bytes.
    const std::vector<unsigned char> expected = {
        // float track: count, value 1, tangent 2, coeff 0.5, frame 3, bezier, padding, enabled, first key
        1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, 3, 0, 0, 0, 1, 0, 0, 0, 1, 1,
        // Vector2 track: value (1, 2), tangent (0, 0), coeff, frame, bezier, padding, flags
        1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 3, 0, 0, 0, 0, 0, 0,
        0, 1, 1,
        // bool track: value, tangent, 2 padding, coeff, frame, bezier, padding, flags
        1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x3F, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1,
        // key frames
        1, 0, 0, 0, 3, 0, 0, 0,
        // loop, running, fps 24, smooth, time 0, current frame 0, length 0, frame time, lerp coeff 1
        0, 1, 0, 0, 0xC0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Has to stop the test on failure, since the comparison below steps an iterator
    // expected.size() bytes into the result.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())),
              expected);
    // Frame time (4), lerp coefficient (4), no nested animation (1).
    EXPECT_EQ(bytes.size(), expected.size() + 9);
    EXPECT_EQ(bytes.back(), 0);

    // Loading into an animation with the same tracks gives the same bytes.
    SceneNodeAnimation loaded(false);
    float f2 = 0;
    Vector2 v2;
    bool b2 = false;
    // The bytes hold no track names or types, so the same parameters must be added in the same
    // order before loading. Otherwise keys would be read into the wrong tracks or with the wrong
    // size.
    loaded.addParameter<float>("f", &f2, true);
    loaded.addParameter<Vector2>("v", &v2, true);
    loaded.addParameter<bool>("b", &b2, true);
    std::vector<char> buffer(bytes.begin(), bytes.end());
    AE::VectorStream in(buffer);
    loaded.load(in);
    EXPECT_FALSE(in.isFailed());
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_EQ(saved(loaded), bytes);
    // Loading restores keys and state but not the targets. The bound variables receive their
    // values from this update.
    loaded.update(0.0f);
    EXPECT_EQ(f2, 1.0f);
    EXPECT_EQ(v2, Vector2(1.0f, 2.0f));
    EXPECT_TRUE(b2);
}

TEST(SceneNodeAnimationTest, NestedAnimationRoundTripsAndBadBytesFailTheStream)
{
    FloatTrack source({{0, 0.0f}, {24, 100.0f}}, true);
    source.animation.getLerpAnimation()->addKeyFrame(12);
    source.animation.setLoop(true);
    const std::vector<unsigned char> bytes = saved(source.animation);

    // The target starts with no keys and no nested animation, so both must come from the stream.
    // Only its single float track has to match the source.
    FloatTrack target({}, false);
    std::vector<char> buffer(bytes.begin(), bytes.end());
    AE::VectorStream in(buffer);
    target.animation.load(in);
    EXPECT_FALSE(in.isFailed());
    ASSERT_NE(target.animation.getLerpAnimation(), nullptr);
    EXPECT_EQ(target.animation.getLerpAnimation()->getKeyFrames(), std::vector<int>{12});
    EXPECT_TRUE(target.animation.getLoop());
    EXPECT_EQ(saved(target.animation), bytes);

    // Truncated bytes: the stream fails, nothing is read outside and the
    // animation still updates without reading keys it does not have.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        FloatTrack damaged({{0, 1.0f}}, true);
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        AE::VectorStream partIn(part);
        damaged.animation.load(partIn);
        EXPECT_TRUE(partIn.isFailed()) << cut;
        damaged.animation.update(0.1f);
    }
}

// The list behind a track's keys and targets keeps a few values in place and
// moves to the heap past them; in both states it must act as a vector does.
TEST(SceneNodeAnimationTest, InlineListsActAsVectors)
{
    // Three values fit in place: the counts cover an empty list, a partly filled one, an exactly
    // full one, the first size past the limit and a larger one.
    for (int count : {0, 1, 3, 4, 9}) {
        AE::InlineList<int, 3> list;
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            list.push_back(i * 10);
            expected.push_back(i * 10);
        }
        auto same = [&](const AE::InlineList<int, 3>& l, const std::vector<int>& v) {
            return std::vector<int>(l.begin(), l.end()) == v;
        };
        EXPECT_TRUE(same(list, expected)) << count;
        const AE::InlineList<int, 3> copy(list);
        AE::InlineList<int, 3> assigned;
        // Gives the destination some content first, so that the assignment must replace it and not
        // append to it.
        assigned.push_back(-1);
        assigned = list;
        EXPECT_TRUE(same(copy, expected)) << count;
        EXPECT_TRUE(same(assigned, expected)) << count;
        if (count > 0) {
            // A value of the list itself appended while the list grows.
            list.push_back(list[0]);
            expected.push_back(expected[0]);
            // The append has made the list one longer, so count / 2 is a valid index even for
            // count 1, where the first element is erased.
            list.erase(count / 2);
            expected.erase(expected.begin() + count / 2);
            EXPECT_TRUE(same(list, expected)) << count;
            EXPECT_EQ(list.back(), expected.back());
        }
        // Twenty is more than any of the sizes reached here. Reserving must keep the existing
        // values and leave the list ready for a further append.
        list.reserve(20);
        list.push_back(5);
        expected.push_back(5);
        EXPECT_TRUE(same(list, expected)) << count;
        list.clear();
        EXPECT_TRUE(list.empty());
    }
}

// Frames come from snapshot streams too, where a damaged one may hold any
// int: keys far apart still give their true distance, not an overflow.
TEST(SceneNodeAnimationTest, KeysAtFarApartFramesGiveTheirDistance)
{
    FloatTrack track({{63, 1.0f}, {INT_MIN, 2.0f}});
    ASSERT_EQ(track.animation.getKeyFrames(), (std::vector<int>{63, INT_MIN}));
    // INT_MIN - 63 is -2147483711, which does not fit in a 32-bit int, so the expected distance is
    // computed in double. It stays negative because the second key's frame is below the first's.
    const double distance = static_cast<double>(INT_MIN) - 63.0;
    EXPECT_EQ(track.animation.getKeyDuration(0), static_cast<float>(distance) * track.animation.getFrameTime());
    // Time 0 is before frame 63, so the first key's value applies despite the negative distance to
    // the next key.
    track.animation.update(0.0f);
    EXPECT_EQ(track.value, 1.0f);
}

} // namespace
