#pragma once
#include "lex_binder.h"
#include "movies/movie_state_listener.h"
#include "singleton.h"
#include "vector2.h"

#include <atomic>
#include <map>
#include <string>

class GameLevel;
class MainMenu;
class MovieState;

// One named state of the game (logo, main menu, episode map, level, movie),
// of which the game-state manager keeps one current. A state may load on a
// loading job of its own: it sets its loaded flag last, from that job's
// thread, and the manager neither updates nor draws it before the flag is
// set. Everything else runs on the main thread.
class IGameState
{
public:
    IGameState() = default;
    // Leaves the manager's registry (when the manager still exists).
    virtual ~IGameState();
    IGameState(const IGameState&) = delete;
    IGameState& operator=(const IGameState&) = delete;

    // Starts loading the state's resources; the state sets its loaded flag
    // at once or when its loading job ends, and then activates itself.
    virtual void load() = 0;
    // Releases them and clears the loaded flag.
    virtual void unload() = 0;
    virtual void update(float dt) = 0;
    // Draws the state, the UI manager's widgets included.
    virtual void render() = 0;
    // The state became current while already loaded.
    virtual void onActivate() {}
    // The state stops being current.
    virtual void onDeactivate() {}
    // The registry name.
    virtual std::string getName() const = 0;
    // 1 portrait, 0 landscape.
    virtual void onOrientationChanged(int orientation) { (void)orientation; }

    // Any thread may ask.
    bool isLoaded() const { return mLoaded.load(std::memory_order_acquire); }
    // True from the start of a load on a loading job to the end of that
    // job: the main thread keeps off the state meanwhile.
    bool isLoading() const { return mLoading.load(std::memory_order_acquire); }

protected:
    // Set last when loading ends, so whoever sees the flag also sees
    // everything the load wrote: a loading job's thread may set it while the
    // main thread reads it.
    void setLoaded(bool loaded) { mLoaded.store(loaded, std::memory_order_release); }

    // Runs `body` (which sets the loaded flag last) on a loading job of its
    // own, or at once without a job manager (a tool, a test). One load at a
    // time: while a load of this state runs, a later request starts none and
    // the running load serves it; false then. Main thread.
    bool startLoading(void (*body)(IGameState*));
    template <class State, void (State::*Body)()>
    bool startLoading()
    {
        return startLoading([](IGameState* state) { (static_cast<State*>(state)->*Body)(); });
    }

private:
    // The loading job's body: the state's own, then the end of the load.
    void runLoading();

    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mLoading{false};
    void (*mLoadingBody)(IGameState*) = nullptr;
};

// The registry of the game's states and the current one. Created by the
// application's create step and deleted by its destroy step; it owns every
// state added to it and deletes them when it goes. It switches states on
// request by name (from code and from the UI command "setState:<name>"),
// updates and draws the current one and the tutorial, and keeps the screen
// orientation that states lay themselves out for. Main thread only.
class GameStateManager : public ZK::Singleton<GameStateManager>, public MovieStateListener
{
public:
    // Registers the command "setState", creates and adds the game's own
    // states (the logo state becomes current), takes the orientation from the
    // current platform and requests "LogoGameState".
    GameStateManager();
    // Deletes every registered state.
    ~GameStateManager() override;

    // Takes ownership of the state and registers it under its name; the
    // first state ever added becomes current (neither activated nor loaded).
    // A name already registered keeps its first state: false, and the state
    // stays the caller's.
    bool addState(IGameState* state);
    // Forgets the state: its first registry entry, and the state as current
    // or pending switch. The state is not deleted.
    void removeState(IGameState* state);
    // Null when no state is registered under the name.
    IGameState* findState(const std::string& name) const;

    // Switches to the state registered under the name; an unknown name
    // switches nothing. A request for "MainMenu" also deactivates the
    // current mode.
    void setState(std::string name);
    // Inside an update the switch waits for the start of the next update.
    // Otherwise the current state is deactivated (unless it is the new one),
    // the current mode is told it was left, and the new state becomes
    // current and is activated, or loaded when it is not loaded yet.
    // While the current state loads on its job it is neither loaded again
    // nor left: a request for it is served by the running load, and a
    // switch to another state waits, pending, for the load's end.
    void switchTo(IGameState* state);

    // A pending switch is made first; one that began a load on a job, or
    // waits for a running load, ends the update there. Then the current state
    // and the tutorial are updated, both only while the state is loaded and
    // not in the frame its loading job began in (outside an update, before
    // the ended jobs were deleted again): whether that job has ended by then
    // is a matter of the machine's speed. So a state activated or loaded at
    // once by a pending switch is updated before the frame draws it.
    void update(float dt);
    // Draws the current state while it is loaded. The frames keep it updated
    // first: a state whose load ends on its job is first drawn in the frame
    // after (the loading screen stays up for the frame the load ends in), and
    // that frame's update has run.
    void render();

    // 1 portrait, 0 landscape; the current state, when loaded, is told;
    // one still loading on its job is told at its first update.
    void setOrientation(int orientation);
    // Any thread may ask (a loading job lays its state out for it).
    int getOrientation() const { return mOrientation.load(); }

    // The current platform's design resolution; a square one (or none) is
    // replaced by 1726 x 970, or 970 x 1726 in portrait.
    ZK::Vector2 getDesignSize() const;
    // The design coordinate of the window's visible top-left corner: (0, 0)
    // where the window shows the whole design area, positive where it crops.
    ZK::Vector2 getScreenOrigin() const;

    IGameState* getCurrentState() const { return mCurrent; }
    GameLevel* getLevel() const { return mLevel; }
    MainMenu* getMainMenu() const { return mMainMenu; }
    MovieState* getMovieState() const { return mMovieState; }

    // Back to the state registered as "MainMenu", without deactivating the
    // mode.
    void onMovieFinished() override;

private:
    std::map<std::string, IGameState*> mStates;
    IGameState* mCurrent = nullptr;
    GameLevel* mLevel = nullptr;
    MainMenu* mMainMenu = nullptr;
    MovieState* mMovieState = nullptr;
    std::atomic<int> mOrientation{0};
    // A state that was loading when the orientation turned: it is laid out
    // anew at its first update.
    IGameState* mRelayout = nullptr;
    bool mUpdating = false;
    IGameState* mPending = nullptr;
    // The state whose loading job began since the last update.
    IGameState* mLoadBegun = nullptr;
    // The command "setState"; unregistered when the manager goes.
    ZK::LexCommandHolder mCommands;
};
