/*
 * Checks in what order a list of game field effects updates, draws and deletes them, and how an
 * effect that plays a scene's marker waits, runs, ends and tells its listeners. The list tests
 * compare one shared log of updates, draws and deletions with the expected sequence. The scene
 * tests write small scene files, step the list by eighths of a second and read the outcome from
 * the mover's animation, the listener or the vertices that the list queues. Effects are made with
 * new and handed to the list, which deletes them, so a log is declared ahead of its list:
 * destructors still write to it.
 */
#include "game_level/game_field_effect.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "engine/sprite_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// An effect that writes "update <name>", "render <name>" and "~<name>" to a
// shared log, and runs the test's code inside its update.
class LoggedEffect : public GameFieldEffect
{
public:
    LoggedEffect(std::string name, int order, Log* log) : GameFieldEffect(order), mName(std::move(name)), mLog(log) {}
    ~LoggedEffect() override { mLog->push_back("~" + mName); }

    void update(float) override
    {
        mLog->push_back("update " + mName);
        // Runs after the log entry, so whatever the test's code causes, such as a deletion, is
        // logged behind the update that caused it.
        if (onUpdate)
            onUpdate();
    }
    void render() override { mLog->push_back("render " + mName); }

    std::function<void()> onUpdate;

private:
    std::string mName;
    Log* mLog;
};

struct RecordingListener : SceneEffectListener
{
    // Stores the effect before calling onTold, so code that runs there already finds it in told.
    // The list deletes an ended effect in the same pass, so afterwards the stored pointers serve
    // for counting and comparing, not for access.
    void onSceneEffectFinished(SceneEffect* effect) override
    {
        told.push_back(effect);
        if (onTold)
            onTold(effect);
    }
    std::vector<SceneEffect*> told;
    std::function<void(SceneEffect*)> onTold;
};

// Compares addresses only and never reads through the effect pointer.
bool contains(const GameFieldEffectList& list, const GameFieldEffect* effect)
{
    const auto& effects = list.getEffects();
    return std::find(effects.begin(), effects.end(), effect) != effects.end();
}

// The same two effects go in both ways round, so the one expected log proves that the order value
// decides and not the time of addition. Deletion with the list follows the same sequence, 2000
// before 1000.
TEST(GameFieldEffectListTest, TheGreaterOrderIsUpdatedAndDrawnFirstWhicheverCameFirst)
{
    struct Case
    {
        int first, second;
    } cases[] = {{1000, 2000}, {2000, 1000}};
    for (const Case& c : cases) {
        Log log;
        {
            GameFieldEffectList list;
            list.add(new LoggedEffect(std::to_string(c.first), c.first, &log));
            list.add(new LoggedEffect(std::to_string(c.second), c.second, &log));
            list.update(0.1f);
            list.render();
        }
        // Compared outside the inner scope, because the two "~" entries are written only when the
        // list is destroyed there.
        EXPECT_EQ(log, (Log{"update 2000", "update 1000", "render 2000", "render 1000", "~2000", "~1000"}))
            << c.first << " added first";
    }
}

// The added effect has the greater order, 3000 against 1000, so it takes its place ahead of the
// effect being updated. The running pass must neither update it nor update "first" twice because
// the list has shifted; the render that follows already draws it in front.
TEST(GameFieldEffectListTest, AnEffectAddedDuringTheUpdateIsDrawnThisFrameAndUpdatedTheNext)
{
    Log log;
    GameFieldEffectList list;
    auto* first = new LoggedEffect("first", 1000, &log);
    auto* added = new LoggedEffect("added", 3000, &log);
    first->onUpdate = [&] {
        list.add(added);
        first->onUpdate = nullptr;
    };
    list.add(first);

    list.update(0.1f);
    list.render();
    EXPECT_EQ(log, (Log{"update first", "render added", "render first"}));

    log.clear();
    list.update(0.1f);
    EXPECT_EQ(log, (Log{"update added", "update first"}));
}

// A second entry for the same pointer would show as a second "update once" and would have the list
// delete the effect twice. Adding null is ignored as well.
TEST(GameFieldEffectListTest, AnEffectIsListedOnceHoweverOftenItIsAdded)
{
    Log log;
    GameFieldEffectList list;
    auto* effect = new LoggedEffect("once", 5, &log);
    list.add(effect);
    list.add(effect);
    list.add(nullptr);
    EXPECT_EQ(list.getEffects().size(), 1u);
    list.update(0.1f);
    EXPECT_EQ(log, Log{"update once"});
}

