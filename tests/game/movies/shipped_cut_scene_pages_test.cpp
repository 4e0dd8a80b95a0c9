// The shipped cut-scenes (the intro dialogue and every level's own) played
// in the whole game over the shipped content: a page that runs on stands,
// fully shown, for at least its text's reading time, and at no frame are
// two pages' texts drawn at once, whether the player waits for each page
// or clicks through them before their fades end.
#include "game/recorded_game_fixture.h"
#include "support/drawn_boxes.h"

#include "animationeditor/text_scene_node.h"
#include "game_properties.h"
#include "movies/movie_state.h"
#include "string_utils.h"
#include "timer_manager.h"
#include "ui/text_manager.h"

#include "support/loading_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The longest step the game gives its states, however long a frame took.
constexpr float kStepCap = 0.033f;
// The clock of the presses and the shown frames, in milliseconds: it moves a
// frame's time with each frame.
std::atomic<int64_t> gMilliseconds{1};
int64_t frameMilliseconds()
{
    return gMilliseconds.load();
}
// A text at least this opaque reads as well as one fully shown (the panel's
// own colour keeps a shown text a little below 255).
constexpr int kReadableAlpha = 230;
// A text fading in is readable from half opaque; fainter, a click is not yet
// meant for its page.
constexpr int kHalfOpaque = 128;

class PageCounter : public MovieStateListener
{
public:
    void onMovieFinished() override { ++finished; }
    int finished = 0;
};

// Every text node of the tree with the text it draws.
void collectTexts(AE::ISceneNode* node, std::vector<AE::TextSceneNode*>& texts)
{
    if (auto* text = dynamic_cast<AE::TextSceneNode*>(node))
        texts.push_back(text);
    for (int i = 0; i < node->getChildrenCount(); ++i)
        collectTexts(node->getChild(i), texts);
}

class ShippedCutScenePagesTest : public ZKTest::RecordedGameTest
{
protected:
    void SetUp() override
    {
        gMilliseconds = 1;
        useClock(frameMilliseconds, 1000);
        start(1024, 768);
        states = GameStateManager::getInstance();
        movie = states->getMovieState();
        ASSERT_NE(movie, nullptr);
    }
    void TearDown() override
    {
        if (movie != nullptr)
            movie->setListener(nullptr);
        ZKTest::RecordedGameTest::TearDown();
    }

    // The intro dialogue and every level's cut-scene of the main mode.
    static std::vector<std::string> shippedCutScenes()
    {
        std::vector<std::string> scenes = {"dialog_1_xml"};
        auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
        if (mode == nullptr)
            return scenes;
        for (int id = 0; mode->findLevelById(id) != nullptr; ++id)
            if (mode->findLevelById(id)->hasMovie())
                scenes.push_back(mode->findLevelById(id)->getMovieScene());
        return scenes;
    }

