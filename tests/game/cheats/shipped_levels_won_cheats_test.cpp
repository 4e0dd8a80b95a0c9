// Every level of the demo episode played from its start by the player who
// reads the goals (support/goal_player.h, the play-through's player), a few
// times on different clock ticks, so that the field deals other chips: each
// level is won, none in one click (the clicks the game took up to the frame
// the goals were met), and a won play reaches its three-star score. No bonus
// is bought or fired and no developer key is pressed: every move is a click
// on a cell of the field, through the game.
//
// Each play prints a line (its clicks, the moves or seconds left when the
// goals were met, the score and the three-star score); docs/levels.md keeps
// the figures of a run.
#include "game/cheats/shipped_level_play.h"
#include "support/goal_player.h"

#include "game_helpers/bonuses/bonus_chip_helper.h"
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

// The first level with one goal, a wall over the middle of the three red
// chips on the bottom row (the first lesson's group): the click on them
// meets the goals.
constexpr const char* kFirstClickWinLevel = R"(GameField = {
  stars = { 600, 1200, 2400 },
  LevelLimit = 20,
  LevelGoals = { 1 },
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
  Grid = {},
  Chips = {
    { Type = "Wall", PosX = 5, PosY = 11 },
    { Type = "Simple_R", PosX = 4, PosY = 12 }, { Type = "Simple_R", PosX = 5, PosY = 12 },
    { Type = "Simple_R", PosX = 6, PosY = 12 },
    { Type = "Simple_Y", PosX = 3, PosY = 12 }, { Type = "Simple_G", PosX = 7, PosY = 12 },
    { Type = "Simple_B", PosX = 4, PosY = 11 }, { Type = "Simple_Y", PosX = 6, PosY = 11 },
  },
}
)";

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
        // The player's clicks the game took as moves, up to the frame the
        // goals were met (the whole play on a score-only level).
        int clicks = 0;
        // Moves or seconds left once the goals were met and the move that
        // met them was counted (at the end on a score-only level or when
        // the goals were never met).
        float left = 0.0f;
        // On a level with a move limit, the moves it had counted by then;
        // -1 on a timed level.
        int moves = -1;
        int score = 0;
        // What the watch of the play has seen so far.
        bool goalsMet = false;
        bool leftRead = false;
        int movesAtStart = 0;
    };

    // A play of the entered level, before its first click.
    Play startPlay() const
    {
        Play play;
        if (auto* moves = dynamic_cast<MoveLimitHelper*>(mode->getLimitHelper()))
            play.movesAtStart = moves->getMovesLeft();
        return play;
    }

    void readLeft(Play& play) const
    {
        play.left = limitLeft();
        if (dynamic_cast<MoveLimitHelper*>(mode->getLimitHelper()) != nullptr)
            play.moves = play.movesAtStart - static_cast<int>(play.left);
        play.leftRead = true;
    }

    // Looks at the play before a frame: the goals met, and the limit once
    // the move that met them has been counted (a group fused into a bonus
    // chip is counted when the bonus chip has formed). True once the win or
    // fail window shows.
    bool playEnded(Play& play) const
    {
        GoalsHelper* goals = mode->getGoalsHelper();
        if (!play.goalsMet && goals != nullptr && !goals->isScoreOnly() && goals->isComplete())
            play.goalsMet = true;
        BonusChipHelper* fusion = mode->getBonusChipHelper();
        if (play.goalsMet && !play.leftRead && (fusion == nullptr || !fusion->isFusing()))
            readLeft(play);
        play.won = shownWidget("WinLevelWindow") != nullptr;
        return play.won || shownWidget("NomovesLevelWindow") != nullptr || shownWidget("FailLevelWindow") != nullptr;
    }
    // The limit (when the goals were never met) and the score at the end.
    void endPlay(Play& play) const
    {
        if (!play.leftRead)
            readLeft(play);
        play.score = mode->getProgressHelper()->getScore();
    }

    // Clicks the cell of a group through the game. The click counts when
    // the goals were not met before it and the game took it as a move: the
    // clicked chip left its cell, or the group began to fly into a bonus
    // chip (a click the game drops, on a locked level or once the time is
    // up, leaves the chip where it was).
    void clickGroup(Play& play, const Point& cell)
    {
        const Cell* at = field()->getCell(cell.x, cell.y);
        const Chip* clicked = at != nullptr ? at->mChip : nullptr;
        const uint64_t serial = clicked != nullptr ? clicked->getSerial() : 0;
        const bool goalsMetBefore = play.goalsMet;
        BonusChipHelper* fusion = mode->getBonusChipHelper();
        const bool fusingBefore = fusion != nullptr && fusion->isFusing();
        clickCell(cell.x, cell.y);
        const bool fuses = !fusingBefore && fusion != nullptr && fusion->isFusing();
        // A chip still linked in a cell is live: its serial may be read.
        const bool taken =
            clicked != nullptr && (at->mChip != clicked || at->mChip->getSerial() != serial || fuses);
        if (taken && !goalsMetBefore)
            ++play.clicks;
    }

    // A level of the episode, its plays and what they are judged against.
    struct LevelPlays
    {
        int number = 0;
        int part = 0;
        int index = 0;
        int threeStars = 0;
        bool scoreOnly = false;
        std::vector<Play> plays;
    };

    // Plays the level from its start, the map left `seed` frames before,
    // and goes back to the map.
    void playOnce(LevelPlays& level, int seed)
    {
        // The arrow bonus's lesson (level 7) asks for the bonus to be bought
        // and fired: this player fires none, so it plays level 7 as one who
        // passed it already and sees no lesson. The last level's first win
        // ends the episode on the final movie and the main menu (the
        // play-through's part): it is played as passed too, so each win
        // leads back to the map.
        const bool asPassed = level.number == kArrowLessonLevel || level.number == kLevelCount;
        setProgress(level.number - (asPassed ? 0 : 1), 3 * (level.number - 1));
        for (int i = 0; i < seed; ++i)
            frame();
        ASSERT_TRUE(enterLevel(level.part, level.index)) << ZKTest::gameActivity();
        level.threeStars = mode->getCurrentLevel()->getStarScore(2);
        level.scoreOnly = mode->getGoalsHelper() != nullptr && mode->getGoalsHelper()->isScoreOnly();
        const Play play = playLevel();
        std::cout << "level " << level.number << " ticks +" << seed << ": " << (play.won ? "won" : "lost") << ", "
                  << play.clicks << (play.goalsMet ? " clicks to the goals, " : " clicks, ") << play.left
                  << " left, score " << play.score << " (three stars " << level.threeStars << ")" << std::endl;
        if (play.moves >= 0)
            EXPECT_EQ(play.clicks, play.moves) << "ticks +" << seed << ": clicks against the limit's moves";
        level.plays.push_back(play);
        ASSERT_TRUE(leaveLevel()) << ZKTest::gameActivity() << "; shown: " << shownWidgetNames();
    }

    // Plays the current level until its win or fail window shows.
    Play playLevel()
    {
        Play play = startPlay();
        for (int i = 0; i < 40000 && !ZKTest::waitsGaveUp(); ++i) {
            if (playEnded(play))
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
            clickGroup(play, cell);
        }
        endPlay(play);
        return play;
    }
};