// The ending effect has the greater order and so is updated first. Its "~ending" must still come
// after "update staying": deletion waits for the end of the pass, yet happens before the next
// render.
TEST(GameFieldEffectListTest, FinishedEffectsAreDeletedOnceThePassHasUpdatedEveryEffect)
{
    Log log;
    GameFieldEffectList list;
    auto* ending = new LoggedEffect("ending", 2000, &log);
    ending->onUpdate = [ending] { ending->markFinished(); };
    list.add(ending);
    list.add(new LoggedEffect("staying", 1000, &log));

    list.update(0.1f);
    list.render();
    EXPECT_EQ(log, (Log{"update ending", "update staying", "~ending", "render staying"}));
    EXPECT_EQ(list.getEffects().size(), 1u);
}

TEST(GameFieldEffectListTest, ClearDeletesEveryEffectAndTellsNoListener)
{
    Log log;
    RecordingListener listener;
    {
        GameFieldEffectList list;
        list.add(new LoggedEffect("a", 1, &log));
        // Without a scene it would end, and tell, at its first update.
        auto* scene = new SceneEffect(1000, nullptr, ZK::Vector2(), 0.0f, "init");
        scene->addListener(&listener);
        list.add(scene);
        // Outside an update, clear deletes at once, as the log shows in the next line. During a
        // pass the deletion is put off, which the next test covers.
        list.clear();
        EXPECT_EQ(log, Log{"~a"});
        EXPECT_TRUE(list.getEffects().empty());
        list.update(0.1f);
        list.render();
        EXPECT_TRUE(listener.told.empty());

        // What the list still holds when it goes, it deletes.
        list.add(new LoggedEffect("b", 1, &log));
    }
    EXPECT_EQ(log, (Log{"~a", "~b"}));
    EXPECT_TRUE(listener.told.empty());
}

// The scene effect has no scene and no delay, so it ends in the first update, and its order of
// 2000 puts it ahead of "later". The callback therefore empties the list in the middle of the
// pass, while the effect that is telling its listener is still in use.
TEST(GameFieldEffectListTest, AListenerMayClearTheListWhileItsEffectEnds)
{
    Log log;
    RecordingListener listener;
    GameFieldEffectList list;
    auto* scene = new SceneEffect(2000, nullptr, ZK::Vector2(), 0.0f, "init");
    scene->addListener(&listener);
    listener.onTold = [&](SceneEffect*) { list.clear(); };
    list.add(scene);
    list.add(new LoggedEffect("later", 1000, &log));

    list.update(0.1f);
    ASSERT_EQ(listener.told.size(), 1u);
    // Cleared before its turn: not updated, deleted once the pass is over.
    EXPECT_EQ(log, Log{"~later"});
    EXPECT_TRUE(list.getEffects().empty());
    // A clear during a pass must not leave the list stuck: an effect added afterwards is updated
    // as usual.
    list.add(new LoggedEffect("next", 1, &log));
    list.update(0.1f);
    EXPECT_EQ(log, (Log{"~later", "update next"}));
}

// Scenes from files under a temporary media root, drawn on the recording
// device: "pop_scene_xml" holds the sprite "mover", whose x runs from 0 to
// 120 over frames 0 to 12 (half a second), and the scene's marker "pop"
// plays it once.
class SceneEffectTest : public SpriteFixture
{
protected:
    // The base SetUp comes first, since the steps below use what the base fixture provides. The
    // mover covers 120 units in 12 frames, or half a second, so an update of 0.125 s moves it by
    // 30; the tests below rely on that number.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        texture("white", 8, 8)->addRef();
        ZKTest::SceneObject mover = ZKTest::textureSpriteObject("mover", "white", 0, 0);
        mover.frames.push_back({12, ZKTest::visibleParameters(120, 0)});
        scene("pop_scene_xml", ZKTest::writeScene({mover}, R"(<m name="pop"><playList name="mover" from="0" to="12"/></m>)"));
    }

    // Writes the text under the temporary root and registers its location, so that the scene can
    // then be loaded by its id alone.
    void scene(const std::string& id, const std::string& text)
    {
        root.write(id + ".xml", text);
        fileSystem->setFileLocation(id, "/" + id + ".xml", "default");
    }

    // The left edge of what the list draws; -1 when it draws nothing.
    float drawnLeft(GameFieldEffectList& list)
    {
        // Draws the list for real, so effects that log their render write an entry here too. The
        // scene tests place their effects at x of 0 or more, which keeps -1 free to mean that
        // nothing was drawn.
        const std::vector<QueuedVertex> vertices = queued([&] { list.render(); });
        if (vertices.empty())
            return -1.0f;
        float left = vertices[0].x;
        for (const QueuedVertex& v : vertices)
            left = std::min(left, v.x);
        return left;
    }
};