    void play(const std::string& scene)
    {
        listener = PageCounter();
        shownSeconds.clear();
        frameFaults.clear();
        movie->setScene(scene);
        movie->setListener(&listener);
        states->setState("MovieState");
        // The scene loads on its job, beside the frames, until the test's
        // deadline at most (a load on a busy machine is slow).
        while (!(states->getCurrentState() == movie && movie->isLoaded()) &&
               ZKTest::keepWaiting([&] { return "the scene " + scene + " never loaded"; })) {
            ZK::JobManager::getInstance()->update();
            states->update(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(movie->isLoaded()) << scene;
        ASSERT_FALSE(movie->getParts().empty()) << scene;
    }

    // One game frame, and what it then draws: no two texts at once; the
    // seconds each text stands readable add up.
    void frame(std::initializer_list<SDL_Event> events = {}) { frameOf(17, kFrame, events); }
    // A slow frame on a busy machine: the clock moves `milliseconds`, the
    // game's step is capped.
    void slowFrame(int milliseconds, std::initializer_list<SDL_Event> events = {})
    {
        frameOf(milliseconds, std::min(static_cast<float>(milliseconds) / 1000.0f, kStepCap), events);
    }
    void frameOf(int milliseconds, float step, std::initializer_list<SDL_Event> events)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        for (const SDL_Event& event : events)
            input->handleEvent(event);
        gMilliseconds += milliseconds;
        input->update();
        states->update(step);
        // Shown at the clock's time.
        input->onFrameShown();
        if (!movie->isLoaded())
            return;
        std::vector<std::string> drawn;
        for (const ZKTest::DrawnBox& box : ZKTest::drawnBoxes(movie->getRoot()))
            if (box.isText)
                drawn.push_back(box.text);
        if (drawn.size() > 1)
            frameFaults.push_back("part " + std::to_string(movie->getCurrentPart() + 1) + " draws \"" + drawn[0] +
                                  "\" and \"" + drawn[1] + "\"");
        std::vector<AE::TextSceneNode*> texts;
        collectTexts(movie->getRoot(), texts);
        for (AE::TextSceneNode* text : texts)
            if (text->isVisible() && text->getEffectiveColor().getAlphaByte() >= kReadableAlpha)
                shownSeconds[ZK::wstringToString(ZKTest::drawnText(text))] += step;
    }

    // A left click: pressed in one frame, let go in the next.
    void click()
    {
        const ZK::Vector2 at(400, 300);
        frame({mouseAt(true, at, SDL_BUTTON_LEFT)});
        frame({mouseAt(false, at, SDL_BUTTON_LEFT)});
    }

    // A left press made at `time` (the clock of the presses), whose event
    // the next frame reads.
    SDL_Event pressMadeAt(int64_t time) const
    {
        SDL_Event press = mouseAt(true, ZK::Vector2(400, 300), SDL_BUTTON_LEFT);
        press.button.timestamp = static_cast<Uint32>(time);
        return press;
    }
    static SDL_Event release() { return mouseAt(false, ZK::Vector2(400, 300), SDL_BUTTON_LEFT); }

    // Plays the scene in the orientation and clicks each page before the
    // first that runs on as soon as it takes clicks; that page shows.
    void playToTheRunOnPage(const std::string& scene, int orientation)
    {
        states->setOrientation(orientation);
        ASSERT_NO_FATAL_FAILURE(play(scene));
        runOnPage = 0;
        while (runOnPage < static_cast<int>(movie->getParts().size()) &&
               !movie->getParts()[static_cast<size_t>(runOnPage)].autoAdvance) {
            for (int i = 0; i < 60 * 10 && !movie->takesClicks(); ++i)
                frame();
            ASSERT_TRUE(movie->takesClicks()) << "part " << runOnPage + 1;
            click();
            ++runOnPage;
        }
        ASSERT_LT(runOnPage + 1, static_cast<int>(movie->getParts().size())) << "a page runs on into another";
        ASSERT_EQ(movie->getCurrentPart(), runOnPage);
    }

    // After a click that turned the page it came with, or none: the page
    // after the run-on page shows, and stays until the player has seen its
    // text and clicks; then, being the last, the scene ends.
    void expectThePageAfterTheRunOnWaitsForItsOwnClick()
    {
        const int next = runOnPage + 1;
        for (int i = 0; i < 60 * 3; ++i)
            frame();
        EXPECT_EQ(listener.finished, 0) << "the scene ended before its page " << next + 1 << " could be read";
        EXPECT_EQ(movie->getCurrentPart(), next) << "one click turns at most one page";
        AE::TextSceneNode* text = pageTextNode(next);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(textShows(text)) << "page " << next + 1 << "'s text shows";
        click();
        EXPECT_EQ(listener.finished, next + 1 == static_cast<int>(movie->getParts().size()) ? 1 : 0)
            << "the page's own click";
    }

    // The text node a part fades in: the one under the last of its
    // marker's tracks; null when that holds none or several.
    AE::TextSceneNode* pageTextNode(int part) const
    {
        const AE::Marker* marker = movie->getParts()[static_cast<size_t>(part)].marker;
        const AE::MarkerTrack* track = marker->getTrack(marker->getTrackCount() - 1);
        std::vector<AE::TextSceneNode*> texts;
        collectTexts(track->node, texts);
        return texts.size() == 1 ? texts[0] : nullptr;
    }
    std::string pageText(int part) const
    {
        AE::TextSceneNode* text = pageTextNode(part);
        return text != nullptr ? ZK::wstringToString(ZKTest::drawnText(text)) : std::string();
    }
    // Whether the player can see anything of the text: it and every node
    // above it shown, with some alpha left.
    static bool textShows(AE::ISceneNode* text) { return shownAlpha(text) > 0; }
    // The text's alpha as drawn: 0 while it or a node above it is hidden.
    static int shownAlpha(AE::ISceneNode* text)
    {
        for (AE::ISceneNode* up = text; up != nullptr; up = up->getParent())
            if (!up->isVisible())
                return 0;
        return text->getEffectiveColor().getAlphaByte();
    }

    GameStateManager* states = nullptr;
    MovieState* movie = nullptr;
    PageCounter listener;
    // The first page that runs on (playToTheRunOnPage).
    int runOnPage = 0;
    std::map<std::string, float> shownSeconds;
    std::vector<std::string> frameFaults;
};

// The reader waits on every page: a page that waits for a click stays until
// it comes; a page that runs on stands its reading time, fully shown, and
// goes on by itself.
TEST_F(ShippedCutScenePagesTest, APatientReaderSeesEachPageAloneAndEachRunOnPageForItsReadingTime)
{
    const std::vector<std::string> scenes = shippedCutScenes();
    ASSERT_GE(scenes.size(), 2u) << "the intro and the first part's end";
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        play(scene);
        const int parts = static_cast<int>(movie->getParts().size());
        std::vector<std::string> runOnTexts;
        for (int part = 0; part < parts && listener.finished == 0; ++part) {
            ASSERT_EQ(movie->getCurrentPart(), part);
            const std::string text = pageText(part);
            ASSERT_FALSE(text.empty()) << "part " << part + 1 << " shows one text";
            if (movie->getParts()[static_cast<size_t>(part)].autoAdvance) {
                runOnTexts.push_back(text);
                for (int i = 0; i < 60 * 60 && movie->getCurrentPart() == part; ++i)
                    frame();
                ASSERT_NE(movie->getCurrentPart(), part) << "a run-on page goes on by itself";
            } else {
                // Far longer than any page takes to read: still there.
                for (int i = 0; i < 60 * 20; ++i)
                    frame();
                EXPECT_EQ(movie->getCurrentPart(), part) << "a page that waits for a click";
                EXPECT_GE(shownSeconds[text], 19.0f) << text;
                click();
            }
        }
        EXPECT_EQ(listener.finished, 1);
        EXPECT_TRUE(frameFaults.empty()) << frameFaults.front();
        EXPECT_FALSE(runOnTexts.empty()) << "the scene has a page that runs on";
        for (const std::string& text : runOnTexts) {
            const float reading = MovieState::readingSeconds(ZK::stringToWString(text).size());
            EXPECT_GE(shownSeconds[text], reading) << "\"" << text << "\" stands too briefly to be read";
        }
    }
}

