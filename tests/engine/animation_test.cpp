/*
 * Checks keyframe animations: stepping through time, looping, interpolation, copying, fatal
 * errors, and reading frames from Lua and XML. A typical test binds a local variable to a named
 * parameter, adds frames with key values, calls update() and looks at what was written to the
 * variable. Tests that read Lua use a fixture that writes scripts to a temporary media root and
 * registers them under an id. Fatal errors run in a child process, where the error is answered
 * with cancel and exit code 255 is expected.
 */
#include "animation.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "lua_script_2.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "xml_data_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ZK::Animation;
using ZK::Color;
using ZK::Rect;
using ZK::Vector2;

// The file system is made anew for each test and dropped in TearDown, before the temporary root it
// reads from is destroyed with the fixture.
class AnimationTest : public testing::Test
{
protected:
    void SetUp() override { mFileSystem = std::make_unique<ZK::FileSystem>(); }
    void TearDown() override { mFileSystem.reset(); }

    void addScript(const std::string& id, const std::string& text)
    {
        mRoot.write(id + ".lua", text);
        mFileSystem->setFileLocation(id, "/" + id + ".lua", "default");
    }

    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
};

// Two frames of `seconds` each on one float parameter, values a and b.
void twoFrames(Animation& a, float* target, float seconds, float first, float second)
{
    // The parameter is added before the frames, and each inserted frame then has a key value for
    // it. The index -1 appends.
    a.addParameter<float>("v", target, true);
    a.insertFrame(seconds, -1);
    a.insertFrame(seconds, -1);
    a.getKeyValue<float>("v", 0) = first;
    a.getKeyValue<float>("v", 1) = second;
}

TEST(AnimationUpdateTest, LoopWrapsOnlyPastTheLength)
{
    float v = 0;
    Animation a;
    twoFrames(a, &v, 0.5f, 0.0f, 10.0f);
    a.setLoop(true);
    // The length is 1.0, so 2.3 wraps twice to 0.3. That lies in frame 0 at 0.3 / 0.5 = 0.6.
    a.update(2.3f);
    EXPECT_NEAR(a.getTime(), 0.3f, 1e-5f);
    EXPECT_EQ(a.getCurrentFrame(), 0);
    EXPECT_NEAR(v, 6.0f, 1e-4f); // t = 0.6 between 0 and 10

    Animation exact;
    float w = 0;
    twoFrames(exact, &w, 0.5f, 0.0f, 10.0f);
    exact.setLoop(true);
    // A time equal to the length is not wrapped. If it were, the time would be 0 and w would be 0
    // instead of 10.
    exact.update(1.0f);
    EXPECT_FLOAT_EQ(exact.getTime(), 1.0f);
    EXPECT_EQ(exact.getCurrentFrame(), 1);
    EXPECT_FLOAT_EQ(w, 10.0f); // frame 1 with t = 1
}

TEST(AnimationUpdateTest, UnloopedRunsOnAndHoldsTheLastValue)
{
    float v = 0;
    Animation a;
    twoFrames(a, &v, 0.5f, 2.0f, 4.0f);
    a.update(0.25f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(a.isFinished());
    // Without looping the time is not clamped to the length: 0.25 + 5.0 gives 5.25, and only the
    // value stops at the last key.
    a.update(5.0f);
    EXPECT_FLOAT_EQ(a.getTime(), 5.25f);
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_TRUE(a.isFinished());
    EXPECT_FALSE(a.isPlaying());

    // Paused: the time stays, the values are still applied.
    a.setTime(0.25f);
    a.pause();
    // A value no key could produce, so reading 3 afterwards proves that the paused update wrote to
    // the variable.
    v = -1;
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.getTime(), 0.25f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    // Neither stop() nor play() rewinds: the time is still 0.25 after the update at speed 0.
    a.stop();
    a.play();
    a.setSpeedCoef(0.0f);
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.getTime(), 0.25f);
    // Running backwards below 0 applies the last frame.
    a.setSpeedCoef(-1.0f);
    // 0.25 - 1.0 gives -0.75; update() lets the time go negative, while setTime() below cuts it
    // off at 0.
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.getTime(), -0.75f);
    EXPECT_EQ(a.getCurrentFrame(), 1);
    a.setTime(-3.0f);
    EXPECT_EQ(a.getTime(), 0.0f);
}

