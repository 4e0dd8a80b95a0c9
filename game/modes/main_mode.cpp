#include "modes/main_mode.h"

#include "alloc_operators.h"
#include "file_system.h"
#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "game_field.h"
#include "task_manager.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/progress_helper.h"
#include "game_helpers/score_text_helper.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/game_event.h"
#include "tutorial/tutorial_manager.h"
#include "lua_script_2.h"
#include "lua_script.h"
#include "mesh_anim/marketing_tools.h"
#include "remote_storage.h"
#include "report_assert.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

const char* const kTreeResourceId = "main_mode_lua";
const int32_t kDefaultStarScores[3] = {500, 1000, 2000};
const uint32_t kMaxLives = 5;
// A life comes back this many seconds after the last one was stamped.
const int64_t kLifeRestoreSeconds = 1200;

// Ids in load order over the whole tree; a new main mode counts from 0 again.
int sNextLevelId = 0;
int sNextPartId = 0;
int sNextEpisodeId = 0;

// The marketing events of the level flow.
constexpr int kMarketingLevelLoaded = 3;
constexpr int kMarketingLevelBegun = 7;

void reportMarketing(int number, const MarketingTools::Params& params = {})
{
    if (MarketingTools::hasInstance())
        MarketingTools::getInstance()->reportEvent(number, params);
}

uint64_t playerUserId()
{
    if (!GameProperties::hasInstance())
        return 0;
    return GameProperties::getInstance()->getProfile()->getUserId().getValue();
}

std::map<uint64_t, int32_t> remoteResults(const LevelInfo& level)
{
    if (!RemoteStorage::hasInstance())
        return {};
    return RemoteStorage::getInstance()->getLevelResults(level);
}

} // namespace

// ---------------------------------------------------------------- LevelInfo

LevelInfo::LevelInfo(ZK::LuaScript& script, const LevelInfo* previous, const std::string& suffix)
    : mId(sNextLevelId++), mSuffix(suffix)
{
    script.getString("file", &mFile);
    script.getString("back1", &mBack1);
    script.getString("back2", &mBack2);
    script.getString("movieScene", &mMovieScene);
    if (!script.getString("title", &mTitle)) {
        mTitle = mFile;
    } else if (!mTitle.empty() && mTitle[0] == '#') {
        mTitle.erase(0, 1);
        mTitleIsKey = true;
    }
    if (previous != nullptr) {
        if (mBack1.empty())
            mBack1 = previous->mBack1;
        if (mBack2.empty())
            mBack2 = previous->mBack2;
    }
    readStarThresholds();
}

void LevelInfo::readStarThresholds()
{
    std::copy(std::begin(kDefaultStarScores), std::end(kDefaultStarScores), mStarScores);
    ZK::LuaScript level;
    if (!level.load(getResourceId(), "default"))
        return;
    if (!level.openTable("GameField"))
        return;
    if (level.openTable("stars")) {
        int filled = 0;
        for (ZK::LuaScript::Iterator it = level.begin(); it != level.end(); ++it) {
            int value = 0;
            level.toInt(&value);
            if (filled < 3)
                mStarScores[filled++] = value;
        }
        level.closeTable();
    }
    level.closeTable();
}

int32_t LevelInfo::getStarScore(int index) const
{
    if (index < 0 || index > 2)
        return 0;
    return mStarScores[index];
}

int LevelInfo::getStars(int32_t score) const
{
    if (score == -1)
        score = mBestScore;
    int stars = 0;
    while (stars < 3 && score >= mStarScores[stars])
        ++stars;
    return stars;
}

void LevelInfo::setPassed(int32_t score)
{
    mBestScore = std::max(mBestScore, score);
    mPassed = true;
}

void LevelInfo::clear()
{
    mPassed = false;
    mBestScore = 0;
}

std::vector<LevelInfo::Result> LevelInfo::getFriendsResults(int n) const
{
    const uint64_t self = playerUserId();
    const std::map<uint64_t, int32_t> results = remoteResults(*this);
    int32_t ownScore = 0;
    auto own = results.find(self);
    if (own != results.end()) {
        ownScore = own->second;
        --n;
    }
    std::vector<Result> list;
    for (const auto& [user, score] : results)
        if (score > 0 && user != self)
            list.emplace_back(user, score);
    if (static_cast<int>(list.size()) > std::max(n, 0))
        list.resize(std::max(n, 0));
    if (self != 0)
        list.emplace_back(self, ownScore);
    std::sort(list.begin(), list.end(), [](const Result& a, const Result& b) { return a.second > b.second; });
    return list;
}

