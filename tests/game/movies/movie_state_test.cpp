#include "movie_fixture.h"

#include "engine_allocators.h"
#include "press_clock.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZKTest::CountingMovieListener;
using ZKTest::cutSceneFixture;
using ZKTest::kThreeParts;
using ZKTest::MovieFixture;
using ZKTest::PartMarker;

std::vector<std::string> partNames(const MovieState& movie)
{
    std::vector<std::string> names;
    for (const MovieState::Part& part : movie.getParts())
        names.push_back(part.marker->getName() + (part.autoAdvance ? " runs on" : ""));
    return names;
}

TEST(MovieStateTest, PartsAreNumberedFromOneWithoutGapsAndTheSuffixRunsOn)
{
    struct Case
    {
        const char* what;
        std::vector<PartMarker> markers;
        std::vector<std::string> parts;
    } cases[] = {
        {"1, 2a, 3", kThreeParts, {"#part:1", "#part:2a runs on", "#part:3"}},
        {"1 and 3: the gap ends the parts", {{"#part:1", 0, 12}, {"#part:3", 24, 36}}, {"#part:1"}},
        {"1a alone", {{"#part:1a", 0, 12}}, {"#part:1a runs on"}},
        {"no 1", {{"#part:2", 0, 12}, {"#part:3", 12, 24}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieFixture env;
        ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(c.markers)));
        EXPECT_EQ(partNames(*env.movie), c.parts);
        EXPECT_EQ(env.movie->getCurrentPart(), 0);
    }
}

// Part 1 waits for a click, part 2 runs into part 3 when its marker ends,
// part 3 waits, and the click after it tells the listener once; the state
// stays on its last part.
TEST(MovieStateTest, ClicksAndRunOnsWalkThePartsAndTheLastClickTellsTheListenerOnce)
{
    MovieFixture env;
    CountingMovieListener listener;
    ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(kThreeParts), &listener));
    EXPECT_FALSE(env.movie->isWaitingForVideo());
    EXPECT_TRUE(env.movie->getParts()[0].marker->isPlaying());

    env.frames(20);
    EXPECT_FLOAT_EQ(env.x(), 12.0f);
    EXPECT_FLOAT_EQ(env.node("#i")->getPosition().y, 12.0f) << "\"init\" plays with the first part";
    EXPECT_EQ(env.movie->getCurrentPart(), 0) << "a part without the suffix waits for a click";

    env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 1);
    env.frames(20);
    EXPECT_EQ(env.movie->getCurrentPart(), 2) << "the run-on part goes on at its marker's end";
    env.frames(20);
    EXPECT_EQ(env.movie->getCurrentPart(), 2);
    EXPECT_FLOAT_EQ(env.x(), 36.0f);
    EXPECT_EQ(listener.finished, 0);

    env.click();
    EXPECT_EQ(listener.finished, 1);
    env.frames(10);
    EXPECT_EQ(listener.finished, 1) << "only a click tells it";
    EXPECT_EQ(env.movie->getCurrentPart(), 2);
    EXPECT_TRUE(env.movie->isLoaded());

    // Another click past the end tells it again, the state unchanged.
    env.click();
    EXPECT_EQ(listener.finished, 2);
    EXPECT_EQ(env.movie->getCurrentPart(), 2);
}

// A click in the middle of a part (a third of a second in: time enough to
// answer a page without text) puts it at its last pose and plays the next
// from there; the old part's marker no longer reports.
TEST(MovieStateTest, AClickMidPartEndsItInItsLastPoseAndStartsTheNext)
{
    MovieFixture env;
    CountingMovieListener listener;
    ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture({{"#part:1", 0, 12}, {"#part:2", 12, 24}}), &listener));
    env.frames(8);
    ASSERT_LT(env.x(), 12.0f);
    ASSERT_TRUE(env.movie->takesClicks());
    env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 1);
    AE::Marker* first = env.movie->getParts()[0].marker;
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(env.movie->getParts()[1].marker->isPlaying());
    env.frames(1);
    EXPECT_GE(env.x(), 12.0f);
    EXPECT_LT(env.x(), 14.0f) << "the next part starts from the old part's end";
    env.frames(20);
    EXPECT_FLOAT_EQ(env.x(), 24.0f);
    EXPECT_EQ(listener.finished, 0);
}

