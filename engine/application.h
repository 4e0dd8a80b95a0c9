#pragma once
#include "timer_manager.h"

#include <atomic>
#include <string>

namespace ZK {
class ConfigManager;
class RenderSystem;
class Sprite;
class FastSprite;
template <class T> class SpriteManager;
class FileSystem;
class TextureManager;
class LogSystem;
class TimerManager;
class InputManager;
class ParticleSystem;
class ObjectFactory;
class JobManager;
class UIManager;
class LexBindedFunctionManager;
class SoundManager;
class XmlCachedFilesManager;
class VideoSurfaceStreamer;
class VideoPlayer;
class Font;
class UIFontManager;
class EngineAllocators;
class Benchmarker;
class Vector2;
} // namespace ZK

struct SDL_Window;

// The window record: client size (also the size of the render target), the
// game-cursor flag and the window itself.
struct WindowInfo
{
    int width = 0;
    int height = 0;
    int useGameCursor = 0;
    SDL_Window* window = nullptr;
    unsigned style = 0;
};

// The engine's application object: owns every engine service from its
// construction until the process exits, runs one update and one render per
// frame, and tracks whether the application has the user's focus.
class Application
{
public:
    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void onUpdate() {}
    virtual void onRender() {}
    virtual void create() {}
    virtual void destroy() {}
    virtual void onLoadingUpdate() {}
    virtual void renderLoading();
    virtual void onRenderFrame(const ZK::Vector2& size, const ZK::Vector2& offset);
    virtual void onRenderCursor(float scale);

    void init();
    // The render device, then the input devices; called once the window exists.
    void createDevices();
    // Recreates the render device after a window-mode or size change.
    void resetDevice();
    void update();
    void render();
    void activate();
    void deactivate();
    // Ends every service in the fixed order; the object itself stays.
    void shutdown();
    // Shuts down and ends the process with exit code 0.
    [[noreturn]] void exit();

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool isActive() const { return mActive; }
    bool isRunning() const { return mRunning; }
    void setRunning(bool running) { mRunning = running; }
    WindowInfo* getWindowInfo() const { return mWindowInfo; }
    // Whether the last update was a loading frame (a job ran when it began:
    // only the loading screen moved).
    bool isLoadingFrame() const { return mLoadingFrame; }
    // Whether the last update began a loading job (its frame draws the
    // loading screen, whether the job has ended by then or not).
    bool hasStartedLoad() const { return mLoadStarted; }

protected:
    std::string mName;
    // Read by loading threads (a sound started while loading follows the
    // listener gain), written by the main thread.
    std::atomic<bool> mActive{false};
    bool mRunning = false;
    WindowInfo* mWindowInfo = nullptr;

    ZK::ConfigManager* mConfigManager = nullptr;
    ZK::RenderSystem* mRenderSystem = nullptr;
    ZK::SpriteManager<ZK::Sprite>* mSpriteManager = nullptr;
    ZK::SpriteManager<ZK::FastSprite>* mFastSpriteManager = nullptr;
    ZK::FileSystem* mFileSystem = nullptr;
    ZK::TextureManager* mTextureManager = nullptr;
    ZK::LogSystem* mLogSystem = nullptr;
    ZK::TimerManager* mTimerManager = nullptr;
    ZK::InputManager* mInputManager = nullptr;
    ZK::ParticleSystem* mParticleSystem = nullptr;
    ZK::ObjectFactory* mObjectFactory = nullptr;
    ZK::JobManager* mJobManager = nullptr;
    ZK::UIManager* mUIManager = nullptr;
    ZK::LexBindedFunctionManager* mLexBindedFunctionManager = nullptr;
    ZK::SoundManager* mSoundManager = nullptr;
    ZK::XmlCachedFilesManager* mXmlCachedFilesManager = nullptr;
    ZK::VideoSurfaceStreamer* mVideoSurfaceStreamer = nullptr;
    ZK::VideoPlayer* mVideoPlayer = nullptr;
    ZK::Font* mSystemFont = nullptr;
    ZK::UIFontManager* mUIFontManager = nullptr;
    ZK::EngineAllocators* mEngineAllocators = nullptr;
    ZK::Benchmarker* mBenchmarker = nullptr;

    int mRenderCounterId = 0;
    int mUpdateCounterId = 0;
    // The step of the loading screen's frame in seconds: the frame clock's.
    float mLoadingStep = 0.0f;

private:
    // Number of loading jobs still running (finished ones are deleted here).
    int updateJobs();
    bool isVideoPlaying() const;
    // The loading screen's own frame: the game's effects and random numbers
    // are left as they are.
    void updateLoading();
    // What a frame shows the player: the game, the loading screen or a
    // full-window video.
    enum class Screen
    {
        kNone,
        kGame,
        kLoading,
        kVideo,
    };
    // The frame's drawing and its present: the loading screen, the video or
    // the game. Returns the screen it drew.
    Screen renderScreen();
    // While a movie waits for its first picture: the loading screen, as for
    // a load (after a movie, whose last picture went with it, the next one's
    // empty frame), with the game's cursor following the pointer over it.
    // Nothing before the first frame. Returns the screen it drew.
    Screen renderScreenBefore();
    // Called once the frame's input is sampled, and again with what the
    // frame draws: when the frame shows other than the last one did, the
    // presses made so far belong to the screen that went.
    void settleScreen(Screen screen);

    bool mLoadingFrame = false;
    Screen mScreen = Screen::kNone;
    // The screen of the last presented frame.
    Screen mPresentedScreen = Screen::kNone;
    bool mLoadStarted = false;
    // The random numbers drawn by the loading screen.
    unsigned mLoadingRandom = 1;
};

// The one application object (a GameApplication).
extern Application* gApplication;
// Root folder of all content, "./media/".
extern std::string mediaRoot;
