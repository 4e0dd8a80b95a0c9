// The demo episode played from the first logo to the final movie by the whole
// game over the shipped content, headless, on a stepped clock of 1/30 s a
// game frame and a fixed seed. The loading jobs run beside the frames as in
// the application: while one runs, the frames draw the loading screen.
// Input is only mouse and key events at places read from the game: the
// widgets' hit areas, the map's level buttons and blocker, the field's
// cells, the bonus panel's buttons. Then the game starts again on the same
// data folder and the profile holds the run.
//
// The same inputs should play the same game however long the jobs take:
// the run keeps a record (the game frames, every click with its frame, the
// level starts, the save files' bytes) and compares it with the one kept in
// play_through_record.txt beside this file; a difference fails the test.
// Content that changes the play on purpose writes the file again: run this
// test with ZK_WRITE_PLAY_THROUGH_RECORD=1 in the environment.
//
// The run plays as a player who reads the goals: it clicks the group that
// serves them best and fires the arrow bonus where the goals hold out. On
// the way it asks once for the developer's no-moves check ('N') and sees the
// field shuffled, loses a timed level on purpose (buying fifteen seconds
// once, then ending it and replaying it from the fail window), plays two
// score-only levels for fewer stars so that part 0 ends short of the
// blocker's stars and buys them in the blocker message's store, and follows
// the lessons (their cells, close buttons and the arrow's mandatory
// purchase). Every level is entered from its map button and play window and
// won through its win window; no developer key passes or clears anything.
#include "game/recorded_game_fixture.h"
#include "support/goal_player.h"

#include "animationeditor/scenenode.h"
#include "chip.h"
#include "dialogs/dialog_window.h"
#include "dialogs/dialog_window_manager.h"
#include "game_field.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/progress_helper.h"
#include "game_level/game_level.h"
#include "map/main_mode_map_state.h"
#include "memory_manager.h"
#include "modes/main_mode.h"
#include "movies/movie_state.h"
#include "particle_system.h"
#include "profile.h"
#include "random.h"
#include "save_file.h"
#include "store/store.h"
#include "support/save_folder.h"
#include "support/temp_dir.h"
#include "task_manager.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "tutorial/tutorial_window.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"
#include "ui/ui_widget.h"
#include "video_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The stepped clock moves one tick a game frame. The main thread reads the
// game frames done, and once the frame under way is known to be a game frame
// (the application settles that before its frame clock moves), that frame's
// tick: a loading frame reads the last game frame's ticks, so the frame
// clock, which moves in loading frames too, gives the first game frame after
// a load one tick, however many loading frames there were. A loading job
// reads the ticks as they were set before the last frame that began with no
// job there and none begun in the frame before: never changed while a job
// may read them, so the ticks a job sees do not hang on its speed.
std::atomic<int64_t> gGameFrames{0};
std::atomic<bool> gInFrame{false};
std::atomic<int64_t> gJobTicks{0};
std::thread::id gMainThread;
int64_t frameTicks()
{
    if (std::this_thread::get_id() != gMainThread)
        return gJobTicks.load();
    const bool gameFrameUnderWay = gInFrame && gApplication != nullptr && !gApplication->isLoadingFrame();
    return gGameFrames.load() + (gameFrameUnderWay ? 1 : 0);
}

// The profile's stamps: a fixed day, and the seconds of the stepped clock.
uint64_t profileSeconds()
{
    return 1'700'000'000u + static_cast<uint64_t>(frameTicks() / 30);
}