// Three parts over a text: part 2a fades "#page" (holding the text) in over
// half a second; `alpha` is the text's own.
std::string pageFixture(const std::string& text, float alpha)
{
    const ZKScene::XmlAttributes at = ZKScene::placedAt(0, 0);
    ZKTest::SceneObject shown = ZKScene::boxedTextObject("#text", "none_fnt", text, 0, 0, 400, 60, false, true);
    shown.parameters = ZKScene::scaledAndFaded(shown.parameters, 1.0f, alpha);
    ZKTest::SceneObject page = ZKScene::nodeObject("#page", at, {shown});
    page.frames = {{0, ZKScene::scaledAndFaded(at, 1.0f, 0.0f)}, {12, at}};
    return ZKTest::writeScene(
        {page}, ZKTest::markerElement("#part:1", {{"#page", 0, 0}}) +
                    ZKTest::markerElement("#part:2a", {{"#page", 0, 12}}) +
                    ZKTest::markerElement("#part:3", {{"#page", 12, 12}}));
}

// A page that runs on stands, once faded in, for its text's reading time
// (a moment plus a time per character) before the next part; a click ends
// the wait at once; a page whose text does not show runs on at the fade's end.
TEST(MovieStateTest, ARunOnPageStandsForItsTextsReadingTime)
{
    const std::string shortText = "Go on.";
    const std::string longText(120, 'w');
    EXPECT_EQ(MovieState::readingSeconds(0), 0.0f);
    EXPECT_GE(MovieState::readingSeconds(1), 1.0f) << "a moment to find even a short line";
    EXPECT_GT(MovieState::readingSeconds(longText.size()), MovieState::readingSeconds(shortText.size()) + 5.0f)
        << "a longer line, a longer time";
    EXPECT_GE(MovieState::readingSeconds(71), 5.0f) << "a line of two rows";

    struct Case
    {
        const char* what;
        std::string text;
        float alpha;
        float reading;
    } cases[] = {
        {"a short text", shortText, 1.0f, MovieState::readingSeconds(shortText.size())},
        {"a long text", longText, 1.0f, MovieState::readingSeconds(longText.size())},
        {"a text that does not show", longText, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieFixture env;
        ASSERT_NO_FATAL_FAILURE(env.start(pageFixture(c.text, c.alpha)));
        ASSERT_TRUE(env.framesUntilItTakesClicks());
        env.click();
        ASSERT_EQ(env.movie->getCurrentPart(), 1);
        // The fade in: twelve frames.
        env.frames(13);
        if (c.reading == 0.0f) {
            EXPECT_EQ(env.movie->getCurrentPart(), 2);
            continue;
        }
        EXPECT_EQ(env.movie->getCurrentPart(), 1);
        EXPECT_NEAR(env.movie->getReadingLeft(), c.reading, 2.0f / 24.0f);
        const int readingFrames = static_cast<int>(c.reading * 24.0f);
        env.frames(readingFrames - 2);
        EXPECT_EQ(env.movie->getCurrentPart(), 1) << "still reading";
        env.frames(4);
        EXPECT_EQ(env.movie->getCurrentPart(), 2);
        EXPECT_EQ(env.movie->getReadingLeft(), 0.0f);
    }

    // The player who has read it clicks on.
    MovieFixture env;
    ASSERT_NO_FATAL_FAILURE(env.start(pageFixture(longText, 1.0f)));
    ASSERT_TRUE(env.framesUntilItTakesClicks());
    env.click();
    env.frames(13);
    ASSERT_GT(env.movie->getReadingLeft(), 0.0f);
    env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 2);
    EXPECT_EQ(env.movie->getReadingLeft(), 0.0f);
    env.frames(24 * 12);
    EXPECT_EQ(env.movie->getCurrentPart(), 2) << "the wait ended with the click";
}

