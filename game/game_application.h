#pragma once
#include "application.h"
#include "average_timer.h"

#include <sys/types.h>

namespace AE {
class ISceneNode;
}
namespace ZK {
class Font;
class Sprite;
class UIFont;
} // namespace ZK
class FFIcon;
class GameStateManager;

// The game's application object. The engine's Application runs the window,
// the frame loop and the engine services and calls it through its virtual
// operations, all on the main thread. It creates the game's singletons (four
// in its constructor, the rest in create) and destroys them in destroy, owns
// the game-state manager, the loading scene shown while a state loads on its
// job, the cursor sprite and the statistics font, hands the states a step of
// at most 0.033 s, lays the states, the mode, the tutorial and the loading
// scene out again when the platform's orientation turns, and draws the game
// cursor when the profile asks for it.
class GameApplication : public Application
{
public:
    GameApplication();
    ~GameApplication() override;

    // Once, after the window, the render device and the mouse exist.
    void create() override;
    // Once, first in the shutdown (the loading jobs have been joined).
    void destroy() override;
    // Once a frame while no loading job runs and no video plays.
    void onUpdate() override;
    void onRender() override;
    // Instead of the two above while a loading job runs: only the loading
    // scene moves and is drawn.
    void onLoadingUpdate() override;
    void renderLoading() override;
    // At the end of each frame, in window pixels, with the screen fit's scale.
    void onRenderCursor(float scale) override;

    // Opens "play.url" of the working folder in the user's browser when it
    // holds an http or https address (see openPlayUrlFile); the last step of
    // the shutdown. Returns the browser starter's process id, or -1.
    static pid_t openPlayUrl();

    // The statistics overlay, switched by the cheats build's F11: fourteen
    // white lines of timings, draw counts and memory down the window's left
    // edge, one every 20 pixels from 20, over the frame and its bars.
    void setStatisticsShown(bool shown) { mDrawStatistics = shown; }
    bool isStatisticsShown() const { return mDrawStatistics; }
    // Whether every update is held to at least 50 ms (the cheats build's F10).
    bool areUpdatesSlowed() const { return mSlowUpdates; }

    // The loading scene and the cursor sprite (owned; null before create).
    AE::ISceneNode* getLoadingScene() const { return mLoadingScene; }
    // The social status icon (owned; null before create and after destroy).
    FFIcon* getStatusIcon() const { return mStatusIcon; }
    ZK::Sprite* getCursorSprite() const { return mCursorSprite; }

private:
    // The profile's options that act on the whole application.
    void applyProfileOptions();
    // The developer keys of the cheats build (nothing in the game's build).
    void applyDeveloperKeys();
    // The statistics overlay, in window pixels.
    void drawStatistics();

    GameStateManager* mGameStateManager = nullptr;
    ZK::Font* mStatisticsFont = nullptr;
    AE::ISceneNode* mLoadingScene = nullptr;
    FFIcon* mStatusIcon = nullptr;
    ZK::Sprite* mCursorSprite = nullptr;
    ZK::UIFont* mFont = nullptr;
    ZK::UIFont* mSmallFont = nullptr;
    // The cheats build's switches: the statistics overlay and a slow update.
    bool mDrawStatistics = false;
    bool mSlowUpdates = false;
    // Whole frames (while the overlay shows), updates and renders.
    AverageTimer mFrameTimer;
    AverageTimer mUpdateTimer;
    AverageTimer mRenderTimer;
    int mTotalUpdateCounterId = 0;
    int mTotalRenderCounterId = 0;
    // The orientation the loading scene was last laid out for (1 portrait).
    int mLoadingOrientation = 0;
};

// The text key naming a level target (a goal kind): 2 tiles, 3 falling
// targets, 5 strong walls, 6 rising chips; anything else is walls.
const char* getTargetTextKey(unsigned targetType);
// The name of the UI sprite picturing a level target, by the same kinds.
const char* getTargetSpriteName(unsigned targetType);
// A new sprite of "ui_sprites" (owned by the sprite manager) showing the
// active bonus `bonusId` (0 to 4); null for any other id.
ZK::Sprite* createBoosterSprite(unsigned bonusId);