// The impatient player clicks again and again, every few frames: the page
// before has gone by the time a click turns a page, and the next one waits
// for it to go.
TEST_F(ShippedCutScenePagesTest, ClicksDuringTheFadesNeverShowTwoPagesAtOnce)
{
    for (int into : {1, 4, 12, 20, 30}) {
        for (const std::string& scene : shippedCutScenes()) {
            SCOPED_TRACE(scene + ", a click every " + std::to_string(into + 2) + " frames");
            play(scene);
            for (int clicks = 0; clicks < 1000 && listener.finished == 0; ++clicks) {
                for (int i = 0; i < into; ++i)
                    frame();
                click();
            }
            for (int i = 0; i < 60; ++i)
                frame();
            EXPECT_EQ(listener.finished, 1);
            EXPECT_TRUE(frameFaults.empty()) << frameFaults.front();
        }
    }
}

// Nobody answers a page before its text can be read, nor within a quarter of
// a second of that: on every page of every shipped cut-scene no press counts
// while the page's own text is hidden or fainter than half opaque, one does
// a quarter of a second and a frame after the text first showed half
// opaque, and a click 0.4 s after that turns the page.
TEST_F(ShippedCutScenePagesTest, EachPageTakesClicksOnlyOnceItsTextHasBeenReadableAQuarterOfASecond)
{
    // 0.25 s and a frame; 0.4 s.
    constexpr int kReactionFrames = 16;
    constexpr int kClickFrames = 24;
    for (const std::string& scene : shippedCutScenes()) {
        SCOPED_TRACE(scene);
        play(scene);
        const int parts = static_cast<int>(movie->getParts().size());
        for (int part = 0; part < parts; ++part) {
            SCOPED_TRACE("part " + std::to_string(part + 1));
            ASSERT_EQ(movie->getCurrentPart(), part);
            AE::TextSceneNode* text = pageTextNode(part);
            ASSERT_NE(text, nullptr) << "part " << part + 1 << " shows one text";
            int faint = 0;
            for (; faint < 60 * 10 && shownAlpha(text) < kHalfOpaque; ++faint) {
                EXPECT_FALSE(movie->takesClicks())
                    << "the text is " << shownAlpha(text) << "/255 opaque, " << faint << " frames in";
                frame();
            }
            ASSERT_GE(shownAlpha(text), kHalfOpaque) << "the page's text becomes readable";
            EXPECT_FALSE(movie->takesClicks()) << "in the frame the text first shows readable";
            for (int i = 0; i < kReactionFrames; ++i)
                frame();
            EXPECT_TRUE(movie->takesClicks()) << "a quarter of a second after the text first showed readable";
            for (int i = kReactionFrames; i < kClickFrames; ++i)
                frame();
            ASSERT_EQ(movie->getCurrentPart(), part) << "the page waits for its reader";
            click();
            if (part + 1 < parts) {
                EXPECT_EQ(movie->getCurrentPart(), part + 1) << "the click turns the page";
            }
        }
        EXPECT_EQ(listener.finished, 1) << "the click on the last page ends the scene";
    }
}