// Three pages over a text: the first hides it; the second, a three-second
// marker, leaves it hidden for half a second and fades it in over the next
// half; the third keeps it shown. `alpha` is the text's own.
std::string entranceFixture(float alpha)
{
    const ZKScene::XmlAttributes at = ZKScene::placedAt(0, 0);
    const ZKScene::XmlAttributes hidden = ZKScene::scaledAndFaded(at, 1.0f, 0.0f);
    ZKTest::SceneObject text = ZKScene::boxedTextObject("#text", "none_fnt", "Read me.", 0, 0, 400, 60, false, true);
    text.parameters = ZKScene::scaledAndFaded(text.parameters, 1.0f, alpha);
    ZKTest::SceneObject page = ZKScene::nodeObject("#page", hidden, {text});
    page.frames = {{0, hidden}, {12, hidden}, {24, at}, {72, at}};
    return ZKTest::writeScene({page}, ZKTest::markerElement("#part:1", {{"#page", 0, 0}}) +
                                          ZKTest::markerElement("#part:2", {{"#page", 0, 72}}) +
                                          ZKTest::markerElement("#part:3", {{"#page", 72, 72}}));
}

// A page's text fading in is readable from half opaque.
constexpr int kHalfOpaqueAlpha = 128;

// The alpha "#text" is drawn with: 0 while it is hidden.
int textAlpha(const MovieFixture& env)
{
    AE::ISceneNode* text = env.node("#text");
    return text != nullptr && text->isVisible() ? text->getEffectiveColor().getAlphaByte() : 0;
}

