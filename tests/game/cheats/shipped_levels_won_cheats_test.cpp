// Every level of the demo episode played from its start by the player who
// reads the goals (support/goal_player.h, the play-through's player), a few
// times on different clock ticks, so that the field deals other chips: each
// level is won, none in one click, and its three-star score is reached. No
// bonus is bought or fired and no developer key is pressed: every move is a
// click on a cell of the field, through the game.
//
// Each play prints a line (moves or seconds left at the win, the score and
// the three-star score); docs/levels.md keeps the figures of a run.
#include "game/cheats/shipped_level_play.h"
#include "support/goal_player.h"

#include "game_helpers/limit_helper.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"
#include "movies/movie_state.h"
#include "video_player.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kArrowLessonLevel = 7;
constexpr int kLevelCount = 18;

class ShippedLevelsWonTest : public ZKTest::ShippedLevelPlay
{
protected:
    // Leaves the ended level through its window's button that leads to
    // the map (a button takes the click once it is interactive) and runs
    // until the map shows.
    bool leaveLevel()
    {
        static const std::pair<const char*, const char*> kButtons[] = {
            {"WinLevelWindow", "btnClose"}, {"NomovesLevelWindow", "btnEndLevel"}, {"FailLevelWindow", "btnClose"}};
        return framesUntil(
            [&] {
                return GameStateManager::getInstance()->getCurrentState() == mode->getMapState() &&
                       mode->getMapState()->isLoaded() && shownWidget("WinLevelWindow") == nullptr;
            },
            20000,
            [&] {
                // A won part's cut-scene (and any movie in it) is skipped,
                // a page once it takes clicks, as a player skips them.
                ZK::VideoPlayer* video = ZK::VideoPlayer::getInstance();
                if (video->isPlaying() && video->getCount() > 0) {
                    if (++mWait % 30 == 0)
                        click(video->getMovie(0).skipPosition + video->getMovie(0).skipSize * 0.5f);
                    return;
                }
                if (current() == "MovieState") {
                    if (++mWait % 30 == 0 && GameStateManager::getInstance()->getMovieState()->takesClicks())
                        click(ZK::Vector2(400.0f, 300.0f));
                    return;
                }
                for (const auto& [window, name] : kButtons)
                    if (ZK::UIWidget* root = shownWidget(window)) {
                        ZK::UIWidget* button = root->findChild(name);
                        ZK::Vector2 at;
                        if (button != nullptr && button->isInteractive() && hitCentre(button, &at)) {
                            click(at);
                            return;
                        }
                    }
            });
    }

    int mWait = 0;

    // Moves or seconds left, as the limit's panel counts them.
    float limitLeft() const
    {
        LimitHelper* limit = mode->getLimitHelper();
        if (auto* moves = dynamic_cast<MoveLimitHelper*>(limit))
            return static_cast<float>(moves->getMovesLeft());
        if (auto* timer = dynamic_cast<TimerHelper*>(limit))
            return timer->getTimeLeft();
        return 0.0f;
    }

    struct Play
    {
        bool won = false;
        int clicks = 0;
        // At the frame the goals were met (the end for a score-only level).
        float left = 0.0f;
        int score = 0;
    };

    // Plays the current level until its win or fail window shows.
    Play playLevel()
    {
        Play play;
        bool goalsMet = false;
        for (int i = 0; i < 40000 && !ZKTest::waitsGaveUp(); ++i) {
            GoalsHelper* goals = mode->getGoalsHelper();
            if (!goalsMet && goals != nullptr && !goals->isScoreOnly() && goals->isComplete()) {
                goalsMet = true;
                play.left = limitLeft();
            }
            if (shownWidget("WinLevelWindow") != nullptr) {
                play.won = true;
                break;
            }
            if (shownWidget("NomovesLevelWindow") != nullptr || shownWidget("FailLevelWindow") != nullptr)
                break;
            closeInfoLesson();
            if (!fieldReady()) {
                frame();
                continue;
            }
            int size = 0;
            const Point cell = ZKTest::chooseGroup(field(), &size);
            field()->markClickedGroup(false);
            if (size < 2) {
                frame();
                continue;
            }
            ++play.clicks;
            clickCell(cell.x, cell.y);
        }
        if (!goalsMet)
            play.left = limitLeft();
        play.score = mode->getProgressHelper()->getScore();
        return play;
    }
};

TEST_F(ShippedLevelsWonTest, EveryLevelIsWonInMoreThanOneClickAndItsThreeStarScoreIsReached)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // The plays are those of the plain build, which checks them; 90 of them
    // take some twenty minutes under the sanitizers, whose stage plays the
    // whole episode through the play-through already.
    GTEST_SKIP() << "played in the plain build";
#endif
#endif
    // Frames run on the map before each play: the field seeds its chips
    // from the clock as the level loads.
    const int kSeeds[] = {0, 7, 19, 31, 53};
    start(1024, 768);
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    Episode* episode = mode->getEpisode(0);
    int number = 0;
    for (int p = 0; p < episode->getPartCount(); ++p)
        for (int l = 0; l < episode->getPart(p)->getLevelCount(); ++l) {
            ++number;
            SCOPED_TRACE("level " + std::to_string(number));
            std::vector<Play> plays;
            int threeStars = 0;
            for (int seed : kSeeds) {
                // The arrow bonus's lesson (level 7) asks for the bonus to
                // be bought and fired: this player fires none, so it plays
                // level 7 as one who passed it already and sees no lesson.
                // The last level's first win ends the episode on the final
                // movie and the main menu (the play-through's part): it is
                // played as passed too, so each win leads back to the map.
                const bool asPassed = number == kArrowLessonLevel || number == kLevelCount;
                setProgress(number - (asPassed ? 0 : 1), 3 * (number - 1));
                for (int i = 0; i < seed; ++i)
                    frame();
                ASSERT_TRUE(enterLevel(p, l)) << ZKTest::gameActivity();
                threeStars = mode->getCurrentLevel()->getStarScore(2);
                const Play play = playLevel();
                std::cout << "level " << number << " ticks +" << seed << ": " << (play.won ? "won" : "lost")
                          << " in " << play.clicks << " clicks, " << play.left << " left, score " << play.score
                          << " (three stars " << threeStars << ")" << std::endl;
                plays.push_back(play);
                ASSERT_TRUE(leaveLevel()) << ZKTest::gameActivity() << "; shown: " << shownWidgetNames();
            }
            int won = 0;
            int best = 0;
            for (const Play& play : plays) {
                won += play.won ? 1 : 0;
                best = std::max(best, play.score);
                if (play.won)
                    EXPECT_GT(play.clicks, 1) << "won in one click";
            }
            EXPECT_GT(won, 0) << "never won";
            EXPECT_GE(best, threeStars) << "three stars never reached";
        }
    EXPECT_EQ(number, kLevelCount);
}

} // namespace