TEST(AnimationUpdateTest, SmoothCurveAndItsLinearCases)
{
    float v = 0;
    Animation a;
    a.setSmooth(true);
    a.addParameter<float>("v", &v, true);
    for (int i = 0; i < 3; ++i)
        a.insertFrame(1.0f, -1);
    a.getKeyValue<float>("v", 0) = 0;
    a.getKeyValue<float>("v", 1) = 10;
    a.getKeyValue<float>("v", 2) = 30;
    // Linear interpolation between 0 and 10 would give 5 here, so the expected number tells the
    // smooth curve from the straight line.
    a.update(0.5f);
    EXPECT_FLOAT_EQ(v, 5.625f);

    // Exactly two values: linear even when smooth.
    float w = 0;
    Animation two;
    two.setSmooth(true);
    twoFrames(two, &w, 1.0f, 0.0f, 10.0f);
    two.update(0.5f);
    EXPECT_FLOAT_EQ(w, 5.0f);

    // Interpolation off: the current frame's value.
    float s = 0;
    Animation step;
    twoFrames(step, &s, 1.0f, 1.0f, 9.0f);
    // Adding the name a second time keeps the key values and changes the interpolation flag.
    // Interpolated, the value at 0.9 would be 1 + 8 * 0.9 = 8.2.
    step.addParameter<float>("v", &s, false);
    step.update(0.9f);
    EXPECT_FLOAT_EQ(s, 1.0f);
}

TEST(AnimationUpdateTest, ColoursFollowTheChannelArithmetic)
{
    Color c;
    Animation a;
    a.addParameter<Color>("c", &c, true);
    a.insertFrame(1.0f, -1);
    a.insertFrame(1.0f, -1);
    a.getKeyValue<Color>("c", 0) = Color::fromValue(0xFFFFFFFFu);
    a.getKeyValue<Color>("c", 1) = Color::fromValue(0);
    // The channel arithmetic comes out slightly low, and the expected values pin that down:
    // halfway from white to zero is 0x7E per channel, and even at time 0 white comes back as 0xFE,
    // not 0xFF.
    a.update(0.5f);
    EXPECT_EQ(c.getValue(), 0x7E7E7E7Eu);
    a.setTime(0);
    a.update(0);
    EXPECT_EQ(c.getValue(), 0xFEFEFEFEu); // white times C(1)
}

TEST(AnimationUpdateTest, ZeroLengthFramesAndFrameQueries)
{
    float v = 0;
    Animation a;
    a.addParameter<float>("v", &v, true);
    // Frames without length stand at both ends; the last one starts at 0 + 1 = 1.
    a.insertFrame(0.0f, -1);
    a.insertFrame(1.0f, -1);
    a.insertFrame(0.0f, -1);
    EXPECT_EQ(a.getFramesCount(), 3);
    EXPECT_FLOAT_EQ(a.getFrameStart(2), 1.0f);
    a.update(0.0f);
    EXPECT_EQ(a.getCurrentFrame(), 1); // a zero-length frame is never current unless last
    // The time now equals the whole length, 1.0, and the last frame becomes current although it
    // lasts no time.
    a.update(1.0f);
    EXPECT_EQ(a.getCurrentFrame(), 2);

    // An index at or past the end appends; frames and values keep one length.
    a.getKeyValue<float>("v", 2) = 7;
    // The appended frame takes over the value 7 of the frame before it, as the check on key 3
    // shows.
    a.insertFrame(0.5f, 10);
    EXPECT_EQ(a.getFramesCount(), 4);
    EXPECT_FLOAT_EQ(a.getKeyValue<float>("v", 3), 7.0f);
    a.insertFrame(0.5f, 0);
    EXPECT_EQ(a.getFramesCount(), 5);
    // The sum of all five frames: 0.5 + 0 + 1 + 0 + 0.5 = 2.
    EXPECT_FLOAT_EQ(a.getLength(), 2.0f);
    a.clearFrames();
    EXPECT_EQ(a.getFramesCount(), 0);
    EXPECT_EQ(a.getLength(), 0.0f);
    v = 3;
    a.update(1.0f); // no frames: nothing happens
    EXPECT_EQ(v, 3.0f);
}