// Nobody answers a page sooner than a quarter of a second after its text
// can be read: a press made before the page's own text shows half opaque, or
// within that time of its first doing so, was meant for the page before and
// turns nothing, even when let go once the page could be answered. A page
// without a text of its own counts from its start; one whose text never
// shows, or stays faint, takes clicks after two seconds at the latest, so
// that no player is stuck.
TEST(MovieStateTest, APageTakesAClickOnlyOnceItsTextHasBeenReadableAQuarterOfASecond)
{
    enum class Scene
    {
        // The fixture above, its text shown.
        kEntrance,
        // The fixture above, its text transparent.
        kEntranceTextHidden,
        // The fixture above, its text at a third of its opacity.
        kEntranceTextFaint,
        // A part of the moving node: no text at all.
        kNoText,
    };
    enum class From
    {
        kPageBegan,
        kTextFirstShowed,
        kTextHalfOpaque,
    };
    struct Case
    {
        const char* what;
        Scene scene;
        int page;
        From from;
        float pressedAfter;
        float heldFor;
        bool textShowsAtThePress;
        bool turns;
    } cases[] = {
        {"pressed before the text shows", Scene::kEntrance, 1, From::kPageBegan, 0.3f, 0.0f, false, false},
        {"pressed before the text shows, let go a second later", Scene::kEntrance, 1, From::kPageBegan, 0.3f, 1.0f,
         false, false},
        {"pressed 0.3 s after the text first showed, faint until just before", Scene::kEntrance, 1,
         From::kTextFirstShowed, 0.3f, 0.0f, true, false},
        {"pressed 0.1 s after the text showed half opaque", Scene::kEntrance, 1, From::kTextHalfOpaque, 0.1f, 0.0f,
         true, false},
        {"pressed 0.2 s after the text showed half opaque, let go half a second later", Scene::kEntrance, 1,
         From::kTextHalfOpaque, 0.2f, 0.5f, true, false},
        {"pressed 0.3 s after the text showed half opaque", Scene::kEntrance, 1, From::kTextHalfOpaque, 0.3f, 0.0f,
         true, true},
        {"a page that keeps the text of the one before, 0.15 s in", Scene::kEntrance, 2, From::kPageBegan, 0.15f, 0.0f,
         true, false},
        {"a page that keeps the text of the one before, 0.35 s in", Scene::kEntrance, 2, From::kPageBegan, 0.35f, 0.0f,
         true, true},
        {"a page without any text, 0.15 s in", Scene::kNoText, 0, From::kPageBegan, 0.15f, 0.0f, false, false},
        {"a page without any text, 0.35 s in", Scene::kNoText, 0, From::kPageBegan, 0.35f, 0.0f, false, true},
        {"a text that never shows, 1.9 s in", Scene::kEntranceTextHidden, 1, From::kPageBegan, 1.9f, 0.0f, false,
         false},
        {"a text that never shows, 2.5 s in", Scene::kEntranceTextHidden, 1, From::kPageBegan, 2.5f, 0.0f, false,
         true},
        {"a text that stays faint, 1.9 s in", Scene::kEntranceTextFaint, 1, From::kPageBegan, 1.9f, 0.0f, true,
         false},
        {"a text that stays faint, 2.5 s in", Scene::kEntranceTextFaint, 1, From::kPageBegan, 2.5f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieFixture env;
        CountingMovieListener listener;
        if (c.scene == Scene::kNoText)
            ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture({{"#part:1", 0, 48}, {"#part:2", 48, 48}}), &listener));
        else if (c.scene == Scene::kEntranceTextFaint)
            ASSERT_NO_FATAL_FAILURE(env.start(entranceFixture(0.33f), &listener));
        else
            ASSERT_NO_FATAL_FAILURE(env.start(entranceFixture(c.scene == Scene::kEntrance ? 1.0f : 0.0f), &listener));
        // The pages before it, each clicked once it can be.
        for (int page = 0; page < c.page; ++page) {
            ASSERT_TRUE(env.framesUntilItTakesClicks());
            env.click();
            ASSERT_EQ(env.movie->getCurrentPart(), page + 1);
        }
        const auto textShows = [&] { return textAlpha(env) > 0; };
        if (c.from == From::kTextFirstShowed) {
            for (int i = 0; i < 48 && !textShows(); ++i)
                env.frames(1);
            ASSERT_TRUE(textShows());
        } else if (c.from == From::kTextHalfOpaque) {
            for (int i = 0; i < 48 && textAlpha(env) < kHalfOpaqueAlpha; ++i)
                env.frames(1);
            ASSERT_GE(textAlpha(env), kHalfOpaqueAlpha);
        }
        env.frames(static_cast<int>(c.pressedAfter * 24.0f + 0.5f));
        EXPECT_EQ(textShows(), c.textShowsAtThePress);
        EXPECT_EQ(env.movie->takesClicks(), c.turns);

        env.f.input({ZKTest::mouseMotion(200, 200), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 200, 200)});
        env.frames(1);
        env.f.input({});
        env.frames(static_cast<int>(c.heldFor * 24.0f + 0.5f));
        env.f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 200, 200)});
        env.frames(1);
        env.f.input({});
        env.frames(1);
        // The last page, turned, ends the scene.
        const bool last = c.page + 1 == static_cast<int>(env.movie->getParts().size());
        EXPECT_EQ(env.movie->getCurrentPart(), c.turns && !last ? c.page + 1 : c.page);
        EXPECT_EQ(listener.finished, c.turns && last ? 1 : 0);
    }
}

