// What a loaded scene holds, byte for byte: every node's snapshot stream (its
// fields, every key of every track, the timeline state) right after loading
// and after each step of a playing sequence with looping markers, reduced to
// one digest per step. The digests were taken from a build known to be right;
// a change in how scenes load or play that alters any value, any order or the
// stream layout shows up here as the first step whose digest differs.
#include "animationeditor/frame_data.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/vector_stream.h"

#include "scene_sprites_fixture.h"
#include "support/scene_writer.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using AE::ISceneNode;
using ZKTest::SceneObject;
using ZKTest::visibleParameters;
using ZKTest::withAttribute;
using ZKTest::XmlAttributes;

// The first string of an entry is the name that sprite() passes as its table argument. "walk" has
// three frame rectangles and "still" has none, so the same key values meet both a sprite with
// frames and one without.
const std::vector<ZKTest::SpriteTable> kSnapshotTables = {
    {"walk", "tex128", {0, 0, 64, 64}, {{0, 0, 8, 8}, {8, 0, 16, 8}, {16, 0, 24, 8}}},
    {"still", "tex64", {0, 0, 64, 32}, {}},
};

// The list comes in by value and each pair is applied to that copy, so a caller can build several
// variants from one base without changing it.
XmlAttributes with(XmlAttributes base, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, value] : values)
        base = withAttribute(base, name, value);
    return base;
}

// Keys with Bezier handles on position, angle and scale, shear on some keys,
// colours that blend, pivots and depths.
std::vector<SceneObject::Frame> curvedFrames(float x, float y)
{
    // The three keys stand at frames 0, 12 and 30, and their positions are offsets from the
    // arguments: for x 20 and y 30 they are (20, 30), (60, 20) and (15, 55). The other builders
    // change these keys by index, so the count and order must stay as they are.
    return {
        {0, with(visibleParameters(x, y),
                 {{"bezierPosEnabled", "1"}, {"bezierX", "12.5"}, {"bezierY", "-4"}, {"bezierCoeffX", "0.3"},
                  {"bezierCoeffY", "0.7"}, {"angle", "10"}, {"bezierAngleEnabled", "1"}, {"bezierAngle", "30"},
                  {"bezierCoeffAngle", "0.25"}, {"R", "0.5"}, {"G", "0.25"}, {"Z", "2"}})},
        {12, with(visibleParameters(x + 40, y - 10),
                  {{"scaleX", "1.5"}, {"scaleY", "0.75"}, {"bezierScaleEnabled", "1"}, {"bezierScaleX", "0.2"},
                   {"bezierScaleY", "-0.1"}, {"bezierCoeffScaleX", "0.6"}, {"shear00", "1"}, {"shear01", "0.2"},
                   {"shear10", "-0.1"}, {"shear11", "1"}, {"A", "0.5"}, {"PivotPointX", "3"},
                   {"PivotPointY", "-2"}, {"Z", "-1"}})},
        {30, with(visibleParameters(x - 5, y + 25),
                  {{"angle", "-45"}, {"bezierPosEnabled", "1"}, {"bezierX", "-3"}, {"bezierY", "8"},
                   {"B", "0.1"}, {"scaleX", "0.5"}})},
    };
}

// The object's own position equals that of its first key, and no type is set. The sprite and kind
// builders start from this object and overwrite what they need.
SceneObject plain(const std::string& name, float x, float y)
{
    SceneObject o;
    o.name = name;
    o.parameters = visibleParameters(x, y);
    o.frames = curvedFrames(x, y);
    return o;
}

// The object and its second key carry different clip values, while the first and third keys name
// none, so inherited and overridden clips both reach the digest. The last key asks for frameIndex
// 7, which lies beyond the three rectangles of "walk".
SceneObject sprite(const std::string& name, const std::string& table, float x, float y)
{
    SceneObject o = plain(name, x, y);
    o.type = "Sprite";
    o.filename = "things_sprites";
    o.tablename = table;
    o.parameters = with(o.parameters, {{"BlendMode", "1"}, {"clipEnabled", "1"}, {"clipRectL", "1"},
                                       {"clipRectT", "2"}, {"clipRectR", "30"}, {"clipRectB", "40"}});
    o.frames[0].attributes = with(o.frames[0].attributes, {{"frameIndex", "1"}, {"texX", "2"}, {"texY", "3"}});
    o.frames[1].attributes = with(o.frames[1].attributes,
                                  {{"frameIndex", "2"}, {"animFrameIndex", "1"}, {"clipEnabled", "0"},
                                   {"clipRectL", "5"}, {"clipRectT", "6"}, {"clipRectR", "7"}, {"clipRectB", "8"}});
    o.frames[2].attributes = with(o.frames[2].attributes, {{"frameIndex", "7"}, {"BlendMode", "2"}});
    return o;
}

