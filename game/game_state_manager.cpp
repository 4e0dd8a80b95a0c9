#include "game_state_manager.h"

#include "alloc_operators.h"
#include "function.h"
#include "game_level/game_level.h"
#include "game_properties.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "logo_game_state.h"
#include "main_menu.h"
#include "modes/mode.h"
#include "movies/movie_state.h"
#include "render_system.h"
#include "tutorial/tutorial_manager.h"

#include <algorithm>
#include <utility>

namespace {

// The design size of a platform that gives no usable resolution.
constexpr float kDefaultLongSide = 1726.0f;
constexpr float kDefaultShortSide = 970.0f;

// Every loading job added so far (none without a job manager).
unsigned addedJobCount()
{
    return ZK::JobManager::hasInstance() ? ZK::JobManager::getInstance()->getAddedCount() : 0;
}

// Whether a loading job has not been deleted yet: the application deletes
// the ended ones when a frame begins.
bool hasUndeletedJob()
{
    return ZK::JobManager::hasInstance() && ZK::JobManager::getInstance()->getJobCount() != 0;
}

// The current mode, or null when there is none (or no properties yet).
Mode* currentMode()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getCurrentMode() : nullptr;
}

} // namespace

bool IGameState::startLoading(void (*body)(IGameState*))
{
    bool idle = false;
    if (!mLoading.compare_exchange_strong(idle, true, std::memory_order_acq_rel))
        return false;
    mLoadingBody = body;
    if (!ZK::JobManager::hasInstance()) {
        runLoading();
        return true;
    }
    ZK::JobManager::getInstance()->addJob(ZK_NEW ZK::Function<IGameState>(this, &IGameState::runLoading))->start();
    return true;
}

void IGameState::runLoading()
{
    mLoadingBody(this);
    mLoading.store(false, std::memory_order_release);
}

IGameState::~IGameState()
{
    // A state may outlive the manager (one never added, or deleted at exit
    // after it): there is no registry left to leave then.
    if (GameStateManager::hasInstance())
        GameStateManager::getInstance()->removeState(this);
}

GameStateManager::GameStateManager()
{
    mCommands.add("setState", ZK_NEW ZK::LexBinder1<GameStateManager>(this, &GameStateManager::setState));

    // 3. The game's own states are created (level, main menu, movie state,
    // logo state, in this order; the first three are kept) and 4. added as
    // logo state, movie state, main menu, level, so that the logo state
    // becomes current.
    mLevel = ZK_NEW GameLevel();
    mMainMenu = ZK_NEW MainMenu();
    mMovieState = ZK_NEW MovieState();
    IGameState* logo = ZK_NEW LogoGameState();
    addState(logo);
    addState(mMovieState);
    addState(mMainMenu);
    addState(mLevel);

    mOrientation = ZK::RenderSystem::getScreenFitSettings().isPortrait() ? 1 : 0;

    // The logo state loads at once.
    setState("LogoGameState");
}

GameStateManager::~GameStateManager()
{
    mCurrent = nullptr;
    mPending = nullptr;
    while (!mStates.empty()) {
        IGameState* state = mStates.begin()->second;
        // Its entries go before it does, so a state listed twice is deleted
        // once and the loop ends whatever the state's destructor does.
        std::erase_if(mStates, [state](const auto& entry) { return entry.second == state; });
        delete state;
    }
    mLevel = nullptr;
    mMainMenu = nullptr;
    mMovieState = nullptr;
}

bool GameStateManager::addState(IGameState* state)
{
    if (state == nullptr)
        return false;
    if (mCurrent == nullptr)
        mCurrent = state;
    return mStates.emplace(state->getName(), state).second;
}

void GameStateManager::removeState(IGameState* state)
{
    auto it = std::find_if(mStates.begin(), mStates.end(), [state](const auto& entry) { return entry.second == state; });
    if (it != mStates.end())
        mStates.erase(it);
    // A state deleted while current or pending would otherwise be updated
    // and drawn after it has gone.
    if (mCurrent == state)
        mCurrent = nullptr;
    if (mPending == state)
        mPending = nullptr;
    if (mRelayout == state)
        mRelayout = nullptr;
    if (mLoadBegun == state)
        mLoadBegun = nullptr;
    // Nor may the manager hand out a state of its own that has gone.
    if (mLevel != nullptr && static_cast<IGameState*>(mLevel) == state)
        mLevel = nullptr;
    if (mMainMenu != nullptr && static_cast<IGameState*>(mMainMenu) == state)
        mMainMenu = nullptr;
    if (mMovieState != nullptr && static_cast<IGameState*>(mMovieState) == state)
        mMovieState = nullptr;
}