TEST(AnimationUpdateTest, CopiesDriveNothingUntilBoundAgain)
{
    float v = 0;
    int calls = 0;
    // The callbacks are plain function pointers, made by the + before each lambda, and so cannot
    // capture the local counter. They reach it through this static pointer.
    static int* sCalls = nullptr;
    sCalls = &calls;
    Animation a;
    twoFrames(a, &v, 1.0f, 2.0f, 4.0f);
    a.addCallback("v", new ZK::Function<Animation>(+[] { ++*sCalls; }));
    // No parameter has this name, so the callback must not count: the total at the end is 1, from
    // "v" alone.
    a.addCallback("missing", new ZK::Function<Animation>(+[] { ++*sCalls; }));
    Animation copy(a);
    // The copy has the frames and moves its own time to 0.5, but has neither the target nor the
    // callback of the original.
    copy.update(0.5f);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(calls, 0);
    float w = 0;
    copy.addParameter<float>("v", &w, true);
    // A step of 0 applies the values at the copied animation's present time: halfway from 2 to 4
    // is 3, so the key values survived both the copy and the new binding.
    copy.update(0.0f);
    EXPECT_FLOAT_EQ(w, 3.0f);
    a.update(0.5f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_EQ(calls, 1);
}

TEST(AnimationDeathTest, TypeAndLookupErrors)
{
    // Each case pairs a message with a lambda that captures nothing, as it must to convert to the
    // function pointer.
    struct Case
    {
        const char* message;
        void (*run)();
    } cases[] = {
        {"Bad type specified",
         [] {
             Animation a;
             Vector2 p;
             float f;
             a.addParameter<Vector2>("pos", &p, true);
             a.addParameter<float>("pos", &f, true);
         }},
        {"Failed to find parameter with specified name", [] { Animation().getKeyValue<float>("none", 0); }},
        {"Bad frameid specified",
         [] {
             // There is one frame, index 0, so asking for index 1 is just past the end.
             Animation a;
             float f;
             a.addParameter<float>("v", &f, true);
             a.insertFrame(1.0f, -1);
             a.getKeyValue<float>("v", 1);
         }},
    };
    // The body of EXPECT_EXIT runs in a child process, so one fatal case does not end the loop.
    // The message is matched as a pattern against the child's error output.
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                c.run();
            },
            testing::ExitedWithCode(255), c.message);
}

// Each table is one case. "late" has v only in its second frame and "broken" only in its first,
// "notTable" has a number where a frame belongs, and "noFrames" lacks the frame list.
const char* const kFrames = R"(
walk = { Animation = { loop = 1, speedCoef = 2, Frames = {
  { duration = 0.5, pos = {0, 0}, angle = 0, rect = {0, 0, 10, 10}, tint = {255, 255, 255, 255} },
  { duration = 0.5, loopCoeff = 3, pos = {10, 20}, angle = 90, rect = {10, 0, 20, 10}, tint = {0, 0, 0, 0} },
} } }
late = { Animation = { Frames = { { duration = 1 }, { duration = 1, v = 5 } } } }
broken = { Animation = { Frames = { { duration = 1, v = 1 }, { duration = 1 } } } }
notTable = { Animation = { Frames = { { duration = 1, v = 1 }, 7 } } }
noFrames = { Animation = { } }
)";