TEST_F(ShippedLevelsWonTest, EveryLevelIsWonInMoreThanOneClickAndItsThreeStarScoreIsReached)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // The plays are those of the plain build, which checks them; 120 of them
    // take some twenty-five minutes under the sanitizers, whose stage plays
    // the whole episode through the play-through already.
    GTEST_SKIP() << "played in the plain build";
#endif
#endif
    // Frames run on the map before each play: the field seeds its chips
    // from the clock as the level loads.
    const int kSeeds[] = {0, 7, 19, 31, 53};
    // A score-only level's score is made by the player's clicks alone (no
    // goals end the play, no moves are played out after them), so its three
    // stars lie within this player's scores, reached by one play in five or
    // six: it is played fifteen times more, so that its verdict does not
    // hang on five deals. These plays come after all the others, whose
    // chips, dealt from the clock, they would change.
    const int kScoreOnlySeeds[] = {2, 3, 5, 11, 13, 17, 23, 29, 37, 41, 43, 47, 59, 61, 67};
    start(1024, 768);
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    Episode* episode = mode->getEpisode(0);
    std::vector<LevelPlays> levels;
    for (int p = 0; p < episode->getPartCount(); ++p)
        for (int l = 0; l < episode->getPart(p)->getLevelCount(); ++l) {
            LevelPlays& level = levels.emplace_back();
            level.number = static_cast<int>(levels.size());
            level.part = p;
            level.index = l;
            SCOPED_TRACE("level " + std::to_string(level.number));
            for (int seed : kSeeds)
                ASSERT_NO_FATAL_FAILURE(playOnce(level, seed));
        }
    for (LevelPlays& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        if (level.scoreOnly)
            for (int seed : kScoreOnlySeeds)
                ASSERT_NO_FATAL_FAILURE(playOnce(level, seed));
    }
    for (const LevelPlays& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        // A lost play earns no stars: the best score is a won play's.
        int won = 0;
        int best = 0;
        for (const Play& play : level.plays) {
            if (!play.won)
                continue;
            ++won;
            best = std::max(best, play.score);
            EXPECT_GT(play.clicks, 1) << "won in one click";
        }
        EXPECT_GT(won, 0) << "never won";
        if (won > 0)
            EXPECT_GE(best, level.threeStars) << "three stars never reached in a won play";
    }
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(kLevelCount));
}

TEST_F(ShippedLevelsWonTest, APlayWonByItsFirstClickCountsOneClickThoughThePlayerClicksOnBeforeTheWindow)
{
    start(1024, 768, mediaWithFile("levels/level_1.lua", kFirstClickWinLevel));
    mode = ZKTest::enterMainModeMap([&] { frame(); });
    ASSERT_NE(mode, nullptr);
    // Passed: no lesson holds the clicks.
    setProgress(1, 3);
    ASSERT_TRUE(enterLevel(0, 0)) << ZKTest::gameActivity();
    Play play = startPlay();
    ASSERT_TRUE(framesUntil([&] { return playEnded(play) || fieldReady(); }, 900)) << ZKTest::gameActivity();
    clickGroup(play, Point(4, 12));
    ASSERT_TRUE(framesUntil([&] { return playEnded(play) || play.goalsMet; }, 900)) << ZKTest::gameActivity();
    ASSERT_EQ(shownWidget("WinLevelWindow"), nullptr) << "the window came as the goals were met";

    // Another group, clicked before the window shows.
    int size = 0;
    const Point next = ZKTest::chooseGroup(field(), &size);
    field()->markClickedGroup(false);
    ASSERT_GE(size, 2);
    clickGroup(play, next);
    ASSERT_TRUE(framesUntil([&] { return playEnded(play); }, 20000))
        << ZKTest::gameActivity() << "; shown: " << shownWidgetNames();
    endPlay(play);
    EXPECT_TRUE(play.won);
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(play.moves, 1) << "the moves the limit counted by the goals";
}

} // namespace