IGameState* GameStateManager::findState(const std::string& name) const
{
    auto it = mStates.find(name);
    return it != mStates.end() ? it->second : nullptr;
}

void GameStateManager::setState(std::string name)
{
    if (IGameState* state = findState(name))
        switchTo(state);
    // Back in the main menu the player has left the mode.
    if (name == "MainMenu") {
        if (Mode* mode = currentMode())
            mode->deactivate();
    }
}

void GameStateManager::switchTo(IGameState* state)
{
    // A state that is not there (the main menu before it exists) switches
    // nothing.
    if (state == nullptr)
        return;
    if (mUpdating) {
        mPending = state;
        return;
    }
    // One load at a time, and no state taken apart under its job.
    if (mCurrent != nullptr && mCurrent->isLoading()) {
        mPending = state != mCurrent ? state : nullptr;
        return;
    }
    if (mCurrent != nullptr && mCurrent != state)
        mCurrent->onDeactivate();
    // Also when the state is entered again.
    if (mCurrent != nullptr) {
        if (Mode* mode = currentMode())
            mode->onStateLeft(mCurrent->getName());
    }
    mCurrent = state;
    // The click that ended the old state, or one still held from it, is
    // not the new state's.
    ZK::InputManager::screenChanged();
    // A state still loading on its job is served by that load.
    if (!state->isLoading()) {
        // A state may load again on its activation too.
        const unsigned jobs = addedJobCount();
        if (state->isLoaded()) {
            state->onActivate();
        } else {
            state->load();
        }
        if (addedJobCount() != jobs)
            mLoadBegun = state;
    }
    mPending = nullptr;
}

void GameStateManager::update(float dt)
{
    // The state whose job began in this frame (its job not deleted yet) sits
    // it out; a load begun in this update is not held over to the next one.
    IGameState* begun = std::exchange(mLoadBegun, nullptr);
    if (!hasUndeletedJob())
        begun = nullptr;
    if (mPending != nullptr) {
        switchTo(mPending);
        // A switch that began a load on a job, or that waits for the running
        // load to end, updates nothing else in this frame. A state that it
        // activated, or loaded at once, is brought up to date in it: this
        // frame draws it.
        if (mPending != nullptr || mLoadBegun != nullptr || mCurrent == nullptr || !mCurrent->isLoaded()) {
            mLoadBegun = nullptr;
            return;
        }
    }
    mUpdating = true;
    if (mCurrent != nullptr && mCurrent->isLoaded() && mCurrent != begun) {
        if (mRelayout == mCurrent) {
            mRelayout = nullptr;
            mCurrent->onOrientationChanged(mOrientation);
        }
        mCurrent->update(dt);
        TutorialManager::getInstance()->update(dt);
    }
    mUpdating = false;
    mLoadBegun = nullptr;
}

void GameStateManager::render()
{
    if (mCurrent != nullptr && mCurrent->isLoaded())
        mCurrent->render();
}

void GameStateManager::setOrientation(int orientation)
{
    mOrientation = orientation;
    if (mCurrent == nullptr)
        return;
    // A load under way on its job may have read the orientation before the
    // turn: the state hears of it at its first update.
    if (mCurrent->isLoading())
        mRelayout = mCurrent;
    else if (mCurrent->isLoaded())
        mCurrent->onOrientationChanged(orientation);
}

ZK::Vector2 GameStateManager::getDesignSize() const
{
    int width = 0;
    int height = 0;
    ZK::RenderSystem::getDesignResolution(width, height);
    if (width == height) {
        return mOrientation == 1 ? ZK::Vector2(kDefaultShortSide, kDefaultLongSide)
                                 : ZK::Vector2(kDefaultLongSide, kDefaultShortSide);
    }
    return ZK::Vector2(static_cast<float>(width), static_cast<float>(height));
}

ZK::Vector2 GameStateManager::getScreenOrigin() const
{
    ZK::Vector2 size;
    ZK::Vector2 offset;
    float scale = 0.0f;
    ZK::RenderSystem::getScreenFit(size, offset, scale);
    // A minimised window has no fit: its scale of 0 would make the origin
    // infinite or not a number.
    if (!(scale > 0.0f))
        return ZK::Vector2(0.0f, 0.0f);
    // Bars around the design area (positive offsets) are not crops.
    return ZK::Vector2(std::max(0.0f, -offset.x) / scale, std::max(0.0f, -offset.y) / scale);
}

void GameStateManager::onMovieFinished()
{
    switchTo(findState("MainMenu"));
}
