#pragma once
#include "dialogs/dialog_window.h"
#include "facebook/facebook_message.h"
#include "game_helpers/limit_helper.h"
#include "lex_binder.h"
#include "modes/mode.h"
#include "movies/movie_state_listener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZK {
class LuaScript;
}
class BonusChipHelper;
class BonusGoldHelper;
class BuyHeartWindow;
class ChainBombHelper;
class ChipGeneratorHelper;
class ChipUpHelper;
class CutscenesWindow;
class FailLevelWindow;
class FriendPassedWnd;
class GameField;
class GameLevel;
class IngameMenuWindow;
class NomovesLevelWindow;
class PassiveBonusHelper;
class PlayLevelWindow;
class WinLevelWindow;
class GoalsHelper;
class IceHelper;
class MainModeMapState;
class ProgressHelper;
class ScoreTextHelper;

// One level of the main mode: its file, scenes, title, star thresholds and
// the player's best score on it.
class LevelInfo
{
public:
    using Result = std::pair<uint64_t, int32_t>; // user id, score

    // Reads the level entry that is the current table of `script`; `previous`
    // is the last level read of the same part (null for the part's first),
    // whose backgrounds an entry without its own takes.
    LevelInfo(ZK::LuaScript& script, const LevelInfo* previous, const std::string& suffix);

    int getId() const { return mId; }
    const std::string& getFile() const { return mFile; }
    // The resource id of the level's Lua file.
    std::string getResourceId() const { return mFile + mSuffix + "_lua"; }
    const std::string& getTitle() const { return mTitle; }
    // True when the title is a text key to localise.
    bool isTitleKey() const { return mTitleIsKey; }
    const std::string& getBack1() const { return mBack1; }
    const std::string& getBack2() const { return mBack2; }
    const std::string& getMovieScene() const { return mMovieScene; }
    bool hasMovie() const { return !mMovieScene.empty(); }
    int32_t getScore() const { return mBestScore; }
    bool isPassed() const { return mPassed; }
    int32_t getStarScore(int index) const;
    // The number of leading thresholds `score` reaches (0..3); -1 asks for the
    // best score.
    int getStars(int32_t score = -1) const;
    // Passes the level with `score`, keeping the better of it and the best.
    void setPassed(int32_t score);
    // Back to unplayed: not passed, best score 0.
    void clear();
    // The saved state read back from the mode's blob.
    void restore(bool passed, int32_t bestScore);
    // Reads the star thresholds from the level file again (defaults 500,
    // 1000, 2000 for those it does not give).
    void readStarThresholds();

    // The friends' results for the result lists, the player's own among them,
    // highest score first; at most `n` friends.
    std::vector<Result> getFriendsResults(int n) const;
    // The friends standing at this level (a result of 0).
    std::vector<Result> getFriendsAtLevel() const;
    std::vector<Result> getFriendScores() const { return {}; }

private:
    int mId = 0;
    std::string mFile;
    std::string mSuffix;
    bool mPassed = false;
    std::string mTitle;
    bool mTitleIsKey = false;
    std::string mBack1;
    std::string mBack2;
    std::string mMovieScene;
    int32_t mBestScore = 0;
    int32_t mStarScores[3] = {500, 1000, 2000};
};

// An area of an episode's map behind a blocker, made of levels.
class EpisodePart
{
public:
    EpisodePart(ZK::LuaScript& script, const std::string& suffix);
    ~EpisodePart();
    EpisodePart(const EpisodePart&) = delete;
    EpisodePart& operator=(const EpisodePart&) = delete;

    int getId() const { return mId; }
    int getLevelCount() const { return static_cast<int>(mLevels.size()); }
    LevelInfo* getLevel(int index) const { return mLevels[index]; }
    const std::string& getOpenMarker() const { return mOpenMarker; }
    bool isLocked() const { return mLocked; }
    void unlock() { mLocked = false; }
    void lock() { mLocked = true; }
    // Every level passed (true for a part without levels).
    bool isCompleted() const;

private:
    std::vector<LevelInfo*> mLevels;
    std::string mOpenMarker;
    bool mLocked = true;
    int mId = 0;
};

// One map scene of the main mode, made of parts.
class Episode
{
public:
    Episode(ZK::LuaScript& script, const std::string& suffix);
    ~Episode();
    Episode(const Episode&) = delete;
    Episode& operator=(const Episode&) = delete;

    int getId() const { return mId; }
    int getPartCount() const { return static_cast<int>(mParts.size()); }
    EpisodePart* getPart(int index) const { return mParts[index]; }
    const std::string& getMapScene() const { return mMapScene; }
    // Every part completed and unlocked.
    bool isCompleted() const;

private:
    std::vector<EpisodePart*> mParts;
    std::string mMapScene;
    int mId = 0;
};