TEST_F(SceneEffectTest, ItsDelayHoldsTheScenesClockAndItsListenersHearTheMarkersEndBeforeItGoes)
{
    // Loaded here and not by id, so that the test can hold the mover and watch its clock and
    // position while the effect plays.
    AE::ISceneNode* loaded = AE::ISceneNode::loadScene("pop_scene_xml");
    ASSERT_NE(loaded, nullptr);
    AE::ISceneNode* mover = loaded->findChild("mover");
    ASSERT_NE(mover, nullptr);

    GameFieldEffectList list;
    auto* effect = new SceneEffect(1000, loaded, ZK::Vector2(5, 7), 0.5f, "pop");
    RecordingListener listener;
    // The starting values are the opposite of what is expected, so a callback that never runs
    // fails the checks below.
    bool listedWhenTold = false;
    bool finishedWhenTold = true;
    float moverWhenTold = -1.0f;
    listener.onTold = [&](SceneEffect* told) {
        listedWhenTold = contains(list, told);
        finishedWhenTold = told->isFinished();
        moverWhenTold = mover->getPosition().x;
    };
    // Added twice on purpose: the listener must still be told once.
    effect->addListener(&listener);
    effect->addListener(&listener);
    list.add(effect);

    // An eighth of a second is exact in binary, so four updates add up to the delay of 0.5 without
    // rounding.
    const float dt = 0.125f;
    for (int i = 1; i <= 4; ++i) {
        list.update(dt);
        EXPECT_EQ(mover->getAnimation()->getTime(), 0.0f) << "update " << i;
        // The fourth update uses up the delay, so from then on the effect is drawn and the check
        // for an empty picture no longer applies.
        if (i < 4) {
            EXPECT_EQ(drawnLeft(list), -1.0f) << "update " << i << ": nothing is drawn during the delay";
        }
    }
    // The delay is over: drawn where the effect stands, its clock not moved.
    EXPECT_NEAR(drawnLeft(list), 5.0f, 1e-3f);
    list.update(dt);
    EXPECT_NEAR(mover->getAnimation()->getTime(), dt, 1e-6f);
    EXPECT_NEAR(mover->getPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(drawnLeft(list), 5.0f + 30.0f, 1e-3f) << "drawn from the effect's position";

    int toldAt = 0;
    // Update 5 was the first to move the clock, so update 8 brings it to 4 * 0.125 = 0.5 s. The
    // loop runs on to 12 so that a late end is reported by the upper bound below.
    for (int i = 6; i <= 12 && toldAt == 0; ++i) {
        list.update(dt);
        if (!listener.told.empty())
            toldAt = i;
    }
    // The marker runs half a second once the delay is over: the fourth or,
    // with the frame time's rounding, the fifth update after it.
    EXPECT_GE(toldAt, 8);
    EXPECT_LE(toldAt, 9);
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0], effect);
    EXPECT_TRUE(listedWhenTold);
    EXPECT_FALSE(finishedWhenTold);
    EXPECT_NEAR(moverWhenTold, 120.0f, 1e-3f);
    EXPECT_TRUE(list.getEffects().empty()) << "deleted in the pass that ended it";
}

