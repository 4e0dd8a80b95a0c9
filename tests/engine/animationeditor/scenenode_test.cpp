/*
 * Tests build small node trees by hand, drive them with update and renderTree, and compare
 * transforms, playback state, keys, camera choice, saved bytes and ownership with worked values.
 * Most trees hang from a root on the stack or in a smart pointer, with the other nodes created by
 * new and handed to a parent. Local values reach world matrices and a scene selects its camera
 * during update, so many tests call update(0.0f) before reading. The sprite XML cache switch is
 * global and changes how play windows loop, so tests that set it put it back to 0. Drawing tests
 * use a fixture with a render system over a recording device.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/moviecamera.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/vector_stream.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include "support/recording_render_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using AE::ISceneNode;
using ZK::Vector2;

// A node whose play window, range and drawing the tests can see.
class TestNode : public ISceneNode
{
public:
    // With a parent the node joins its tree at once, keeping its local values. Such a node is made
    // with new and left to the tree, unless a test deletes it to see it detach.
    explicit TestNode(const std::string& name = "node", ISceneNode* parent = nullptr)
    {
        setName(name);
        if (parent != nullptr)
            parent->addChild(this, true);
    }
    // Writes the node's range directly, in frames. At 24 frames a second a window of 0 to 24 lasts
    // one second, and 12 to 36 runs from 0.5 s to 1.5 s.
    void setWindow(int from, int to)
    {
        mRangeFrom = from;
        mRangeTo = to;
    }
    // Logs the draw order and, on request, the view the node was drawn with. The offset has to be
    // read right after applyCamera, while the camera's transform is still the one set in the
    // render system.
    void render() override
    {
        if (drawn != nullptr)
            drawn->push_back(this);
        if (applies) {
            applyCamera();
            if (ZK::RenderSystem::hasInstance())
                seenOffset = ZK::RenderSystem::getInstance()->getTransform().offset;
        }
    }
    // Lets a test place a certain hit below a node, so the result depends on how the ancestors
    // pass the question down and not on any geometry.
    bool hitTest(int x, int y, bool checkAlpha) override
    {
        if (alwaysHit)
            return true;
        return ISceneNode::hitTest(x, y, checkAlpha);
    }
    int getType() const override { return type; }
    // A negative width means that no size was given, and the base class answers. A test that sets
    // a size gets exactly that size back.
    ZK::Vector2 getSize() override { return size.x < 0 ? ISceneNode::getSize() : size; }

    // Borrowed from the test and shared by its nodes, so one vector holds the order across the
    // whole tree. Null turns logging off.
    std::vector<ISceneNode*>* drawn = nullptr;
    bool applies = false;
    // Keeps the offset of the last render with applies set. It stays at its initial value if no
    // render system existed then.
    Vector2 seenOffset;
    bool alwaysHit = false;
    int type = 0;
    Vector2 size{-1.0f, -1.0f};
};

// A camera whose view and activation time can be set by hand, so that camera choice and parallax
// can be tested without playing any activation frames.
class TestCamera : public AE::MovieCamera
{
public:
    TestCamera(const std::string& name, ISceneNode* parent)
    {
        setName(name);
        parent->addChild(this, true);
    }
    // Among playing cameras the larger activation time wins at the next update, so this lets a
    // test decide the winner.
    void setLastActivation(float t) { mLastActivationTime = t; }
    // The view follows the position at every update.
    void setOffset(const Vector2& offset)
    {
        // The view is the negated position: an offset of (30, 40) puts the camera at (-30, -40).
        // Setting both keeps them in agreement, so the offset holds before the first update as
        // well as after it.
        setPosition(-offset);
        mTransform.offset = offset;
    }
};

// Compares all nine elements and names the row and column that differ. A tolerance of 0 demands
// equal values, which the tests use where a matrix must have been copied and not recomputed.
void expectMatrixNear(const Matrix3& a, const Matrix3& b, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << r << "," << c;
}

// Keys at frames 0 and 24 moving posX from 0 to 24.
void keyPosX(ISceneNode* node)
{
    // The arguments after the position are depth, rotation, the two scales, colour and pivot. With
    // these two keys posX equals the frame number, so at 24 frames a second 0.5 s reads 12.
    node->addKeyFrame(0, Vector2(0, 0), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
    node->addKeyFrame(24, Vector2(24, 0), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
}

// A parent at (100, 0) turned 90 degrees with a child at (10, 0).
struct TurnedParent
{
    // The quarter turn maps the child's local x axis onto world y, so the child stands at (100,
    // 10) in the world once the tree is updated.
    TurnedParent()
    {
        parent->setPosition(Vector2(100, 0));
        parent->setRotation(90);
        child->setPosition(Vector2(10, 0));
    }
    // The declaration order matters: each initializer passes the node above it as parent, so root
    // must be built before parent and parent before child.
    TestNode root{"root"};
    TestNode* parent = new TestNode("parent", &root);
    TestNode* child = new TestNode("child", parent);
};

TEST(SceneNodeTreeTest, TransformsFlowDownTheTree)
{
    TurnedParent scene;
    TestNode& root = scene.root;
    TestNode* child = scene.child;
    root.update(0.0f);
    EXPECT_NEAR(child->getWorldPosX(), 100.0f, 1e-4f);
    EXPECT_NEAR(child->getWorldPosY(), 10.0f, 1e-4f);
    EXPECT_NEAR(child->getWorldMatrix().getTranslation().y, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(child->getWorldRotation(), 90.0f);

    // Moves below the threshold do not rebuild the matrix.
    child->setPosition(Vector2(10.0005f, 0));
    // The step is 0.0005 in x, which would show as 10.0005 in world y after a rebuild. The
    // tolerance of 1e-6 below is tight enough to notice that.
    root.update(0.0f);
    EXPECT_FALSE(child->isTransformDirty());
    EXPECT_NEAR(child->getWorldPosY(), 10.0f, 1e-6f);

    // World-position setters map through the parent's inverse.
    child->setWorldPosition(Vector2(90, 30));
    // From the parent at (100, 0) the target lies at (-10, 30). Undoing the quarter turn gives
    // (30, 10) as the local position.
    EXPECT_NEAR(child->getPosition().x, 30.0f, 1e-4f);
    EXPECT_NEAR(child->getPosition().y, 10.0f, 1e-4f);
    // Setting one world axis must hold the other at 30, although in the parent's turned space a
    // step along world x changes local y. The matrix is read without an update in between, so the
    // setter has to refresh it.
    child->setWorldPosX(80);
    EXPECT_NEAR(child->getWorldMatrix().getTranslation().x, 80.0f, 1e-3f);
    EXPECT_NEAR(child->getWorldMatrix().getTranslation().y, 30.0f, 1e-3f);
}

TEST(SceneNodeTreeTest, ReparentingWithoutKeepLocalKeepsTheWorldTransform)
{
    TestNode root("root");
    TestNode* a = new TestNode("a", &root);
    TestNode* b = new TestNode("b", &root);
    // The scales are uniform in both parents, so moving the child between them needs no shear and
    // the world transform can be reproduced by position, rotation and scale.
    a->setPosition(Vector2(50, 20));
    a->setRotation(30);
    a->setScaleX(2);
    a->setScaleY(2);
    b->setPosition(Vector2(-10, 5));
    b->setRotation(-45);
    b->setScaleX(0.5f);
    b->setScaleY(0.5f);
    TestNode* child = new TestNode("child", a);
    child->setPosition(Vector2(7, 3));
    // More than a full turn, chosen because a matrix cannot tell 370 degrees from 10. It shows
    // whether the whole turn survives the move.
    child->setRotation(370);
    root.update(0.0f);
    const Matrix3 before = child->getWorldMatrix();
    const Vector2 worldBefore = child->getWorldPosition();

    child->setParent(b, false);
    root.update(0.0f);
    EXPECT_EQ(child->getParent(), b);
    EXPECT_EQ(b->getChildrenCount(), 1);
    EXPECT_EQ(a->getChildrenCount(), 0);
    expectMatrixNear(child->getWorldMatrix(), before, 1e-4f);
    EXPECT_NEAR(child->getWorldPosition().x, worldBefore.x, 1e-3f);
    EXPECT_NEAR(child->getWorldPosition().y, worldBefore.y, 1e-3f);
    // The child's world turn is 30 + 370 = 400 degrees, which under a parent at -45 becomes 445. A
    // matrix alone would yield 85, so the rotation has to be brought back to the turn nearest the
    // old value.
    EXPECT_GT(child->getRotation(), 360.0f) << "kept in the turn of the old rotation";

    // keepLocal keeps the local values instead.
    const Vector2 local = child->getPosition();
    child->setParent(a, true);
    // Compared exactly, because with keepLocal the position is not computed again.
    EXPECT_EQ(child->getPosition(), local);
    EXPECT_EQ(a->getChild(0), child);
}

TEST(SceneNodeTreeTest, SingularParentsKeepTheLocalValues)
{
    TestNode root("root");
    TestNode* flat = new TestNode("flat", &root);
    flat->setScaleX(0.0f); // a scene object without "scaleX"
    TestNode* child = new TestNode("child", &root);
    child->setPosition(Vector2(5, 6));
    child->setRotation(20);
    root.update(0.0f);

    // A parent scaled to zero in x has no inverse, so no local values could restore the world
    // transform. The move then keeps the local ones, as if keepLocal had been passed.
    child->setParent(flat, false);
    root.update(0.0f);
    EXPECT_EQ(child->getPosition(), Vector2(5, 6));
    EXPECT_EQ(child->getRotation(), 20.0f);
    // The world setters need the same inverse. Without one they leave the position at (5, 6) and
    // do not store a half-computed result.
    child->setWorldPosition(Vector2(1, 2));
    child->setWorldPosY(3);
    EXPECT_EQ(child->getPosition(), Vector2(5, 6));

    // World-space snapshots and saves also divide by the parent's matrix, so both must fall back
    // to the local values here too.
    std::unique_ptr<AE::ISceneNodeData> data(child->createData(true));
    EXPECT_EQ(data->mPosition, Vector2(5, 6));
    EXPECT_EQ(data->mRotation, 20.0f);
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    child->save(out, true);
    TestNode loaded;
    AE::VectorStream in(bytes);
    loaded.load(in);
    EXPECT_FALSE(in.isFailed());
    EXPECT_EQ(loaded.getPosition(), Vector2(5, 6));

    // A division by the zero determinant would leave infinities or NaN in the world matrix, and
    // these would spread to everything below the node.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(std::isfinite(child->getWorldMatrix()[r][c]));
    EXPECT_TRUE(std::isfinite(child->getWorldPosX()));
}

TEST(SceneNodeTreeTest, PlayWindowsLoopOnlyWithTheCacheSwitch)
{
    for (int mode : {1, 0}) {
        AE::setSpriteXmlCacheMode(mode);
        TestNode node("n");
        keyPosX(&node);
        node.setLooped(true, false);
        node.play(false);
        node.setWindow(0, 24);
        node.update(0.5f);
        node.update(0.4f);
        EXPECT_NEAR(node.getAnimation()->getTime(), 0.9f, 1e-5f);
        node.update(0.2f);
        // Wrapping goes to exactly 0 and drops the 0.1 s of overshoot. With the switch off the
        // looped flag does not help: time is clamped to the end and both the node and its
        // animation stop.
        if (mode == 1) {
            EXPECT_TRUE(node.isPlaying());
            EXPECT_EQ(node.getAnimation()->getTime(), 0.0f) << "wrapped to the window's start";
            EXPECT_EQ(node.getPosition().x, 0.0f);
        } else {
            EXPECT_FALSE(node.isPlaying());
            EXPECT_NEAR(node.getAnimation()->getTime(), 1.0f, 1e-6f) << "stopped at the end";
            EXPECT_FALSE(node.getAnimation()->isRunning());
            EXPECT_NEAR(node.getPosition().x, 24.0f, 1e-4f);
        }
    }
    // The switch is shared by the whole process, so it is put back before the next part and for
    // the tests that follow.
    AE::setSpriteXmlCacheMode(0);

    // Backwards the start is the bound.
    TestNode back("b");
    keyPosX(&back);
    back.setTime(0.5f, false);
    // The first flag reverses playback and the second would carry it to the children. From 0.5 s
    // an update of 0.25 leaves 0.25, and the next one of 0.3 would pass 0, so time is clamped
    // there and the node stops.
    back.playDirected(true, false);
    back.setWindow(0, 24);
    back.update(0.25f);
    EXPECT_NEAR(back.getAnimation()->getTime(), 0.25f, 1e-6f);
    back.update(0.3f);
    EXPECT_FALSE(back.isPlaying());
    EXPECT_EQ(back.getAnimation()->getTime(), 0.0f);
}

// Counts the calls of a track's callback.
struct CallCounter : ZK::IFunction
{
    // The count lives in the test, so it can be read while the track holds the callback. It must
    // stay valid for as long as the callback can be called.
    explicit CallCounter(int* count) : count(count) {}
    void call() override { ++*count; }
    int* count;
};

TEST(SceneNodeTreeTest, UpdatesAtTimeZeroLeaveEveryValueAsRecorded)
{
    // Nodes in every state a play window can meet at an update of 0 s: each
    // one's values, time, flags and callback calls after two such updates
    // (the second after the time moved), as the tree gave them before its
    // updates were made cheaper, with a callback on a track somewhere and
    // without one.
    // The world matrices of each node and its child, for both runs.
    std::string worldsWithCallback;
    std::string worldsWithout;
    for (const bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with a callback" : "without callbacks");
        // The cases that wrap at a window's end need the switch on. It is set again in each run
        // because the run ends by turning it off.
        AE::setSpriteXmlCacheMode(1);
        TestNode root("root");
        int calls = 0;
        // Bound to the extra track of the last case, whose first key is set to 5. The recorded
        // digest expects it to read -1 still after both updates.
        float extra = -1.0f;
        struct Case
        {
            const char* name;
            // A std::function and not a plain function pointer, because two of the cases capture
            // variables of the test.
            std::function<void(TestNode&)> setUp;
        } cases[] = {
            {"playing", [](TestNode& n) { n.setTime(0.5f, false); }},
            {"backwards", [](TestNode& n) { n.setTime(0.5f, false); n.playDirected(true, false); }},
            {"at the end", [](TestNode& n) { n.setTime(2.0f, false); }},
            {"past the end, looped by the window",
             [](TestNode& n) {
                 n.setLooped(true, false);
                 // Switching the animation's own loop off leaves just the node's flag to ask for
                 // looping. The keys last 2 s, so 2.6 s wraps to 0.6 s, unlike a window, which
                 // restarts at its first frame. The record also shows the loop flag on again
                 // afterwards.
                 n.getAnimation()->setLoop(false);
                 n.getAnimation()->setTime(2.6f);
             }},
            {"past the end, not looped", [](TestNode& n) { n.getAnimation()->setTime(2.6f); }},
            {"not running", [](TestNode& n) { n.setTime(0.75f, false); n.getAnimation()->setRunning(false); }},
            {"paused", [](TestNode& n) { n.setTime(0.75f, false); n.pause(false); }},
            {"hidden", [](TestNode& n) { n.setTime(0.75f, false); n.setVisible(false); }},
            {"in a window", [](TestNode& n) { n.setTime(0.5f, false); n.setWindow(0, 36); }},
            {"at the window's end, looped",
             [](TestNode& n) { n.setLooped(true, false); n.getAnimation()->setTime(1.5f); n.setWindow(12, 36); }},
            {"at the window's end", [](TestNode& n) { n.getAnimation()->setTime(1.5f); n.setWindow(12, 36); }},
            {"backwards at the window's start",
             [](TestNode& n) {
                 n.playDirected(true, false);
                 n.getAnimation()->setTime(0.25f);
                 // Frame 6 is 0.25 s, so the node stands exactly on the bound it is moving toward.
                 // An update of 0 s is then enough to stop it, and the record shows run=0 and
                 // play=0.
                 n.setWindow(6, 36);
             }},
            {"with a callback",
             [&calls, withCallback](TestNode& n) {
                 n.setTime(0.5f, false);
                 // Added after setTime, so the count takes in just the two updates and the change
                 // of time between them.
                 if (withCallback)
                     n.getAnimation()->findContainer("posX")->addCallback(new CallCounter(&calls));
             }},
            {"with a track of fewer keys",
             [&extra](TestNode& n) {
                 // Registered while the node has three keys. The addKeyFrame call that follows has
                 // no argument for this track, which gives the mismatch in key counts that the
                 // case is about.
                 n.getAnimation()->addParameter<float>("extra", &extra, true);
                 n.addKeyFrame(60, Vector2(60, 6), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
                 n.getAnimation()->getValue<float>("extra", 0) = 5.0f;
                 n.setLooped(true, false);
                 n.getAnimation()->setLoop(false);
                 // The key at frame 60 extends the animation to 2.5 s, so 2.7 s wraps to 0.2 s.
                 n.getAnimation()->setTime(2.7f);
             }},
        };
        std::vector<TestNode*> nodes;
        for (const Case& c : cases) {
            // All cases hang from one root, so a single root update takes every state through the
            // same pass and a shortcut valid for one node cannot hide an error in its neighbour.
            auto* node = new TestNode(c.name, &root);
            node->addKeyFrame(0, Vector2(0, 0), 0, 0, 1, 1, ZK::Color(255, 255, 255, 255), Vector2(), Matrix3());
            node->addKeyFrame(24, Vector2(24, 12), 1, 90, 2, 0.5f, ZK::Color(0, 128, 255, 64), Vector2(3, 4),
                              Matrix3());
            node->addKeyFrame(48, Vector2(-8, 30), 2, -45, 1, 3, ZK::Color(255, 0, 0, 255), Vector2(), Matrix3());
            // Play comes before the case's own setup, so that pausing, reversing or a narrower
            // window act on a playing node and are not overwritten by it.
            node->play(false);
            // A child at rest, whose world follows the node's.
            (new TestNode("child", node))->setPosition(Vector2(1, 2));
            c.setUp(*node);
            nodes.push_back(node);
        }
        std::string digest;
        std::string& worlds = withCallback ? worldsWithCallback : worldsWithout;
        // Appends one line per node to the digest and its matrices to the worlds string. The %a
        // format prints floats in hexadecimal without rounding, so a change in the last bit fails
        // the comparison. For example, 0x1.8p+3 is 12, the x halfway between the keys at 0 and 24.
        auto record = [&] {
            char line[512];
            for (TestNode* n : nodes) {
                const AE::SceneNodeAnimation& a = *n->getAnimation();
                std::snprintf(line, sizeof line, "%s: %a %a %a %a %a %a %08x %a %a t=%a k=%d loop=%d run=%d play=%d\n",
                              n->getName().c_str(), n->getPosition().x, n->getPosition().y, n->getPosZ(),
                              n->getRotation(), n->getScaleX(), n->getScaleY(), n->getColor().getValue(),
                              n->getPivotPoint().x, n->getPivotPoint().y, a.getTime(), a.getCurrentKeyIndex(),
                              a.getLoop(), a.isRunning(), n->isPlaying());
                digest += line;
                const ISceneNode* nodeAndChild[] = {n, n->getChild(0)};
                // The child is recorded along with the node because a skipped transform pass could
                // leave the node right and its child stale. Rows 0 and 1 hold the axes and row 2
                // the translation.
                for (const ISceneNode* m : nodeAndChild)
                    for (int r = 0; r < 3; ++r)
                        for (int col = 0; col < 2; ++col) {
                            std::snprintf(line, sizeof line, " %a", m->getWorldMatrix()[r][col]);
                            worlds += line;
                        }
                worlds += "\n";
            }
            digest += "extra=" + std::to_string(extra) + "\n";
        };
        // No time passes, yet the update must still apply the keys, wrap times past the end and
        // stop nodes standing on a bound.
        root.update(0.0f);
        record();
        // Moves the time on the animation itself, past the node's own setter. The next update of 0
        // s has to notice that values are out of date: a node at 0.5 s goes to 0.8 s and its x
        // from 12 to 19.2.
        for (TestNode* n : nodes)
            n->getAnimation()->setTime(n->getAnimation()->getTime() + 0.3f);
        root.update(0.0f);
        record();
        AE::setSpriteXmlCacheMode(0);
        EXPECT_EQ(calls, withCallback ? 4 : 0);
        // Both runs are held to this one text, so a callback on a track may not alter any recorded
        // value. The first block is the state after the first update and the second block the
        // state after the time moved.
        const char* recorded = R"(playing: 0x1.8p+3 0x1.8p+2 0x1p-1 0x1.68p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.8p+0 0x1p+1 t=0x1p-1 k=0 loop=0 run=1 play=1
backwards: 0x1.8p+3 0x1.8p+2 0x1p-1 0x1.68p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.8p+0 0x1p+1 t=0x1p-1 k=0 loop=0 run=1 play=1
at the end: -0x1p+3 0x1.ep+4 0x1p+1 -0x1.68p+5 0x1p+0 0x1.8p+1 fefe0000 0x0p+0 0x0p+0 t=0x1p+1 k=2 loop=0 run=1 play=1
past the end, looped by the window: 0x1.ccccc8p+3 0x1.ccccc8p+2 0x1.33333p-1 0x1.affffcp+5 0x1.999998p+0 0x1.666668p-1 8b65b1fc 0x1.ccccc8p+0 0x1.33333p+1 t=0x1.33333p-1 k=0 loop=1 run=1 play=1
past the end, not looped: -0x1p+3 0x1.ep+4 0x1p+1 -0x1.68p+5 0x1p+0 0x1.8p+1 fefe0000 0x0p+0 0x0p+0 t=0x1.4cccccp+1 k=2 loop=0 run=1 play=1
not running: 0x1.2p+4 0x1.2p+3 0x1.8p-1 0x1.0ep+6 0x1.cp+0 0x1.4p-1 6d3e9dfc 0x1.2p+1 0x1.8p+1 t=0x1.8p-1 k=0 loop=0 run=0 play=1
paused: 0x1.2p+4 0x1.2p+3 0x1.8p-1 0x1.0ep+6 0x1.cp+0 0x1.4p-1 6d3e9dfc 0x1.2p+1 0x1.8p+1 t=0x1.8p-1 k=0 loop=0 run=0 play=0
hidden: 0x1.2p+4 0x1.2p+3 0x1.8p-1 0x1.0ep+6 0x1.cp+0 0x1.4p-1 6d3e9dfc 0x1.2p+1 0x1.8p+1 t=0x1.8p-1 k=0 loop=0 run=1 play=1
in a window: 0x1.8p+3 0x1.8p+2 0x1p-1 0x1.68p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.8p+0 0x1p+1 t=0x1p-1 k=0 loop=0 run=1 play=1
at the window's end, looped: 0x1.8p+3 0x1.8p+2 0x1p-1 0x1.68p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.8p+0 0x1p+1 t=0x1p-1 k=0 loop=1 run=1 play=1
at the window's end: 0x1p+3 0x1.5p+4 0x1.8p+0 0x1.68p+4 0x1.8p+0 0x1.cp+0 9d7e3f7e 0x1.8p+0 0x1p+1 t=0x1.8p+0 k=1 loop=0 run=0 play=0
backwards at the window's start: 0x1.8p+2 0x1.8p+1 0x1p-2 0x1.68p+4 0x1.4p+0 0x1.cp-1 cdbeddfc 0x1.8p-1 0x1p+0 t=0x1p-2 k=0 loop=0 run=0 play=0
with a callback: 0x1.8p+3 0x1.8p+2 0x1p-1 0x1.68p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.8p+0 0x1p+1 t=0x1p-1 k=0 loop=0 run=1 play=1
with a track of fewer keys: 0x1.333338p+2 0x1.333338p+1 0x1.9999ap-3 0x1.200004p+4 0x1.333334p+0 0x1.ccccccp-1 d6cae3fc 0x1.333338p-1 0x1.9999ap-1 t=0x1.9999ap-3 k=0 loop=1 run=1 play=1
extra=-1.000000
playing: 0x1.333334p+4 0x1.333334p+3 0x1.99999ap-1 0x1.2p+6 0x1.ccccccp+0 0x1.333334p-1 643197fc 0x1.333334p+1 0x1.99999ap+1 t=0x1.99999ap-1 k=0 loop=0 run=1 play=1
backwards: 0x1.333334p+4 0x1.333334p+3 0x1.99999ap-1 0x1.2p+6 0x1.ccccccp+0 0x1.333334p-1 643197fc 0x1.333334p+1 0x1.99999ap+1 t=0x1.99999ap-1 k=0 loop=0 run=1 play=1
at the end: -0x1p+3 0x1.ep+4 0x1p+1 -0x1.68p+5 0x1p+0 0x1.8p+1 fefe0000 0x0p+0 0x0p+0 t=0x1.266666p+1 k=2 loop=0 run=1 play=1
past the end, looped by the window: 0x1.599998p+4 0x1.599998p+3 0x1.cccccap-1 0x1.43fffep+6 0x1.e66664p+0 0x1.19999cp-1 51188afc 0x1.599998p+1 0x1.cccccap+1 t=0x1.cccccap-1 k=0 loop=1 run=1 play=1
past the end, not looped: -0x1p+3 0x1.ep+4 0x1p+1 -0x1.68p+5 0x1p+0 0x1.8p+1 fefe0000 0x0p+0 0x0p+0 t=0x1.733332p+1 k=2 loop=0 run=1 play=1
not running: 0x1.666668p+4 0x1.9cccccp+3 0x1.0cccccp+0 0x1.4d0002p+6 0x1.f33334p+0 0x1.3ffffcp-1 470b79f1 0x1.6ccccep+1 0x1.e66668p+1 t=0x1.0cccccp+0 k=1 loop=0 run=0 play=1
paused: 0x1.666668p+4 0x1.9cccccp+3 0x1.0cccccp+0 0x1.4d0002p+6 0x1.f33334p+0 0x1.3ffffcp-1 470b79f1 0x1.6ccccep+1 0x1.e66668p+1 t=0x1.0cccccp+0 k=1 loop=0 run=0 play=0
hidden: 0x1.666668p+4 0x1.9cccccp+3 0x1.0cccccp+0 0x1.4d0002p+6 0x1.f33334p+0 0x1.3ffffcp-1 470b79f1 0x1.6ccccep+1 0x1.e66668p+1 t=0x1.0cccccp+0 k=1 loop=0 run=1 play=1
in a window: 0x1.333334p+4 0x1.333334p+3 0x1.99999ap-1 0x1.2p+6 0x1.ccccccp+0 0x1.333334p-1 643197fc 0x1.333334p+1 0x1.99999ap+1 t=0x1.99999ap-1 k=0 loop=0 run=1 play=1
at the window's end, looped: 0x1.333334p+4 0x1.333334p+3 0x1.99999ap-1 0x1.2p+6 0x1.ccccccp+0 0x1.333334p-1 643197fc 0x1.333334p+1 0x1.99999ap+1 t=0x1.99999ap-1 k=0 loop=1 run=1 play=1
at the window's end: -0x1.99998p+0 0x1.a66664p+4 0x1.ccccccp+0 -0x1.1ffff8p+4 0x1.333334p+0 0x1.4p+1 d6ca1932 0x1.333338p-1 0x1.9999ap-1 t=0x1.ccccccp+0 k=1 loop=0 run=0 play=0
backwards at the window's start: 0x1.a66668p+3 0x1.a66668p+2 0x1.19999ap-1 0x1.8cp+5 0x1.8cccccp+0 0x1.733334p-1 9471b7fc 0x1.a66668p+0 0x1.19999ap+1 t=0x1.19999ap-1 k=0 loop=0 run=0 play=0
with a callback: 0x1.333334p+4 0x1.333334p+3 0x1.99999ap-1 0x1.2p+6 0x1.ccccccp+0 0x1.333334p-1 643197fc 0x1.333334p+1 0x1.99999ap+1 t=0x1.99999ap-1 k=0 loop=0 run=1 play=1
with a track of fewer keys: 0x1.800004p+3 0x1.800004p+2 0x1.000002p-1 0x1.680002p+5 0x1.8p+0 0x1.8p-1 9d7ebdfc 0x1.800004p+0 0x1.000002p+1 t=0x1.000002p-1 k=0 loop=1 run=1 play=1
extra=-1.000000
)";
        EXPECT_EQ(digest, recorded);
    }
    // The matrices have no recorded text of their own. Here the two runs have to agree with each
    // other, bit for bit.
    EXPECT_EQ(worldsWithout, worldsWithCallback);
}

TEST(SceneNodeTreeTest, InvisibleRootAdvancesOnlyItsOwnTime)
{
    TestNode root("root");
    TestNode* child = new TestNode("child", &root);
    keyPosX(&root);
    keyPosX(child);
    root.play(true);
    root.setVisible(false);
    // Only the root was hidden, but the child reads as hidden as well.
    EXPECT_FALSE(child->isVisible());
    root.update(0.5f);
    EXPECT_NEAR(root.getAnimation()->getTime(), 0.5f, 1e-6f);
    EXPECT_EQ(child->getAnimation()->getTime(), 0.0f);
    root.setVisible(true);
    // The child resumes where it stood and does not catch up: the root is at 0.5 + 0.25 = 0.75 s
    // and the child at 0.25 s.
    root.update(0.25f);
    EXPECT_NEAR(root.getAnimation()->getTime(), 0.75f, 1e-6f);
    EXPECT_NEAR(child->getAnimation()->getTime(), 0.25f, 1e-6f);
}

TEST(SceneNodeTreeTest, PlaybackOperations)
{
    TestNode root("root");
    TestNode* child = new TestNode("child", &root);
    TestNode* grandchild = new TestNode("grandchild", child);
    for (ISceneNode* n : std::vector<ISceneNode*>{&root, child, grandchild})
        keyPosX(n);
    root.play(true);
    root.update(0.5f);
    EXPECT_NEAR(grandchild->getAnimation()->getTime(), 0.5f, 1e-6f);

    // Recursive pausing treats the levels differently. The node it is called on can go on from 0.5
    // s, while everything below it is rewound to 0.
    root.pause(true);
    EXPECT_FALSE(root.isPlaying());
    EXPECT_NEAR(root.getAnimation()->getTime(), 0.5f, 1e-6f) << "pause keeps the node's own time";
    EXPECT_EQ(child->getAnimation()->getTime(), 0.0f) << "descendants are stopped";
    EXPECT_EQ(grandchild->getAnimation()->getTime(), 0.0f);

    // setPlaying(false) still sets the animation running.
    root.setPlaying(false, false);
    EXPECT_TRUE(root.getAnimation()->isRunning());

    root.stop(false);
    EXPECT_EQ(root.getAnimation()->getTime(), 0.0f);
    EXPECT_FALSE(root.getAnimation()->isRunning());

    // setTime applies the values at once.
    root.setTime(0.5f, true);
    EXPECT_NEAR(grandchild->getPosition().x, 12.0f, 1e-4f);
    // Frame 6 at 24 frames a second is 0.25 s, where posX is 6.
    root.setFrame(6);
    EXPECT_NEAR(root.getPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(grandchild->getPosition().x, 12.0f, 1e-4f) << "setFrame is not recursive";
}

// A render system over the recording device for the camera tests.
class SceneNodeDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.designWidth = 64;
        settings.designHeight = 48;
        // The override is in place before the render system is built and keeps a pointer to the
        // fixture's settings. The managers also exist before the renderer, and the device is
        // attached last.
        ZK::RenderSystem::setScreenFitOverride(&settings);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
    }
    void TearDown() override
    {
        // Render data is dropped while the sprite and texture managers are still alive, and
        // sprites go before textures. The override is withdrawn at the end, since the settings it
        // points to go away with the fixture.
        renderer->clearRenderData();
        sprites.reset();
        textures.reset();
        renderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    ZK::ScreenFitSettings settings;
    // Declared before the renderer, which is given its address, so the device outlives it.
    RecordingRenderDevice device;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
};

TEST_F(SceneNodeDrawTest, RenderTreeDrawsByDepthAndKeepsTreeOrderAmongEquals)
{
    std::vector<ISceneNode*> drawn;
    TestNode root("root");
    root.drawn = &drawn;
    std::vector<TestNode*> nodes{&root};
    // 40 nodes: each hangs under an earlier one; depths 0, 1, 2 repeat.
    for (int i = 1; i < 40; ++i) {
        // Node i hangs under node i / 3: 1 and 2 under the root, 3 to 5 under node 1. Tree order
        // therefore differs from creation order, and the depth i % 3 mixes the levels further.
        TestNode* node = new TestNode("n" + std::to_string(i), nodes[static_cast<size_t>(i / 3)]);
        node->setPosZ(static_cast<float>((i * 7) % 3));
        node->drawn = &drawn;
        nodes.push_back(node);
    }
    TestCamera* camera = new TestCamera("camera", &root);
    camera->setOffset(Vector2(30, 40));
    camera->play(false);
    // The camera is selected here. It has to play before this, because an idle camera is not
    // considered.
    root.update(0.0f);
    ASSERT_EQ(root.getActiveCamera(), camera);
    nodes[5]->applies = true;

    Transform2D before;
    // An arbitrary view that differs from the camera's, so the last check can tell whether drawing
    // put it back.
    before.offset = Vector2(3, 4);
    renderer->setTransform(before);
    root.renderTree();

    // Expected: the pre-order, then stably by depth.
    std::vector<ISceneNode*> preOrder;
    // An explicit stack gives the pre-order: children are pushed from last to first, so the first
    // one is popped next. The camera is left out because it does not log its draws.
    std::vector<ISceneNode*> stack{&root};
    while (!stack.empty()) {
        ISceneNode* n = stack.back();
        stack.pop_back();
        if (n != camera)
            preOrder.push_back(n);
        for (int c = n->getChildrenCount() - 1; c >= 0; --c)
            stack.push_back(n->getChild(c));
    }
    // A stable sort keeps the tree order among nodes of equal depth, which is what the drawing has
    // to do as well. A plain sort could order them differently and make the expectation random.
    std::stable_sort(preOrder.begin(), preOrder.end(),
                     [](ISceneNode* a, ISceneNode* b) { return a->getPosZ() < b->getPosZ(); });
    EXPECT_EQ(drawn, preOrder);
    EXPECT_EQ(nodes[5]->seenOffset, Vector2(30, 40)) << "the camera applied while drawing";
    EXPECT_EQ(renderer->getTransform().offset, Vector2(3, 4)) << "the camera restored afterwards";
}

TEST_F(SceneNodeDrawTest, ParallaxDividesTheOffsetByDepthTimesCoefficient)
{
    TestNode root("root");
    TestCamera* camera = new TestCamera("camera", &root);
    camera->setOffset(Vector2(30, -60));
    camera->setParallaxCoefficient(1.5f);
    // Makes the camera the active one directly. This test calls no update, so neither playing nor
    // an activation frame could select it.
    camera->setActive();
    TestNode* deep = new TestNode("deep", &root);
    deep->setPosZ(-2.0f);
    deep->applies = true;
    deep->render();
    EXPECT_EQ(deep->seenOffset, Vector2(30, -60)) << "the camera's parallax flag starts off";

    camera->setParallax(true);
    deep->render();
    // The divisor is the depth without its sign times the coefficient: 2 * 1.5 = 3, which turns
    // (30, -60) into (10, -20).
    EXPECT_NEAR(deep->seenOffset.x, 10.0f, 1e-5f);
    EXPECT_NEAR(deep->seenOffset.y, -20.0f, 1e-5f);

    deep->setPosZ(0.0f); // counts as 1
    deep->render();
    // With the depth counted as 1 the divisor is 1.5, so 30 becomes 20. Using 0 itself would
    // divide by zero.
    EXPECT_NEAR(deep->seenOffset.x, 20.0f, 1e-5f);
    // Parallax needs both flags, the camera's and the node's. The node's starts on, and switching
    // it off gives the full offset again.
    deep->setParallax(false);
    deep->render();
    EXPECT_EQ(deep->seenOffset, Vector2(30, -60));
}

TEST(SceneNodeTreeTest, ActiveCameraIsTheLatestActivatedPlayingChild)
{
    TestNode root("root");
    TestCamera* first = new TestCamera("first", &root);
    TestCamera* second = new TestCamera("second", &root);
    TestCamera* idle = new TestCamera("idle", &root);
    EXPECT_EQ(first->getType(), 5);
    root.update(0.0f);
    EXPECT_EQ(root.getActiveCamera(), nullptr) << "no camera plays";
    first->play(false);
    second->play(false);
    root.update(0.0f);
    EXPECT_EQ(root.getActiveCamera(), second) << "ties go to the later child";
    first->setLastActivation(2.0f);
    // The largest time of the three, given to the camera that is not playing, so that picking by
    // time alone would choose wrongly.
    idle->setLastActivation(9.0f);
    root.update(0.0f);
    EXPECT_EQ(root.getActiveCamera(), first) << "the idle camera never wins";
    EXPECT_EQ(second->getActiveCamera(), first) << "asked from anywhere in the tree";
    first->stop(false);
    second->stop(false);
    // Selection replaces the active camera when it finds a playing one and otherwise leaves it, so
    // a view does not jump away when its camera stops.
    root.update(0.0f);
    EXPECT_EQ(root.getActiveCamera(), first) << "no winner leaves the camera";
}

// scene: a playing camera "cam" with a view offset of (30, 40), a sprite, and
// a group holding its own camera "inner" (its active one) and a sprite; all
// updated and drawn once, so the sprites hold the scene's camera.
ISceneNode* sceneWithCameras()
{
    // The caller owns the returned scene and must delete it.
    auto* scene = new ISceneNode;
    scene->setName("scene");
    auto* cam = new AE::MovieCamera;
    cam->setName("cam");
    scene->addChild(cam, true);
    cam->setPosition(Vector2(-30, -40));
    // The key records the position just set, so that playing the animation does not move the
    // camera off (-30, -40). The activation frame at 0 is what lets the first update select it.
    cam->captureKeyFrame(0);
    cam->addActivationFrame(0);
    cam->play(false);
    auto* sprite = new AE::SpriteSceneNode;
    sprite->setName("sprite");
    scene->addChild(sprite, true);
    auto* group = new ISceneNode;
    group->setName("group");
    scene->addChild(group, true);
    auto* inner = new AE::MovieCamera;
    inner->setName("inner");
    group->addChild(inner, true);
    // Sets the group's camera without playing it. Being idle, it cannot compete with cam when the
    // scene makes its own choice.
    inner->setActive();
    auto* deep = new AE::SpriteSceneNode;
    deep->setName("deep");
    group->addChild(deep, true);
    scene->update(0.0f);
    scene->renderTree();
    return scene;
}

TEST_F(SceneNodeDrawTest, ClonesDrawWithACameraOfTheirOwnTree)
{
    struct Case
    {
        // A path in the source, where the clone starts. The copy's path begins at that node's own
        // name, because the copy has no parent.
        const char* cloned;
        const char* camera; // in the copy; null for none
    } cases[] = {
        {"scene", "scene/cam"},
        {"scene/group", "group/inner"},
        {"scene/sprite", nullptr},
        {"scene/group/deep", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cloned);
        // Built again for each case, since the case deletes it.
        ISceneNode* source = sceneWithCameras();
        ASSERT_EQ(source->getActiveCamera(), source->findByPath("scene/cam"));
        ISceneNode* original = source->findByPath(c.cloned);
        ASSERT_NE(original, nullptr);
        std::unique_ptr<ISceneNode> copy(original->clone(nullptr));
        // The source may go first: the copy keeps nothing of it.
        delete source;
        // Updating and drawing after the deletion is the real check: a camera pointer carried over
        // from the source would now refer to freed memory.
        copy->update(0.1f);
        copy->renderTree();
        // These subtrees hold no camera, so the copy must report none and not the one its source
        // was last drawn with.
        if (c.camera == nullptr) {
            EXPECT_EQ(copy->getActiveCamera(), nullptr);
            continue;
        }
        auto* camera = dynamic_cast<AE::MovieCamera*>(copy->findByPath(c.camera));
        ASSERT_NE(camera, nullptr) << "the copied camera is a camera";
        EXPECT_EQ(copy->getActiveCamera(), camera);
    }

    std::unique_ptr<ISceneNode> source(sceneWithCameras());
    std::unique_ptr<ISceneNode> copy(source->clone(nullptr));
    source.reset();
    copy->update(0.1f);
    // The camera's view is copied too, not just the choice of camera. The offset is the negated
    // position of cam.
    EXPECT_EQ(copy->getActiveCamera()->getCameraTransform().offset, Vector2(30, 40));
    // The copied camera does not play; the copy's own update picks it once it
    // plays and has passed an activation.
    copy->getActiveCamera()->play(false);
    copy->update(0.1f);
    EXPECT_EQ(copy->getActiveCamera(), copy->findByPath("scene/cam"));
}

TEST_F(SceneNodeDrawTest, NodesLeavingASceneTakeNoCameraOfItAlong)
{
    // A drawn sprite taken out of its scene outlives the scene and draws on
    // its own, without the scene's camera.
    ISceneNode* scene = sceneWithCameras();
    ISceneNode* sprite = scene->findByPath("scene/sprite");
    // The sprite belongs to the test from here on, which is why it is deleted separately below. It
    // was drawn once with the scene's camera and has to forget it when it leaves.
    scene->removeChild(sprite, true);
    EXPECT_EQ(sprite->getActiveCamera(), nullptr);
    delete scene;
    sprite->update(0.1f);
    sprite->renderTree();
    delete sprite;

    // A group taken out keeps the camera it holds itself.
    scene = sceneWithCameras();
    ISceneNode* group = scene->findByPath("scene/group");
    ISceneNode* inner = scene->findByPath("scene/group/inner");
    // Clearing the parent detaches the whole group. Its camera lies inside the subtree that moves,
    // so unlike the sprite it may keep its choice.
    group->setParent(nullptr, true);
    EXPECT_EQ(group->getActiveCamera(), inner);
    delete scene;
    group->renderTree();
    delete group;

    // A scene whose camera leaves it, by deletion or by moving elsewhere,
    // has no camera until it selects another.
    struct Case
    {
        const char* what;
        bool deleted;
    } cases[] = {{"deleted", true}, {"moved out", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ISceneNode> source(sceneWithCameras());
        ISceneNode* cam = source->findByPath("scene/cam");
        // Declared after source, so it is destroyed first and takes along the camera it was given.
        // The scene must not refer to that camera by then.
        ISceneNode elsewhere;
        if (c.deleted) {
            delete cam;
        } else {
            cam->setParent(&elsewhere, true);
        }
        EXPECT_EQ(source->getActiveCamera(), nullptr);
        // Shows that a pass over the tree neither touches the lost camera nor promotes the group's
        // idle inner one to the scene.
        source->update(0.1f);
        source->renderTree();
        EXPECT_EQ(source->getActiveCamera(), nullptr);
        // Nor does a group whose own camera is deleted, once it stands alone.
        ISceneNode* group = source->findByPath("scene/group");
        // The camera is deleted while the group is still attached and the group is taken out
        // afterwards, so it is checked in the state in which it must find a camera by itself.
        delete source->findByPath("scene/group/inner");
        group->setParent(nullptr, true);
        EXPECT_EQ(group->getActiveCamera(), nullptr);
        delete group;
    }
}

TEST(SceneNodeTreeTest, FindingNodes)
{
    // The tree is r with children x and ab, each holding a leaf, and another ab below the first
    // leaf. The repeated names make the order of the search visible.
    TestNode root("r");
    TestNode* a = new TestNode("x", &root);
    TestNode* ab = new TestNode("ab", &root);
    TestNode* deep = new TestNode("leaf", a);
    TestNode* twin = new TestNode("leaf", ab);
    (void)twin;
    new TestNode("ab", deep);

    EXPECT_EQ(root.findByPath("r/a"), ab) << "a segment matches names beginning with it";
    // An empty last segment stays at the node reached so far.
    EXPECT_EQ(root.findByPath("r/"), &root);
    EXPECT_EQ(root.findByPath("r"), &root);
    EXPECT_EQ(root.findByPath("r/x/leaf"), deep);
    EXPECT_EQ(root.findByPath("r/a/leaf"), twin) << "segment a matches ab";
    EXPECT_EQ(root.findByPath("r/x/lea"), deep);
    // Matching by beginning works one way: the name may be longer than the segment, but the
    // segment may not be longer than the name.
    EXPECT_EQ(root.findByPath("r/x/leafy"), nullptr);
    EXPECT_EQ(root.findByPath("q/x"), nullptr);

    EXPECT_EQ(root.findChild("leaf"), deep) << "breadth-first, children in order";
    EXPECT_EQ(root.findChild("ab"), ab) << "the shallower of two";
    EXPECT_EQ(root.findChild("r"), &root);
    EXPECT_EQ(root.findChild("none"), nullptr);
    // The five are x, ab, the two leaves and the deep ab. The node itself is not counted.
    EXPECT_EQ(root.getDescendants().size(), 5u);
    EXPECT_EQ(root.getDescendants()[0], a);
}

TEST(SceneNodeTreeTest, HitTestGoesThroughChildren)
{
    TestNode root("root");
    EXPECT_FALSE(root.hitTest(0, 0, false)) << "no children";
    TestNode* child = new TestNode("child", &root);
    child->alwaysHit = true;
    // A plain node has no area of its own here; it is hit when a child is.
    EXPECT_TRUE(root.hitTest(0, 0, false));
    root.setColor(ZK::Color(255, 255, 255, 0));
    EXPECT_FALSE(root.hitTest(0, 0, true)) << "transparent with the alpha check";
    EXPECT_TRUE(root.hitTest(0, 0, false));
    // A scale just above zero is rejected like a vanished node, and the negative scale further
    // down is rejected too, although the child would report a hit in both cases.
    root.setScaleX(0.00009f);
    EXPECT_FALSE(root.hitTest(0, 0, false));
    root.setScaleX(1.0f);
    root.setScaleY(-1.0f);
    EXPECT_FALSE(root.hitTest(0, 0, false));
}

TEST(SceneNodeTreeTest, ColoursMultiplyDownTheTree)
{
    TestNode root("root");
    TestNode* child = new TestNode("child", &root);
    root.setColor(1.0f, 0.5f, 1.0f, 1.0f);
    root.update(0.0f);
    // The products match a * b / 256 cut to a whole number: 255 * 255 / 256 gives 254 and 127 *
    // 255 / 256 gives 126. Two full channels therefore come out one below 255.
    EXPECT_EQ(child->getEffectiveColor().getValue(), ZK::Color(254, 126, 254, 254).getValue());
    child->setColor(ZK::Color(128, 128, 128, 128));
    // By the same rule 128 * 255 / 256 gives 127. No update runs in between, and the node's own
    // colour keeps its 128.
    EXPECT_EQ(child->getEffectiveColor().getRed(), 127) << "the colour setter updates the effective colour at once";
    EXPECT_EQ(child->getColor().getRed(), 128);
}

TEST(SceneNodeTreeTest, KeyFrameOperations)
{
    TestNode node("n");
    node.setPosition(Vector2(1, 2));
    node.setRotation(30);
    node.captureKeyFrame(10);
    node.setPosition(Vector2(5, 6));
    node.captureKeyFrame(20);
    EXPECT_EQ(node.getKeyFrames(), (std::vector<int>{10, 20}));
    // The first argument is the key's index in frame order and not its frame, so 0 means the key
    // at 10.
    EXPECT_EQ(node.getFloatKey(0, "posY"), 2.0f);
    EXPECT_EQ(node.getKeyValue<float>(1, "rotation"), 30.0f);
    EXPECT_EQ(node.getKeyFrame(1), 20);
    // An index past the last key yields 0, which is also a valid frame, so callers cannot tell the
    // two apart by the result.
    EXPECT_EQ(node.getKeyFrame(5), 0);

    // Copying adds a key where the target frame is free. An occupied target and a source frame
    // without a key both leave the tracks as they are.
    node.copyKeyFrame(10, 30);
    EXPECT_EQ(node.getFloatKey(2, "posX"), 1.0f);
    node.copyKeyFrame(20, 30); // occupied
    EXPECT_EQ(node.getFloatKey(2, "posX"), 1.0f);
    node.copyKeyFrame(11, 40); // no key at 11
    EXPECT_EQ(node.getKeyFramesCount(), 3);

    // Frame 25 lies between the keys at 20 and 30, and the earlier one counts as current. The
    // inserted key takes its posX of 5 as it stands and not a value blended toward the 1 at frame
    // 30.
    node.setTime(25.0f / 24.0f, false); // current key: 20
    EXPECT_EQ(node.getCurrentKeyValue<float>("posX"), 5.0f);
    node.insertKeyFrame(26);
    EXPECT_EQ(node.getFloatKey(2, "posX"), 5.0f);

    EXPECT_TRUE(node.moveKeyFrame(26, 27));
    node.removeKeyFrame(27);
    // Removing a frame without a key does nothing, as the list below confirms.
    node.removeKeyFrame(99);
    EXPECT_EQ(node.getKeyFrames(), (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(node.isKeyFrame(30));
}

TEST(SceneNodeTreeTest, FrameRecordsReadAndWriteKeys)
{
    TestNode node("n");
    keyPosX(&node);
    AE::IFrameData record;
    record.mPosition = Vector2(7, 8);
    // One flag in the record stands for both axes, so posY gets it as well as posX. The scale flag
    // likewise covers scaleX and scaleY, while the tangent has a value for each axis.
    record.mPositionBezier = true;
    record.mPositionTangent = Vector2(1, 2);
    record.mRotation = 45;
    record.mScaleX = 2;
    record.mScaleY = 3;
    record.mScaleBezier = true;
    record.mColor = ZK::Color(1, 2, 3, 4);
    record.mShear[0][1] = 0.5f;
    node.setKeyFrameData(24, &record);
    EXPECT_EQ(node.getKeyFramesCount(), 2) << "an existing key is overwritten";
    EXPECT_EQ(node.getFloatKey(1, "posX"), 7.0f);
    EXPECT_TRUE(node.getAnimation()->getBezierFlag("posY", 1));
    EXPECT_TRUE(node.getAnimation()->getBezierFlag("scaleY", 1));
    EXPECT_EQ(node.getAnimation()->getTangent("posY", 1), 2.0f);
    EXPECT_EQ(node.getFloatKey(1, "shear01"), 0.5f);

    // A record read from one key and written at another copies the key.
    std::unique_ptr<AE::IFrameData> copy(node.createFrameData(24, false));
    EXPECT_EQ(copy->mPosition, Vector2(7, 8));
    EXPECT_EQ(copy->mColor, ZK::Color(1, 2, 3, 4));
    // Frame 48 has no key yet, so the same call that overwrote one above now adds one.
    node.setKeyFrameData(48, copy.get());
    EXPECT_EQ(node.getKeyFramesCount(), 3);
    EXPECT_EQ(node.getFloatKey(2, "posX"), 7.0f);
    EXPECT_EQ(node.getFloatKey(2, "scaleY"), 3.0f);
    EXPECT_EQ(node.getKeyValue<ZK::Color>(2, "color"), ZK::Color(1, 2, 3, 4));
    EXPECT_EQ(node.getFloatKey(2, "shear01"), 0.5f);

    // A frame between keys reads the key before it.
    std::unique_ptr<AE::IFrameData> between(node.createFrameData(30, false));
    // Frame 30 falls between 24 and 48 and takes the values of key 24 unblended.
    EXPECT_EQ(between->mPosition, Vector2(7, 8));
}

TEST(SceneNodeTreeTest, WorldSpaceRecordsCombineTheParentsKeysAtTheFrame)
{
    TestNode root("root");
    TestNode* parent = new TestNode("parent", &root);
    TestNode* child = new TestNode("child", parent);
    parent->addKeyFrame(0, Vector2(100, 0), 0, 90, 1, 1, ZK::Color(), Vector2(), Matrix3());
    parent->addKeyFrame(24, Vector2(200, 0), 0, 0, 1, 1, ZK::Color(), Vector2(), Matrix3());
    child->addKeyFrame(0, Vector2(10, 0), 0, 0, 1, 1, ZK::Color(), Vector2(), Matrix3());
    child->addKeyFrame(24, Vector2(10, 0), 0, 0, 1, 1, ZK::Color(), Vector2(), Matrix3());

    // No update or play has run, so the result has to come from the keys of both nodes at the
    // asked frame. At 0 the parent's quarter turn puts the child at (100, 10); at 24 the parent is
    // unturned at (200, 0), which gives (210, 0).
    std::unique_ptr<AE::IFrameData> at0(child->createFrameData(0, true));
    EXPECT_NEAR(at0->mPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR(at0->mPosition.y, 10.0f, 1e-3f);
    // Turned a quarter: row 0 of the world matrix is (0, 1), whichever sign
    // the decomposition picks for the scale.
    const float radians = at0->mRotation * ZK::DEG_TO_RAD;
    EXPECT_NEAR(at0->mScaleX * std::cos(radians), 0.0f, 1e-4f);
    EXPECT_NEAR(at0->mScaleX * std::sin(radians), 1.0f, 1e-4f);
    std::unique_ptr<AE::IFrameData> at24(child->createFrameData(24, true));
    EXPECT_NEAR(at24->mPosition.x, 210.0f, 1e-3f);
    EXPECT_NEAR(at24->mPosition.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at24->mScaleX, 1.0f, 1e-4f);
}

TEST(SceneNodeTreeTest, SnapshotsCopyTheStateBackAndForth)
{
    TurnedParent scene;
    TestNode& root = scene.root;
    TestNode* child = scene.child;
    child->setPosZ(3);
    child->setParallax(false);
    root.update(0.0f);

    std::unique_ptr<AE::ISceneNodeData> local(child->createData(false));
    EXPECT_EQ(local->mPosition, Vector2(10, 0));
    EXPECT_EQ(local->mPosZ, 3.0f);
    EXPECT_FALSE(local->mParallax);
    EXPECT_TRUE(local->mVisible);

    // World space: relative to the parent's world matrix, which for a child
    // is its local values again.
    std::unique_ptr<AE::ISceneNodeData> world(child->createData(true));
    EXPECT_NEAR(world->mPosition.x, 10.0f, 1e-3f);
    EXPECT_NEAR(world->mPosition.y, 0.0f, 1e-3f);

    TestNode other("other");
    other.setData(local.get());
    EXPECT_EQ(other.getPosition(), Vector2(10, 0));
    EXPECT_EQ(other.getPosZ(), 3.0f);
    // The snapshot carries the world matrix too. The other node has no parent, yet its matrix
    // equals the child's exactly, turned parent included, until its transform is next rebuilt.
    expectMatrixNear(other.getWorldMatrix(), child->getWorldMatrix(), 0.0f);
}

TEST(SceneNodeTreeTest, SavedNodeLoadsIntoAFreshOne)
{
    TestNode root("root");
    TestNode* node = new TestNode("saved", &root);
    new TestNode("child", node);
    node->setFileName("file");
    node->setTableName("table");
    node->setPosition(Vector2(3, 4));
    node->setRotation(15);
    node->setPivotPoint(1, 2);
    node->setScaleX(2);
    node->setPosZ(5);
    node->setColor(ZK::Color(10, 20, 30, 40));
    node->setLooped(true, false);
    node->setFps(30, false);
    node->setWindow(2, 9);
    node->setCameraAutoSelect(false);
    keyPosX(node);
    // keyPosX wrote rotation 0 and white into its keys. Both keys are overwritten with the values
    // set above, so that applying the keys at any time leaves rotation and colour unchanged.
    node->getAnimation()->getValue<float>("rotation", 0) = 15.0f;
    node->getAnimation()->getValue<float>("rotation", 1) = 15.0f;
    node->getAnimation()->getValue<ZK::Color>("color", 1) = ZK::Color(10, 20, 30, 40);
    node->getAnimation()->getValue<ZK::Color>("color", 0) = ZK::Color(10, 20, 30, 40);
    node->setTime(0.5f, false); // posX 12 from the keys
    root.update(0.0f);

    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    node->save(out, false);

    TestNode fresh;
    AE::VectorStream in(bytes);
    fresh.load(in);
    EXPECT_FALSE(in.isFailed());
    // A load that read too little would leave bytes behind, and whatever follows the node in a
    // larger stream would then be misread.
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_EQ(fresh.getName(), "saved");
    EXPECT_EQ(fresh.getFileName(), "file");
    EXPECT_EQ(fresh.getTableName(), "table");
    EXPECT_EQ(fresh.getPosition(), node->getPosition());
    // Half a second at 30 frames a second is frame 15, and posX equals the frame number.
    EXPECT_NEAR(fresh.getPosition().x, 15.0f, 1e-4f) << "posX from the keys at 30 frames a second";
    EXPECT_EQ(fresh.getRotation(), 15.0f);
    EXPECT_EQ(fresh.getPivotPoint(), node->getPivotPoint());
    EXPECT_EQ(fresh.getScaleX(), node->getScaleX());
    EXPECT_EQ(fresh.getPosZ(), node->getPosZ());
    EXPECT_EQ(fresh.getColor(), node->getColor());
    EXPECT_TRUE(fresh.isLooped());
    EXPECT_EQ(fresh.getRangeFrom(), 2);
    EXPECT_EQ(fresh.getRangeTo(), 9);
    EXPECT_FALSE(fresh.getCameraAutoSelect());
    EXPECT_EQ(fresh.getAnimation()->getFps(), 30.0f);
    EXPECT_EQ(fresh.getKeyFrames(), (std::vector<int>{0, 24}));
    // The saved node had a child, so this shows that save writes the node alone and leaves its
    // children to the caller.
    EXPECT_EQ(fresh.getChildrenCount(), 0);
    expectMatrixNear(fresh.getWorldMatrix(), node->getWorldMatrix(), 0.0f);

    // The local matrix is rebuilt by the next pass.
    EXPECT_NE(fresh.getLocalMatrix()[2][0], node->getLocalMatrix()[2][0]);
    fresh.updateTransform();
    expectMatrixNear(fresh.getLocalMatrix(), node->getLocalMatrix(), 1e-5f);

    // Saving the loaded node gives the same bytes.
    std::vector<char> again;
    AE::VectorStream out2(again);
    // Catches fields that load reads but drops or changes, even those that have no check of their
    // own above.
    fresh.save(out2, false);
    EXPECT_EQ(again, bytes);

    // Every truncation fails the stream without a crash.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        TestNode damaged;
        AE::VectorStream partIn(part);
        damaged.load(partIn);
        EXPECT_TRUE(partIn.isFailed()) << cut;
        // A load that broke off part-way must still leave a node that can be updated.
        damaged.update(0.1f);
    }
}

TEST(SceneNodeTreeTest, ClonesCopyTheSubtreeAsPlainNodes)
{
    TestNode root("root");
    TestNode* a = new TestNode("a", &root);
    TestNode* b = new TestNode("b", a);
    a->type = 4;
    a->setPosition(Vector2(5, 0));
    keyPosX(b);
    b->play(false);
    root.update(0.0f);

    TestNode holder("holder");
    // The copy is attached to the holder right away and belongs to its tree. It copies the state
    // at this moment, apart from playing, which stays off even though b plays.
    ISceneNode* copy = a->clone(&holder);
    EXPECT_EQ(copy->getType(), 0) << "a kind without its own clone copies as a plain node";
    EXPECT_EQ(copy->getParent(), &holder);
    EXPECT_EQ(copy->getPosition(), Vector2(5, 0));
    ASSERT_EQ(copy->getChildrenCount(), 1);
    ISceneNode* copiedB = copy->getChild(0);
    EXPECT_EQ(copiedB->getName(), "b");
    EXPECT_FALSE(copiedB->isPlaying());
    EXPECT_EQ(copiedB->getKeyFramesCount(), 2);
    // Sets the time on the copy alone. If its tracks still pointed at the source's fields, b would
    // move to 12 and the copy would stay at 0.
    copiedB->setTime(0.5f, false);
    EXPECT_NEAR(copiedB->getPosition().x, 12.0f, 1e-4f) << "the cloned tracks drive the copy";
    EXPECT_EQ(b->getPosition().x, 0.0f) << "and not the source";
}

TEST(SceneNodeTreeTest, BoundingSizeSpansTheDrawingNodes)
{
    TestNode root("root");
    // With no node that draws, the size is zero.
    EXPECT_EQ(root.getBoundingSize(), Vector2(0, 0));
    TestNode* group = new TestNode("group", &root);
    group->setPosition(Vector2(100, 100));
    TestNode* sprite = new TestNode("sprite", group);
    // Kinds 1 and 4 take part in the bounds. The group between them is a plain node and must not,
    // although it reports a size of 64 by 64; counting it would stretch x to 164.
    sprite->type = 1;
    sprite->size = Vector2(20, 10);
    TestNode* text = new TestNode("text", group);
    text->type = 4;
    text->size = Vector2(10, 10);
    text->setPosition(Vector2(-30, 0));
    text->setRotation(90);
    root.update(0.0f);
    // Sprite: x 100..120, y 100..110. Text turned 90 degrees: x 60..70, y 100..110.
    const Vector2 size = root.getBoundingSize();
    // Together the two span x from 60 to 120 and y from 100 to 110, hence 60 by 10.
    EXPECT_NEAR(size.x, 60.0f, 1e-3f);
    EXPECT_NEAR(size.y, 10.0f, 1e-3f);
    EXPECT_EQ(group->getSize(), Vector2(64, 64)) << "a plain node under a parent";
    EXPECT_EQ(root.getSize(), Vector2(0, 0));
}

TEST(SceneNodeTreeTest, DestructionDetachesAndLeavesTheLoadedList)
{
    TestNode* root = new TestNode("root");
    TestNode* child = new TestNode("child", root);
    new TestNode("grandchild", child);
    ISceneNode::addLoadedScene(root);
    ISceneNode::addLoadedScene(child);
    // The destructor has to do two things: leave the parent's child list, or the root would later
    // delete the node again, and leave the list of loaded scenes.
    delete child;
    EXPECT_EQ(root->getChildrenCount(), 0);
    std::vector<ISceneNode*> scenes = ISceneNode::getLoadedScenes();
    // The list is shared by the whole process, so the test counts its own nodes in it and does not
    // compare its full contents.
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), root), 1);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), child), 0);
    delete root;
    scenes = ISceneNode::getLoadedScenes();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), root), 0);

    struct Listener : AE::ISceneLoadListener
    {
        void onSceneLoaded(ISceneNode* root) override { seen.push_back(root); }
        std::vector<ISceneNode*> seen;
    } listener;
    ISceneNode::addSceneLoadListener(&listener);
    TestNode loaded("loaded");
    ISceneNode::notifySceneLoaded(&loaded);
    // The listener is a local object that was registered by address, so it must be taken out
    // before the test returns. The second notification proves it is no longer called.
    ISceneNode::removeSceneLoadListener(&listener);
    ISceneNode::notifySceneLoaded(&loaded);
    EXPECT_EQ(listener.seen, std::vector<ISceneNode*>{&loaded});
}

// Loading jobs add scene roots while the main thread deletes others.
TEST(SceneNodeConcurrencyTest, LoadedSceneListTakesAddsAndDeletesFromManyThreads)
{
    constexpr int kThreads = 4;
    constexpr int kTrees = 150;
    std::mutex readyMutex;
    std::vector<ISceneNode*> ready;
    std::atomic<int> finished{0};
    std::vector<std::thread> jobs;
    for (int t = 0; t < kThreads; ++t) {
        jobs.emplace_back([&] {
            for (int i = 0; i < kTrees; ++i) {
                auto* root = new ISceneNode;
                for (int c = 0; c < 3; ++c)
                    root->addChild(new ISceneNode, true);
                root->update(0.0f);
                ISceneNode::addLoadedScene(root);
                // The root is handed over after it is fully built and in the loaded list. The main
                // thread may delete it as soon as the lock is released, so the job must not touch
                // it afterwards.
                std::lock_guard<std::mutex> lock(readyMutex);
                ready.push_back(root);
            }
            // Raised after the job's last root was handed over, which the end condition of the
            // loop below relies on.
            ++finished;
        });
    }
    std::vector<ISceneNode*> kept;
    int deleted = 0;
    for (;;) {
        std::vector<ISceneNode*> batch;
        {
            std::lock_guard<std::mutex> lock(readyMutex);
            // Swapping empties the shared vector in one step, so the lock is free again while
            // roots are deleted and those deletions really overlap with the jobs' additions.
            batch.swap(ready);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            // The sum counts the roots handled so far, so they are deleted and kept in turn: of
            // the 600, 300 go each way.
            if ((deleted + static_cast<int>(kept.size())) % 2 == 0) {
                delete batch[i];
                ++deleted;
            } else {
                kept.push_back(batch[i]);
            }
        }
        // A job may hand over its last root after the swap and finish before this test, so an
        // empty batch is not enough. Once all jobs are done nothing more can arrive, and a second
        // look at the shared vector settles it.
        if (batch.empty() && finished.load() == kThreads) {
            std::lock_guard<std::mutex> lock(readyMutex);
            if (ready.empty())
                break;
        }
    }
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(deleted + static_cast<int>(kept.size()), kThreads * kTrees);
    std::vector<ISceneNode*> scenes = ISceneNode::getLoadedScenes();
    // Each kept root must be listed once: a lost addition would give 0 and a doubled one 2.
    for (ISceneNode* root : kept)
        EXPECT_EQ(std::count(scenes.begin(), scenes.end(), root), 1);
    for (ISceneNode* root : kept)
        delete root;
    // This looks at the whole list, so it also needs scenes added by earlier tests in the same
    // process to be gone.
    EXPECT_TRUE(ISceneNode::getLoadedScenes().empty());
}

} // namespace
