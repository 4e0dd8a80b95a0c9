/*
 * Checks cameras that live in a scene as nodes and mark some of their key frames as activations,
 * the moments from which a camera may become the scene's active one. While a camera plays, root
 * updates move its clock and take passed activations one at a time; setTime instead looks the
 * activations up directly and lets the parent choose the nearest camera. Further tests cover how
 * activations follow edits of the keys, how the view mirrors the node, and how the whole state
 * travels through streams, records and clones.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/moviecamera.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/vector_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::MovieCamera;
using ZK::Vector2;

// A camera under `parent` with keys (holding the position and rotation) and
// activations at `frames`.
MovieCamera* addCamera(ISceneNode& parent, const std::vector<int>& frames, const Vector2& position = Vector2(),
                       float rotation = 0.0f)
{
    auto* camera = new MovieCamera;
    parent.addChild(camera, true);
    // Position and rotation are set first because capturing a key stores the node's current
    // values.
    camera->setPosition(position);
    camera->setRotation(rotation);
    for (int frame : frames) {
        // The key must exist before the activation is added: a frame without a key is not accepted
        // as an activation.
        camera->captureKeyFrame(frame);
        camera->addActivationFrame(frame);
    }
    return camera;
}

// The last activation time after each of `updates` root updates of `dt`.
std::vector<float> lastActivations(ISceneNode& root, MovieCamera* camera, float dt, int updates)
{
    std::vector<float> seen;
    for (int i = 0; i < updates; ++i) {
        // The reading is taken after the update, so entry 0 belongs to the state after the first
        // step.
        root.update(dt);
        seen.push_back(camera->getLastActivationTime());
    }
    return seen;
}

TEST(MovieCameraTest, EveryActivationTakesEffectOnceWhileTheCameraPlays)
{
    struct Case
    {
        std::vector<int> frames;
        // Last activation after updates 1 to 20 of half a second each (the
        // clock then reads 0.5, 1.0, ..., 10.0).
        std::vector<float> expected;
    };
    // Frames become seconds at 24 a second, so 48 is 2 s and 96 is 4 s. Update 4 brings the clock
    // to exactly 2.0 and the value is still 0; update 5, at 2.5, is the first to show 2. An
    // activation counts once the clock is past it, not when it is reached.
    const Case cases[] = {
        {{0, 48, 96}, {0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        // Without an activation at 0 the first one still counts only once its
        // time has passed.
        {{48, 96}, {0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {{48}, {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{}, std::vector<float>(20, 0.0f)},
    };
    for (const Case& c : cases) {
        ISceneNode root;
        MovieCamera* camera = addCamera(root, c.frames);
        // The expectations below mean nothing if an activation was refused, so the list is checked
        // first.
        ASSERT_EQ(camera->getActivationFrames(), c.frames);
        camera->play(false);
        EXPECT_EQ(lastActivations(root, camera, 0.5f, 20), c.expected) << c.frames.size() << " activations";
        EXPECT_FLOAT_EQ(camera->getCameraTime(), 10.0f);
    }
}

TEST(MovieCameraTest, OneActivationPassesPerUpdate)
{
    // Frames 0, 24 and 48 are activations at 0, 1 and 2 seconds.
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 24, 48});
    camera->play(false);
    // One long step passes all three activation times, but only one of them
    // is taken per update.
    EXPECT_EQ(lastActivations(root, camera, 5.0f, 1), (std::vector<float>{0}));
    // Updates of zero length still take one waiting activation each: 1, then 2, and after that
    // nothing is left to take.
    EXPECT_EQ(lastActivations(root, camera, 0.0f, 3), (std::vector<float>{1, 2, 2}));
    // The index is one past the last of the three activations, which is how "none left" is stored.
    EXPECT_EQ(camera->getNextActivationIndex(), 3);
}

TEST(MovieCameraTest, SetTimeFindsTheActivationsAndSelectsTheNearestCamera)
{
    ISceneNode root;
    // Distance is counted in frames from a camera's latest activation at or before the given time,
    // and ties go to the later child, so the order in which these cameras are added matters.
    MovieCamera* a = addCamera(root, {0, 48, 96});
    MovieCamera* b = addCamera(root, {0, 60});
    MovieCamera* late = addCamera(root, {80});
    MovieCamera* none = addCamera(root, {});
    MovieCamera* twin = addCamera(root, {80});

    // Frame 72: a's latest activation is 48 (24 frames ago), b's 60 (12 ago);
    // late's first one lies ahead.
    a->setTime(3.0f, false);
    EXPECT_EQ(root.getActiveCamera(), b);
    // At frame 72 the activations 0 and 48 are behind and 96 is ahead. That gives 48/24 = 2 s as
    // the last, 96/24 = 4 s as the next and index 2.
    EXPECT_FLOAT_EQ(a->getLastActivationTime(), 2.0f);
    EXPECT_FLOAT_EQ(a->getNextActivationTime(), 4.0f);
    EXPECT_EQ(a->getNextActivationIndex(), 2);
    EXPECT_FLOAT_EQ(a->getCameraTime(), 3.0f);

    // Frame 60 exactly: b at distance 0; at frame 90 late and twin tie at 10
    // and the later child wins.
    a->setTime(2.5f, false);
    EXPECT_EQ(root.getActiveCamera(), b);
    // 3.75 s is frame 90. The latest activations are 48 for a, 60 for b and 80 for both late and
    // twin, so the distances are 42, 30, 10 and 10.
    none->setTime(3.75f, false);
    EXPECT_EQ(root.getActiveCamera(), twin) << "any camera of the parent selects";
    EXPECT_EQ(late->getActivationFrames(), twin->getActivationFrames());
    // A camera without activations keeps index 0, yet setting its time still makes the parent
    // choose among its siblings.
    EXPECT_EQ(none->getNextActivationIndex(), 0);

    // Before every first activation nobody qualifies.
    b->removeKeyFrame(0);
    a->removeKeyFrame(0);
    // Frame 24 lies before the remaining first activations 48, 60 and 80. The earlier choice is
    // cleared, not kept.
    a->setTime(1.0f, false);
    EXPECT_EQ(root.getActiveCamera(), nullptr);
    // With nothing behind it the last activation reads 0, although frame 0 is no longer an
    // activation.
    EXPECT_FLOAT_EQ(a->getLastActivationTime(), 0.0f);
    EXPECT_FLOAT_EQ(a->getNextActivationTime(), 2.0f);

    // Past the last activation it stays the last one while the camera plays.
    a->setTime(10.0f, false);
    EXPECT_FLOAT_EQ(a->getLastActivationTime(), 4.0f);
    // Only 48 and 96 are left after the removal, so index 2 is again one past the end.
    EXPECT_EQ(a->getNextActivationIndex(), 2);
    a->play(false);
    // Playing on from 10 s must not wrap round or run off the end of the list.
    EXPECT_EQ(lastActivations(root, a, 0.5f, 3), (std::vector<float>{4, 4, 4}));

    // Without camera selection on the root the active camera stays.
    root.setActiveCamera(a);
    root.setCameraAutoSelect(false);
    // Frame 72 would make b the nearest camera. Turning the selection off affects only the
    // parent's choice: b still works out its own activations, 60/24 = 2.5 s being the last.
    b->setTime(3.0f, false);
    EXPECT_EQ(root.getActiveCamera(), a);
    EXPECT_FLOAT_EQ(b->getLastActivationTime(), 2.5f);
    EXPECT_EQ(b->getNextActivationIndex(), 1);
}

TEST(MovieCameraTest, ActivationsFollowTheKeys)
{
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 48, 96});
    // Removing a key takes its activation with it, so that no activation is left pointing at a
    // frame without a key.
    camera->removeKeyFrame(48);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 96}));
    EXPECT_FALSE(camera->isKeyFrame(48));

    camera->captureKeyFrame(48);
    // The recaptured key does not bring its old activation back; it has to be added again.
    camera->addActivationFrame(48);
    camera->addActivationFrame(48);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 48, 96})) << "listed once, ascending";
    camera->moveKeyFrame(48, 60);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 60, 96}));
    EXPECT_TRUE(camera->isKeyFrame(60));
    // The moved activation jumps ahead of 60, so the list has to be put in order again after a
    // move.
    camera->moveKeyFrame(96, 10);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 10, 60}));

    camera->addActivationFrame(30);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 10, 60})) << "no key at 30";
    // Removing a key that does not exist changes nothing.
    camera->removeKeyFrame(30);
    EXPECT_EQ(camera->getActivationFrames().size(), 3u);
}

TEST(MovieCameraTest, KeysBecomeActivationsOnlyForTheActiveCameraOfAScene)
{
    ISceneNode root;
    MovieCamera* active = addCamera(root, {});
    MovieCamera* other = addCamera(root, {});
    // Being active is recorded on the parent, which is why the root is asked for it next.
    active->setActive();
    ASSERT_EQ(root.getActiveCamera(), active);

    active->setPosition(Vector2(5, 6));
    active->setRotation(30);
    active->setScaleX(2);
    active->setScaleY(3);
    active->setPivotPoint(7, 8);
    // The shear is changed in a single entry so that the key track "shear01" can be told from the
    // others.
    Matrix3 shear;
    shear[0][1] = 0.5f;
    active->setShear(shear);
    active->captureKeyFrame(12);
    // Both cameras capture the same frame, and the only difference is which one is active: the
    // inactive one gets a key but no activation.
    other->captureKeyFrame(12);
    EXPECT_EQ(active->getActivationFrames(), (std::vector<int>{12}));
    EXPECT_TRUE(other->getActivationFrames().empty());
    // The first argument is the position of the key in the list, not its frame: key 0 is the one
    // at frame 12.
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "posX"), 5.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "posY"), 6.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "rotation"), 30.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "scaleX"), 2.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "scaleY"), 3.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(0, "shear01"), 0.5f);
    EXPECT_EQ(active->getKeyValue<Vector2>(0, "pivotPoint"), Vector2()) << "the pivot is not captured";

    // The loader's key writer: the given values and the current shear.
    active->addKeyFrame(Vector2(1, 2), 45, Vector2(4, 5), 24);
    EXPECT_EQ(active->getActivationFrames(), (std::vector<int>{12, 24}));
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(1, "posX"), 1.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(1, "rotation"), 45.0f);
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(1, "scaleY"), 5.0f);
    // The call passes no shear, so this 0.5 is the value set on the node earlier.
    EXPECT_FLOAT_EQ(active->getKeyValue<float>(1, "shear01"), 0.5f);

    // A camera being loaded has no parent yet: its keys make no activations.
    MovieCamera loose;
    // Without a parent there is nowhere to record the active camera, so this call cannot make the
    // keys below count.
    loose.setActive();
    loose.addKeyFrame(Vector2(), 0, Vector2(1, 1), 0);
    loose.captureKeyFrame(5);
    EXPECT_TRUE(loose.getActivationFrames().empty());
}

TEST(MovieCameraTest, TheViewFollowsTheCameraWhilePlayingOrNot)
{
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 24});
    EXPECT_FALSE(camera->getParallax());
    EXPECT_EQ(camera->getSize(), Vector2(0.5f, 0.5f));

    camera->setRotation(15);
    camera->setScaleX(2);
    camera->setScaleY(4);
    // No update has run yet: rotation and scale reach the view inside their setters.
    EXPECT_FLOAT_EQ(camera->getCameraTransform().angle, 15.0f) << "at once";
    EXPECT_EQ(camera->getCameraTransform().scale, Vector2(2, 4));

    camera->setPosition(Vector2(100, -20));
    root.update(0.5f);
    root.update(0.5f);
    const Transform2D view = camera->getCameraTransform();
    // The offset is the node's position negated: moving the camera right shifts the scene left.
    EXPECT_EQ(view.offset, Vector2(-100, 20));
    EXPECT_FLOAT_EQ(view.angle, 15.0f);
    EXPECT_EQ(view.scale, Vector2(2, 4));
    EXPECT_FLOAT_EQ(camera->getCameraTime(), 0.0f) << "a stopped camera's clock stays";
    EXPECT_FLOAT_EQ(camera->getLastActivationTime(), 0.0f);

    // A playing camera without a parent never steps its clock.
    MovieCamera loose;
    loose.setPosition(Vector2(3, 4));
    loose.captureKeyFrame(0);
    loose.addActivationFrame(0);
    loose.play(false);
    // The camera is playing, yet this second is not added to its clock. setTime puts 2.0 there,
    // and the update after it leaves that alone too.
    loose.update(1.0f);
    loose.setTime(2.0f, false);
    loose.update(1.0f);
    EXPECT_FLOAT_EQ(loose.getCameraTime(), 2.0f);
    // The view still follows the node: the offset is the negated position even without a parent.
    EXPECT_EQ(loose.getCameraTransform().offset, Vector2(-3, -4));
}

TEST(MovieCameraTest, SnapshotsCarryTheViewClockAndActivations)
{
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 48, 96}, Vector2(10, 20), 30.0f);
    camera->setParallaxCoefficient(1.5f);
    // Frame 72 falls between activations 48 and 96, so the next and the last activation differ and
    // can be told apart in the bytes.
    camera->setTime(3.0f, false);

    // The camera's bytes follow the base node's: the 60-byte view (five
    // floats, the flag byte and three unused ones, the matrix), four floats
    // of clock and activation state, the activation list and the coefficient.
    std::vector<char> baseBytes;
    AE::VectorStream baseOut(baseBytes);
    // The qualified call bypasses the camera's own save, so the length of this buffer tells where
    // the camera's part begins in the full one.
    camera->ISceneNode::save(baseOut, false);
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    camera->save(out, false);
    // The tail is 96 bytes long: the view at 0, the four floats at 60, the count at 76, three
    // frames from 80 and the coefficient at 92.
    ASSERT_EQ(bytes.size(), baseBytes.size() + 60 + 16 + 4 + 3 * 4 + 4);
    const char* tail = bytes.data() + baseBytes.size();
    // The bytes are copied out because an offset in a char buffer need not be aligned for a float.
    auto floatAt = [&](size_t offset) {
        float f = 0;
        std::memcpy(&f, tail + offset, 4);
        return f;
    };
    auto intAt = [&](size_t offset) {
        int32_t i = 0;
        std::memcpy(&i, tail + offset, 4);
        return i;
    };
    EXPECT_FLOAT_EQ(floatAt(0), -10.0f);
    EXPECT_FLOAT_EQ(floatAt(4), -20.0f);
    EXPECT_FLOAT_EQ(floatAt(8), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(16), 30.0f);
    EXPECT_EQ(tail[20], 0) << "the matrix flag";
    EXPECT_FLOAT_EQ(floatAt(24), 1.0f) << "matrix entry (0,0)";
    EXPECT_FLOAT_EQ(floatAt(60), 3.0f) << "camera time";
    EXPECT_FLOAT_EQ(floatAt(64), 4.0f) << "next activation";
    // The index is written as a float like its neighbours, so reading it as an integer would give
    // a wrong number.
    EXPECT_FLOAT_EQ(floatAt(68), 2.0f) << "next index";
    EXPECT_FLOAT_EQ(floatAt(72), 2.0f) << "last activation";
    EXPECT_EQ(intAt(76), 3);
    // Offset 84 holds the second entry of the list, after the count at 76 and frame 0 at 80.
    EXPECT_EQ(intAt(84), 48);
    EXPECT_FLOAT_EQ(floatAt(92), 1.5f);

    MovieCamera loaded;
    AE::VectorStream in(bytes);
    loaded.load(in);
    EXPECT_FALSE(in.isFailed());
    // Load has to use up exactly what save wrote; a leftover or a shortage would shift whatever
    // follows in a longer stream.
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_EQ(loaded.getActivationFrames(), (std::vector<int>{0, 48, 96}));
    EXPECT_FLOAT_EQ(loaded.getCameraTime(), 3.0f);
    EXPECT_FLOAT_EQ(loaded.getLastActivationTime(), 2.0f);
    EXPECT_FLOAT_EQ(loaded.getNextActivationTime(), 4.0f);
    EXPECT_EQ(loaded.getNextActivationIndex(), 2);
    EXPECT_FLOAT_EQ(loaded.getParallaxCoefficient(), 1.5f);
    EXPECT_EQ(loaded.getCameraTransform().offset, Vector2(-10, -20));
    EXPECT_EQ(loaded.getKeyFramesCount(), 3);

    // A stream cut inside the camera's bytes fails softly.
    bytes.resize(bytes.size() - 10);
    MovieCamera cut;
    AE::VectorStream shortIn(bytes);
    // Ten bytes less leaves 86 of the camera's 96, so the data ends halfway through the second
    // activation frame. Load has to report that through the stream and not crash.
    cut.load(shortIn);
    EXPECT_TRUE(shortIn.isFailed());
}

TEST(MovieCameraTest, RecordsCarryTheViewClockAndActivations)
{
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 24}, Vector2(), 90.0f);
    camera->setParallaxCoefficient(2.0f);
    camera->setTime(0.5f, false);
    std::unique_ptr<AE::ISceneNodeData> data(camera->createData(false));
    // The record comes back as a base pointer, and the cast shows that a camera makes its own kind
    // of record.
    auto* record = dynamic_cast<AE::CameraData*>(data.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mActivationFrames, (std::vector<int>{0, 24}));
    EXPECT_FLOAT_EQ(record->mCameraTime, 0.5f);
    EXPECT_FLOAT_EQ(record->mParallaxCoefficient, 2.0f);
    EXPECT_FLOAT_EQ(record->mTransform.angle, 90.0f);

    MovieCamera copy;
    copy.setData(record);
    EXPECT_EQ(copy.getActivationFrames(), (std::vector<int>{0, 24}));
    EXPECT_FLOAT_EQ(copy.getCameraTime(), 0.5f);
    EXPECT_FLOAT_EQ(copy.getParallaxCoefficient(), 2.0f);
    EXPECT_FLOAT_EQ(copy.getCameraTransform().angle, 90.0f);
    // The rotation of the node and the angle of the view are stored separately, and both have to
    // arrive.
    EXPECT_FLOAT_EQ(copy.getRotation(), 90.0f);

    // A plain record sets the base values only.
    AE::ISceneNodeData plain;
    plain.mRotation = 10;
    // A base record has no camera fields, so the activations set by the earlier record stay.
    copy.setData(&plain);
    EXPECT_EQ(copy.getActivationFrames().size(), 2u);
}

TEST(MovieCameraTest, ClonesAreCamerasWithTheViewClockActivationsAndKeys)
{
    ISceneNode root;
    MovieCamera* camera = addCamera(root, {0, 24, 48}, Vector2(10, 20), 30.0f);
    camera->setParallaxCoefficient(1.5f);
    camera->setParallax(true);
    // 1.5 s is frame 36: activation 24 is behind, 48 is ahead and the next index is 2.
    camera->setTime(1.5f, false);

    ISceneNode holder;
    // The clone becomes a child of the holder, so the test does not delete it.
    auto* clone = dynamic_cast<MovieCamera*>(camera->clone(&holder));
    ASSERT_NE(clone, nullptr) << "a camera clones into a camera";
    EXPECT_EQ(clone->getType(), 5);
    EXPECT_EQ(clone->getParent(), &holder);
    EXPECT_EQ(clone->getActivationFrames(), (std::vector<int>{0, 24, 48}));
    EXPECT_EQ(clone->getKeyFrames(), (std::vector<int>{0, 24, 48}));
    EXPECT_FLOAT_EQ(clone->getCameraTime(), 1.5f);
    EXPECT_FLOAT_EQ(clone->getLastActivationTime(), 1.0f);
    EXPECT_FLOAT_EQ(clone->getNextActivationTime(), 2.0f);
    EXPECT_EQ(clone->getNextActivationIndex(), 2);
    EXPECT_FLOAT_EQ(clone->getParallaxCoefficient(), 1.5f);
    EXPECT_TRUE(clone->getParallax());
    EXPECT_EQ(clone->getCameraTransform().offset, Vector2(-10, -20));
    EXPECT_FLOAT_EQ(clone->getCameraTransform().angle, 30.0f);

    // The copy runs on its own: its clock, keys and activations leave the
    // source's alone.
    clone->play(false);
    // The clone starts from the copied 1.5 s and reaches 2.1 s, past the activation at 2 s. A step
    // of 0.5 s would land exactly on it and not take it yet.
    holder.update(0.6f);
    EXPECT_FLOAT_EQ(clone->getLastActivationTime(), 2.0f);
    EXPECT_EQ(holder.getActiveCamera(), clone) << "its new scene can select it";
    EXPECT_FLOAT_EQ(camera->getCameraTime(), 1.5f);
    EXPECT_FLOAT_EQ(camera->getLastActivationTime(), 1.0f);
    // Editing the copy's keys must leave the source alone, which would fail if the two shared an
    // activation list or an animation.
    clone->removeKeyFrame(24);
    EXPECT_EQ(clone->getActivationFrames(), (std::vector<int>{0, 48}));
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 24, 48}));
    EXPECT_EQ(camera->getKeyFramesCount(), 3);
    clone->setPosition(Vector2(1, 2));
    // Setting the time applies the key at frame 0, which overwrites the position set just before.
    clone->setTime(0.0f, false);
    EXPECT_EQ(clone->getPosition(), Vector2(10, 20)) << "the cloned keys drive the copy";

    // A camera that is its own tree's camera is so in the copy too.
    MovieCamera lone;
    lone.setActiveCamera(&lone);
    std::unique_ptr<ISceneNode> loneCopy(lone.clone(nullptr));
    // The reference has to be redirected to the copy; taken over as it was, it would still point
    // at the source camera.
    EXPECT_EQ(loneCopy->getActiveCamera(), loneCopy.get());
}

} // namespace