// 64-bit FNV-1a.
uint64_t fnv1a(const std::string& bytes, uint64_t hash = 14695981039346656037ull)
{
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The record kept beside this file.
const char* const kRecordFile = ZK_TEST_SOURCE_DIR "/game/cheats/play_through_record.txt";


class PlayThroughTest : public ZKTest::RecordedGameTest
{
protected:
    // Attempts at one level.
    static constexpr int kAttempts = 5;
    // Frames of one attempt, dialogs and the win's play-out included, before
    // the run gives up on it.
    static constexpr int64_t kAttemptFrames = 12000;
    // Frames of the whole episode before the run gives up.
    static constexpr int64_t kEpisodeFrames = 150000;
    // Frames a dialog stands before its button is pressed (its show
    // animation has ended by then).
    static constexpr int kDialogWait = 20;
    // Frames the map stands settled before the run checks it and clicks.
    static constexpr int kMapSettle = 60;
    // The level where the developer's no-moves check ('N') is asked for once.
    static constexpr int kShuffleLevel = 3;
    // The timed level lost on purpose: its first attempt clicks the smallest
    // groups, buys the run's one extension when the time is up, and ends
    // the level at the second time-up; the replay plays to win.
    static constexpr int kLostLevel = 1;
    // Score-only levels played for one star: the largest groups until the
    // first threshold, then the smallest, so part 0 ends short of the
    // blocker's stars.
    static bool isPlayedForOneStar(int level) { return level == 3 || level == 11; }
    // The arrow bonus: fired once an attempt when the goals still stand
    // after this many clicks (its window sells one when none is left).
    static constexpr int kArrowBonus = 3;
    static constexpr int kArrowAfterClicks = 14;

    struct Sample
    {
        int64_t frame = 0;
        std::size_t ramBytes = 0;
        unsigned allocations = 0;
        std::size_t released = 0;
    };

    void SetUp() override
    {
        gGameFrames = 0;
        gInFrame = false;
        gJobTicks = 0;
        gMainThread = std::this_thread::get_id();
        useClock(frameTicks, 30);
        Profile::setClock(profileSeconds);
        mProfileClock = ZKTest::makeForJobs<ZKTest::ScopedUndo>([] { Profile::setClock(nullptr); });
        ZK::srand(1234);
        // As the program entry makes it: the counters of the tracked new.
        ZK::MemoryManager::createInstance();
        mMemoryCounters = ZKTest::makeForJobs<ZKTest::ScopedUndo>([] { ZK::MemoryManager::destroyInstance(); });
    }

    // The application goes as the fixture's tear-down lets it go, and a new
    // one starts on the same data folder.
    void restart()
    {
        app->shutdown();
        recordSaveFiles();
        delete app;
        app = nullptr;
        gApplication = nullptr;
        platformConfig.reset();
        media.reset();
        mSeen.clear();
        mLastState.clear();
        mMovies.clear();
        mStates.clear();
        startGame();
    }

    // The store stamps its sales with the same clock as the profile.
    void startGame()
    {
        start(kWindowWidth, kWindowHeight);
        Store::getInstance()->setClock([] { return static_cast<std::time_t>(profileSeconds()); });
    }

    // One game frame, as the application runs: while a loading job runs the
    // application's frames draw the loading screen and leave the game as it
    // is (loading frames); they go on until a frame updates the game. The
    // stepped clock moves once with each game frame. A game frame that began a load
    // is followed by the next one before the run looks at the game: what
    // it would see in between (the state loaded or not) is the job's speed.
    // The recording device's record of the draws is not looked at here: it
    // is dropped before each frame's drawing, so the run does not hold the
    // vertices of every draw of some forty thousand frames.
    void frame()
    {
        // Loads are waited out until the test's deadline at most; after one
        // that never ended the run's frames stop (loading_jobs.h).
        if (ZKTest::waitsGaveUp())
            return;
        do {
            do {
                const bool noJob = !app->isLoadingFrame() && !app->hasStartedLoad();
                if (noJob)
                    gJobTicks = gGameFrames + 1;
                gInFrame = true;
                app->update();
                device.draws.clear();
                device.calls.clear();
                app->render();
                gInFrame = false;
                // The movie's due pictures are decoded before the next frame,
                // as on a quick machine: the movie shows, and its "SKIP" takes
                // the run's click, however the decoding thread is scheduled.
                if (!waitForVideoPictures())
                    return;
                if (app->isLoadingFrame()) {
                    ++mLoadingFrames;
                    if (!ZKTest::keepWaiting(ZKTest::gameActivity))
                        return;
                    // The application's frames come at the display's pace;
                    // run back to back, the loading frames would take the
                    // core the loading job needs (on a busy machine, for
                    // most of the job's time), so the next one waits a
                    // little as a frame would.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else {
                    ++gGameFrames;
                }
            } while (app->isLoadingFrame());
            ++frames;
        } while (app->hasStartedLoad());
        forgetGoneWidgets();
        observe();
    }

    // Pressed, held, let go: a button takes the press while it is held.
    void click(const ZK::Vector2& workspace, Uint8 button = SDL_BUTTON_LEFT)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        const SDL_Event down = mouseAt(true, workspace, button);
        mClickList << frames << ":" << down.button.x << "," << down.button.y << "," << int(button) << "\n";
        ++mClickCount;
        input->handleEvent(ZKTest::mouseMotion(down.button.x, down.button.y));
        input->handleEvent(down);
        frame();
        frame();
        input->handleEvent(mouseAt(false, workspace, button));
        frame();
    }

    std::string stateName() const
    {
        IGameState* state = GameStateManager::getInstance()->getCurrentState();
        return state != nullptr ? state->getName() : "(none)";
    }

    static std::string shownWidgets()
    {
        std::ostringstream out;
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->isShown() && w->isVisible() && !w->isReleased())
                out << w->getName() << " ";
        return out.str();
    }

    // The middle of the area where `hit` holds, as a point of the area, over
    // the whole workspace the window shows (its bars included); false when no
    // point holds.
    template <class Hit>
    static bool hitCentreOf(Hit hit, ZK::Vector2* centre)
    {
        const ScreenFit fit = screenFit();
        const ZK::Vector2 size = fit.size;
        const ZK::Vector2 offset = fit.offset;
        const int width = fit.width;
        const int height = fit.height;
        const ZK::Vector2 perPixel(static_cast<float>(width) / size.x, static_cast<float>(height) / size.y);
        const int left = static_cast<int>(-offset.x * perPixel.x);
        const int top = static_cast<int>(-offset.y * perPixel.y);
        const int right = static_cast<int>((static_cast<float>(kWindowWidth) - offset.x) * perPixel.x);
        const int bottom = static_cast<int>((static_cast<float>(kWindowHeight) - offset.y) * perPixel.y);
        std::vector<ZK::Vector2> hits;
        ZK::Vector2 sum;
        // Every eighth pixel: the smallest button is taller than that.
        for (int y = top + 4; y < bottom; y += 8)
            for (int x = left + 4; x < right; x += 8) {
                const ZK::Vector2 point(static_cast<float>(x), static_cast<float>(y));
                if (hit(point)) {
                    hits.push_back(point);
                    sum = sum + point;
                }
            }
        if (hits.empty())
            return false;
        const ZK::Vector2 middle = sum * (1.0f / static_cast<float>(hits.size()));
        *centre = *std::min_element(hits.begin(), hits.end(), [&](const ZK::Vector2& a, const ZK::Vector2& b) {
            return (a - middle).length() < (b - middle).length();
        });
        return true;
    }

    // Where a click reaches the widget: through every widget above it.
    static bool hitCentre(ZK::UIWidget* widget, ZK::Vector2* centre)
    {
        return hitCentreOf(
            [widget](const ZK::Vector2& point) {
                for (ZK::UIWidget* w = widget; w != nullptr; w = w->getParent())
                    if (!w->hitTest(point))
                        return false;
                return true;
            },
            centre);
    }

    MainMode* mode() const { return static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode")); }

    // A widget that is no longer a shown top-level widget is forgotten: a
    // later widget made at its address must not inherit the frames it stood
    // (addresses come again or not by the allocator's history, which the
    // loading jobs' speed changes).
    void forgetGoneWidgets()
    {
        std::set<ZK::UIWidget*> shown;
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->isShown() && w->isVisible() && !w->isReleased())
                shown.insert(w);
        std::erase_if(mSeen, [&](const auto& entry) { return shown.count(entry.first) == 0; });
    }

    // Clicks the first interactive button of `names` in the shown top-level
    // widget of that name once it has stood kDialogWait frames.
    bool clickButtonOf(const std::string& widgetName, const std::vector<const char*>& names)
    {
        ZK::UIWidget* root = shownWidget(widgetName);
        if (root == nullptr)
            return false;
        int& seen = mSeen[root];
        if (++seen < kDialogWait)
            return false;
        for (const char* name : names) {
            ZK::UIWidget* button = root->findChild(name);
            ZK::Vector2 at;
            if (button != nullptr && button->isInteractive() && hitCentre(button, &at)) {
                seen = 0;
                ++mPresses[widgetName + "." + name];
                click(at);
                return true;
            }
        }
        return false;
    }

    // What the run watches after every frame: the movies given to the video
    // player, the states, the cut-scene parts, the level starts and the
    // returns to the map.
    void observe()
    {
        ZK::VideoPlayer* video = ZK::VideoPlayer::getInstance();
        const bool playing = video->isPlaying();
        if (playing && !mVideoPlaying && video->getCount() > 0)
            mMovies.push_back(video->getMovie(0).videoFileName);
        mVideoPlaying = playing;
        IGameState* current = GameStateManager::getInstance()->getCurrentState();
        const std::string state = current != nullptr && current->isLoaded() ? current->getName() : "";
        if (state == "MovieState") {
            MovieState* movie = GameStateManager::getInstance()->getMovieState();
            int& reached = mMovieParts[movie->getScene()];
            reached = std::max(reached, movie->getCurrentPart() + 1);
            mMoviePartCounts[movie->getScene()] = static_cast<int>(movie->getParts().size());
        }
        if (state == "GameLevel" && mShuffleAsked) {
            // The no-moves check runs its effect, then shuffles the field.
            if (mode()->isNoPossibleMovesShown())
                mShuffleShown = true;
            else if (mShuffleShown && !mShuffled) {
                mShuffled = true;
                mShuffleFrame = frames;
            }
            // Once the mixing has had its time (0.85 s).
            if (mShuffled && mColoursAfterShuffle.empty() && frames - mShuffleFrame >= 30)
                mColoursAfterShuffle = colours();
        }
        if (state == "GameLevel")
            watchWinBooking();
        if (state.empty() || state == mLastState)
            return;
        mStates.push_back(state);
        if (state == "GameLevel") {
            Sample sample;
            sample.frame = frames;
            sample.ramBytes = ZK::MemoryManager::getInstance()->getRamBytes();
            sample.allocations = ZK::MemoryManager::getInstance()->getAllocationCount();
            sample.released = ZK::ParticleSystem::getInstance()->getReleasedCount();
            mSamples.push_back(sample);
        }
        // Back from a level (through its cut-scene, for level 13).
        if (state == "MainModeMap" && mLevelId >= 0 && (mLastState == "GameLevel" || mLastState == "MovieState"))
            mMapCheckPending = true;
        if (state == "MainMenu" && !mMovies.empty() && mMovies.back() == "movie_final_ogv")
            mMenuAfterFinalMovie = true;
        mLastState = state;
    }

    // Each win is booked in the frame its window opens: the level keeps its
    // best stars (one for each threshold its score reaches), the profile
    // gains the new ones, and the silver grows by the score's reward and
    // nothing else.
    void watchWinBooking()
    {
        Profile* profile = GameProperties::getInstance()->getProfile();
        const LevelInfo* level = mode()->getCurrentLevel();
        if (level == nullptr)
            return;
        if (shownWidget("WinLevelWindow") == nullptr) {
            mBeforeWin = {profile->getSilver(), profile->getStars(), level->getStars()};
            mWinBooked = false;
            return;
        }
        if (mWinBooked)
            return;
        mWinBooked = true;
        ++mWinsBooked;
        const int score = mode()->getProgressHelper()->getScore();
        int reached = 0;
        for (int i = 0; i < 3; ++i)
            if (score >= level->getStarScore(i))
                ++reached;
        const int stars = std::max(mBeforeWin.levelStars, reached);
        EXPECT_EQ(level->getStars(), stars) << "level " << mLevelId << " scored " << score;
        EXPECT_EQ(profile->getStars(), mBeforeWin.profileStars + stars - mBeforeWin.levelStars)
            << "level " << mLevelId;
        const int reward =
            static_cast<int>(static_cast<double>(score) * Store::getInstance()->getScoreSilverFactor());
        EXPECT_EQ(profile->getSilver(), mBeforeWin.silver + reward) << "level " << mLevelId << " scored " << score;
        mStarsByLevel[mLevelId] = level->getStars();
        mBestScores[level->getId()] = std::max(mBestScores[level->getId()], score);
    }

    // Back on the map and settled (no dialog, nothing flying or walking):
    // the level left no effect at work and no layer entry: as many effects
    // are at work as the map itself ran before the first level. The textures stay
    // within a few small pictures of the first return's: the level dialogs
    // the mode keeps for its whole life hold the goal, limit and passive-slot
    // pictures of the level they last showed (48 x 48 and 64 x 64 each),
    // while anything the level left behind (its background, its scene's
    // sprite tables) would be hundreds of kilobytes.
    void checkMapReturn()
    {
        mMapCheckPending = false;
        ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
        const std::size_t active = particles->getActiveCount();
        EXPECT_EQ(static_cast<long>(active), mMapActive) << "effects at work on the map after level " << mLevelId;
        EXPECT_EQ(particles->getLayerCount(), 0u) << "layer entries left after level " << mLevelId;
        // Every win booked its stars: the profile holds the levels' best
        // stars and the bought ones, the same beyond them as at the start.
        int levelStars = 0;
        for (int e = 0; e < mode()->getEpisodeCount(); ++e)
            for (int p = 0; p < mode()->getEpisode(e)->getPartCount(); ++p)
                for (int l = 0; l < mode()->getEpisode(e)->getPart(p)->getLevelCount(); ++l)
                    levelStars += mode()->getEpisode(e)->getPart(p)->getLevel(l)->getStars();
        const int beyond = GameProperties::getInstance()->getProfile()->getStars() - levelStars - mStarsBought;
        if (mMapReturns == 0)
            mStarsBeyondLevels = beyond;
        EXPECT_EQ(beyond, mStarsBeyondLevels) << "stars booked after level " << mLevelId;
        // The star store keeps its pictures once it has shown: the figure
        // after it is the one the later returns keep.
        const unsigned textures = ZK::TextureManager::getInstance()->getTotalBytes();
        if (mMapTextureBytes.empty() || mStoreShownSinceReturn)
            mTextureBase = textures;
        mStoreShownSinceReturn = false;
        mMapTextureBytes.emplace_back(mLevelId, textures);
        const long change = static_cast<long>(textures) - static_cast<long>(mTextureBase);
        EXPECT_LE(std::labs(change), kDialogPictureBytes) << "texture bytes on the map after level " << mLevelId;
        ++mMapReturns;
    }

    // One decision and its frames.
    void step()
    {
        ZK::VideoPlayer* video = ZK::VideoPlayer::getInstance();
        if (video->isPlaying()) {
            // The movie's "SKIP".
            if (++mWait % kDialogWait == 0 && video->getCount() > 0) {
                const ZK::VideoPlayer::Movie& movie = video->getMovie(0);
                click(movie.skipPosition + movie.skipSize * 0.5f);
            } else {
                frame();
            }
            return;
        }
        IGameState* current = GameStateManager::getInstance()->getCurrentState();
        if (current == nullptr || !current->isLoaded()) {
            frame();
            return;
        }
        const std::string state = current->getName();
        if (state == "LogoGameState" || state == "MovieState") {
            // A skippable logo goes, a cut-scene part moves on once its text
            // could be read.
            const bool readable =
                state != "MovieState" || GameStateManager::getInstance()->getMovieState()->takesClicks();
            if (++mWait % kDialogWait == 0 && readable)
                click(ZK::Vector2(400.0f, 300.0f));
            else
                frame();
            return;
        }
        if (state == "MainMenu") {
            if (!clickButtonOf("MainMenu", {"btnPlay"}))
                frame();
            return;
        }
        if (handleDialogs())
            return;
        if (state == "MainModeMap")
            stepMap();
        else if (state == "GameLevel")
            stepLevel();
        else
            frame();
    }

    bool handleDialogs()
    {
        // The run's one extension: fifteen seconds more on the level lost on
        // purpose.
        if (!mExtended && mLevelId == kLostLevel && mAttempts == 1 &&
            clickButtonOf("NomovesLevelWindow", {"btnContinue"})) {
            mExtended = true;
            mExtensionLimitType = mode()->getLimitHelper()->getType();
            return true;
        }
        // A lesson's window over the play window is closed before Play.
        if (shownWidget("TutorialWindow") != nullptr && shownWidget("PlayLevelWindow") != nullptr) {
            if (clickButtonOf("TutorialWindow", {"btnClose"}))
                mLessonsOverPlayWindow.insert(mLevelId);
            else
                frame();
            return true;
        }
        if (clickButtonOf("TutorialWindow", {"btnClose"}))
            return true;
        if (clickButtonOf("PlayLevelWindow", {"btnPlay"})) {
            mClicks = 0;
            mArrowFired = false;
            ++mAttempts;
            mAttemptsByLevel[mLevelId] = mAttempts;
            mAttemptStart = frames;
            std::cout << "level " << mLevelId << " attempt " << mAttempts << " at frame " << frames << std::endl;
            mLevelStarts << " " << mLevelId << "@" << frames;
            if (mAttempts > kAttempts)
                mFailure = "level " + std::to_string(mLevelId) + " not won in " + std::to_string(kAttempts) +
                           " attempts";
            return true;
        }
        static const std::pair<const char*, std::vector<const char*>> kButtons[] = {
            {"WinLevelWindow", {"btnClose"}},
            {"FailLevelWindow", {"btnReplay"}},
            {"NomovesLevelWindow", {"btnEndLevel"}},
            {"EverydayBonusWindow", {"btnOk"}},
            {"BuyBonusWindow", {"btnBuy"}},
        };
        for (const auto& [name, buttons] : kButtons)
            if (clickButtonOf(name, buttons))
                return true;
        const int lacking = Store::getInstance()->getPartStarsNeeded(1) - GameProperties::getInstance()->getProfile()->getStars();
        if (shownWidget("BuyValutaWindow") != nullptr) {
            mStoreShownSinceReturn = true;
            return buyStars(lacking);
        }
        if (mStarsLackingAtBlocker < 0 && shownWidget("BlockerMessageWindow") != nullptr)
            mStarsLackingAtBlocker = lacking;
        return clickButtonOf("BlockerMessageWindow", {lacking > 0 ? "btnBuyStars" : "btnClose"});
    }

    // In the star store: the smallest pack that covers the stars lacking,
    // else the largest.
    bool buyStars(int lacking)
    {
        ZK::UIWidget* root = shownWidget("BuyValutaWindow");
        int& seen = mSeen[root];
        if (++seen < kDialogWait) {
            frame();
            return true;
        }
        seen = 0;
        auto* list = dynamic_cast<ZK::UISceneList*>(root->findChild("list"));
        static const int kPackStars[] = {1, 5, 15, 20};
        int pack = 3;
        for (int i = 0; i < 4; ++i)
            if (kPackStars[i] >= lacking) {
                pack = i;
                break;
            }
        if (list == nullptr || lacking <= 0 || pack >= list->getItemCount())
            return clickButtonOf("BuyValutaWindow", {"btnClose"});
        for (ZK::UISceneListItem::Element* element : list->getItem(pack)->getElements()) {
            if (!element->isButton())
                continue;
            AE::ISceneNode* node = element->getNode();
            ZK::Vector2 at;
            if (hitCentreOf(
                    [&](const ZK::Vector2& p) {
                        return root->hitTest(p) && node->hitTest(static_cast<int>(p.x), static_cast<int>(p.y), false);
                    },
                    &at)) {
                mStarsBought += kPackStars[pack];
                click(at);
                return true;
            }
        }
        frame();
        return true;
    }

    // The next level not passed yet, by id; -1 when all are.
    int nextLevel() const
    {
        int id = 0;
        Episode* episode = mode()->getEpisode(0);
        for (int p = 0; p < episode->getPartCount(); ++p)
            for (int l = 0; l < episode->getPart(p)->getLevelCount(); ++l, ++id)
                if (!episode->getPart(p)->getLevel(l)->isPassed())
                    return id;
        return -1;
    }

    void stepMap()
    {
        MainModeMapState* map = mode()->getMapState();
        const bool busy = map->isAwardPending() || map->getAvatarState() != 0 || map->getBlockerState() != 0 ||
                          DialogWindowManager::getInstance()->hasShownWindows();
        if (map->getBlockerState() != 0)
            mBlockerOpened = true;
        // The blocker's opening: the camera's move (1), then its "open" (2);
        // the part opens within the update that ends it.
        const int blocker = map->getBlockerState();
        if (blocker != 0) {
            if (mBlockerStates.empty() || mBlockerStates.back() != blocker)
                mBlockerStates.push_back(blocker);
            if (blocker == 1)
                mBlockerCamera.push_back(map->getCameraPosition());
        }
        // Each walk of the avatar to the next level.
        const bool walking = map->getAvatarState() == 3;
        if (walking && !mWalking)
            ++mWalks;
        mWalking = walking;
        if (busy) {
            mMapIdle = 0;
            frame();
            return;
        }
        // Settled for a while before anything is clicked or checked.
        if (++mMapIdle < kMapSettle) {
            frame();
            return;
        }
        mMapIdle = 0;
        // The effects of the map's own scene, settled before any level.
        if (mLevelId < 0 && mMapActive < 0)
            mMapActive = static_cast<long>(ZK::ParticleSystem::getInstance()->getActiveCount());
        const int id = nextLevel();
        const int part = id < 14 ? 0 : 1;
        if (mMapCheckPending)
            checkMapReturn();
        if (id < 0) {
            frame();
            return;
        }
        const MapPartRecord& record = map->getRecords().at(static_cast<std::size_t>(part));
        AE::ISceneNode* target = record.buttons.at(static_cast<std::size_t>(id < 14 ? id : id - 14));
        // A closed part: its blocker, whose message sells the stars lacking.
        if (record.part != nullptr && record.part->isLocked() && record.blocker != nullptr)
            target = record.blocker;
        else if (id != mLevelId) {
            mLevelId = id;
            mAttempts = 0;
        }
        click(ZKTest::mapNodeOnWorkspace(map, target));
    }

    // The colours of the field's cells, row by row (-1: no chip).
    static std::vector<int> colours()
    {
        std::vector<int> result;
        GameField* field = GameStateManager::getInstance()->getLevel()->getField();
        for (int y = 1; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x) {
                const Cell* cell = field->getCell(x, y);
                result.push_back(cell != nullptr && cell->mChip != nullptr ? cell->mChip->mColor : -1);
            }
        return result;
    }

    // The arrow lesson while its window shows, or null.
    static BonusTutorialLesson* shownBonusLesson()
    {
        for (const auto& sequence : TutorialManager::getInstance()->getSequences()) {
            auto* lesson = dynamic_cast<BonusTutorialLesson*>(sequence->getCurrent());
            if (lesson != nullptr && lesson->getWindow() != nullptr && lesson->getWindow()->isShown())
                return lesson;
        }
        return nullptr;
    }

    // The arrow lesson's window points at the bonus's button: its press.
    bool stepBonusLesson()
    {
        if (BonusTutorialLesson* lesson = shownBonusLesson()) {
            if (++mWait % kDialogWait != 0) {
                frame();
                return true;
            }
            mLessonPhases.insert(lesson->getPhase());
            mSilverAtPhase.emplace(lesson->getPhase(), GameProperties::getInstance()->getProfile()->getSilver());
            click(mode()->getBonusPanel()->getBonusButtonCenter(lesson->getBonus()));
            return true;
        }
        return false;
    }

    // The arrow bonus is unlocked and one is left or can be paid for.
    static bool canFireArrow()
    {
        Profile* profile = GameProperties::getInstance()->getProfile();
        return profile->isBonusUnlocked(kArrowBonus) &&
               (profile->getBonusCount(kArrowBonus) > 0 ||
                profile->getSilver() >= Store::getInstance()->getBonusPrice(kArrowBonus).amount);
    }

    // The smallest group that can go (the first found of that size).
    static Point smallestGroup(GameField* field, int* outSize)
    {
        TutorialManager* tutorial = TutorialManager::getInstance();
        Point best(-1, -1);
        *outSize = 0;
        for (int y = 0; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x) {
                Cell* cell = field->getCell(x, y);
                if (cell == nullptr || cell->mChip == nullptr ||
                    (tutorial->isBlocking() && !tutorial->isClickAllowed(x, y)))
                    continue;
                const int size = field->markGroup(cell, false);
                if (size >= 2 && (*outSize == 0 || size < *outSize)) {
                    *outSize = size;
                    best = Point(x, y);
                }
            }
        return best;
    }

    void stepLevel()
    {
        if (stepBonusLesson())
            return;
        GameLevel* level = GameStateManager::getInstance()->getLevel();
        GameField* field = level->getField();
        if (frames - mAttemptStart > kAttemptFrames && mFailure.empty())
            mFailure = "level " + std::to_string(mLevelId) + " attempt " + std::to_string(mAttempts) +
                       " still running after " + std::to_string(kAttemptFrames) + " frames in state " +
                       stateName() + "; shown: " + shownWidgets();
        if (field == nullptr || level->isLocked() || DialogWindowManager::getInstance()->hasShownWindows() ||
            !field->isAppearanceFinished() || field->getTaskManager()->hasTasks() || field->isFalling() ||
            field->getIdleTime() < 0.1f) {
            frame();
            return;
        }
        // Once, on a plain level: the developer's no-moves check.
        if (!mShuffleAsked && mLevelId == kShuffleLevel) {
            mShuffleAsked = true;
            mColoursBeforeShuffle = colours();
            mClickList << frames << ":key N\n";
            ZK::InputManager* input = ZK::InputManager::getInstance();
            input->handleEvent(ZKTest::key(true, SDL_SCANCODE_N));
            frame();
            input->handleEvent(ZKTest::key(false, SDL_SCANCODE_N));
            frame();
            return;
        }
        // The arrow bonus where the goals hold out (and the level has
        // goals the arrows take).
        GoalsHelper* goals = mode()->getGoalsHelper();
        if (!mArrowFired && mClicks >= kArrowAfterClicks && goals != nullptr && !goals->isScoreOnly() &&
            !goals->isComplete() && canFireArrow() &&
            mode()->getBonusPanel()->isEnabled() && shownBonusLesson() == nullptr &&
            !TutorialManager::getInstance()->isBlocking()) {
            mArrowFired = true;
            ++mArrowsFired;
            mArrowLevels.insert(mLevelId);
            click(mode()->getBonusPanel()->getBonusButtonCenter(kArrowBonus));
            return;
        }
        int size = 0;
        const bool careless = (mLevelId == kLostLevel && mAttempts == 1) ||
                              (isPlayedForOneStar(mLevelId) && mode()->getProgressHelper()->getScore() >=
                                                                   mode()->getCurrentLevel()->getStarScore(0));
        const Point cell = careless ? smallestGroup(field, &size) : ZKTest::chooseGroup(field, &size);
        ++mClicks;
        if (size < 2) {
            frame();
            return;
        }
        click(field->cellToScreen(ZK::Vector2(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f)));
    }

    // Four 64 x 64 pictures of RGBA.
    static constexpr long kDialogPictureBytes = 4 * 64 * 64 * 4;
    static constexpr int kWindowWidth = 1024;
    static constexpr int kWindowHeight = 768;

    // The save folder's files and what they hold, as the first run's end
    // left them.
    void recordSaveFiles()
    {
        std::string folder;
        if (!getSaveFolder(folder))
            return;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            const std::string bytes = ZKTest::readWholeFile(path);
            mSaveFiles << "file " << path.filename().string() << " " << bytes.size() << " bytes "
                       << hex(fnv1a(bytes)) << "\n";
        }
    }

    // What two runs with the same inputs must have alike.
    std::string record() const
    {
        std::ostringstream out;
        out << "game frames " << mEpisodeFrames << "\n";
        out << "clicks " << mClickCount << " " << hex(fnv1a(mClickList.str())) << "\n";
        out << "level starts" << mLevelStarts.str() << "\n";
        out << mSaveFiles.str();
        return out.str();
    }

    int64_t frames = 0;
    int64_t mLoadingFrames = 0;
    int64_t mEpisodeFrames = 0;
    std::ostringstream mClickList;
    int mClickCount = 0;
    std::ostringstream mLevelStarts;
    std::ostringstream mSaveFiles;
    int mWait = 0;
    int mMapIdle = 0;
    std::map<ZK::UIWidget*, int> mSeen;
    std::map<std::string, int> mPresses;
    std::vector<std::string> mMovies;
    std::vector<std::string> mStates;
    std::map<std::string, int> mMovieParts;
    std::map<std::string, int> mMoviePartCounts;
    bool mVideoPlaying = false;
    std::string mLastState;
    std::vector<Sample> mSamples;
    bool mMapCheckPending = false;
    long mMapActive = -1;
    std::vector<std::pair<int, unsigned>> mMapTextureBytes;
    unsigned mTextureBase = 0;
    bool mStoreShownSinceReturn = false;
    int mMapReturns = 0;
    bool mMenuAfterFinalMovie = false;
    bool mBlockerOpened = false;
    std::vector<int> mBlockerStates;
    std::vector<ZK::Vector2> mBlockerCamera;
    bool mWalking = false;
    int mWalks = 0;
    int mStarsBeyondLevels = 0;
    struct BeforeWin
    {
        int silver = 0;
        int profileStars = 0;
        int levelStars = 0;
    };
    BeforeWin mBeforeWin;
    bool mWinBooked = false;
    int mWinsBooked = 0;
    std::map<int, int> mStarsByLevel;
    std::map<int, int> mAttemptsByLevel;
    std::map<int, int> mBestScores;
    std::set<int> mLessonsOverPlayWindow;
    int mStarsLackingAtBlocker = -1;
    int mLevelId = -1;
    int mAttempts = 0;
    int64_t mAttemptStart = 0;
    bool mExtended = false;
    int mExtensionLimitType = 0;
    int mClicks = 0;
    bool mArrowFired = false;
    int mArrowsFired = 0;
    std::set<int> mArrowLevels;
    bool mShuffleAsked = false;
    bool mShuffleShown = false;
    bool mShuffled = false;
    int64_t mShuffleFrame = 0;
    std::vector<int> mColoursBeforeShuffle;
    std::vector<int> mColoursAfterShuffle;
    int mStarsBought = 0;
    std::set<int> mLessonPhases;
    std::map<int, int> mSilverAtPhase;
    std::string mFailure;
    // Gone after the game, or kept for a load left running (loading_jobs.h).
    ZKTest::ForJobs<ZKTest::ScopedUndo> mProfileClock;
    ZKTest::ForJobs<ZKTest::ScopedUndo> mMemoryCounters;
    ZKTest::ForJobs<ZKTest::ScopedSaveFolder> mSaves;
};