// On a busy machine the frames are slow and the game's step is capped: the
// reaction time still counts on the clock of the presses' time stamps, from
// the first frame that showed the page's text readable. A press made a
// quarter of a second after that frame turns the page however few game
// steps went by, and one made sooner turns nothing, however late its event
// comes.
TEST(MovieStateTest, ThePageReactionTimeCountsOnThePressClockInSlowFrames)
{
    struct Case
    {
        const char* what;
        // The wall time of each frame after the one that showed the text.
        int frameMilliseconds;
        // When the press was made, after that frame was shown.
        int pressedAfter;
        bool turns;
    } cases[] = {
        {"0.28 s after, frames of 0.3 s", 300, 280, true},
        {"0.26 s after, its event fetched after a frame of 0.6 s", 600, 260, true},
        {"0.2 s after, its event fetched after a frame of 0.6 s", 600, 200, false},
        {"0.1 s after, frames of 0.3 s", 300, 100, false},
        {"0.26 s after, quick frames", 42, 260, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieFixture env;
        CountingMovieListener listener;
        ASSERT_NO_FATAL_FAILURE(env.start(entranceFixture(1.0f), &listener));
        ASSERT_TRUE(env.framesUntilItTakesClicks());
        env.click();
        ASSERT_EQ(env.movie->getCurrentPart(), 1);
        for (int i = 0; i < 48 && textAlpha(env) < kHalfOpaqueAlpha; ++i)
            env.frames(1);
        ASSERT_GE(textAlpha(env), kHalfOpaqueAlpha);
        // The frame that first showed the text readable is shown now.
        const uint32_t shownAt = ZK::getClockMilliseconds();
        // Slow frames go by until the press's event is fetched.
        int waited = 0;
        while (waited < c.pressedAfter) {
            env.slowFrame(c.frameMilliseconds);
            waited += c.frameMilliseconds;
        }
        SDL_Event press = ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 200, 200);
        press.button.timestamp = shownAt + static_cast<uint32_t>(c.pressedAfter);
        env.f.input({ZKTest::mouseMotion(200, 200), press});
        env.slowFrame(c.frameMilliseconds);
        SDL_Event release = ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 200, 200);
        release.button.timestamp = press.button.timestamp + 30;
        env.f.input({release});
        env.slowFrame(c.frameMilliseconds);
        env.f.input({});
        env.slowFrame(c.frameMilliseconds);
        EXPECT_EQ(env.movie->getCurrentPart(), c.turns ? 2 : 1);
    }
}

namespace {
struct FinishCounter : MovieStateListener
{
    void onMovieFinished() override { ++finished; }
    int finished = 0;
};
} // namespace

// A click pressed on a page that goes on by itself before the click is let
// go answers that page: the next page shows, and the click does not take it
// along too.
TEST(MovieStateTest, AClickPressedAsAPageRunsOnTurnsNoSecondPage)
{
    FinishCounter listener;
    MovieFixture env;
    ASSERT_NO_FATAL_FAILURE(env.start(pageFixture("Go on.", 1.0f), &listener));
    ASSERT_TRUE(env.framesUntilItTakesClicks());
    env.click();
    env.frames(13);
    ASSERT_EQ(env.movie->getCurrentPart(), 1);
    for (int i = 0; i < 60 * 30 && env.movie->getReadingLeft() > ZKTest::LevelFixture::kStep; ++i)
        env.f.frames(1);
    ASSERT_EQ(env.movie->getCurrentPart(), 1);
    // The press's frame ends the reading time; the release comes after.
    env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 2);
    EXPECT_EQ(listener.finished, 0) << "the last page shows; the scene has not ended";
    ASSERT_TRUE(env.framesUntilItTakesClicks());
    env.click();
    EXPECT_EQ(listener.finished, 1) << "the next click ends it";
}