// Every type passed here gets the same set of attributes, whether or not it has a use for them.
// The middle key is left without any of them, so the stream also shows what a key holds when the
// values around it are given and its own are missing.
SceneObject kind(const std::string& type, const std::string& name, float x, float y)
{
    SceneObject o = plain(name, x, y);
    o.type = type;
    o.parameters = with(o.parameters, {{"emitCoef", "0.5"}, {"Volume", "0.8"}, {"parallaxCoef", "1.5"}});
    o.frames[0].attributes = with(o.frames[0].attributes, {{"emitCoef", "1"}, {"play", "1"}, {"Volume", "0.2"}});
    o.frames[2].attributes = with(o.frames[2].attributes, {{"emitCoef", "0.25"}, {"playSound", "1"}});
    return o;
}

std::string sceneText()
{
    SceneObject group = plain("group", 20, 30);
    group.loop = true;
    group.children = {sprite("walker", "walk", 5, 6), sprite("still", "still", -8, 2), plain("inner", 1, 1)};
    // Index 2 is "inner", the last entry of the list assigned just above. Reordering that list
    // would hang "deep" under another node and change every digest.
    group.children[2].children = {sprite("deep", "walk", 2, 2)};
    // The two looped ranges differ in length, 30 frames for "walker" and 18 for "inner", so after
    // the first wrap the two tracks no longer run in step.
    group.markers = R"(<m name="loop"><playList name="walker" from="0" to="30" looped="1"/>)"
                    R"(<playList name="inner" from="12" to="30" looped="1"/></m>)";
    SceneObject camera = kind("MovieCamera", "camera", 0, 0);
    camera.activationFrames = {0, 12};
    // The group has to come first, since the test reaches it as child 0 to play its marker. Below
    // the root this makes nine nodes: group, walker, still, inner, deep, sparks, bell, camera and
    // flat.
    return ZKTest::writeScene({group, kind("ParticleFX", "sparks", 7, 7), kind("Sound", "bell", 0, 0), camera,
                               plain("flat", -3, 4)});
}