TEST_F(PlayThroughTest, TheEpisodeFromTheFirstLogoToTheFinalMovieAndItsProfileAfterARestart)
{
    mSaves = ZKTest::makeForJobs<ZKTest::ScopedSaveFolder>();
    startGame();

    while (frames < kEpisodeFrames && mFailure.empty() && !mMenuAfterFinalMovie)
        step();
    ASSERT_TRUE(mFailure.empty()) << mFailure;
    ASSERT_TRUE(mMenuAfterFinalMovie) << "no final movie and main menu after " << frames << " frames; state "
                                      << stateName() << ", shown: " << shownWidgets();

    // The movies: the intro once, the final movie once, then the main menu.
    EXPECT_EQ(mMovies, (std::vector<std::string>{"movie_intro_ogv", "movie_final_ogv"}));
    EXPECT_EQ(stateName(), "MainMenu");
    // Both cut-scenes ran through every part: the intro's and level 13's.
    const std::string levelScene = mode()->findLevelById(13)->getMovieScene();
    ASSERT_EQ(mMovieParts.count(levelScene), 1u) << levelScene;
    EXPECT_EQ(mMovieParts[levelScene], mMoviePartCounts[levelScene]);
    EXPECT_EQ(mMoviePartCounts[levelScene], 3);
    for (const auto& [scene, reached] : mMovieParts)
        EXPECT_EQ(reached, mMoviePartCounts[scene]) << scene;
    // The arrow lesson went through both of its windows and the purchase.
    EXPECT_TRUE(mLessonPhases.count(BonusTutorialLesson::FirstWindow) != 0 &&
                mLessonPhases.count(BonusTutorialLesson::SecondWindow) != 0);
    EXPECT_GE(mPresses["BuyBonusWindow.btnBuy"], 1);
    // The lesson credits the price once and the mandatory purchase spends
    // it: the silver is where it was when the lesson began.
    EXPECT_EQ(mSilverAtPhase[BonusTutorialLesson::SecondWindow], mSilverAtPhase[BonusTutorialLesson::FirstWindow]);
    // The extra-moves lesson, over the play window of the first level after
    // their unlock (id 12), was closed by its button before Play.
    EXPECT_EQ(mLessonsOverPlayWindow, (std::set<int>{12}));
    // The level lost on purpose: its time ran out, fifteen seconds were
    // bought once, the second time-up ended it and the fail window's replay
    // won it.
    EXPECT_EQ(mPresses["NomovesLevelWindow.btnContinue"], 1);
    EXPECT_EQ(mExtensionLimitType, 2) << "the extension is bought on a timed level";
    EXPECT_GE(mPresses["NomovesLevelWindow.btnEndLevel"], 1);
    EXPECT_GE(mPresses["FailLevelWindow.btnReplay"], 1);
    EXPECT_EQ(mAttemptsByLevel[kLostLevel], 2);
    // Every level won and booked; part 0 ended short of the blocker's stars
    // and its message's store sold those lacking.
    EXPECT_EQ(mWinsBooked, 18);
    EXPECT_EQ(mStarsByLevel.size(), 18u);
    EXPECT_GT(mStarsLackingAtBlocker, 0);
    EXPECT_GE(mPresses["BlockerMessageWindow.btnBuyStars"], 1);
    EXPECT_GE(mStarsBought, mStarsLackingAtBlocker);
    EXPECT_TRUE(mBlockerOpened);
    EXPECT_EQ(mBlockerStates, (std::vector<int>{1, 2})) << "the camera's move, then the blocker's \"open\"";
    ASSERT_FALSE(mBlockerCamera.empty());
    EXPECT_NE(mBlockerCamera.front(), mBlockerCamera.back()) << "the camera moves to the blocker";
    EXPECT_EQ(mWalks, 17) << "the avatar walks on to the next level after every win but the last";
    EXPECT_TRUE(mShuffleShown && mShuffled) << "the no-moves check's effect, then the level goes on";
    ASSERT_FALSE(mColoursAfterShuffle.empty());
    EXPECT_NE(mColoursAfterShuffle, mColoursBeforeShuffle) << "the shuffle moves the chips";
    EXPECT_EQ(mMapReturns, 17) << "a return to the map after every level but the last";
    const int earned = GameProperties::getInstance()->getProfile()->getStars();
    const int silver = GameProperties::getInstance()->getProfile()->getSilver();

    // The figures of the run, for the performance notes.
    ASSERT_FALSE(mSamples.empty());
    const auto peak = std::max_element(mSamples.begin(), mSamples.end(),
                                       [](const Sample& a, const Sample& b) { return a.ramBytes < b.ramBytes; });
    std::cout << "play-through: " << frames << " game frames, " << mLoadingFrames << " loading frames, "
              << mSamples.size() << " level starts" << std::endl;
    for (const auto& [name, sample] : {std::pair<const char*, Sample>{"first", mSamples.front()},
                                       {"last", mSamples.back()},
                                       {"peak", *peak}})
        std::cout << "  " << name << " level start (frame " << sample.frame << "): " << sample.ramBytes
                  << " bytes tracked, " << sample.allocations << " allocations, " << sample.released
                  << " effects released to the cache" << std::endl;
    std::cout << "  texture bytes on the map after each level:";
    for (const auto& [level, bytes] : mMapTextureBytes)
        std::cout << " " << level << ":" << bytes;
    std::cout << std::endl << "  levels where the arrow bonus helped:";
    for (int id : mArrowLevels)
        std::cout << " " << id;
    std::cout << "; stars bought " << mStarsBought << std::endl;
    RecordProperty("frames", std::to_string(frames));
    RecordProperty("first_level_start_ram_bytes", std::to_string(mSamples.front().ramBytes));
    RecordProperty("last_level_start_ram_bytes", std::to_string(mSamples.back().ramBytes));
    RecordProperty("peak_level_start_ram_bytes", std::to_string(peak->ramBytes));

    // Started again on the same data folder.
    mEpisodeFrames = frames;
    restart();

    // The run as every run with these inputs plays it, whatever the jobs'
    // speed.
    const std::string played = record();
    if (const char* write = std::getenv("ZK_WRITE_PLAY_THROUGH_RECORD"); write != nullptr && *write != '\0') {
        std::ofstream(kRecordFile, std::ios::binary) << played;
        std::cout << "play-through record written to " << kRecordFile << std::endl;
    }
    const std::string kept = ZKTest::readWholeFile(kRecordFile);
    RecordProperty("record_matches", played == kept ? "yes" : "no");
    EXPECT_EQ(played, kept) << "the run did not play as the record in " << kRecordFile
                            << " says; when the content or the game's play changed on purpose, run this test "
                               "with ZK_WRITE_PLAY_THROUGH_RECORD=1 to write the record again";
    Profile* profile = GameProperties::getInstance()->getProfile();
    MainMode* again = mode();
    ASSERT_NE(again, nullptr);
    Episode* episode = again->getEpisode(0);
    for (int p = 0; p < episode->getPartCount(); ++p)
        for (int l = 0; l < episode->getPart(p)->getLevelCount(); ++l) {
            const LevelInfo* level = episode->getPart(p)->getLevel(l);
            EXPECT_TRUE(level->isPassed()) << "level " << level->getId();
            EXPECT_GT(level->getScore(), 0) << "level " << level->getId();
            EXPECT_EQ(level->getScore(), mBestScores[level->getId()]) << "level " << level->getId();
        }
    EXPECT_FALSE(episode->getPart(1)->isLocked());
    EXPECT_EQ(profile->getStars(), earned) << "the earned and bought stars";
    EXPECT_EQ(profile->getSilver(), silver) << "the silver left";
    EXPECT_TRUE(profile->isBonusUnlocked(3));
    EXPECT_TRUE(profile->isBonusUnlocked(4));
    const std::vector<int32_t>& passive = profile->getPassiveBonuses();
    EXPECT_NE(std::find(passive.begin(), passive.end(), 1), passive.end());
    EXPECT_EQ(again->getLives(), 5);
    for (const auto& sequence : TutorialManager::getInstance()->getSequences())
        EXPECT_TRUE(sequence->isFinished()) << sequence->getName();

    // The menu's Play goes to the map without the intro; the avatar stands
    // at the last level.
    const int64_t restartFrames = frames;
    while (frames - restartFrames < 3000 && !(stateName() == "MainModeMap" && mode()->getMapState()->isLoaded()))
        step();
    ASSERT_EQ(stateName(), "MainModeMap");
    EXPECT_TRUE(mMovies.empty()) << mMovies.front();
    EXPECT_EQ(std::count(mStates.begin(), mStates.end(), "MovieState"), 0);
    EXPECT_EQ(mode()->getMapState()->getAvatarPart(), 1);
    EXPECT_EQ(mode()->getMapState()->getAvatarLevel(), 3);
}

} // namespace