std::vector<LevelInfo::Result> LevelInfo::getFriendsAtLevel() const
{
    const uint64_t self = playerUserId();
    std::vector<Result> list;
    for (const auto& [user, score] : remoteResults(*this))
        if (score == 0 && user != self)
            list.emplace_back(user, score);
    return list;
}

// -------------------------------------------------------------- EpisodePart

EpisodePart::EpisodePart(ZK::LuaScript& script, const std::string& suffix) : mId(sNextPartId++)
{
    if (script.openTable("levels")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!script.openIteratedTable())
                continue;
            const LevelInfo* previous = mLevels.empty() ? nullptr : mLevels.back();
            mLevels.push_back(ZK_NEW LevelInfo(script, previous, suffix));
            script.closeTable();
        }
        script.closeTable();
    }
    script.getString("openMarker", &mOpenMarker);
}

EpisodePart::~EpisodePart()
{
    for (LevelInfo* level : mLevels)
        delete level;
}

bool EpisodePart::isCompleted() const
{
    return std::all_of(mLevels.begin(), mLevels.end(), [](const LevelInfo* level) { return level->isPassed(); });
}

// ------------------------------------------------------------------ Episode

Episode::Episode(ZK::LuaScript& script, const std::string& suffix) : mId(sNextEpisodeId++)
{
    script.getString("mapScene", &mMapScene);
    if (script.openTable("parts")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!script.openIteratedTable())
                continue;
            mParts.push_back(ZK_NEW EpisodePart(script, suffix));
            script.closeTable();
        }
        script.closeTable();
    }
    if (mId == 0 && !mParts.empty())
        mParts.front()->unlock();
}

Episode::~Episode()
{
    for (EpisodePart* part : mParts)
        delete part;
}

bool Episode::isCompleted() const
{
    return std::all_of(mParts.begin(), mParts.end(),
                       [](const EpisodePart* part) { return part->isCompleted() && !part->isLocked(); });
}

// ----------------------------------------------------------------- MainMode

MainMode::MainMode(const std::string& suffix) : mSuffix(suffix)
{
    sNextLevelId = 0;
    sNextPartId = 0;
    sNextEpisodeId = 0;
    loadTree();
    normalizeLocks();
}

MainMode::~MainMode()
{
    for (Episode* episode : mEpisodes)
        delete episode;
}

void MainMode::loadTree()
{
    ZK::LuaScript script;
    if (!script.load(kTreeResourceId, "default")) {
        std::string detail = script.getLoadError();
        if (ZK::FileSystem::hasInstance())
            detail += "\n" + ZK::FileSystem::getInstance()->describeSearch(kTreeResourceId, "default");
        ZK_FATAL(std::string("Failed to load the main mode's levels\n") + kTreeResourceId + ": " + detail);
    }
    if (!script.openTable("episodes"))
        ZK_FATAL(std::string("Failed to open table\n") + kTreeResourceId + ": it sets no global table 'episodes'");
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            continue;
        mEpisodes.push_back(ZK_NEW Episode(script, mSuffix));
        script.closeTable();
    }
    script.closeTable();

    // The position walk and the level selection index the last part and the
    // last level of every branch: a tree with an empty branch cannot be played.
    if (mEpisodes.empty())
        ZK_FATAL(std::string(kTreeResourceId) + ": 'episodes' holds no episode");
    for (const Episode* episode : mEpisodes) {
        if (episode->getPartCount() == 0)
            ZK_FATAL(std::string(kTreeResourceId) + ": episode " + std::to_string(episode->getId() + 1) +
                     " holds no part");
        for (int p = 0; p < episode->getPartCount(); ++p)
            if (episode->getPart(p)->getLevelCount() == 0)
                ZK_FATAL(std::string(kTreeResourceId) + ": part " + std::to_string(p + 1) + " of episode " +
                         std::to_string(episode->getId() + 1) + " holds no level");
    }
}

LevelInfo* MainMode::findLevelById(int id) const
{
    for (const Episode* episode : mEpisodes)
        for (int p = 0; p < episode->getPartCount(); ++p) {
            const EpisodePart* part = episode->getPart(p);
            for (int l = 0; l < part->getLevelCount(); ++l)
                if (part->getLevel(l)->getId() == id)
                    return part->getLevel(l);
        }
    return nullptr;
}