// A scene that does not load, or has no first part, would leave the player
// before an empty screen: the listener hears of it at the first update, on
// the main thread, once.
TEST(MovieStateTest, AMovieWithoutPartsTellsTheListenerOnceAtTheFirstUpdate)
{
    struct Case
    {
        const char* what;
        bool written;
        std::vector<PartMarker> markers;
    } cases[] = {
        {"no scene", false, {}},
        {"no part 1", true, {{"#part:2", 0, 12}}},
        {"no markers at all", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieFixture env;
        CountingMovieListener listener;
        if (c.written) {
            ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(c.markers, false), &listener));
        } else {
            env.movie->setScene("missing_xml");
            env.movie->setListener(&listener);
            env.f.manager().setState("MovieState");
            ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
            ASSERT_TRUE(env.movie->isLoaded());
        }
        EXPECT_TRUE(env.movie->getParts().empty());
        EXPECT_EQ(listener.finished, 0) << "not from the loading job";
        env.frames(1);
        EXPECT_EQ(listener.finished, 1);
        env.click();
        env.frames(5);
        EXPECT_EQ(listener.finished, 1);
    }
}

TEST(MovieStateTest, WithoutAListenerClicksPastTheEndDoNothing)
{
    MovieFixture env;
    ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture({{"#part:1", 0, 12}})));
    for (int i = 0; i < 3; ++i)
        env.click();
    EXPECT_EQ(env.movie->getCurrentPart(), 0);
    EXPECT_TRUE(env.movie->isLoaded());
    EXPECT_EQ(env.f.manager().getCurrentState(), env.movie);
}

// A video playing before the scene, as the intro's clip does: its description
// is read through the engine's allocators, which the caller keeps.
void playTheClip(MovieFixture& env, ZK::VideoPlayer& player)
{
    env.f.addFile("clip_xml", "movies/clip.xml", R"(<root><Movie><VideoFilename v="clip.ogv"/></Movie></root>)");
    ASSERT_EQ(player.play("clip_xml"), 0);
}

// While a full-window video plays the scene waits; it starts in the frame
// that sees the video over. The click that ended the video is swallowed
// when the state was told to skip it; without that, it is no click on the
// first page either, pressed before the page showed. The next click counts.
TEST(MovieStateTest, TheSceneWaitsForTheVideoAndMaySkipTheClickThatEndedIt)
{
    for (bool skipNextClick : {true, false}) {
        SCOPED_TRACE(skipNextClick);
        MovieFixture env;
        // The description is read through the engine's allocators.
        ZK::EngineAllocators allocators;
        allocators.initialize();
        ZK::VideoPlayer player;
        ASSERT_NO_FATAL_FAILURE(playTheClip(env, player));
        env.movie->setSkipNextClick(skipNextClick);
        ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(kThreeParts)));
        EXPECT_TRUE(env.movie->isWaitingForVideo());
        env.frames(30);
        EXPECT_FALSE(env.movie->getParts()[0].marker->isPlaying());
        EXPECT_FLOAT_EQ(env.x(), 0.0f);
        EXPECT_FLOAT_EQ(env.node("#i")->getPosition().y, 0.0f);

        // The video ends (there is no streamer to show it) in the frame of the click.
        player.update();
        ASSERT_FALSE(player.isPlaying());
        env.click();
        EXPECT_FALSE(env.movie->isWaitingForVideo());
        EXPECT_FALSE(env.movie->getSkipNextClick());
        EXPECT_EQ(env.movie->getCurrentPart(), 0);
        env.frames(20);
        EXPECT_FLOAT_EQ(env.node("#i")->getPosition().y, 12.0f);
        // The next click counts.
        env.click();
        EXPECT_EQ(env.movie->getCurrentPart(), 1);
    }
}