TEST_F(SceneEffectTest, WithoutItsSceneOrMarkerItEndsAfterTheDelayAndStillTellsItsListeners)
{
    scene("mute_scene_xml", ZKTest::writeScene({ZKTest::textureSpriteObject("still", "white", 0, 0)}));
    struct Case
    {
        const char* what;
        // A factory and not a ready effect, because the list deletes the effect in each run and
        // every case runs once for each delay.
        std::function<SceneEffect*(float delay)> make;
    } cases[] = {
        {"a scene id naming no file",
         [](float delay) { return new SceneEffect(1000, "nowhere_scene_xml", ZK::Vector2(), delay, "pop"); }},
        {"no scene given", [](float delay) { return new SceneEffect(1000, nullptr, ZK::Vector2(), delay, "pop"); }},
        {"a scene without the marker",
         [](float delay) { return new SceneEffect(1000, "mute_scene_xml", ZK::Vector2(), delay, "pop"); }},
        {"a loaded scene without the marker",
         [](float delay) {
             return new SceneEffect(1000, AE::ISceneNode::loadScene("pop_scene_xml"), ZK::Vector2(), delay, "nope");
         }},
    };
    // Updates of an eighth of a second: a delay of 0.25 takes two of them.
    const struct
    {
        float delay;
        int toldAt;
    } delays[] = {{0.0f, 1}, {0.25f, 3}};
    for (const Case& c : cases) {
        for (const auto& d : delays) {
            GameFieldEffectList list;
            RecordingListener listener;
            SceneEffect* effect = c.make(d.delay);
            effect->addListener(&listener);
            list.add(effect);
            // Stops one update short of the expected end: none for no delay, two for 0.25. The
            // single update after the check must then bring the end.
            for (int i = 1; i < d.toldAt; ++i)
                list.update(0.125f);
            EXPECT_TRUE(listener.told.empty()) << c.what << ", delay " << d.delay;
            list.update(0.125f);
            ASSERT_EQ(listener.told.size(), 1u) << c.what << ", delay " << d.delay;
            EXPECT_EQ(listener.told[0], effect);
            EXPECT_TRUE(list.getEffects().empty()) << c.what << ", delay " << d.delay;
        }
    }
}

TEST_F(SceneEffectTest, AnEffectLoadedByIdPlaysItsMarkerToTheEnd)
{
    GameFieldEffectList list;
    RecordingListener listener;
    auto* effect = new SceneEffect(1000, "pop_scene_xml", ZK::Vector2(), 0.0f, "pop");
    effect->addListener(&listener);
    list.add(effect);
    for (int i = 0; i < 3; ++i)
        list.update(0.125f);
    EXPECT_TRUE(listener.told.empty()) << "a quarter of a second into a half-second marker";
    // At most six updates in all, 0.75 s, which leaves room beyond the half-second marker. The
    // loop stops once the listener is told.
    for (int i = 0; i < 3 && listener.told.empty(); ++i)
        list.update(0.125f);
    EXPECT_EQ(listener.told.size(), 1u);
}

// Disabling must freeze time, drawing and deletion alike, with nothing caught up later.
TEST_F(SceneEffectTest, ADisabledListKeepsEveryEffectAsItIs)
{
    Log log;
    GameFieldEffectList list;
    auto* finished = new LoggedEffect("finished", 10, &log);
    finished->markFinished();
    list.add(finished);
    list.add(new LoggedEffect("running", 20, &log));
    RecordingListener listener;
    auto* scene = new SceneEffect(1000, "pop_scene_xml", ZK::Vector2(), 0.25f, "pop");
    scene->addListener(&listener);
    list.add(scene);

    list.setEnabled(false);
    EXPECT_FALSE(list.isEnabled());
    // Ten updates make 1.25 s, more than the 0.25 s delay and the half-second marker together, so
    // a scene effect that still counted time would have ended.
    for (int i = 0; i < 10; ++i)
        list.update(0.125f);
    EXPECT_EQ(drawnLeft(list), -1.0f);
    list.render();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.getEffects().size(), 3u) << "a finished effect waits too";
    EXPECT_TRUE(listener.told.empty());

    // Enabled again, the scene effect still has its whole delay to wait.
    list.setEnabled(true);
    list.update(0.125f);
    // The effect marked finished before it was added still gets one update and is deleted only at
    // the end of that pass. "running" comes first because its order is 20 against 10.
    EXPECT_EQ(log, (Log{"update running", "update finished", "~finished"}));
    EXPECT_EQ(drawnLeft(list), -1.0f);
    list.update(0.125f);
    EXPECT_EQ(drawnLeft(list), 0.0f) << "the delay has run out: drawn, but its clock has not moved yet";
    list.update(0.125f);
    EXPECT_NEAR(drawnLeft(list), 30.0f, 1e-3f);
    EXPECT_TRUE(listener.told.empty());
}

} // namespace