LevelInfo* MainMode::getPositionLevel() const
{
    return mEpisodes[mCurrentEpisode]->getPart(mCurrentPart)->getLevel(mCurrentLevel);
}

bool MainMode::isCurrentLevelPassed() const
{
    return mLevel != nullptr && mLevel->isPassed();
}

void MainMode::selectLevel(int episode, int part, int level)
{
    // The map hands in indexes of its own buttons: one outside the tree
    // must not index past its vectors.
    if (episode < 0 || episode >= getEpisodeCount())
        return;
    const Episode* chosenEpisode = mEpisodes[episode];
    if (part < 0 || part >= chosenEpisode->getPartCount())
        return;
    const EpisodePart* chosenPart = chosenEpisode->getPart(part);
    if (level < 0 || level >= chosenPart->getLevelCount())
        return;
    mLevel = chosenPart->getLevel(level);
    mLevelResourceId = mLevel->getResourceId();
    if (GameStateManager::hasInstance()) {
        if (auto* levelState = dynamic_cast<GameLevel*>(GameStateManager::getInstance()->findState("GameLevel")))
            levelState->setMode(this);
    }
    playLevel();
}

void MainMode::playLevel()
{
    mLevelStarted = false;
    if (GameStateManager::hasInstance())
        GameStateManager::getInstance()->setState("GameLevel");
}

void MainMode::normalizeLocks()
{
    const EpisodePart* previous = nullptr;
    for (Episode* episode : mEpisodes)
        for (int p = 0; p < episode->getPartCount(); ++p) {
            EpisodePart* part = episode->getPart(p);
            if (previous == nullptr) {
                part->unlock();
            } else if (previous->isLocked()) {
                part->lock();
                for (int l = 0; l < part->getLevelCount(); ++l)
                    part->getLevel(l)->clear();
            }
            previous = part;
        }
}

void MainMode::updatePosition()
{
    mCurrentEpisode = mCurrentPart = mCurrentLevel = 0;
    const int episodeCount = getEpisodeCount();
    for (const Episode* episode : mEpisodes) {
        if (!episode->isCompleted()) {
            mCurrentPart = 0;
            mCurrentLevel = 0;
            for (int p = 0; p < episode->getPartCount(); ++p) {
                const EpisodePart* part = episode->getPart(p);
                if (!part->isCompleted() || part->isLocked()) {
                    mCurrentLevel = 0;
                    for (int l = 0; l < part->getLevelCount() && part->getLevel(l)->isPassed(); ++l)
                        mCurrentLevel = std::min(mCurrentLevel + 1, part->getLevelCount() - 1);
                    break;
                }
                mCurrentPart = std::min(mCurrentPart + 1, episode->getPartCount() - 1);
            }
            break;
        }
        mCurrentEpisode = std::min(mCurrentEpisode + 1, episodeCount - 1);
        const Episode* reached = mEpisodes[mCurrentEpisode];
        mCurrentPart = reached->getPartCount() - 1;
        mCurrentLevel = reached->getPart(mCurrentPart)->getLevelCount() - 1;
    }
    mProgressed = mCurrentEpisode != 0 || mCurrentPart != 0 || mCurrentLevel != 0;
}

void MainMode::reloadAllLevels()
{
    for (Episode* episode : mEpisodes)
        for (int p = 0; p < episode->getPartCount(); ++p) {
            EpisodePart* part = episode->getPart(p);
            for (int l = 0; l < part->getLevelCount(); ++l)
                part->getLevel(l)->readStarThresholds();
        }
}

void MainMode::reset(bool /*progressOnly*/)
{
    mProgressed = false;
    mLives = kMaxLives;
    for (Episode* episode : mEpisodes)
        for (int p = 0; p < episode->getPartCount(); ++p) {
            EpisodePart* part = episode->getPart(p);
            for (int l = 0; l < part->getLevelCount(); ++l)
                part->getLevel(l)->clear();
            part->lock();
        }
    mEpisodes.front()->getPart(0)->unlock();
    updatePosition();
}

void MainMode::activate()
{
    // The level dialogs are made first, when the game has them.

    // Every activation after the first is refused here and its binder
    // deleted: the command keeps calling this same mode.
    mCommands.add("newGame", ZK_NEW ZK::LexBinder<MainMode>(this, &MainMode::playLevel));
    layoutInterface(currentOrientation());
    Mode::activate();

    // The movie state's listener and the cut-scenes dialog come with the
    // movie state.

    if (mProgressed) {
        goToMap();
    } else if (GameStateManager::hasInstance()) {
        // The intro: the request switches nothing while the game has no
        // movie state.
        GameStateManager::getInstance()->setState("MovieState");
    }
}