// FNV-1a over every node's snapshot stream, root first, then breadth-first.
uint64_t digest(ISceneNode* scene)
{
    uint64_t hash = 1469598103934665603ull;
    // The list of descendants leaves out the node it is asked for, so the root is put in front by
    // hand. Without that, changes to the root's own state would go unseen.
    std::vector<ISceneNode*> nodes = scene->getDescendants();
    nodes.insert(nodes.begin(), scene);
    for (ISceneNode* node : nodes) {
        // The buffer is new for each node but the hash runs on, so the result depends on the order
        // of the nodes as well as on their bytes.
        std::vector<char> bytes;
        AE::VectorStream stream(bytes);
        node->save(stream, false);
        for (char c : bytes) {
            // The cast keeps the digest the same whether char is signed or not. A signed byte of
            // 0x80 or above would otherwise be sign-extended and flip the upper 56 bits too.
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Tests hold their scenes in local unique_ptrs, which are destroyed when the test body returns and
// so before TearDown takes the sprites away.
class SceneSnapshotTest : public SceneSpritesFixture
{
protected:
    void SetUp() override
    {
        setUpSprites(kSnapshotTables);
    }
    void TearDown() override
    {
        tearDownSprites();
    }
};

TEST_F(SceneSnapshotTest, LoadedScenesHoldAndPlayTheSameValues)
{
    root.write("pinned.xml", sceneText());
    fileSystem->setFileLocation("pinned_xml", "/pinned.xml", "default");
    std::unique_ptr<ISceneNode> scene(ISceneNode::loadScene("pinned_xml"));
    ASSERT_NE(scene, nullptr);
    // A wrong node count stops the test here with a plain message, before it would show up as a
    // row of digests that differ.
    ASSERT_EQ(scene->getDescendants().size(), 9u);

    // Each step runs before its digest; the first is the tree as loaded.
    struct Step
    {
        const char* what;
        // Seconds added by this step, not a point in time. A negative value means that nothing is
        // played, updated or drawn before the digest.
        float dt;
        uint64_t expected;
    };
    // The times add up to about 0.217, 0.517, 1.217 and 1.717 seconds by the step named "past the
    // end". Each digest rests on all steps before it, so inserting or changing one step
    // invalidates every later value.
    const Step steps[] = {
        {"as loaded", -1.0f, 0xb051e7189a91c86full},
        {"play, first frame", 0.0f, 0xe7d07d2626bf104aull},
        {"a sixtieth", 1.0f / 60.0f, 0xe5d3241fb5107512ull},
        {"into the first segment", 0.2f, 0x905a0bc1e33fc26cull},
        {"across the second key", 0.3f, 0x42dd05ec67d1a034ull},
        {"near the last key", 0.7f, 0x92f9d0a995f97dfdull},
        {"past the end: loops wrap", 0.5f, 0xecca925b82e987a3ull},
        {"a long step", 2.75f, 0x87149210c1f36847ull},
        {"another sixtieth", 1.0f / 60.0f, 0x879f359c60566747ull},
    };
    // Playback is started once, on the first step that is not negative. Later steps carry on from
    // the state reached so far, which is what lets the loops wrap.
    bool started = false;
    std::string found;
    for (const Step& step : steps) {
        if (step.dt >= 0.0f) {
            if (!started) {
                scene->play(true);
                scene->getChild(0)->playMarker("loop", true);
                started = true;
            }
            scene->update(step.dt);
            // Drawing belongs to the step: state that rendering changes in the nodes is part of
            // the digest as well.
            scene->renderTree();
        }
        const uint64_t got = digest(scene.get());
        // The longest label has 24 characters and makes a line of 66, so 96 is enough. A much
        // longer label would be cut by snprintf, not written past the end.
        char line[96];
        std::snprintf(line, sizeof line, "        {\"%s\", ..., 0x%016" PRIx64 "ull},\n", step.what, got);
        found += line;
        // A mismatch does not end the loop, so the table printed at the end holds the digests of
        // all steps and not just the first that differs.
        EXPECT_EQ(got, step.expected) << step.what;
    }
    if (HasFailure())
        std::printf("digests found:\n%s", found.c_str());
}

// The same digests over a tree built through the node's key operations:
// adding, capturing, copying, inserting, moving and removing keys, and a
// world-space record stored at another frame.
TEST_F(SceneSnapshotTest, EditedKeysHoldAndPlayTheSameValues)
{
    // The nodes and the marker made with new are handed to the tree by plain pointer. The test
    // itself frees only the scene and the frame record.
    auto scene = std::make_unique<ISceneNode>();
    scene->setName("root");
    auto* parent = new ISceneNode;
    scene->addChild(parent, true);
    parent->addKeyFrame(0, ZK::Vector2(3, 4), 1, 15, 1, 1, ZK::Color(255, 255, 255, 255), ZK::Vector2(2, 1), Matrix3());
    parent->addKeyFrame(24, ZK::Vector2(40, -8), 2, 75, 1.25f, 0.5f, ZK::Color(100, 200, 50, 128), ZK::Vector2(),
                        Matrix3(1, 0.1f, 0, -0.2f, 1, 0, 0, 0, 1));
    // The position (9, 9) matches neither of the two keys, so a key captured at frame 10 from the
    // node's present state can be told from one worked out between them.
    parent->setPosition(ZK::Vector2(9, 9));
    parent->captureKeyFrame(10);
    parent->copyKeyFrame(24, 30);
    parent->setTime(0.5f, false);
    parent->insertKeyFrame(36);
    // Frames 24 and 30 both hold a key by now, so this covers a move onto an occupied frame. The
    // calls from the first addKeyFrame to removeKeyFrame build on each other and must keep their
    // order.
    parent->moveKeyFrame(30, 24);
    parent->removeKeyFrame(10);
    parent->setLooped(true, false);
    auto* child = new ISceneNode;
    parent->addChild(child, true);
    // The values follow from the frame number: the key at 48 has x 48 and a fourth argument of 96,
    // so a key stored under the wrong frame is easy to spot.
    for (int frame : {0, 12, 48})
        child->addKeyFrame(frame, ZK::Vector2(static_cast<float>(frame), 1), 0, static_cast<float>(frame) * 2, 1, 1,
                           ZK::Color(255, 128, 64, 255), ZK::Vector2(), Matrix3());
    std::unique_ptr<AE::IFrameData> record(child->createFrameData(12, true));
    record->mPositionBezier = true;
    record->mPositionTangent = ZK::Vector2(5, -5);
    // The record was made for frame 12 and is changed before being stored at 30. The unique_ptr
    // keeps owning it, since only the raw pointer is passed.
    child->setKeyFrameData(30, record.get());
    auto* sprite = new AE::SpriteSceneNode;
    sprite->loadSprite("things_sprites", "walk");
    ASSERT_TRUE(sprite->hasSprite());
    child->addChild(sprite, true);
    const ZK::Rect clip(1, 2, 3, 4);
    const Matrix3 shear(1, 0.3f, 0, 0, 1, 0, 0, 0, 1);
    // In this overload the frame is the last argument, 0 here and 18 in the next call, while the
    // overload used above takes it first. The first key passes a shear and a clip rectangle, the
    // second passes null for both.
    sprite->addKeyFrame(1, 2, 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), 0, ZK::Vector2(), 1, ZK::Vector2(1, 1),
                        &shear, true, true, &clip, 0);
    sprite->addKeyFrame(20, 2, 0, 90, 2, 1, ZK::Color(255, 0, 255, 200), 1, ZK::Vector2(1, 1), 2, ZK::Vector2(),
                        nullptr, false, false, nullptr, 18);
    sprite->copyKeyFrame(18, 40);
    auto* marker = new AE::Marker("loop");
    marker->addTrack(child, 0, 48, false, true);
    parent->addMarker(marker);
    // The first entry of the steps table is negative and updates nothing, so this call is what
    // brings the edited tree up to date before the first digest.
    scene->update(0.0f);

    const struct
    {
        float dt;
        uint64_t expected;
    } steps[] = {
        {-1.0f, 0xe76bc78880382db7ull}, {0.0f, 0x7a69dd17b9707e79ull}, {0.1f, 0x34f39a563889b5f3ull},
        {0.45f, 0x69ca6613e411755aull}, {0.6f, 0x8df2ae5021950a44ull},  {1.3f, 0xf7b0bb7df380b8e6ull},
    };
    std::string found;
    for (const auto& step : steps) {
        if (step.dt >= 0.0f) {
            // The exact comparison is sound because the value comes straight from a literal in the
            // table. Only one entry is 0, so playback starts once.
            if (step.dt == 0.0f) {
                scene->play(true);
                marker->play(true);
            }
            scene->update(step.dt);
            scene->renderTree();
        }
        const uint64_t got = digest(scene.get());
        char line[64];
        std::snprintf(line, sizeof line, "{%g, 0x%016" PRIx64 "ull},\n", step.dt, got);
        found += line;
        EXPECT_EQ(got, step.expected) << step.dt;
    }
    if (HasFailure())
        std::printf("digests found:\n%s", found.c_str());
}

// An element that repeats an attribute name: the loader reads the first one,
// in "Parameters" and in a key's "Attributes" alike.
TEST_F(SceneSnapshotTest, ARepeatedAttributeReadsItsFirstValue)
{
    SceneObject o = plain("twice", 3, 4);
    o.parameters.push_back({"X", "99"});
    // This replaces the three curved keys with a single one, so the values appended below are the
    // only repeats in the key. The first X is 6 and the first bezierX is 1, and these are the
    // values expected further down.
    o.frames = {{0, visibleParameters(6, 8)}};
    o.frames[0].attributes.push_back({"X", "77"});
    o.frames[0].attributes.push_back({"bezierX", "1"});
    o.frames[0].attributes.push_back({"bezierX", "2"});
    root.write("twice.xml", ZKTest::writeScene({o}));
    fileSystem->setFileLocation("twice_xml", "/twice.xml", "default");
    std::unique_ptr<ISceneNode> scene(ISceneNode::loadScene("twice_xml"));
    ASSERT_NE(scene, nullptr);
    ISceneNode* node = scene->findChild("twice");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getFloatKey(0, "posX"), 6.0f);
    EXPECT_EQ(node->getAnimation()->getTangent("posX", 0), 1.0f);
    // The key at frame 0 takes the place of the position in "Parameters", so the node stands at
    // (6, 8) and not at (3, 4).
    EXPECT_EQ(node->getPosition(), ZK::Vector2(6, 8));
}

} // namespace