// Turns the wave chips of the field after every move: vertical waves become
// horizontal, horizontal and diagonal ones vertical (the super waves alike).
// The level stays locked from the move until the field's tasks have ended
// and the chips have turned.
class RotateWaveHelper : public GameHelper
{
public:
    // Nothing for an empty group.
    void onMove(const std::vector<ChipInfo>& group, const Point& cell);
    void update(float dt) override;
    // The waves turn, and the level is free again, as soon as the move's
    // tasks have ended, before the next click is read.
    void releaseEndedHold() override { update(0.0f); }
    bool isPending() const { return mPending; }

private:
    bool mPending = false;
};

// The game's mode: a fixed tree of episodes, parts and levels read from
// "main_mode_lua", the player's progress through it and the rules of its
// levels.
class MainMode : public Mode, public DialogWindowListener, public LimitHelperListener, public MovieStateListener,
                 public FacebookMessageListener
{
public:
    explicit MainMode(const std::string& suffix);
    ~MainMode() override;
    MainMode(const MainMode&) = delete;
    MainMode& operator=(const MainMode&) = delete;

    int getEpisodeCount() const { return static_cast<int>(mEpisodes.size()); }
    Episode* getEpisode(int index) const { return mEpisodes[index]; }
    LevelInfo* findLevelById(int id) const;
    // The level at the current position.
    LevelInfo* getPositionLevel() const;
    // The level chosen to play (null before one is chosen) and its file's
    // resource id.
    LevelInfo* getCurrentLevel() const { return mLevel; }
    const std::string& getLevelResourceId() const { return mLevelResourceId; }
    bool isCurrentLevelPassed() const;
    // Makes the level current, gives the level state this mode and plays it;
    // indexes outside the tree choose nothing.
    void selectLevel(int episode, int part, int level);
    // A new attempt at the current level: the level state is requested.
    void playLevel();
    bool isProgressed() const { return mProgressed; }
    int getCurrentEpisode() const { return mCurrentEpisode; }
    int getCurrentPart() const { return mCurrentPart; }
    int getCurrentLevelIndex() const { return mCurrentLevel; }
    int getLives() const { return mLives; }
    // One more life, never more than five.
    void addLife();
    // Seconds until a life comes back: -1 with all five lives, else 1200
    // less the time since the last life was stamped, at least 0. Lives above
    // five (read from a blob) are brought back to five first.
    int32_t getLifeRestoreTime();
    int32_t getLifeRestoreTimeAt(int64_t now);
    // Seconds since 1970 when the last life was stamped; only ever loaded.
    int64_t getLastLifeTime() const { return mLastLifeTime; }
    const std::string& getSuffix() const { return mSuffix; }

    // Recomputes the current position: the first level not passed in the
    // first part not completed, or the last level of all.
    void updatePosition();
    // No part open behind a locked one: a part after a locked part is locked
    // and its levels are cleared.
    void normalizeLocks();
    // Reads the star thresholds of every level again.
    void reloadAllLevels();

    void reset(bool progressOnly) override;
    // Another attempt at the current level.
    void returnToLevel() override { playLevel(); }
    void save(AE::DataStream& stream) override;
    void load(AE::DataStream& stream) override;
    bool isLevelStarted() override { return mLevelStarted; }

    // Makes this the current mode: registers the command "newGame" (the
    // first activation's registration is kept), lays the level interface
    // out, then shows the map to a player who has progressed, else the intro.
    void activate() override;
    // Leaves no current mode.
    void deactivate() override;
    // The episode map.
    void goToMap();
    // Nothing before the tutorial has heard that the attempt began: the menu
    // button does nothing during the limit's intro.
    void showIngameMenu() override;

    // The level helpers of the current attempt (null outside a level): 1 the
    // move limit, 2 the time limit, 4 the boosters panel, 5 the ice helper,
    // 6 the passive bonuses, any other kind null.
    GameHelper* getHelper(int kind) override;
    // The limit helper when it counts moves, else null.
    MoveLimitHelper* getMoveLimitHelper() const;
    LimitHelper* getLimitHelper() const { return mLimit.get(); }
    GoalsHelper* getGoalsHelper() const { return mGoals.get(); }
    ProgressHelper* getProgressHelper() const { return mProgress.get(); }
    ScoreTextHelper* getScoreTextHelper() const { return mScoreText.get(); }
    RotateWaveHelper* getRotateWaveHelper() const { return mRotateWave.get(); }
    // The bonus-chip fusion: null outside a level and in the levels loaded
    // before the player first won one.
    BonusChipHelper* getBonusChipHelper() const { return mBonusChip.get(); }
    // The boosters panel (helper kind 4).
    BonusGoldHelper* getBonusPanel() const { return mBonusPanel.get(); }
    // The passive bonuses bought for the level: null outside a level.
    PassiveBonusHelper* getPassiveBonusHelper() const { return mPassive.get(); }
    // The freezers' helper: null outside a level.
    IceHelper* getIceHelper() const { return mIce.get(); }
    // The chain bombs, the chip generators and the rising chips (null
    // outside a level).
    ChainBombHelper* getChainBombHelper() const { return mChainBomb.get(); }
    ChipGeneratorHelper* getChipGeneratorHelper() const { return mChipGenerator.get(); }
    ChipUpHelper* getChipUpHelper() const { return mChipUp.get(); }
    // Moves added to the next move-limited level, then cleared.
    int32_t getExtraMoves() const { return mExtraMoves; }
    void setExtraMoves(int32_t moves) { mExtraMoves = moves; }

    // Builds the helpers (once per stay in the level state) and reads the
    // level's goals and limit from its table "GameField".
    void loadLevel(ZK::LuaState& level) override;
    // Sets the helpers up for a new attempt once the field is loaded.
    void prepareLevel() override;
    // Places the helpers at the level scene's anchors of the orientation the
    // level shows; nothing before the helpers exist.
    void layoutInterface(int orientation) override;
    // Entering the level state shows the current level's scenes and starts
    // it; leaving it deletes the helpers.
    void onStateEntered(const std::string& stateName) override;
    void onStateLeft(const std::string& stateName) override;
    // The field's appearance has ended: the attempt begins with the limit's
    // intro (or at once without a limit).
    void beginLevel() override;

    // The intro or a level's cut-scene has ended: the map comes next.
    void onMovieFinished() override;
    // The social layer closed its session: the profile forgets its friends
    // and the episode map its requests. Incoming requests are shown by the
    // map, which takes them once it is among the mode's states; a session
    // opened while the map exists asks for them at once. Other messages are
    // not the mode's.
    void onFacebookMessage(const FacebookMessage& message) override;

    void onLimitReady() override;
    void onCountdownStarted() override;
    // A whole second less on a timed level is a step of the chain bombs.
    void onLimitChanged(int oldValue, int newValue) override;

    // The fusion helper's answer when it exists: true when it took the group.
    bool onGroupClicked(const Point& cell, const std::vector<Chip*>& group) override;
    void onMoveMade(const std::vector<ChipInfo>& group, const Point& cell) override;
    // True when a helper dealt with the field's hit on `neighbour` itself:
    // the ice helper breaks ice and freezers, then the generator helper
    // breaks stuff chips.
    bool isChipBlocked(Chip* chip, Chip* neighbour) override;
    void onChipDestroyed(const ChipInfo& info) override;
    void addChipScore(const BehaviorInfo& info, Chip* chip) override;
    void onTileDestroyed(const Cell& cell) override;

    // The player has scored or the countdown has run in this attempt.
    bool isStarted() const { return mStarted; }
    // The tutorial has been told that this attempt began.
    bool isBeginEventSent() const { return mBeginEventSent; }
    // A passive bonus runs, or what it set off is still at work on the field
    // and the player has not clicked since: points scored now are not the
    // player's.
    bool isPassiveBonusAtWork() const;

    // Every frame of the level: whether the level is lost, stuck or won; a
    // won level is played out and booked.
    void update(float dt) override;
    // No group can be clicked: the field is shown stuck and shuffled,
    // unless the limit has run out.
    void checkLevelEnd() override;
    void onEffectPlayed(GameLevelEffect effect) override;
    // One automatic click on the largest group, once the field has rested.
    void autoPlayStep();
    // Detonates the first special chip left on the field; false when none is.
    bool triggerNextBonusChip();
    // The silver of the last won level.
    int32_t getReward() const { return mReward; }
    bool isAutoPlay() const { return mAutoPlay; }
    bool isWinEffectPlayed() const { return mWinEffectPlayed; }
    bool isLimitEndShown() const { return mLimitEndShown; }
    bool isNoPossibleMovesShown() const { return mNoPossibleMovesShown; }
    // The episode map, told of a won level's awards; null until the mode
    // has made its states.
    MainModeMapState* getMapState() const { return mMapState; }
    // Makes the episode map ("MainModeMap") and adds it to the game-state
    // manager, which owns it from then on; once. Without a manager (a tool,
    // a test) no map is made, and a name already taken keeps its state.
    void createStates() override;
    // The map state is going (the manager deletes its states before the
    // modes): the mode forgets it.
    void onMapStateDeleted(const MainModeMapState* state)
    {
        if (mMapState == state)
            mMapState = nullptr;
    }

    // Routes the player after each level dialog has closed.
    void onHidden(DialogWindow* dialog) override;
    // The level dialogs, from the activation to the deactivation (null
    // outside it).
    WinLevelWindow* getWinWindow() const { return mWinWindow; }
    FriendPassedWnd* getFriendPassedWindow() const { return mFriendPassedWindow; }
    FailLevelWindow* getFailWindow() const { return mFailWindow; }
    NomovesLevelWindow* getNomovesWindow() const { return mNomovesWindow; }
    IngameMenuWindow* getIngameMenu() const { return mIngameMenu; }
    PlayLevelWindow* getPlayLevelWindow() const { return mPlayLevelWindow; }
    CutscenesWindow* getCutscenesWindow() const { return mCutscenesWindow; }
    // Not listened to by the mode: whoever opens it for a player without a
    // life adds the mode as its listener, and the mode routes its closing.
    BuyHeartWindow* getBuyHeartWindow() const { return mBuyHeartWindow; }
    // The number of levels of all episodes.
    int getLevelCount() const;

private:
    class RunTimerTask;

    void loadTree();
    // Reads the saved parts of `episode` (null: skips them, as it skips the
    // parts and levels beyond the content).
    void loadParts(AE::DataStream& stream, Episode* episode, int32_t savedCount, int32_t version);
    void loadLevels(AE::DataStream& stream, EpisodePart* part, int32_t savedCount);
    bool isLevelIndex(int episode, int part, int level) const;
    // The level state of the game-state manager (null without one).
    GameLevel* getLevelState() const;
    int currentOrientation() const;
    void postBeginEvent();
    // Chip goals met: the level locks until its end is played.
    void lockWhenGoalsComplete();
    // The level state's field, or null.
    GameField* getField() const;
    // The level's first star threshold (0 without a level).
    int32_t firstThreshold() const;
    bool isLimitExhausted() const { return mLimit != nullptr && mLimit->isExhausted(); }
    // The level's goals are met: a score-only level once its limit is
    // exhausted (without a limit at once) with the first threshold reached.
    bool isWon() const;
    // Books a won level: unlocks, best score, stars, silver and a life.
    void bookWin();
    void onWinWindowHidden(int result);
    void onNomovesWindowHidden(int result);
    // The episode map has loaded (it then starts the level its play dialog offered).
    bool isMapLoaded() const;
    // Gives every level dialog back to the dialog manager.
    void releaseDialogs();

    std::string mSuffix;
    std::string mLevelResourceId;
    std::vector<Episode*> mEpisodes;
    LevelInfo* mLevel = nullptr;
    bool mProgressed = false;
    int mCurrentEpisode = 0;
    int mCurrentPart = 0;
    int mCurrentLevel = 0;
    uint32_t mLives = 5;
    int64_t mLastLifeTime = 0;
    bool mLevelStarted = false;
    int32_t mExtraMoves = 0;
    bool mAutoPlay = false;
    bool mNoPossibleMovesShown = false;
    bool mBeginEventSent = false;
    // A passive bonus ran and what it set off (the blasts of the bonus chips
    // it took) is still at work: points scored meanwhile are not the player's.
    bool mPassiveAftermath = false;
    bool mLevelWasPassed = false;
    bool mWinEffectPlayed = false;
    bool mLimitEndShown = false;
    bool mStarted = false;
    std::unique_ptr<GoalsHelper> mGoals;
    std::unique_ptr<ProgressHelper> mProgress;
    std::unique_ptr<BonusChipHelper> mBonusChip;
    std::unique_ptr<LimitHelper> mLimit;
    std::unique_ptr<ScoreTextHelper> mScoreText;
    std::unique_ptr<RotateWaveHelper> mRotateWave;
    std::unique_ptr<BonusGoldHelper> mBonusPanel;
    std::unique_ptr<PassiveBonusHelper> mPassive;
    std::unique_ptr<IceHelper> mIce;
    std::unique_ptr<ChainBombHelper> mChainBomb;
    std::unique_ptr<ChipGeneratorHelper> mChipGenerator;
    std::unique_ptr<ChipUpHelper> mChipUp;
    // Made by the mode's states and owned by the game-state manager.
    MainModeMapState* mMapState = nullptr;
    int32_t mReward = 0;
    // The level dialogs: made by the activation, released (never deleted)
    // by the deactivation; the dialog manager frees them.
    WinLevelWindow* mWinWindow = nullptr;
    FailLevelWindow* mFailWindow = nullptr;
    NomovesLevelWindow* mNomovesWindow = nullptr;
    FriendPassedWnd* mFriendPassedWindow = nullptr;
    IngameMenuWindow* mIngameMenu = nullptr;
    PlayLevelWindow* mPlayLevelWindow = nullptr;
    CutscenesWindow* mCutscenesWindow = nullptr;
    BuyHeartWindow* mBuyHeartWindow = nullptr;
    // The command "newGame"; unregistered when the mode goes, so it never
    // calls into a deleted mode.
    ZK::LexCommandHolder mCommands;
};