void MainMode::deactivate()
{
    Mode::deactivate();
}

void MainMode::goToMap()
{
    if (GameStateManager::hasInstance())
        GameStateManager::getInstance()->setState("MainModeMap");
}

void MainMode::showIngameMenu()
{
    // Before the limit's intro has ended the menu button does nothing.
    if (!mBeginEventSent)
        return;
}

void MainMode::addLife()
{
    if (mLives < kMaxLives)
        ++mLives;
}

int32_t MainMode::getLifeRestoreTime()
{
    return getLifeRestoreTimeAt(static_cast<int64_t>(std::time(nullptr)));
}

int32_t MainMode::getLifeRestoreTimeAt(int64_t now)
{
    if (mLives > kMaxLives)
        mLives = kMaxLives;
    if (mLives == kMaxLives)
        return -1;
    // 64-bit sums that wrap (a saved time may be anything), cut to 32 bits.
    const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(mLastLifeTime);
    const auto t = static_cast<int32_t>(static_cast<uint64_t>(kLifeRestoreSeconds) - elapsed);
    return t > 0 ? t : 0;
}

// The mode's blob of the profile file is kept with the lives and the saved
// state; until then the mode writes none and reads none.
void MainMode::save(AE::DataStream& /*stream*/) {}

void MainMode::load(AE::DataStream& /*stream*/) {}

GameLevel* MainMode::getLevelState() const
{
    if (!GameStateManager::hasInstance())
        return nullptr;
    return dynamic_cast<GameLevel*>(GameStateManager::getInstance()->findState("GameLevel"));
}

int MainMode::currentOrientation() const
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0;
}

MoveLimitHelper* MainMode::getMoveLimitHelper() const
{
    return (mLimit != nullptr && mLimit->getType() == 1) ? static_cast<MoveLimitHelper*>(mLimit.get()) : nullptr;
}

GameHelper* MainMode::getHelper(int kind)
{
    if ((kind == 1 || kind == 2) && mLimit != nullptr && mLimit->getType() == kind)
        return mLimit.get();
    if (kind == 4)
        return mBonusPanel.get();
    return nullptr;
}

namespace {

// The level's number at `name` of its table "GameField" as a float (0 when
// it is no number).
float readLimitValue(const ZK::LuaValue& field, const char* name, bool* present)
{
    const ZK::LuaValue value = field.getField(name);
    *present = !value.isNil();
    return value.isNumber() ? value.toFloat() : 0.0f;
}

// A truncated count held within the int range: a level asking for more than
// that must not overflow the counter.
int32_t truncatedCount(float value)
{
    if (!(value == value))
        return 0;
    const double clamped = std::clamp<double>(value, -2147483647.0, 2147483647.0);
    return static_cast<int32_t>(clamped);
}

} // namespace

void MainMode::loadLevel(ZK::LuaState& level)
{
    reportMarketing(kMarketingLevelLoaded);
    GameLevel* state = getLevelState();
    if (mGoals == nullptr) {
        mGoals = std::make_unique<GoalsHelper>("goals_dial_scene_xml");
        mProgress = std::make_unique<ProgressHelper>("score_scene_xml");
        mBonusPanel = std::make_unique<BonusGoldHelper>(mGoals.get());
        mRotateWave = std::make_unique<RotateWaveHelper>();
        mScoreText = std::make_unique<ScoreTextHelper>();
        if (state != nullptr) {
            state->addHelper(mGoals.get());
            state->addHelper(mProgress.get());
            state->addHelper(mBonusPanel.get());
            state->addHelper(mRotateWave.get());
            state->addHelper(mScoreText.get());
        }
    }
    layoutInterface(currentOrientation());
    if (mLevel != nullptr)
        mProgress->setStarScores(mLevel->getStarScore(0), mLevel->getStarScore(1), mLevel->getStarScore(2));
    const int firstThreshold = mLevel != nullptr ? mLevel->getStarScore(0) : 0;
    mGoals->startLevel(firstThreshold);

    lua_State* L = level.getState();
    ZK::LuaStackGuard guard(L);
    mGoals->readLevel(level);
    const ZK::LuaValue field = level.getGlobal("GameField");
    if (!field.isTable())
        return;
    bool present = false;
    float limit = readLimitValue(field, "LevelLimit", &present);
    if (!present)
        limit = readLimitValue(field, "LevelTime", &present);
    if (limit == 0.0f)
        return;
    bool typePresent = false;
    const int32_t limitType = truncatedCount(readLimitValue(field, "LevelLimitType", &typePresent));
    mLimit.reset();
    if (limitType == 0) {
        const int64_t moves = int64_t{truncatedCount(limit)} + mExtraMoves;
        mLimit = std::make_unique<MoveLimitHelper>(
            "limit_helper_ui", "LimitHelper",
            static_cast<int>(std::clamp<int64_t>(moves, INT32_MIN, INT32_MAX)), 0.6f);
        mExtraMoves = 0;
    } else {
        mLimit = std::make_unique<TimerHelper>("limit_helper_ui", "LimitHelper", limit, 1.0f);
    }
    mLimit->addListener(this);
    if (state != nullptr)
        state->addHelper(mLimit.get());
}