// A click that comes as a page runs on by itself turns that page and no
// other: pressed in the frames before the page goes, in the frame it goes,
// or made just before it went and read after; let go at once or held over
// the turn. The next page shows and waits for a click of its own, in both
// orientations, in every shipped cut-scene.
TEST_F(ShippedCutScenePagesTest, AClickAsAPageRunsOnByItselfTurnsAtMostThatPage)
{
    enum class Shape
    {
        // Pressed in one frame, let go in the next.
        kQuick,
        // Held for half a second.
        kHeld,
    };
    for (const std::string& scene : shippedCutScenes()) {
        for (int orientation : {0, 1}) {
            // Frames before the one in which the page runs on: 0 is that
            // frame, -1 the one after it.
            for (int before = -2; before <= 3; ++before) {
                for (Shape shape : {Shape::kQuick, Shape::kHeld}) {
                    for (bool madeAFrameEarlier : {false, true}) {
                        const std::string what = scene + (orientation == 1 ? ", portrait" : ", landscape") +
                                                 ", pressed " + std::to_string(before) +
                                                 " frames before the page runs on" +
                                                 (shape == Shape::kHeld ? ", held" : "") +
                                                 (madeAFrameEarlier ? ", made a frame before it is read" : "");
                        SCOPED_TRACE(what);
                        ASSERT_NO_FATAL_FAILURE(playToTheRunOnPage(scene, orientation));
                        // The frame before the one that turns the page: the reading
                        // time left runs out within the next frame's step.
                        for (int i = 0; i < 60 * 60 && !(movie->getReadingLeft() > 0.0f &&
                                                         movie->getReadingLeft() <= kFrame * (1 + std::max(before, 0)));
                             ++i)
                            frame();
                        ASSERT_EQ(movie->getCurrentPart(), runOnPage);
                        ASSERT_GT(movie->getReadingLeft(), 0.0f);
                        for (int i = 0; i < -before; ++i)
                            frame();
                        frame({pressMadeAt(madeAFrameEarlier ? gMilliseconds - 17 : gMilliseconds + 17)});
                        for (int i = 0; shape == Shape::kHeld && i < 30; ++i)
                            frame();
                        frame({release()});
                        expectThePageAfterTheRunOnWaitsForItsOwnClick();
                    }
                }
            }
        }
    }
}

// The page after a run-on page begins with the run-on page's text fading
// out, and brings its own text in after it: a click in that time, or before
// the player can have answered the new text, turns nothing, whether the page
// came by itself or by a click; the next click once the text has stood its
// reaction time turns it.
TEST_F(ShippedCutScenePagesTest, AClickDuringTheFadesAfterARunOnPageTurnsNothing)
{
    for (const std::string& scene : shippedCutScenes()) {
        for (int orientation : {0, 1}) {
            for (bool byItself : {true, false}) {
                // Every third frame of the next page's entrance, until its
                // text has shown a quarter of a second.
                for (int into = 0;; into += 3) {
                    const std::string what = scene + (orientation == 1 ? ", portrait" : ", landscape") +
                                             (byItself ? ", the page ran on by itself" : ", the page was clicked on") +
                                             ", a click " + std::to_string(into) + " frames into the next page";
                    SCOPED_TRACE(what);
                    ASSERT_NO_FATAL_FAILURE(playToTheRunOnPage(scene, orientation));
                    if (byItself) {
                        for (int i = 0; i < 60 * 60 && movie->getCurrentPart() == runOnPage; ++i)
                            frame();
                    } else {
                        for (int i = 0; i < 60 * 10 && !movie->takesClicks(); ++i)
                            frame();
                        ASSERT_TRUE(movie->takesClicks());
                        click();
                    }
                    ASSERT_EQ(movie->getCurrentPart(), runOnPage + 1);
                    for (int i = 0; i < into; ++i)
                        frame();
                    // Made as the frame before this one was shown: once the
                    // page takes such a press, the entrance is over.
                    const int64_t madeAt = gMilliseconds;
                    if (movie->takesClickMadeAt(static_cast<uint32_t>(madeAt)))
                        break;
                    ASSERT_LT(into, 60 * 3) << "the page takes no click";
                    frame({pressMadeAt(madeAt)});
                    frame({release()});
                    expectThePageAfterTheRunOnWaitsForItsOwnClick();
                }
            }
        }
    }
}