// The intro's flag skips only the release of the click that ended the
// video, as the application runs the frames: while the video plays the
// input is sampled but the state is not updated. A video that ended by
// itself, or a click let go while it played, leaves nothing to skip, and
// the player's first click on the first part counts, however quick.
TEST(MovieStateTest, OnlyTheClickStillHeldFromTheVideoIsSkipped)
{
    enum Video
    {
        kEndsByItself,
        kClickLetGoDuringTheVideo,
        kClickStillHeld,
    };
    struct Case
    {
        const char* name;
        Video video;
        bool quickClick;
    } cases[] = {
        {"the video ends by itself", kEndsByItself, false},
        {"the video ends by itself, a quick click", kEndsByItself, true},
        {"the click that ended the video was let go during it", kClickLetGoDuringTheVideo, false},
        {"the click that ended the video was let go during it, a quick click", kClickLetGoDuringTheVideo, true},
        {"the click that ended the video is let go on the scene, and skipped", kClickStillHeld, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieFixture env;
        ZK::EngineAllocators allocators;
        allocators.initialize();
        ZK::VideoPlayer player;
        ASSERT_NO_FATAL_FAILURE(playTheClip(env, player));
        env.movie->setSkipNextClick(true);
        ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(kThreeParts)));
        // A frame of the application: the input sample, then the state.
        auto frame = [&](std::initializer_list<SDL_Event> events = {}) {
            env.f.input(events);
            env.frames(1);
        };
        // Samples of the video's frames: no state update.
        if (c.video != kEndsByItself)
            env.f.input({ZKTest::mouseMotion(200, 200), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 200, 200)});
        if (c.video == kClickLetGoDuringTheVideo)
            env.f.input({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 200, 200)});
        player.update();
        ASSERT_FALSE(player.isPlaying());
        for (int i = 0; i < 3; ++i)
            frame();
        if (c.video == kClickStillHeld)
            frame({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 200, 200)});
        EXPECT_FALSE(env.movie->isWaitingForVideo());
        EXPECT_EQ(env.movie->getCurrentPart(), 0);
        for (int i = 0; i < 20; ++i)
            frame();
        if (c.quickClick) {
            frame({ZKTest::mouseMotion(300, 300), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 300, 300),
                   ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 300, 300)});
        } else {
            frame({ZKTest::mouseMotion(300, 300), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, 300, 300)});
        }
        frame(c.quickClick ? std::initializer_list<SDL_Event>{}
                           : std::initializer_list<SDL_Event>{ZKTest::mouseButton(false, SDL_BUTTON_LEFT, 300, 300)});
        frame();
        EXPECT_EQ(env.movie->getCurrentPart(), 1) << "the player's first click";
        EXPECT_FALSE(env.movie->getSkipNextClick());
    }
}

// The state loads whenever it is asked for and goes when left; a scene set
// while an earlier load was left behind is the one that plays.
TEST(MovieStateTest, LeavingUnloadsAndComingBackPlaysTheSceneSetSince)
{
    MovieFixture env;
    ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(kThreeParts)));
    env.frames(2);
    env.f.manager().setState("GameLevel");
    EXPECT_FALSE(env.movie->isLoaded());
    EXPECT_EQ(env.movie->getRoot(), nullptr);
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());

    // A load whose job ends after the state was left stays loaded behind it.
    env.f.addFile("other_xml", "scenes/other.xml", cutSceneFixture({{"#part:1", 0, 6}}));
    env.movie->setScene("cut_xml");
    env.movie->loadMovie();
    ASSERT_TRUE(env.movie->isLoaded());
    env.movie->setScene("other_xml");
    env.f.manager().setState("MovieState");
    ASSERT_NO_FATAL_FAILURE(env.f.waitForJobs());
    ASSERT_TRUE(env.movie->isLoaded());
    EXPECT_EQ(partNames(*env.movie), std::vector<std::string>{"#part:1"});
}

TEST(MovieStateTest, TheReloadKeyIsOnlyInTheCheatsBuild)
{
    MovieFixture env;
    ASSERT_NO_FATAL_FAILURE(env.start(cutSceneFixture(kThreeParts)));
    ASSERT_TRUE(env.framesUntilItTakesClicks());
    env.click();
    ASSERT_EQ(env.movie->getCurrentPart(), 1);
    env.f.input({ZKTest::key(true, SDL_SCANCODE_R, SDLK_r)});
    env.f.frames();
    env.f.input({ZKTest::key(false, SDL_SCANCODE_R, SDLK_r)});
    env.f.frames();
    EXPECT_EQ(env.movie->getCurrentPart(), 1);
}

} // namespace
