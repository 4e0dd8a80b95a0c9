#pragma once
// The manager's own movie state over the level fixture's services (content,
// input, jobs, UI), with cut-scene fixtures written by the test: a node
// "#n" that moves one unit across per frame from frame 0 to 48, a node "#i"
// that only "init" plays, and part markers each playing a stretch of "#n".
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "movies/movie_state.h"
#include "support/field_fixture.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "timer_manager.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZKTest {

// Counts the notices of the movie's end.
class CountingMovieListener : public MovieStateListener
{
public:
    void onMovieFinished() override { ++finished; }
    int finished = 0;
};

// A part marker: its name and the frames of "#n" it plays.
struct PartMarker
{
    std::string name;
    int from;
    int to;
};

inline std::string cutSceneFixture(const std::vector<PartMarker>& parts, bool withInit = true)
{
    SceneObject moving = ZKScene::nodeObject("#n", ZKScene::placedAt(0, 0));
    moving.frames = {{0, ZKScene::placedAt(0, 0)}, {48, ZKScene::placedAt(48, 0)}};
    SceneObject initOnly = ZKScene::nodeObject("#i", ZKScene::placedAt(0, 0));
    initOnly.frames = {{0, ZKScene::placedAt(0, 0)}, {12, ZKScene::placedAt(0, 12)}};
    std::string markers = withInit ? markerElement("init", {{"#i", 0, 12}}) : "";
    for (const PartMarker& p : parts)
        markers += markerElement(p.name, {{"#n", p.from, p.to}});
    return writeScene({moving, initOnly}, markers);
}

// Parts 1 (a click), 2a (runs on) and 3 (a click), a half second each.
inline const std::vector<PartMarker> kThreeParts = {{"#part:1", 0, 12}, {"#part:2a", 12, 24}, {"#part:3", 24, 36}};

class MovieFixture
{
public:
    MovieFixture() : f(options()) { movie = f.manager().getMovieState(); }
    ~MovieFixture()
    {
        // The loads end before the listener goes; one left running keeps it
        // (loading_jobs.h).
        if (!f.endJobs())
            return;
        if (movie != nullptr)
            movie->setListener(nullptr);
    }

    static LevelFixture::Options options()
    {
        LevelFixture::Options o;
        o.withMovieState = true;
        return o;
    }

    // Writes the scene "cut_xml" and asks the manager for the movie state;
    // the load runs on its job.
    void start(const std::string& sceneXml, MovieStateListener* listener = nullptr)
    {
        f.addFile("cut_xml", "scenes/cut.xml", sceneXml);
        movie->setScene("cut_xml");
        movie->setListener(listener);
        f.manager().setState("MovieState");
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        ASSERT_TRUE(movie->isLoaded());
    }

    // A left click released in the next frame, and nothing more after it.
    void click()
    {
        f.releaseAt(ZK::Vector2(200, 200), true);
        f.frames();
        f.input({});
    }

    // Frames of 1/24 s (one scene frame each); the pinned clock, on which
    // presses and shown frames are timed, moves with them.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            FieldFixture::setTicks(ZK::getClockTicks() + 42);
            f.frames(1, 1.0f / 24.0f);
        }
    }
    // A slow frame: the clock moves `milliseconds`, the game's step is
    // capped as the frame clock caps it.
    void slowFrame(int milliseconds)
    {
        FieldFixture::setTicks(ZK::getClockTicks() + milliseconds);
        f.frames(1, 0.1f);
    }

    // Frames of 1/24 s until the current page takes a click (the player has
    // had the time to answer it), at most `limit`; true when it does.
    bool framesUntilItTakesClicks(int limit = 24 * 3)
    {
        for (int i = 0; i < limit && !movie->takesClicks(); ++i)
            frames(1);
        return movie->takesClicks();
    }

    AE::ISceneNode* node(const char* name) const { return movie->getRoot()->findChild(name); }
    float x() const { return node("#n")->getPosition().x; }

    LevelFixture f;
    MovieState* movie = nullptr;
};

} // namespace ZKTest