void MainMode::prepareLevel()
{
    mAutoPlay = false;
    mNoPossibleMovesShown = false;
    if (mProgress != nullptr)
        mProgress->reset();
    if (mGoals != nullptr) {
        mGoals->reset();
        mGoals->startLevel(mLevel != nullptr ? mLevel->getStarScore(0) : 0);
    }
    if (mBonusPanel != nullptr)
        mBonusPanel->reset();
    mBeginEventSent = false;
    layoutInterface(currentOrientation());
}

void MainMode::layoutInterface(int /*orientation*/)
{
    GameLevel* state = getLevelState();
    if (mProgress == nullptr || state == nullptr)
        return;
    LayoutPlacement placement = state->getLayoutPlacement("score");
    mProgress->setPosition(placement.position);
    mProgress->setPriority(placement.depth);
    placement = state->getLayoutPlacement("goals");
    mGoals->setPosition(placement.position);
    mGoals->setPriority(placement.depth);
    if (mLimit != nullptr) {
        placement = state->getLayoutPlacement("moves");
        mLimit->setUIPosition(placement.position);
        mLimit->setPriority(placement.depth);
        placement = state->getLayoutPlacement("fieldCenter");
        mLimit->setPosition(placement.position);
        mLimit->setPriority(placement.depth);
    }
    if (mBonusPanel != nullptr) {
        placement = state->getLayoutPlacement("bonusPanel");
        mBonusPanel->setPriority(placement.depth);
        mBonusPanel->setPanelPlacement(placement.position, placement.rotation);
    }
}

void MainMode::onStateEntered(const std::string& stateName)
{
    GameLevel* state = getLevelState();
    if (stateName != "GameLevel" || state == nullptr || mLevel == nullptr)
        return;
    state->setBackgroundScene(mLevel->getBack1());
    state->setLevelScene(mLevel->getBack2());
    state->startLevel(mLevelResourceId);
}

void MainMode::onStateLeft(const std::string& stateName)
{
    if (stateName != "GameLevel")
        return;
    // Each helper leaves the level's list as it is deleted; the next level
    // load builds them anew.
    mGoals.reset();
    mProgress.reset();
    mRotateWave.reset();
    mScoreText.reset();
    mLimit.reset();
    mBonusPanel.reset();
}

void MainMode::postBeginEvent()
{
    TutorialManager::getInstance()->onGameEvent(std::make_unique<BeginLevelGameEvent>(mLevelResourceId));
    mBeginEventSent = true;
}

void MainMode::beginLevel()
{
    MarketingTools::Params params;
    if (mLevel != nullptr)
        params["id"] = DataHolder(mLevel->getId());
    reportMarketing(kMarketingLevelBegun, params);
    mLevelWasPassed = mLevel != nullptr && mLevel->isPassed();
    mLimitEndShown = false;
    mWinEffectPlayed = false;
    mStarted = false;
    if (GameLevel* state = getLevelState())
        state->setInterfaceEnabled(true);
    if (mLimit != nullptr) {
        if (mLimit->getType() == 2)
            static_cast<TimerHelper*>(mLimit.get())->stop();
        mLimit->restart();
    } else {
        // Marked as sent too: the in-game menu waits for it, and a level
        // without a limit has no intro that would send it later.
        postBeginEvent();
    }
    mLevelStarted = true;
}

void MainMode::onLimitReady()
{
    if (!mBeginEventSent)
        postBeginEvent();
}