TEST_F(AnimationTest, ReadsFramesFromLua)
{
    addScript("anim", kFrames);
    Vector2 pos;
    float angle = 0;
    Rect rect;
    Color tint;
    Animation a;
    a.addParameter<Vector2>("pos", &pos, true);
    a.addParameter<float>("angle", &angle, true);
    a.addParameter<Rect>("rect", &rect, true);
    a.addParameter<Color>("tint", &tint, false);
    ASSERT_TRUE(a.load("anim", "walk", "default"));
    EXPECT_TRUE(a.isLooped());
    EXPECT_FLOAT_EQ(a.getSpeedCoef(), 2.0f);
    EXPECT_EQ(a.getFramesCount(), 2);
    EXPECT_FLOAT_EQ(a.getLength(), 1.0f);
    // 0.125 at speed 2 is 0.25 on the timeline, half of the first frame's 0.5, so the interpolated
    // values are the midpoints of the two frames.
    a.update(0.125f); // twice as fast: t = 0.5 in frame 0
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
    EXPECT_FLOAT_EQ(pos.y, 10.0f);
    EXPECT_FLOAT_EQ(angle, 45.0f);
    EXPECT_EQ(rect, Rect(5, 0, 15, 10));
    // This parameter is bound without interpolation and takes the first key unchanged, hence full
    // white and not a blended colour.
    EXPECT_EQ(tint.getValue(), 0xFFFFFFFFu);

    // Reading again appends: the timeline doubles.
    ZK::LuaScript script;
    ASSERT_TRUE(script.load("anim", "default"));
    // readTable() starts from the table that contains "Animation", so the caller opens "walk"
    // itself; load() takes that name as an argument.
    ASSERT_TRUE(script.openTable("walk"));
    EXPECT_TRUE(a.readTable(script));
    script.closeTable();
    EXPECT_EQ(a.getFramesCount(), 4);

    // A parameter missing from the first frame is off for good.
    float late = -1;
    Animation b;
    b.addParameter<float>("v", &late, true);
    ASSERT_TRUE(b.load("anim", "late", "default"));
    // 1.5 lies in the second frame, which does have v = 5, yet the variable keeps its -1.
    b.update(1.5f);
    EXPECT_EQ(late, -1.0f);

    float unused = 0;
    Animation c;
    c.addParameter<float>("v", &unused, true);
    EXPECT_FALSE(c.load("anim", "notTable", "default"));
    EXPECT_EQ(c.getFramesCount(), 1); // frames read before the bad entry stay
    // Three separate failures: a table without frames, a table the script does not have, and an id
    // never registered. Each returns false and is not fatal.
    EXPECT_FALSE(Animation().load("anim", "noFrames", "default"));
    EXPECT_FALSE(Animation().load("anim", "absent", "default"));
    EXPECT_FALSE(Animation().load("nothing", "walk", "default"));
}

// The counterpart of "late": once the first frame has given the parameter a value, a later frame
// may not leave it out.
TEST_F(AnimationTest, ParameterMissingFromALaterFrameIsFatal)
{
    addScript("anim", kFrames);
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            float v = 0;
            Animation a;
            a.addParameter<float>("v", &v, true);
            a.load("anim", "broken", "default");
        },
        testing::ExitedWithCode(255), "Failed to load animation parameter v");
}

TEST(AnimationXmlTest, ReadsTheSameFramesFromXml)
{
    // The frames are the numbered children of Frames. Scalars sit in the attribute v, vector
    // components in v0 and v1, and colours in r, g, b and a.
    const std::string xml = R"(<root><Animation><loop v="1"/><Frames>
      <v0><duration v="1"/><pos v0="0" v1="0"/><tint r="255" g="255" b="255" a="255"/></v0>
      <v1><duration v="1"/><pos v0="10" v1="20"/><tint r="0" g="0" b="0" a="0"/></v1>
    </Frames></Animation></root>)";
    // Declared before the reader, so the allocators are destroyed after it.
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::XmlDataReader reader;
    ASSERT_TRUE(reader.loadText(xml.data(), xml.size(), "anim.xml"));
    // Moves to the root element, the parent of Animation, which is where readXml() begins.
    reader.openRoot();
    Vector2 pos;
    Color tint;
    Animation a;
    a.addParameter<Vector2>("pos", &pos, true);
    a.addParameter<Color>("tint", &tint, true);
    ASSERT_TRUE(a.readXml(reader));
    EXPECT_TRUE(a.isLooped());
    EXPECT_EQ(a.getFramesCount(), 2);
    // Half of the first frame's one second, so the position is the midpoint. The tint is
    // interpolated here and gives the same 0x7E channels as the colour test above.
    a.update(0.5f);
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
    EXPECT_FLOAT_EQ(pos.y, 10.0f);
    EXPECT_EQ(tint.getValue(), 0x7E7E7E7Eu);
}

} // namespace
