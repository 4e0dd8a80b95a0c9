/*
 * Tests scene nodes that show a particle effect, using a real particle system and a recording
 * device in place of the screen. A node obtains its effect from the system by name, places and
 * steps it during scene updates, passes its emit coefficient on when drawn, and gives the effect
 * back when it changes or is destroyed. Keys add an emit coefficient and a play value to the usual
 * tracks. The later tests follow those fields through records, saved bytes, clones and scene
 * files, check clipping by a mask sprite, and repeat whole scenes to watch memory.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/particlescenenode.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/vector_stream.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"

#include "engine/sprite_fixture.h"
#include "memory_manager.h"
#include "support/fatal_answer.h"
#include "support/heap_in_use.h"
#include "support/particle_setup.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::ParticleSceneNode;
using ZK::ParticleFX;
using ZK::Vector2;

// Particle nodes over the particle system, drawn on the recording device.
class ParticleSceneNodeTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The cache mode and the stencil owner are shared by the whole process, not held by a
        // node, so they are put into a known state before a test starts.
        AE::setSpriteXmlCacheMode(0);
        AE::SpriteSceneNode::resetStencilOwner();
        factory = std::make_unique<ZK::ObjectFactory>();
        system = std::make_unique<ZK::ParticleSystem>();
        texture("tex32", 32, 32)->addRef();
        texture("tex64", 64, 32)->addRef();
        // The effect file below refers to this script by name, and the script names the texture,
        // so both have to be registered before an effect is created.
        addScript("sparks_lua", "spark = { Image0 = \"tex32\" }\n");
        // Ten particles a second that live for ever, at most eight.
        addFile("sparks_fx", ZKTest::pointEmitterEffect(8, 10, 100, "sparks_lua", "spark"));
    }
    void TearDown() override
    {
        // The scene goes first because destroying its nodes gives their effects back to the
        // particle system, which therefore has to be alive still.
        scene.reset();
        system.reset();
        factory.reset();
        // A test may have switched the mode on; left that way, it would change how tests in other
        // fixtures draw.
        AE::setSpriteXmlCacheMode(0);
        SpriteFixture::TearDown();
    }

    // An effect is looked up by its id, so the text is written to disk and the id is then mapped
    // to that path.
    void addFile(const std::string& id, const std::string& text)
    {
        root.write(id + ".xml", text);
        fileSystem->setFileLocation(id, "/" + id + ".xml", "default");
    }

    // A node showing "sparks_fx" under the scene root.
    ParticleSceneNode* sparks(ISceneNode* parent = nullptr)
    {
        auto* node = new ParticleSceneNode;
        // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand
        // in a function that returns a node.
        EXPECT_TRUE(node->setParticleFX("sparks_fx"));
        (parent != nullptr ? parent : scene.get())->addChild(node, true);
        return node;
    }
    static ZK::ParticleEmitter* emitterOf(const ParticleSceneNode* node)
    {
        // The node must have an effect, since the pointer is not checked. The test effects have a
        // single emitter, so the first one is the one to look at.
        return node->getParticleFX()->mParticleEmitters.at(0);
    }
    // Renders this node alone, whereas stencilCalls goes through the whole tree.
    std::vector<QueuedVertex> draw(ISceneNode* node) { return queued([&] { node->render(); }); }
    std::vector<std::string> stencilCalls()
    {
        return stencilAndDrawCalls([&] { scene->renderTree(); });
    }

    // Members are destroyed in reverse order, so the scene would still go before the system, and
    // the system before the factory, if TearDown did not reset them.
    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> system;
    std::unique_ptr<ISceneNode> scene = std::make_unique<ISceneNode>();
};

using ParticleSceneNodeDeathTest = ParticleSceneNodeTest;

TEST_F(ParticleSceneNodeTest, TheFirstNodeSwitchesAutomaticUpdateOff)
{
    // The system starts with automatic updates on. Creating a node turns them off because the
    // nodes step their effects themselves, and an effect stepped by both would run too fast.
    ASSERT_TRUE(system->isUpdateEnabled());
    ParticleSceneNode node;
    EXPECT_FALSE(system->isUpdateEnabled());
    EXPECT_EQ(node.getType(), 2);
    EXPECT_EQ(node.getParticleFX(), nullptr);
    EXPECT_FLOAT_EQ(node.getEmitCoef(), 1.0f);
    EXPECT_TRUE(node.getPlay());
    EXPECT_FALSE(node.getStencil());
    EXPECT_FALSE(node.getDistortion());
    EXPECT_FALSE(node.query());
    node.setScaleX(3.0f);
    // The size is a fixed 64 by 64, even with the scale of 3 set just before.
    EXPECT_EQ(node.getSize(), Vector2(64.0f, 64.0f)) << "whatever the scale";
}

TEST_F(ParticleSceneNodeTest, TheEffectFollowsTheNodeAndGoesBackToTheSystem)
{
    scene->setWorldPosition(Vector2(10.0f, 20.0f));
    ParticleSceneNode* node = sparks();
    node->setPosition(Vector2(5.0f, 6.0f));
    ASSERT_NE(node->getParticleFX(), nullptr);
    EXPECT_EQ(node->getFileName(), "sparks_fx");
    scene->play(true);
    scene->update(0.25f);
    // The effect is placed in world coordinates: the scene's (10, 20) plus the node's (5, 6).
    EXPECT_EQ(node->getParticleFX()->mPosition, Vector2(15.0f, 26.0f));
    EXPECT_FLOAT_EQ(emitterOf(node)->mTime, 0.25f);

    // Not playing or hidden: the effect stands still.
    scene->pause(true);
    scene->update(0.25f);
    // The paused scene was updated once more, but the emitter's time is still that of the first
    // update.
    EXPECT_FLOAT_EQ(emitterOf(node)->mTime, 0.25f);

    // Another effect of the same name: the one given back comes out again, reset.
    ParticleFX* first = node->getParticleFX();
    EXPECT_TRUE(node->setParticleFX("sparks_fx"));
    // The old effect is given back before the new one is requested, so the system hands out the
    // same object. Its time of 0 shows that it was reset on the way.
    EXPECT_EQ(node->getParticleFX(), first);
    EXPECT_FLOAT_EQ(emitterOf(node)->mTime, 0.0f);
    // Nothing waits in the system because the effect given back was taken again at once.
    EXPECT_EQ(system->getReleasedCount(), 0u);
    scene.reset();
    EXPECT_EQ(system->getReleasedCount(), 1u) << "destroying the node gives its effect back";
    ParticleFX* again = system->createParticleFX("sparks_fx", true);
    EXPECT_EQ(again, first);
    // The test took this effect itself, so no node will return it; it has to be given back by hand
    // while the system exists.
    system->releaseParticleFX(again);
}

TEST_F(ParticleSceneNodeTest, PlayKeysFreezeTheEffectStillDrawnAndResumeIt)
{
    ParticleSceneNode* node = sparks();
    // In this overload the fourth argument is the emit coefficient, the sixth the play value and
    // the last the frame. The three keys switch play on, off and on again.
    node->addKeyFrame(0, 0, 0, 1.0f, Vector2(), 1, 0);
    node->addKeyFrame(0, 0, 0, 1.0f, Vector2(), 0, 12);
    node->addKeyFrame(0, 0, 0, 1.0f, Vector2(), 1, 24);
    scene->play(true);
    // Steps of 0.125 s are three frames each.
    float frozenAt = -1.0f;
    // Twelve steps of three frames cover frames 3 to 36, so the loop sees the play value before,
    // during and after the frozen stretch.
    for (int frame = 3; frame <= 36; frame += 3) {
        scene->update(0.125f);
        const float time = emitterOf(node)->mTime;
        // Frame 6 is halfway between a key with 1 and a key with 0. The play value keeps the
        // earlier key's 1 until the next key is reached.
        if (frame == 6) {
            EXPECT_EQ(node->getPlayValue(), 1) << "never a value between the keys";
        }
        if (frame >= 12 && frame < 24) {
            EXPECT_EQ(node->getPlayValue(), 0) << frame;
            EXPECT_FALSE(node->getParticleFX()->mPlaying) << frame;
            // The first frozen step, at frame 12, fixes the time that the later ones must repeat;
            // -1 means that nothing has been recorded yet.
            if (frozenAt < 0.0f)
                frozenAt = time;
            EXPECT_FLOAT_EQ(time, frozenAt) << "frozen at frame " << frame;
            EXPECT_FALSE(draw(node).empty()) << "a frozen effect is still drawn, frame " << frame;
        } else {
            EXPECT_EQ(node->getPlayValue(), 1) << frame;
            EXPECT_TRUE(node->getParticleFX()->mPlaying) << frame;
        }
    }
    EXPECT_GT(emitterOf(node)->mTime, frozenAt) << "resumed after frame 24";
}

TEST_F(ParticleSceneNodeTest, EmitCoefKeysBlendAndReachTheEffectWhenDrawn)
{
    ParticleSceneNode* node = sparks();
    node->addKeyFrame(0, 0, 0, 0.0f, Vector2(), 1, 0);
    node->addKeyFrame(0, 0, 0, 2.0f, Vector2(), 1, 24);
    scene->play(true);
    scene->update(0.5f);
    // 0.5 s is frame 12, halfway between the keys with 0 and 2, so the coefficient is 1.
    EXPECT_FLOAT_EQ(node->getEmitCoef(), 1.0f);
    // The emitter is read after this draw because drawing is what passes the coefficient on.
    draw(node);
    EXPECT_FLOAT_EQ(emitterOf(node)->mEmitCoef, 1.0f);
}

TEST_F(ParticleSceneNodeTest, FaintNodesAreSkippedOnlyWhileTheCacheModeIsOn)
{
    // A root: its effective colour is its own.
    ParticleSceneNode* node = sparks();
    // The node is taken out of the scene before the smart pointer takes over, otherwise both would
    // delete it.
    scene->removeChild(node, true);
    std::unique_ptr<ParticleSceneNode> owned(node);
    node->play(false);
    // Ten particles a second for 0.35 s leave a few alive, so an empty result below means a
    // skipped draw and not an empty effect.
    node->update(0.35f);
    struct Case
    {
        int mode;
        unsigned char alpha;
        bool drawn;
    };
    // With the cache mode on, alpha 0 and 1 are skipped and 2 is the first to be drawn; with it
    // off, even alpha 0 reaches the effect.
    const Case cases[] = {{1, 0, false}, {1, 1, false}, {1, 2, true}, {1, 128, true}, {0, 1, true}, {0, 0, true}};
    for (const Case& c : cases) {
        AE::setSpriteXmlCacheMode(c.mode);
        // Marks that show whether the draw reached the effect.
        emitterOf(node)->setAlpha(0.5f);
        // The node's own coefficient is 1, so a draw that gets through replaces this -1, and a
        // skipped one leaves it.
        emitterOf(node)->setEmitCoef(-1.0f);
        node->setColor(ZK::Color(255, 255, 255, c.alpha));
        const std::vector<QueuedVertex> vertices = draw(node);
        const std::string what = "mode " + std::to_string(c.mode) + " alpha " + std::to_string(c.alpha);
        // Two truth values are compared, so a skipped node that was drawn fails just like a drawn
        // one that was skipped.
        EXPECT_EQ(emitterOf(node)->mEmitCoef == 1.0f, c.drawn) << what;
        // Only the cache mode fades the effect with the node.
        const float alpha = !c.drawn ? 0.5f : c.mode > 0 ? static_cast<float>(c.alpha) / 255.0f : 0.5f;
        // In mode 1, alpha 128 gives 128/255, about 0.502, and alpha 2 gives about 0.008. In mode
        // 0 the emitter keeps the 0.5 set as a mark.
        EXPECT_FLOAT_EQ(emitterOf(node)->mAlpha, alpha) << what;
        if (!c.drawn) {
            EXPECT_TRUE(vertices.empty()) << what;
        }
        if (c.mode == 1 && c.alpha == 128) {
            ASSERT_FALSE(vertices.empty());
            // The top eight bits of the vertex colour are its alpha. The tolerance of 1 allows for
            // rounding when 0.502 is turned back into a byte.
            EXPECT_NEAR(static_cast<int>(vertices[0].argb >> 24), 127, 1) << what;
        }
        if (c.mode == 0 && c.alpha == 1) {
            ASSERT_FALSE(vertices.empty());
            EXPECT_NEAR(static_cast<int>(vertices[0].argb >> 24), 127, 1) << "the effect's own alpha stays";
        }
    }
}

TEST_F(ParticleSceneNodeTest, SeekingRestartsTheEffectAndStepsItOnce)
{
    ParticleSceneNode* node = sparks();
    scene->play(true);
    scene->update(1.0f);
    // The emitter must already have run, or the seek below could not show that it starts over.
    ASSERT_FLOAT_EQ(emitterOf(node)->mTime, 1.0f);
    node->setTime(3.0f, false);
    // Without the reset the time would be 1 + 3 = 4 s.
    EXPECT_FLOAT_EQ(emitterOf(node)->mTime, 3.0f) << "reset, then one step of 3 s";
    // Three seconds at ten a second ask for 30 particles, but the effect has eight slots.
    EXPECT_EQ(emitterOf(node)->mAliveCount, 8) << "one step emits up to the slots";
}

TEST_F(ParticleSceneNodeTest, KeyWritersStoreScaleOneAndTheKindValues)
{
    ParticleSceneNode* node = sparks();
    Matrix3 shear;
    shear.m[0][1] = 0.25f;
    node->setShear(shear);
    node->setPosition(Vector2(3.0f, 4.0f));
    node->setPosZ(2.0f);
    node->setScaleX(3.0f);
    node->setScaleY(5.0f);
    node->setRotation(30.0f);
    node->setPivotPoint(1.0f, 2.0f);
    node->setEmitCoef(0.5f);
    node->captureKeyFrame(5);
    AE::SceneNodeAnimation& a = *node->getAnimation();
    ASSERT_EQ(node->getKeyFramesCount(), 1);
    // The node's scale is 3 by 5 here, but a particle key stores 1 for both axes, while the other
    // values are captured as they are.
    EXPECT_FLOAT_EQ(a.getValue<float>("scaleX", 0), 1.0f);
    EXPECT_FLOAT_EQ(a.getValue<float>("scaleY", 0), 1.0f);
    EXPECT_FLOAT_EQ(a.getValue<float>("rotation", 0), 30.0f) << "the base capture's rotation";
    EXPECT_FLOAT_EQ(a.getValue<float>("posX", 0), 3.0f);
    EXPECT_FLOAT_EQ(a.getValue<float>("posZ", 0), 2.0f);
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 0), 0.5f);
    EXPECT_EQ(a.getValue<int>("play", 0), 1);
    // The shear entry in row 0, column 1 goes into the track named after those two indices.
    EXPECT_FLOAT_EQ(a.getValue<float>("shear01", 0), 0.25f);
    EXPECT_EQ(a.getValue<Vector2>("pivotPoint", 0), Vector2(1.0f, 2.0f));

    // Truncated toward zero; a key that exists is overwritten in place.
    node->setEmitCoef(0.75f);
    // 7.9 is cut down to frame 7 rather than rounded up to 8.
    node->addKeyFrameAt(7.9f);
    EXPECT_EQ(node->getKeyFrames(), (std::vector<int>{5, 7}));
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 1), 0.75f);
    // Copies and inserts: nothing on a key, else the source key's values.
    node->copyKeyFrame(5, 7);
    // Frame 7 already had a key, so the copy from frame 5 was refused and 0.75 stays.
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 1), 0.75f);
    node->copyKeyFrame(6, 9);
    // There is no key at frame 6 to copy from, so frame 9 gets none and the count stays at 2.
    EXPECT_EQ(node->getKeyFramesCount(), 2);
    // Both conditions hold here: frame 5 has a key and frame 12 is free. The new key takes the 0.5
    // of frame 5 and becomes the third in the list.
    node->copyKeyFrame(5, 12);
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 2), 0.5f);
    node->setTime(0.0f, false);
    node->insertKeyFrame(2);
    EXPECT_EQ(node->getKeyFrames(), (std::vector<int>{2, 5, 7, 12}));
    // Key 0 is now the inserted one at frame 2. Time 0 lies before the old first key at frame 5,
    // and the inserted key has that key's 0.5.
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 0), 0.5f) << "the values of the current key";
}

TEST_F(ParticleSceneNodeTest, BaseRecordsTakeTheKindValuesFromTheKeyBeforeOrTheNode)
{
    ParticleSceneNode node;
    node.setEmitCoef(0.3f);
    AE::IFrameData base;
    base.mScaleX = 2.0f;
    // The base record has no emit coefficient or play value and no key precedes it, so both come
    // from the node: 0.3 and 1.
    node.setKeyFrameData(0, &base);
    AE::SceneNodeAnimation& a = *node.getAnimation();
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 0), 0.3f);
    EXPECT_EQ(a.getValue<int>("play", 0), 1);
    // A record's scale is stored as given, unlike a captured particle key, which writes 1.
    EXPECT_FLOAT_EQ(a.getValue<float>("scaleX", 0), 2.0f);

    AE::ParticleFrameData own;
    own.mEmitCoef = 4.0f;
    own.mPlay = 0;
    node.setKeyFrameData(10, &own);
    // A key now stands before this one, so its 4.0 and 0 are repeated and the node's own 0.3 is
    // not used.
    node.setKeyFrameData(20, &base);
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 1), 4.0f);
    EXPECT_EQ(a.getValue<int>("play", 1), 0);
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 2), 4.0f) << "repeats the key before";
    EXPECT_EQ(a.getValue<int>("play", 2), 0);

    // Records read back from the key at or before the frame.
    std::unique_ptr<AE::IFrameData> read(node.createFrameData(15, false));
    auto* particle = dynamic_cast<AE::ParticleFrameData*>(read.get());
    ASSERT_NE(particle, nullptr);
    EXPECT_FLOAT_EQ(particle->mEmitCoef, 4.0f);
    EXPECT_EQ(particle->mPlay, 0);
}

TEST_F(ParticleSceneNodeTest, SnapshotsAndSavedBytesCarryTheKindFields)
{
    ParticleSceneNode* node = sparks();
    node->setEmitCoef(0.5f);
    node->setStencil(true);
    node->setDistortion(false);
    node->getAnimation()->addKeyFrame(0);
    std::vector<char> base;
    AE::VectorStream baseOut(base);
    // Saving through the base class alone gives the length and content of the shared part, so what
    // follows it in the full save is the particle part.
    node->ISceneNode::save(baseOut, false);
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    node->save(out, false);
    // The ten bytes are a four-byte emit coefficient, a four-byte play value and one byte each for
    // the stencil and distortion flags.
    ASSERT_EQ(bytes.size(), base.size() + 10);
    EXPECT_TRUE(std::equal(base.begin(), base.end(), bytes.begin())) << "the base record comes first";
    float emitCoef = 0.0f;
    int32_t play = 0;
    std::memcpy(&emitCoef, bytes.data() + base.size(), 4);
    std::memcpy(&play, bytes.data() + base.size() + 4, 4);
    EXPECT_FLOAT_EQ(emitCoef, 0.5f);
    EXPECT_EQ(play, 1);
    EXPECT_EQ(bytes[base.size() + 8], 1) << "stencil";
    EXPECT_EQ(bytes[base.size() + 9], 0) << "distortion";

    // Loading takes the effect again by the saved file name.
    ParticleSceneNode copy;
    AE::VectorStream in(bytes);
    copy.load(in);
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_FLOAT_EQ(copy.getEmitCoef(), 0.5f);
    EXPECT_TRUE(copy.getStencil());
    ASSERT_NE(copy.getParticleFX(), nullptr);
    // The copy has its own effect, made from the saved name. A shared one would be stepped by both
    // nodes and given back twice.
    EXPECT_NE(copy.getParticleFX(), node->getParticleFX());
    EXPECT_EQ(copy.getParticleFX()->mName, "sparks_fx");

    // A node saved without an effect loads without one.
    ParticleSceneNode empty;
    std::vector<char> emptyBytes;
    AE::VectorStream emptyOut(emptyBytes);
    empty.save(emptyOut, false);
    AE::VectorStream emptyIn(emptyBytes);
    // This node already has an effect from the first load, so loading over it also has to let that
    // one go.
    copy.load(emptyIn);
    EXPECT_EQ(copy.getParticleFX(), nullptr);
    EXPECT_EQ(system->getReleasedCount(), 1u) << "the loaded effect went back";

    std::unique_ptr<AE::ISceneNodeData> data(node->createData(false));
    auto* snapshot = dynamic_cast<AE::ParticleSceneNodeData*>(data.get());
    ASSERT_NE(snapshot, nullptr);
    EXPECT_FLOAT_EQ(snapshot->mEmitCoef, 0.5f);
    EXPECT_EQ(snapshot->mPlay, 1);
    EXPECT_TRUE(snapshot->mStencil);
    // Two fields are changed to values the copy does not have, so the checks below can only pass
    // if setData writes them.
    snapshot->mDistortion = true;
    snapshot->mPlay = 0;
    copy.setData(snapshot);
    EXPECT_TRUE(copy.getDistortion());
    EXPECT_FALSE(copy.getPlay());
}

TEST_F(ParticleSceneNodeTest, ClonesGetTheirOwnEffectAtTheirPlace)
{
    ParticleSceneNode* node = sparks();
    node->setDistortion(true);
    node->addKeyFrame(4.0f, 0.0f, 0.0f, 0.25f, Vector2(), 7, 0);
    // A step of zero seconds applies the keys at time 0 without moving the clock, which gives the
    // node the play value 7 and the coefficient 0.25.
    scene->update(0.0f);
    ASSERT_EQ(node->getPlayValue(), 7);
    ASSERT_FLOAT_EQ(node->getEmitCoef(), 0.25f);

    ISceneNode other;
    other.setWorldPosition(Vector2(100.0f, 50.0f));
    auto* copy = static_cast<ParticleSceneNode*>(node->clone(&other));
    EXPECT_EQ(copy->getType(), 2);
    ASSERT_NE(copy->getParticleFX(), nullptr);
    EXPECT_NE(copy->getParticleFX(), node->getParticleFX());
    // The parent's (100, 50) plus the node's (4, 0). No update has run since the cloning, so clone
    // itself has to place the effect.
    EXPECT_EQ(copy->getParticleFX()->mPosition, Vector2(104.0f, 50.0f));
    EXPECT_EQ(copy->getPlayValue(), 1) << "a non-zero play value copies as 1";
    EXPECT_FLOAT_EQ(copy->getEmitCoef(), 0.25f);
    EXPECT_TRUE(copy->getDistortion());
    // The copy's tracks drive the copy.
    other.update(0.0f);
    // The copied key still holds 7. The 1 seen before was the flag set while cloning, and the
    // first update replaces it.
    EXPECT_EQ(copy->getPlayValue(), 7);

    // A node without an effect has to clone without asking the system for one.
    ParticleSceneNode bare;
    std::unique_ptr<ISceneNode> bareCopy(bare.clone(nullptr));
    EXPECT_EQ(static_cast<ParticleSceneNode*>(bareCopy.get())->getParticleFX(), nullptr);
}

TEST_F(ParticleSceneNodeTest, StencilDrawsInsideTheNearestMaskOnly)
{
    auto* mask = new AE::SpriteSceneNode;
    mask->setTexture("tex64");
    mask->setStencilMode(1);
    scene->addChild(mask, true);
    // A plain node stands between mask and effect, so the mask has to be searched for further up
    // than the direct parent.
    auto* group = new ISceneNode;
    mask->addChild(group, true);
    ParticleSceneNode* node = sparks(group);
    node->setStencil(true);
    scene->play(true);
    scene->update(0.25f);
    // The first four calls draw the mask into a cleared stencil; the last three draw the effect
    // where the stencil allows it.
    const std::vector<std::string> masked = {"clear:stencil", "stencil:write", "drawQuads", "stencil:off",
                                             "stencil:test",  "drawQuads",     "stencil:off"};
    // The second frame has to clear and write the mask again, even though the mask is still
    // recorded as the owner from the first.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(stencilCalls(), masked) << "frame " << frame;
        EXPECT_EQ(AE::SpriteSceneNode::getStencilOwner(), mask);
    }
    // A second masked effect under the same mask does not draw it again.
    ParticleSceneNode* second = sparks(group);
    second->setStencil(true);
    // The scene was started before this node joined it, so the node has to be started separately.
    second->play(false);
    scene->update(0.25f);
    // The mask is in the stencil already, so the second effect adds its test, draw and off calls
    // without another clear or write.
    std::vector<std::string> both = masked;
    for (const char* call : {"stencil:test", "drawQuads", "stencil:off"})
        both.push_back(call);
    EXPECT_EQ(stencilCalls(), both);
    // With this flag off the second effect draws without stencil calls, which sets it apart from
    // the first in the list below.
    second->setStencil(false);

    // Without a masking ancestor the effect draws unclipped.
    mask->setStencilMode(0);
    // The mask was the recorded owner from the frames before; without this reset that state would
    // carry over into the last check.
    AE::SpriteSceneNode::resetStencilOwner();
    // The sprite, now an ordinary one, draws first. The first effect still has its flag on, so it
    // draws and then switches the stencil off, and the second only draws.
    EXPECT_EQ(stencilCalls(), (std::vector<std::string>{"drawQuads", "drawQuads", "stencil:off", "drawQuads"}));
}

TEST_F(ParticleSceneNodeDeathTest, AMissingEffectFileIsFatal)
{
    // The block runs in a child process, so the exit does not end the test program. The child must
    // leave with code 255 and name the effect in its error output.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ParticleSceneNode node;
            node.setParticleFX("absent_fx");
        },
        testing::ExitedWithCode(255), "absent_fx");
}

// ---- loading ----

ZKTest::SceneObject particleObject(const std::string& name, const std::string& file)
{
    // The type text is what makes the loader build a particle node; the position (12, 8) is
    // checked after loading.
    ZKTest::SceneObject o;
    o.type = "ParticleFX";
    o.name = name;
    o.filename = file;
    o.parameters = ZKTest::visibleParameters(12.0f, 8.0f);
    return o;
}

TEST_F(ParticleSceneNodeTest, SceneObjectsOfTheParticleKindLoadIntoThisNode)
{
    ZKTest::SceneObject fx = particleObject("fx", "sparks_fx");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "Z", "3");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "emitCoef", "0.5");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "Stencil", "1");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "Distortion", "1");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "ParallaxEnabled", "0");
    // Angle, scale and pivot are written into the file on purpose, to show that loading a particle
    // object ignores them.
    fx.parameters = ZKTest::withAttribute(fx.parameters, "angle", "45");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "scaleX", "2");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "PivotPointX", "9");
    // 384 is 0x180, and its low eight bits are 0x80, so the four channels all become 128.
    fx.parameters = ZKTest::withAttribute(fx.parameters, "color", "384");
    // This object has no "color" attribute and shows the default, opaque white.
    ZKTest::SceneObject grey = particleObject("grey", "sparks_fx");
    ZKTest::SceneObject keyed = particleObject("keyed", "sparks_fx");
    // The entries pair a frame with its attributes. The scale of 4 in the first one is there to be
    // ignored.
    keyed.frames = {{0, {{"X", "1"}, {"Y", "2"}, {"emitCoef", "0"}, {"play", "1"}, {"A", "1"}, {"R", "1"},
                         {"G", "1"}, {"B", "1"}, {"scaleX", "4"}}},
                    {24, {{"X", "3"}, {"Y", "2"}, {"emitCoef", "2"}, {"play", "0"}, {"A", "1"}, {"R", "1"},
                          {"G", "1"}, {"B", "1"}}}};
    const std::string text = ZKTest::writeScene({fx, grey, keyed});
    root.write("particles_scene.xml", text);
    fileSystem->setFileLocation("particles_scene", "/particles_scene.xml", "default");
    std::unique_ptr<ISceneNode> loaded(ISceneNode::loadScene("particles_scene"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getChildrenCount(), 3);

    auto* node = dynamic_cast<ParticleSceneNode*>(loaded->getChild(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "fx");
    ASSERT_NE(node->getParticleFX(), nullptr);
    EXPECT_EQ(node->getParticleFX()->mName, "sparks_fx");
    EXPECT_EQ(node->getPosition(), Vector2(12.0f, 8.0f));
    EXPECT_FLOAT_EQ(node->getPosZ(), 3.0f);
    EXPECT_FLOAT_EQ(node->getEmitCoef(), 0.5f);
    EXPECT_TRUE(node->getStencil());
    EXPECT_TRUE(node->getDistortion());
    EXPECT_FALSE(node->getParallax());
    EXPECT_TRUE(node->isVisible());
    // No rotation, scale or pivot is read.
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getPivotPoint(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(node->getColor().getValue(), 0x80808080u) << "the low 8 bits of \"color\" in every channel";
    // The second child is the object without a colour; children keep the order in which they stand
    // in the file.
    EXPECT_EQ(static_cast<ParticleSceneNode*>(loaded->getChild(1))->getColor().getValue(), 0xFFFFFFFFu);

    auto* k = static_cast<ParticleSceneNode*>(loaded->getChild(2));
    AE::SceneNodeAnimation& a = *k->getAnimation();
    // The two keys have to be there before values are read by their position in the list.
    ASSERT_EQ(k->getKeyFrames(), (std::vector<int>{0, 24}));
    EXPECT_FLOAT_EQ(a.getValue<float>("posX", 1), 3.0f);
    EXPECT_FLOAT_EQ(a.getValue<float>("emitCoef", 1), 2.0f);
    EXPECT_EQ(a.getValue<int>("play", 0), 1);
    EXPECT_EQ(a.getValue<int>("play", 1), 0);
    EXPECT_FLOAT_EQ(a.getValue<float>("scaleX", 0), 1.0f) << "the particle key writes scale 1";
    k->play(false);
    k->update(0.5f);
    // 0.5 s is frame 12, halfway between the keys: the coefficient is (0 + 2) / 2 = 1 and x is (1
    // + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(k->getEmitCoef(), 1.0f);
    EXPECT_FLOAT_EQ(k->getPosition().x, 2.0f);
}

// A scene with an effect is loaded, copied, run, drawn and dropped over and
// over, as the game does with its scenes all session long: the effects the
// nodes give back are taken again or deleted, so memory stays where it was.
TEST_F(ParticleSceneNodeTest, ScenesLoadedCopiedAndDroppedKeepMemoryFlat)
{
    ZKTest::SceneObject fx = particleObject("fx", "sparks_fx");
    fx.parameters = ZKTest::withAttribute(fx.parameters, "emitCoef", "1");
    root.write("sparks_scene.xml", ZKTest::writeScene({fx}));
    fileSystem->setFileLocation("sparks_scene", "/sparks_scene.xml", "default");
    ZK::MemoryManager memory;
    // A failed ASSERT inside the lambda leaves only the lambda, not the whole test.
    auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<ISceneNode> loaded(ISceneNode::loadScene("sparks_scene"));
            ASSERT_NE(loaded, nullptr);
            // The copy is declared after the loaded scene, so it is destroyed first, and both
            // effects go back to the system at the end of the pass.
            std::unique_ptr<ISceneNode> copy(loaded->clone(nullptr));
            for (ISceneNode* s : {loaded.get(), copy.get()}) {
                s->play(true);
                s->update(0.25f);
            }
            const size_t drawn = queued([&] {
                                     loaded->renderTree();
                                     copy->renderTree();
                                 }).size();
            // At ten a second, 0.25 s yields two particles per effect. Two effects with two
            // particles of four vertices each make 16.
            ASSERT_EQ(drawn, 16u) << "two effects of two particles each";
            // The device records its calls; left in place, that list would grow with each pass and
            // look like a leak.
            device.calls.clear();
        }
    };
    // The first passes fill caches and the store of released effects, so the readings are taken
    // once those have settled.
    cycles(50);
    const size_t heap = ZKTest::heapInUse();
    const size_t tracked = memory.getRamBytes();
    // Fewer passes are run when the heap is checked by a sanitizer, where allocations are slower.
    cycles(ZKTest::kSanitizerHeap ? 2000 : 5000);
    EXPECT_LE(memory.getRamBytes(), tracked);
    // One effect given back more a cycle would be tens of megabytes.
    EXPECT_LE(ZKTest::heapInUse(), heap + 64 * 1024);
    // The loaded scene and its copy each held one effect at the same time, so two are waiting,
    // however many passes have run.
    EXPECT_EQ(system->getReleasedCount("sparks_fx"), 2u);
}

} // namespace