void MainMode::onCountdownStarted()
{
    mStarted = true;
}

void MainMode::onMoveMade(const std::vector<ChipInfo>& group, const Point& cell)
{
    if (group.empty())
        return;
    if (mRotateWave != nullptr)
        mRotateWave->onMove(group, cell);
    if (mLimit != nullptr && mLimit->getType() == 2)
        static_cast<TimerHelper*>(mLimit.get())->start();
    if (mLimit != nullptr)
        mLimit->consume();
    mNoPossibleMovesShown = false;
    if (mScoreText != nullptr)
        mScoreText->setCell(cell.x, cell.y);
}

void MainMode::lockWhenGoalsComplete()
{
    if (mGoals == nullptr || !mGoals->isComplete() || mGoals->isScoreOnly())
        return;
    if (GameLevel* state = getLevelState())
        state->lock();
}

void MainMode::onChipDestroyed(const ChipInfo& info)
{
    if (mGoals != nullptr) {
        mGoals->onChipDestroyed(info);
        lockWhenGoalsComplete();
    }
    TutorialManager::getInstance()->onGameEvent(std::make_unique<DestroyChipGameEvent>(info));
}

void MainMode::addChipScore(const BehaviorInfo& info, Chip* chip)
{
    if (info.type == 0)
        return;
    mStarted = true;
    if (mProgress != nullptr)
        mProgress->setScore(mProgress->getScore() + info.score, false);
    if (mGoals != nullptr)
        mGoals->addScore(info.score);
    if (mScoreText != nullptr) {
        if (chip != nullptr)
            mScoreText->setCell(static_cast<int>(std::floor(chip->mPosition.x)),
                                static_cast<int>(std::floor(chip->mPosition.y)));
        mScoreText->addPoints(info.score);
    }
}

void MainMode::onTileDestroyed(const Cell& cell)
{
    const int points = (cell.mSolidity == 1 || cell.mSolidity == 2) ? 500 : 0;
    if (mProgress != nullptr)
        mProgress->setScore(mProgress->getScore() + points, false);
    if (mScoreText != nullptr)
        mScoreText->addPoints(points);
    if (mGoals != nullptr) {
        mGoals->addScore(points);
        mGoals->onTileHit(cell);
        lockWhenGoalsComplete();
    }
}

namespace {

// Wave behaviour types and what each turns into after a move; a horizontal
// wave is looked for before a diagonal one.
struct WaveTurn
{
    int from;
    int to;
};
constexpr WaveTurn kWaveTurns[][2] = {
    {{12, 13}, {-1, -1}}, // vertical -> horizontal
    {{13, 12}, {11, 12}}, // horizontal, else diagonal -> vertical
    {{17, 18}, {-1, -1}}, // super vertical -> super horizontal
    {{18, 17}, {16, 17}}, // super horizontal, else super diagonal -> super vertical
};

void turnWaves(Chip* chip)
{
    for (const auto& alternatives : kWaveTurns) {
        for (const WaveTurn& turn : alternatives) {
            if (turn.from < 0)
                continue;
            Behavior* behavior = chip->mBehaviors.findBehavior(turn.from);
            if (behavior == nullptr)
                continue;
            // Without a prototype of the new direction the chip keeps its
            // wave rather than lose it.
            Behavior* turned = createBehavior(turn.to, chip->mColor);
            if (turned == nullptr)
                return;
            chip->mBehaviors.remove(behavior);
            delete behavior;
            chip->mBehaviors.add(turned);
            return;
        }
    }
}

} // namespace

void RotateWaveHelper::onMove(const std::vector<ChipInfo>& group, const Point& /*cell*/)
{
    if (group.empty())
        return;
    mPending = true;
    if (GameLevel* level = getLevel())
        level->lock();
    update(0.0f);
}

void RotateWaveHelper::update(float /*dt*/)
{
    GameLevel* level = getLevel();
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (!mPending || field == nullptr)
        return;
    if (field->getTaskManager() != nullptr && field->getTaskManager()->hasTasks())
        return;
    for (int y = 1; y <= field->getHeight(); ++y)
        for (int x = 0; x < field->getWidth(); ++x) {
            Cell* cell = field->getCell(x, y);
            if (cell == nullptr || cell->mSolidity == 0 || cell->mChip == nullptr || cell->mChip->mDead)
                continue;
            turnWaves(cell->mChip);
        }
    mPending = false;
    level->unlock();
}