// On a busy machine (frames of 0.3 to 0.5 s, the game's step capped) the
// page after a run-on page brings its text in so slowly that, a quarter of
// a second after it first appeared, the player still sees the run-on page
// fading and a nearly blank panel: a click then is meant for the run-on page
// that has just gone by itself, and the next page stays. Its text becomes
// readable before any click can end it, and a click made a quarter of a
// second after that turns it.
TEST_F(ShippedCutScenePagesTest, InSlowFramesTheNextPageTakesAClickOnlyOnceItsTextIsReadable)
{
    struct Case
    {
        const char* scene;
        int orientation;
        // The clock's time of each frame, in turn.
        std::vector<int> frameMilliseconds;
    } cases[] = {
        {"dialog_1_xml", 0, {300, 400, 500}},
        {"dialog_1_xml", 1, {300, 400, 500}},
        {"dialog_1_xml", 0, {500}},
        {"dialog_2_xml", 0, {300, 400, 500}},
        {"dialog_2_xml", 1, {300, 400, 500}},
    };
    // Each case to its end, whatever the one before found.
    const auto check = [&](const Case& c) {
        std::string frames;
        for (int ms : c.frameMilliseconds)
            frames += " " + std::to_string(ms);
        SCOPED_TRACE(std::string(c.scene) + (c.orientation == 1 ? ", portrait" : ", landscape") + ", frames of" +
                     frames + " ms");
        ASSERT_NO_FATAL_FAILURE(playToTheRunOnPage(c.scene, c.orientation));
        size_t turn = 0;
        const auto slow = [&](std::initializer_list<SDL_Event> events = {}) {
            slowFrame(c.frameMilliseconds[turn++ % c.frameMilliseconds.size()], events);
        };
        for (int i = 0; i < 600 && movie->getCurrentPart() == runOnPage; ++i)
            slow();
        const int next = runOnPage + 1;
        ASSERT_EQ(movie->getCurrentPart(), next) << "the run-on page goes by itself";
        AE::TextSceneNode* text = pageTextNode(next);
        ASSERT_NE(text, nullptr);
        for (int i = 0; i < 600 && !textShows(text); ++i)
            slow();
        ASSERT_TRUE(textShows(text)) << "page " << next + 1 << "'s text appears";
        const int64_t appeared = gMilliseconds;
        ASSERT_LT(shownAlpha(text), kHalfOpaque) << "the text shows faint as it first appears";

        // The click, made a quarter of a second after the text first
        // appeared, while the player sees that frame.
        slow({pressMadeAt(appeared + ZK::InputManager::kReactionMilliseconds)});
        slow({release()});
        EXPECT_EQ(listener.finished, 0) << "the click ended the page";
        EXPECT_EQ(movie->getCurrentPart(), next) << "one click turns at most one page";

        while (shownAlpha(text) < kHalfOpaque && movie->getCurrentPart() == next && listener.finished == 0 &&
               turn < 2000) {
            EXPECT_FALSE(movie->takesClicks()) << "the text is " << shownAlpha(text) << "/255 opaque";
            slow();
        }
        ASSERT_GE(shownAlpha(text), kHalfOpaque) << "the text becomes readable";
        ASSERT_EQ(movie->getCurrentPart(), next);
        ASSERT_EQ(listener.finished, 0);
        const int64_t readable = gMilliseconds;
        EXPECT_FALSE(
            movie->takesClickMadeAt(static_cast<uint32_t>(readable + ZK::InputManager::kReactionMilliseconds - 1)));
        slow({pressMadeAt(readable + ZK::InputManager::kReactionMilliseconds)});
        slow({release()});
        const bool last = next + 1 == static_cast<int>(movie->getParts().size());
        EXPECT_EQ(listener.finished, last ? 1 : 0) << "a click a quarter of a second after the text was readable";
        EXPECT_EQ(movie->getCurrentPart(), last ? next : next + 1);
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace
