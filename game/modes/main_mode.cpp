#include "modes/main_mode.h"

#include "alloc_operators.h"
#include "animationeditor/vector_stream.h"
#include "facebook/facebook_integration.h"
#include "file_system.h"
#include "behavior.h"
#include "chip.h"
#include "chip_info.h"
#include "game_field.h"
#include "task_manager.h"
#include "game_helpers/bonuses/bonus_chip_helper.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/chain_bomb_helper.h"
#include "game_helpers/chip_generator_helper.h"
#include "game_helpers/chip_up_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/ice_helper.h"
#include "game_helpers/passive_bonuses/boom_passive_bonus.h"
#include "game_helpers/passive_bonuses/color_passive_bonus.h"
#include "game_helpers/passive_bonuses/moves_passive_bonus.h"
#include "game_helpers/passive_bonuses/passive_bonus.h"
#include "game_helpers/progress_helper.h"
#include "game_helpers/score_text_helper.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "modes/game_event.h"
#include "movies/movie_state.h"
#include "tutorial/tutorial_manager.h"
#include "dialogs/buy_heart_window.h"
#include "dialogs/cutscenes_window.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/fail_level_window.h"
#include "dialogs/ingame_menu_window.h"
#include "dialogs/nomoves_level_window.h"
#include "dialogs/play_level_window.h"
#include "dialogs/win_level_window.h"
#include "facebook/ui/friend_passed_wnd.h"
#include "hint_finder.h"
#include "progress_saver.h"
#include "video_player.h"
#include "input_manager_sdl.h"
#include "map/main_mode_map_state.h"
#include "profile.h"
#include "store/store.h"
#include "lua_script_2.h"
#include "lua_script.h"
#include "mesh_anim/marketing_tools.h"
#include "remote_storage.h"
#include "report_assert.h"
#include "ui/ui_manager.h"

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
constexpr int kMarketingWinBooked = 4;
constexpr int kMarketingFailShown = 5;
constexpr int kMarketingLevelLeft = 6;
constexpr int kMarketingNoLivesLeft = 10;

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

void LevelInfo::restore(bool passed, int32_t bestScore)
{
    mPassed = passed;
    mBestScore = bestScore;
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

MainMode::MainMode(const std::string& suffix) : FacebookMessageListener(false), mSuffix(suffix)
{
    sNextLevelId = 0;
    sNextPartId = 0;
    sNextEpisodeId = 0;
    loadTree();
    normalizeLocks();
}

MainMode::~MainMode()
{
    // A mode that goes while still active leaves no dialog calling it back.
    if (DialogWindowManager::hasInstance())
        releaseDialogs();
    // A map still registered would call back into a mode that has gone.
    if (MainModeMapState* map = mMapState) {
        mMapState = nullptr;
        if (GameStateManager::hasInstance() && GameStateManager::getInstance()->findState(map->getName()) == map)
            delete map;
    }
    // Nor may the movie state tell a mode that has gone.
    if (GameStateManager::hasInstance()) {
        MovieState* movie = GameStateManager::getInstance()->getMovieState();
        if (movie != nullptr && movie->getListener() == this)
            movie->setListener(nullptr);
    }
    for (Episode* episode : mEpisodes)
        delete episode;
}

void MainMode::createStates()
{
    if (mMapState != nullptr || !GameStateManager::hasInstance())
        return;
    auto* map = ZK_NEW MainModeMapState(this);
    if (!GameStateManager::getInstance()->addState(map)) {
        delete map;
        return;
    }
    mMapState = map;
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
    // 1. The level dialogs; an activation without a deactivation between
    // gives up the earlier ones rather than leave them registered.
    releaseDialogs();
    mWinWindow = ZK_NEW WinLevelWindow();
    mIngameMenu = ZK_NEW IngameMenuWindow();
    mFailWindow = ZK_NEW FailLevelWindow();
    mNomovesWindow = ZK_NEW NomovesLevelWindow();
    mFriendPassedWindow = ZK_NEW FriendPassedWnd();
    mBuyHeartWindow = ZK_NEW BuyHeartWindow(this);
    mPlayLevelWindow = ZK_NEW PlayLevelWindow();
    for (DialogWindow* dialog : std::initializer_list<DialogWindow*>{mWinWindow, mIngameMenu, mFailWindow,
                                                                      mNomovesWindow, mFriendPassedWindow,
                                                                      mPlayLevelWindow})
        dialog->addListener(this);
    mWinWindow->setMode(this);
    mFailWindow->setMode(this);
    mPlayLevelWindow->setMode(this);

    // Every activation after the first is refused here and its binder
    // deleted: the command keeps calling this same mode.
    mCommands.add("newGame", ZK_NEW ZK::LexBinder<MainMode>(this, &MainMode::playLevel));
    layoutInterface(currentOrientation());
    Mode::activate();

    // 5. The mode hears the end of every movie it starts.
    MovieState* movie = GameStateManager::hasInstance() ? GameStateManager::getInstance()->getMovieState() : nullptr;
    if (movie != nullptr)
        movie->setListener(this);
    mCutscenesWindow = ZK_NEW CutscenesWindow();

    if (mProgressed) {
        goToMap();
    } else if (GameStateManager::hasInstance()) {
        // The intro: the video, then the intro dialogue, whose first part
        // the click that ends the video must not skip. The request switches
        // nothing while the game has no movie state.
        if (movie != nullptr) {
            movie->setSkipNextClick(true);
            movie->setScene("dialog_1_xml");
        }
        if (ZK::VideoPlayer::hasInstance())
            ZK::VideoPlayer::getInstance()->play("movie_intro_xml");
        GameStateManager::getInstance()->setState("MovieState");
    }
}

void MainMode::deactivate()
{
    releaseDialogs();
    Mode::deactivate();
}

namespace {

// Released, never deleted: the dialog manager frees a released dialog at its
// next update, so a dialog whose closing is being reported outlives the report.
template <class T>
void releaseDialog(T*& dialog, DialogWindowListener* listener)
{
    if (dialog == nullptr)
        return;
    dialog->removeListener(listener);
    dialog->release();
    dialog = nullptr;
}

} // namespace

void MainMode::releaseDialogs()
{
    releaseDialog(mWinWindow, this);
    releaseDialog(mFailWindow, this);
    releaseDialog(mNomovesWindow, this);
    releaseDialog(mFriendPassedWindow, this);
    releaseDialog(mIngameMenu, this);
    releaseDialog(mPlayLevelWindow, this);
    releaseDialog(mCutscenesWindow, this);
    releaseDialog(mBuyHeartWindow, this);
}

void MainMode::goToMap()
{
    // The map is handed the friends' requests on every visit while the
    // player is logged in.
    if (FacebookIntegration::hasInstance() && FacebookIntegration::getInstance()->isSessionOpen())
        FacebookIntegration::getInstance()->requestIncomingRequests();
    if (GameStateManager::hasInstance())
        GameStateManager::getInstance()->setState("MainModeMap");
}

void MainMode::showIngameMenu()
{
    // Before the limit's intro has ended the menu button does nothing.
    if (!mBeginEventSent)
        return;
    if (mIngameMenu != nullptr)
        mIngameMenu->open();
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

namespace {

// The blob's layout: 13 gives each part's level count before its levels;
// 12 and older hold none (a part has as many levels as the content gives it);
// 11 and older keep only the first episode, and a first value of 10 or less
// is the lives of a blob without a version (nor a part count).
const int32_t kBlobVersion = 13;

// Bytes of one level in the blob: its passed flag and its best score.
constexpr int kLevelBytes = 1 + 4;

void skipBytes(AE::DataStream& stream, int count)
{
    char scratch[kLevelBytes];
    stream.read(scratch, count);
}

// A saved count; a negative one can only come from a damaged blob.
int32_t readCount(AE::DataStream& stream)
{
    int32_t count = 0;
    stream >> count;
    if (count < 0)
        stream.markFailed();
    return count;
}

} // namespace

void MainMode::save(AE::DataStream& stream)
{
    stream << kBlobVersion << mLives << mLastLifeTime << mProgressed << mExtraMoves;
    stream << static_cast<int32_t>(mCurrentEpisode) << static_cast<int32_t>(mCurrentPart)
           << static_cast<int32_t>(mCurrentLevel);
    stream << static_cast<int32_t>(mEpisodes.size());
    for (const Episode* episode : mEpisodes) {
        stream << static_cast<int32_t>(episode->getPartCount());
        for (int p = 0; p < episode->getPartCount(); ++p) {
            const EpisodePart* part = episode->getPart(p);
            stream << part->isLocked() << static_cast<int32_t>(part->getLevelCount());
            for (int l = 0; l < part->getLevelCount(); ++l) {
                const LevelInfo* level = part->getLevel(l);
                stream << level->isPassed() << level->getScore();
            }
        }
    }
}

// Every loop below reads at least one byte a turn and stops once the stream
// has failed, so a saved count never runs it beyond the bytes there are.

void MainMode::loadLevels(AE::DataStream& stream, EpisodePart* part, int32_t savedCount)
{
    const int current = part != nullptr ? part->getLevelCount() : 0;
    for (int32_t l = 0; l < savedCount && !stream.isFailed(); ++l) {
        if (l >= current) {
            skipBytes(stream, kLevelBytes);
            continue;
        }
        bool passed = false;
        int32_t score = 0;
        stream >> passed >> score;
        part->getLevel(l)->restore(passed, score);
    }
}

void MainMode::loadParts(AE::DataStream& stream, Episode* episode, int32_t savedCount, int32_t version)
{
    const int current = episode != nullptr ? episode->getPartCount() : 0;
    // Without level counts the bytes of a part beyond the content cannot be
    // told from the next episode's: older blobs stop at the content's parts.
    if (version < 13)
        savedCount = std::min(savedCount, current);
    for (int32_t p = 0; p < savedCount && !stream.isFailed(); ++p) {
        EpisodePart* part = p < current ? episode->getPart(p) : nullptr;
        bool locked = true;
        stream >> locked;
        const int32_t levels = version >= 13 ? readCount(stream) : (part != nullptr ? part->getLevelCount() : 0);
        if (stream.isFailed())
            return;
        if (part != nullptr) {
            if (locked)
                part->lock();
            else
                part->unlock();
        }
        loadLevels(stream, part, levels);
    }
}

void MainMode::load(AE::DataStream& stream)
{
    const int64_t lastLifeBefore = mLastLifeTime;
    const int32_t extraMovesBefore = mExtraMoves;

    int32_t version = 0;
    stream >> version;
    uint32_t lives = static_cast<uint32_t>(version);
    if (version > 10)
        stream >> lives;
    stream >> mLastLifeTime >> mProgressed >> mExtraMoves;
    int32_t position[3] = {static_cast<int32_t>(mCurrentEpisode), 0, 0};
    if (version < 12)
        stream >> position[1] >> position[2];
    else
        stream >> position[0] >> position[1] >> position[2];

    if (version < 12) {
        Episode* first = mEpisodes.front();
        const int32_t parts = version == 11 ? readCount(stream) : first->getPartCount();
        if (!stream.isFailed())
            loadParts(stream, first, parts, version);
    } else {
        const int32_t episodes = readCount(stream);
        const int current = getEpisodeCount();
        // Without level counts an episode beyond the content cannot be
        // skipped; the older blobs stop at the content's episodes.
        const int32_t toRead = version < 13 ? std::min(episodes, current) : episodes;
        for (int32_t e = 0; e < toRead && !stream.isFailed(); ++e) {
            const int32_t parts = readCount(stream);
            if (!stream.isFailed())
                loadParts(stream, e < current ? mEpisodes[e] : nullptr, parts, version);
        }
    }

    // A blob cut short or holding counts beyond its bytes is refused whole:
    // the stream stays failed for the caller and nothing half-read is kept.
    if (stream.isFailed()) {
        mLastLifeTime = lastLifeBefore;
        mExtraMoves = extraMovesBefore;
        reset(false);
        return;
    }
    mLives = lives;
    normalizeLocks();
    // A position that does not name a level of the tree (content that has
    // shrunk, a damaged blob) is never kept: it would index past the tree.
    const bool progressed = mProgressed;
    if (!isLevelIndex(position[0], position[1], position[2])) {
        updatePosition();
        mProgressed = progressed;
        return;
    }
    mCurrentEpisode = position[0];
    mCurrentPart = position[1];
    mCurrentLevel = position[2];
}

bool MainMode::isLevelIndex(int episode, int part, int level) const
{
    return episode >= 0 && episode < getEpisodeCount() && part >= 0 && part < mEpisodes[episode]->getPartCount() &&
           level >= 0 && level < mEpisodes[episode]->getPart(part)->getLevelCount();
}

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
    if (kind == 6)
        return mPassive.get();
    if (kind == 5)
        return mIce.get();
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
    // On the level's loading job. The UI manager's frame update holds its
    // lock while it runs the shown trees, so every helper's layout is built,
    // shown and placed under that lock; it is taken a helper at a time, so
    // that a frame beside the load waits for one helper's layout at most,
    // never for the whole load.
    const auto underInterfaceLock = [](auto&& step) {
        ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
        step();
    };
    underInterfaceLock([&] { reportMarketing(kMarketingLevelLoaded); });
    GameLevel* state = getLevelState();
    if (mGoals == nullptr) {
        underInterfaceLock([&] { mGoals = std::make_unique<GoalsHelper>("goals_dial_scene_xml"); });
        underInterfaceLock([&] { mProgress = std::make_unique<ProgressHelper>("score_scene_xml"); });
        // Fusion comes with the first won level; the helpers made before
        // stay without it until the level state is left.
        if (GameProperties::hasInstance() && GameProperties::getInstance()->getProfile()->hasWonLevel())
            underInterfaceLock([&] { mBonusChip = std::make_unique<BonusChipHelper>("main_mode_bonus_lua"); });
        // The boosters panel loads its scene outside the lock and takes it for
        // its purchase window's tree alone.
        auto bonusPanel = std::make_unique<BonusGoldHelper>(mGoals.get());
        underInterfaceLock([&] { mBonusPanel = std::move(bonusPanel); });
        underInterfaceLock([&] { mRotateWave = std::make_unique<RotateWaveHelper>(); });
        underInterfaceLock([&] { mScoreText = std::make_unique<ScoreTextHelper>(); });
        underInterfaceLock([&] { mPassive = std::make_unique<PassiveBonusHelper>(); });
        underInterfaceLock([&] { mIce = std::make_unique<IceHelper>(); });
        underInterfaceLock([&] { mChainBomb = std::make_unique<ChainBombHelper>(); });
        underInterfaceLock([&] { mChipGenerator = std::make_unique<ChipGeneratorHelper>(); });
        underInterfaceLock([&] { mChipUp = std::make_unique<ChipUpHelper>(); });
        if (state != nullptr) {
            ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
            state->addHelper(mGoals.get());
            state->addHelper(mProgress.get());
            if (mBonusChip != nullptr)
                state->addHelper(mBonusChip.get());
            state->addHelper(mBonusPanel.get());
            state->addHelper(mRotateWave.get());
            state->addHelper(mScoreText.get());
            state->addHelper(mPassive.get());
            state->addHelper(mIce.get());
            state->addHelper(mChainBomb.get());
            state->addHelper(mChipGenerator.get());
            state->addHelper(mChipUp.get());
        }
    }
    ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
    layoutInterface(currentOrientation());
    if (mLevel != nullptr)
        mProgress->setStarScores(mLevel->getStarScore(0), mLevel->getStarScore(1), mLevel->getStarScore(2));
    const int firstThreshold = mLevel != nullptr ? mLevel->getStarScore(0) : 0;
    mGoals->startLevel(firstThreshold);

    lua_State* L = level.getState();
    ZK::LuaStackGuard guard(L);
    mGoals->readLevel(level);
    mIce->readLevel(level);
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
    if (mNomovesWindow != nullptr)
        mNomovesWindow->setLimitType(limitType);
    if (limitType == 0) {
        const int64_t moves = int64_t{truncatedCount(limit)} + mExtraMoves;
        mLimit = std::make_unique<MoveLimitHelper>(
            "limit_helper_ui", "LimitHelper",
            static_cast<int>(std::clamp<int64_t>(moves, INT32_MIN, INT32_MAX)), 0.6f);
        mExtraMoves = 0;
    } else {
        mLimit = std::make_unique<TimerHelper>("limit_helper_ui", "LimitHelper", limit, 1.0f);
        mLimit->addListener(mIce.get());
    }
    mLimit->addListener(this);
    if (state != nullptr)
        state->addHelper(mLimit.get());
}

void MainMode::prepareLevel()
{
    // Also on the level's loading job: the level dialogs' and the helpers'
    // trees are written under the UI manager's lock (see loadLevel).
    ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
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
    if (mPassive != nullptr) {
        mPassive->reset();
        const Profile* profile =
            GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
        if (profile != nullptr && profile->isPassiveBonusActive(ColorPassiveBonusId))
            mPassive->addBonus(ZK_NEW ColorPassiveBonus());
        if (profile != nullptr && profile->isPassiveBonusActive(MovesPassiveBonusId) && mLimit != nullptr)
            mPassive->addBonus(ZK_NEW MovesPassiveBonus(mLimit.get()));
        if (profile != nullptr && profile->isPassiveBonusActive(BoomPassiveBonusId))
            mPassive->addBonus(ZK_NEW BoomPassiveBonus());
    }
    if (mNomovesWindow != nullptr && mLevel != nullptr && mGoals != nullptr) {
        mNomovesWindow->setLevelTitle(mLevel->getTitle(), mLevel->isTitleKey());
        const GoalRecord& first = mGoals->getGoal(0);
        const GoalRecord& second = mGoals->getGoal(1);
        mNomovesWindow->setGoals(first.kind, first.required, second.kind, second.required, mLevel->getStarScore(0));
    }
    if (mChainBomb != nullptr)
        mChainBomb->startLevel();
    if (mChipGenerator != nullptr)
        mChipGenerator->startLevel();
    mBeginEventSent = false;
    mPassiveAftermath = false;
    layoutInterface(currentOrientation());
}

void MainMode::layoutInterface(int /*orientation*/)
{
    GameLevel* state = getLevelState();
    if (mProgress == nullptr || state == nullptr)
        return;
    // Also on the level's loading job (see loadLevel).
    ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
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
    if (mPassive != nullptr) {
        placement = state->getLayoutPlacement("passiveBonusPanel");
        mPassive->setPosition(placement.position);
        mPassive->setPriority(placement.depth);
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
    mBonusChip.reset();
    mRotateWave.reset();
    mScoreText.reset();
    mLimit.reset();
    mBonusPanel.reset();
    mPassive.reset();
    mIce.reset();
    mChainBomb.reset();
    mChipGenerator.reset();
    mChipUp.reset();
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
    // The passive bonuses bought for this attempt act now.
    if (mPassive != nullptr)
        mPassive->activateAll();
    if (mChipUp != nullptr)
        mChipUp->startLevel();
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
    // Special chips earn silver during the attempt; a win pays by its score instead.
    mReward = 10;
}

void MainMode::onMovieFinished()
{
    mProgressed = true;
    goToMap();
}

void MainMode::onFacebookMessage(const FacebookMessage& message)
{
    if (message.type == 2 && GameProperties::hasInstance())
        GameProperties::getInstance()->getProfile()->clearFriends();
    else if (message.type == 8 && mMapState != nullptr)
        mMapState->onSocialRequests(message.requests);
    if (mMapState == nullptr)
        return;
    // The map's mail follows the session at once, not at the next visit: a
    // session opened over the map (a level dialog's "Connect") brings its
    // requests, and a closed one leaves none waiting.
    if (message.type == 1 && FacebookIntegration::hasInstance())
        FacebookIntegration::getInstance()->requestIncomingRequests();
    else if (message.type == 2)
        mMapState->onSocialRequests({});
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

void MainMode::onLimitChanged(int oldValue, int newValue)
{
    if (mLimit != nullptr && mLimit->getType() == 2 && newValue < oldValue && mChainBomb != nullptr)
        mChainBomb->onMove();
}

bool MainMode::isPassiveBonusAtWork() const
{
    return (mPassive != nullptr && mPassive->isBusy()) || mPassiveAftermath;
}

bool MainMode::onGroupClicked(const Point& cell, const std::vector<Chip*>& group)
{
    // The player's click scores from here on.
    mPassiveAftermath = false;
    return mBonusChip != nullptr && mBonusChip->tryFuse(cell, group);
}

void MainMode::onMoveMade(const std::vector<ChipInfo>& group, const Point& cell)
{
    if (group.empty())
        return;
    if (mRotateWave != nullptr)
        mRotateWave->onMove(group, cell);
    // The falling targets come with the refill after the player's first move.
    if (mGoals != nullptr)
        mGoals->onMoveMade();
    if (mLimit != nullptr && mLimit->getType() == 2) {
        static_cast<TimerHelper*>(mLimit.get())->start();
    } else {
        if (mChainBomb != nullptr)
            mChainBomb->onMove();
        if (mChipGenerator != nullptr)
            mChipGenerator->onMove();
    }
    if (mLimit != nullptr)
        mLimit->consume();
    if (mPassive != nullptr)
        mPassive->notifyAll();
    if (mIce != nullptr)
        mIce->spreadIfReady(group, cell);
    if (mChipUp != nullptr)
        mChipUp->onMove();
    mNoPossibleMovesShown = false;
    if (mScoreText != nullptr)
        mScoreText->setCell(cell.x, cell.y);
}

bool MainMode::isChipBlocked(Chip* chip, Chip* neighbour)
{
    // The ice first: a hit it handled is not the generators' to see.
    return (mIce != nullptr && mIce->onNeighbourHit(chip, neighbour)) ||
           (mChipGenerator != nullptr && mChipGenerator->onNeighbourHit(chip, neighbour));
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
    if (mChipUp != nullptr)
        mChipUp->onChipDestroyed(info);
    if (mChainBomb != nullptr)
        mChainBomb->onChipDestroyed(info);
    if (Store::hasInstance())
        mReward += Store::getInstance()->getChipReward(info);
}

void MainMode::addChipScore(const BehaviorInfo& info, Chip* chip)
{
    if (info.type == 0)
        return;
    // What a passive bonus takes at the level's start, and what it sets off,
    // is no move of the player's: it scores nothing.
    if (isPassiveBonusAtWork())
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
    // A tile a passive bonus breaks at the level's start counts for the goal
    // but scores nothing (see addChipScore).
    const bool byBonus = isPassiveBonusAtWork();
    const int points = (!byBonus && (cell.mSolidity == 1 || cell.mSolidity == 2)) ? 500 : 0;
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

// ------------------------------------------------------------- level's end

namespace {

// The seconds the field must have rested before an automatic click.
constexpr float kAutoPlayIdle = 0.72f;
// What each automatic click costs on a timed level.
constexpr float kAutoPlayTimeCost = 5.0f;
// After a shuffle the countdown starts again this much later.
constexpr float kCountdownRestartDelay = 0.1f;
// The behaviour types of the special chips that go off after a win (bombs,
// waves, crosses and stars, plain and super).
constexpr int32_t kFirstSpecialType = 10;
constexpr int32_t kLastSpecialType = 21;

#ifdef ZK_CHEATS
bool keyReleased(int key)
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getKeyboardDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getKeyboardDevice()->isKeyReleased(key);
}
#endif

} // namespace

// Starts the countdown of the mode's timer again once the shuffle's delay has
// passed; nothing when the level no longer has a timer.
class MainMode::RunTimerTask : public Task
{
public:
    explicit RunTimerTask(MainMode* mode) : mMode(mode) { mDelay = kCountdownRestartDelay; }

    bool run(float /*dt*/) override
    {
        if (LimitHelper* limit = mMode->getLimitHelper(); limit != nullptr && limit->getType() == 2)
            static_cast<TimerHelper*>(limit)->start();
        return true;
    }

private:
    MainMode* mMode;
};

GameField* MainMode::getField() const
{
    GameLevel* state = getLevelState();
    return state != nullptr ? state->getField() : nullptr;
}

int32_t MainMode::firstThreshold() const
{
    return mLevel != nullptr ? mLevel->getStarScore(0) : 0;
}

bool MainMode::isWon() const
{
    if (mGoals == nullptr)
        return false;
    if (mGoals->isScoreOnly()) {
        // A level without a limit never runs out: its first threshold wins it.
        const bool limitDone = mLimit == nullptr || mLimit->isExhausted();
        return limitDone && mProgress != nullptr && mProgress->getScore() >= firstThreshold();
    }
    return mGoals->isComplete();
}

void MainMode::checkLevelEnd()
{
    GameField* field = getField();
    if (field == nullptr || !field->isAppearanceFinished())
        return;
    if (mNoPossibleMovesShown || isLimitExhausted())
        return;
    mNoPossibleMovesShown = true;
    if (GameLevel* state = getLevelState())
        state->showEndEffect(NoPossibleMovesEffect);
    if (mLimit != nullptr && mLimit->getType() == 2)
        static_cast<TimerHelper*>(mLimit.get())->stop();
}

void MainMode::update(float /*dt*/)
{
    GameLevel* state = getLevelState();
    GameField* field = getField();
    if (state == nullptr || field == nullptr)
        return;
    // A passive bonus's work lasts until the field has settled after it.
    if (mPassive != nullptr && mPassive->isBusy())
        mPassiveAftermath = true;
    else if (mPassiveAftermath && !field->hasEmptyOrFallingCells() && !field->isFalling() &&
             !field->getTaskManager()->hasTasks())
        mPassiveAftermath = false;
    // 1.
#ifdef ZK_CHEATS
    if (keyReleased('A')) {
        mAutoPlay = !mAutoPlay;
        mStarted = true;
    } else if (keyReleased('N')) {
        checkLevelEnd();
    }
#endif
    // 2.
    if (!mStarted || (mNomovesWindow != nullptr && mNomovesWindow->getState() != DialogWindow::kHidden))
        return;
    // 3.
    const bool exhausted = isLimitExhausted();
    if (exhausted) {
        // A passive bonus still at work finishes before the level ends.
        if (mPassive != nullptr && mPassive->isBusy())
            return;
        if (!state->isLocked())
            state->lock();
        if (field->hasEmptyOrFallingCells())
            return;
    }
    // 4.
    if (exhausted && !mLimitEndShown) {
        const bool failed = mGoals != nullptr && mGoals->isScoreOnly()
                                ? (mProgress == nullptr || mProgress->getScore() < firstThreshold())
                                : (mGoals == nullptr || !mGoals->isComplete());
        mLimitEndShown = failed;
        if (failed)
            state->showEndEffect(mLimit->getType() == 1 ? NoMoreMovesEffect : TimeUpEffect);
    }
    // 5.
    if (field->getTaskManager()->hasTasks() || mLimitEndShown)
        return;
    // 6.
    const bool notWon = !isWon();
    // 7.
    if (mNoPossibleMovesShown)
        return;
    // 8.
    if (mAutoPlay && !exhausted && notWon) {
        autoPlayStep();
        return;
    }
    // 9. From here on the level is won.
    if (notWon || field->isSuspended() || field->isFalling() || !mStarted)
        return;
    // 10.
    if (!mWinEffectPlayed && !state->isEndEffectPlaying()) {
        state->setInterfaceEnabled(false);
        state->lock();
        state->showEndEffect(WinEffect);
        if (mBonusPanel != nullptr)
            mBonusPanel->setEnabled(false);
        if (mPassive != nullptr)
            mPassive->setEnabled(false);
    }
    // 11.
    if (field->isFalling() || !mWinEffectPlayed)
        return;
    // 12. The rest of the moves or time is played out automatically (a
    // level without a limit has none to play out and must not ask for one).
    if (mLimit != nullptr && !mLimit->isExhausted()) {
        autoPlayStep();
        return;
    }
    // 13. The special chips left go off one per frame.
    if (triggerNextBonusChip())
        return;
    // 14.
    if (mProgress != nullptr && mProgress->getShownScore() != mProgress->getScore())
        return;
    // 15.
    bookWin();
}

void MainMode::autoPlayStep()
{
    GameField* field = getField();
    if (field == nullptr || mNoPossibleMovesShown || field->getTaskManager()->hasTasks() ||
        field->getIdleTime() < kAutoPlayIdle || field->isFalling())
        return;
    // A group still flying into its bonus chip must land before the next click.
    if (mBonusChip != nullptr && mBonusChip->isFusing())
        return;
    if (mLimit != nullptr && mLimit->getType() == 2) {
        auto* timer = static_cast<TimerHelper*>(mLimit.get());
        timer->stop();
        timer->setTimeLeft(timer->getTimeLeft() - kAutoPlayTimeCost);
    }
    int size = 0;
    const Point cell = field->getHintFinder()->findBestGroup(true, &size);
    if (size < 2) {
        checkLevelEnd();
        return;
    }
    field->onClick(cell);
}

bool MainMode::triggerNextBonusChip()
{
    GameField* field = getField();
    if (field == nullptr)
        return false;
    for (Chip* chip : field->getChips()) {
        if (chip->mDead)
            continue;
        for (int32_t type = kFirstSpecialType; type <= kLastSpecialType; ++type)
            if (chip->mBehaviors.findBehavior(type) != nullptr) {
                field->destroyChip(chip, true, true);
                return true;
            }
    }
    return false;
}

void MainMode::onEffectPlayed(GameLevelEffect effect)
{
    switch (effect) {
    case WinEffect:
        mWinEffectPlayed = true;
        break;
    case FailEffect: {
        const int32_t score = mProgress != nullptr ? mProgress->getScore() : 0;
        if (mFailWindow != nullptr)
            mFailWindow->setResult(std::to_string(score), mLevel);
        if (GameLevel* state = getLevelState())
            state->lock();
        reportMarketing(kMarketingFailShown);
        if (mLives == 0)
            reportMarketing(kMarketingNoLivesLeft);
        break;
    }
    case NoMoreMovesEffect:
    case TimeUpEffect:
        if (mNomovesWindow != nullptr && mGoals != nullptr)
            mNomovesWindow->setGoalProgress(mGoals->getGoal(0).done, mGoals->getGoal(1).done);
        break;
    case NoPossibleMovesEffect:
        if (GameField* field = getField()) {
            field->mixChips();
            mNoPossibleMovesShown = false;
            if (mLimit != nullptr && mLimit->getType() == 2)
                field->getTaskManager()->add(ZK_NEW RunTimerTask(this));
        }
        break;
    default:
        break;
    }
}

void MainMode::bookWin()
{
    Profile* profile = GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
    const int levelId = mLevel != nullptr ? mLevel->getId() : -1;
    // 1.
    if (profile != nullptr && Store::hasInstance()) {
        for (int32_t bonus : Store::getInstance()->getBonusUnlocks(levelId))
            profile->addUnlockedBonus(bonus);
        for (int32_t bonus : Store::getInstance()->getPassiveBonusUnlocks(levelId))
            profile->addUnlockedPassiveBonus(bonus);
    }
    // 2.
    mStarted = false;
    const int32_t score = mProgress != nullptr ? mProgress->getScore() : 0;
    const int starsBefore = mLevel != nullptr ? mLevel->getStars() : 0;
    const int32_t bestBefore = mLevel != nullptr ? mLevel->getScore() : 0;
    // 3.
    if (mLevel != nullptr)
        mLevel->setPassed(score);
    // 4.
    MarketingTools::Params params;
    params["id"] = DataHolder(levelId);
    params["stars"] = DataHolder(mLevel != nullptr ? mLevel->getStars() : 0);
    reportMarketing(kMarketingWinBooked, params);
    // 5.
    if (!mLevelWasPassed)
        updatePosition();
    // 6.
    const int newStars = mLevel != nullptr ? std::max(0, mLevel->getStars() - starsBefore) : 0;
    // 7.
    if (profile != nullptr) {
        profile->markLevelWon();
        profile->addStars(newStars, 0);
    }
    // 8.
    const float factor = Store::hasInstance() ? Store::getInstance()->getScoreSilverFactor() : 0.0f;
    mReward = static_cast<int32_t>(static_cast<double>(score) * factor);
    // 9.
    if (mMapState != nullptr)
        mMapState->addStarAward(newStars);
    if (profile != nullptr)
        profile->setSilver(profile->getSilver() + mReward);
    addLife();
    if (mBonusPanel != nullptr)
        mBonusPanel->setEnabled(false);
    // 10.
    if (isLoggedIn() && mFriendPassedWindow != nullptr && mLevel != nullptr && bestBefore < score) {
        const std::vector<LevelInfo::Result> scores = mLevel->getFriendScores();
        auto candidate = std::find_if(scores.begin(), scores.end(),
                                      [&](const LevelInfo::Result& r) { return r.second > 0 && r.second < score; });
        auto neighbour = std::find_if(scores.begin(), scores.end(),
                                      [&](const LevelInfo::Result& r) { return r.second < bestBefore; });
        if (candidate != scores.end() && (neighbour == scores.end() || neighbour->first != candidate->first)) {
            mFriendPassedWindow->setFriend(mLevel, score, *candidate);
            return;
        }
    }
    if (mWinWindow != nullptr)
        mWinWindow->setResult(mLevel, score, mReward, 20);
}

int MainMode::getLevelCount() const
{
    int count = 0;
    for (const Episode* episode : mEpisodes)
        for (int p = 0; p < episode->getPartCount(); ++p)
            count += episode->getPart(p)->getLevelCount();
    return count;
}

bool MainMode::isMapLoaded() const
{
    if (!GameStateManager::hasInstance())
        return false;
    const IGameState* map = GameStateManager::getInstance()->findState("MainModeMap");
    return map != nullptr && map->isLoaded();
}

void MainMode::onHidden(DialogWindow* dialog)
{
    if (dialog == nullptr)
        return;
    if (dialog == mWinWindow) {
        onWinWindowHidden(dialog->getResult());
    } else if (dialog == mFailWindow) {
        if (dialog->getResult() == FailLevelWindow::kReplay && mPlayLevelWindow != nullptr)
            mPlayLevelWindow->setLevel(mLevel, true);
        else
            goToMap();
    } else if (dialog == mNomovesWindow) {
        onNomovesWindowHidden(dialog->getResult());
    } else if (dialog == mFriendPassedWindow) {
        // The win dialog follows.
        if (mWinWindow != nullptr)
            mWinWindow->setResult(mLevel, mFriendPassedWindow->getScore(), mReward, 20);
    } else if (dialog == mIngameMenu) {
        if (dialog->getResult() == IngameMenuWindow::kGoToMap) {
            reportMarketing(kMarketingLevelLeft);
            goToMap();
        }
    } else if (dialog == mBuyHeartWindow) {
        // With a life again the level's start dialog comes back; otherwise
        // the player goes back to the map.
        dialog->removeListener(this);
        if (mLives > 0 && mPlayLevelWindow != nullptr)
            mPlayLevelWindow->setLevel(mLevel, true);
        else
            goToMap();
    } else if (dialog == mPlayLevelWindow) {
        // The map, listening too, starts the level it offered.
        if (isMapLoaded())
            return;
        if (dialog->getResult() == 0)
            goToMap();
        else
            returnToLevel();
    }
}

void MainMode::onWinWindowHidden(int result)
{
    const bool firstWin = !mLevelWasPassed;
    if (mMapState != nullptr) {
        mMapState->setReturnFlags(result == 1, firstWin);
        mMapState->addSilverAward(mReward);
    }
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    if (firstWin && mLevel != nullptr && mLevel->hasMovie()) {
        // The level's cut-scene; the movie state sends the player on to the map.
        if (GameStateManager::hasInstance()) {
            if (MovieState* movie = GameStateManager::getInstance()->getMovieState()) {
                movie->setListener(this);
                movie->setScene(mLevel->getMovieScene());
            }
            GameStateManager::getInstance()->setState("MovieState");
        }
        return;
    }
    if (firstWin && mLevel != nullptr && mLevel->getId() == getLevelCount() - 1) {
        // The last level of all: the final movie, then the main menu alone.
        // Leaving for the menu deactivates the mode, which only releases its
        // dialogs (this one among them, still reporting), and no request for
        // the map follows to contradict the menu.
        if (ZK::VideoPlayer::hasInstance())
            ZK::VideoPlayer::getInstance()->play("movie_final_xml");
        if (GameStateManager::hasInstance())
            GameStateManager::getInstance()->setState("MainMenu");
        return;
    }
    goToMap();
}

void MainMode::onNomovesWindowHidden(int result)
{
    GameLevel* state = getLevelState();
    if (result == NomovesLevelWindow::kEndLevel) {
        mStarted = false;
        if (state != nullptr) {
            state->showEndEffect(FailEffect);
            state->setInterfaceEnabled(false);
            state->lock();
        }
        return;
    }
    if (result != NomovesLevelWindow::kContinue)
        return;
    if (mLimit != nullptr && mNomovesWindow != nullptr) {
        if (mLimit->getType() == 2)
            static_cast<TimerHelper*>(mLimit.get())->addTime(static_cast<float>(mNomovesWindow->getExtension()));
        else
            static_cast<MoveLimitHelper*>(mLimit.get())->addMoves(mNomovesWindow->getExtension());
    }
    if (state != nullptr) {
        state->unlock();
        state->setAmbientVolume(1.0f);
    }
    mLimitEndShown = false;
    if (mBonusPanel != nullptr)
        mBonusPanel->setEnabled(true);
}
