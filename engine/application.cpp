#include "application.h"

#include "alloc_operators.h"
#include "benchmarker.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "log_system.h"
#include "memory_manager.h"
#include "notification_dispatcher.h"
#include "object_factory.h"
#include "particle_system.h"
#include "random.h"
#include "timer_manager.h"
#include "platform/crash_handler.h"
#include "platform/window.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "video_player.h"
#include "video_surface_streamer.h"
#include "xml_cached_files.h"
#include "font.h"
#include "number_text.h"
#include "ui/ui_font_manager.h"

#include <algorithm>
#include <cstdlib>

Application* gApplication = nullptr;
std::string mediaRoot = "./media/";

Application::Application()
{
    ZK::Platform::installCrashHandler();
    mWindowInfo = ZK_NEW WindowInfo();
    init();
    // Then: the localised strings,
    ZK::TextManager::getInstance()->load();
    mConfigManager->setVertexFormat(21);
    // and the system font "system_font_fnt".
    mSystemFont = ZK_NEW ZK::Font("system_font_fnt");
}

Application::~Application()
{
    // Only the window record: the services are deleted by shutdown().
    delete mWindowInfo;
    mWindowInfo = nullptr;
}

// Every service is created with the tracked new and stored before the next
// one starts; the numbers give the fixed order.
void Application::init()
{
    // 1.
    ZK::EngineNotificationDispatcher::createInstance();

    // 2.
    mBenchmarker = ZK_NEW ZK::Benchmarker();

    // 3.
    mObjectFactory = ZK_NEW ZK::ObjectFactory();

    // 4.
    mLogSystem = ZK_NEW ZK::LogSystem();

    // 5.
    mLogSystem->log("Init EngineAllocators ...", 0);
    mEngineAllocators = ZK_NEW ZK::EngineAllocators();
    mEngineAllocators->initialize();
    // 6.
    mLogSystem->log("Init LexBindedFunctionManager...", 0);
    mLexBindedFunctionManager = ZK_NEW ZK::LexBindedFunctionManager();
    // 7.
    mLogSystem->log("Init JobManager...", 0);
    mJobManager = ZK_NEW ZK::JobManager();
    // 8. (The frame clock is monotonic: the main thread is not pinned.)
    mLogSystem->log("Init TimerManager...", 0);
    mTimerManager = ZK_NEW ZK::TimerManager();
    // 9.
    mLogSystem->log("Init FileSystem...", 0);
    mFileSystem = ZK_NEW ZK::FileSystem();
    // 10. (reached through its singleton accessor)
    mLogSystem->log("Init TextManager...", 0);
    ZK_NEW ZK::TextManager();
    // 11.
    mLogSystem->log("Init ConfigManager...", 0);
    mConfigManager = ZK_NEW ZK::ConfigManager();
    // 12. (no device yet)
    mLogSystem->log("Init RenderSystem...", 0);
    mRenderSystem = ZK_NEW ZK::RenderSystem(this);
    // 13.
    mLogSystem->log("Init SoundManager...", 0);
    mSoundManager = ZK_NEW ZK::SoundManager();
    // 14.
    mLogSystem->log("Init ParticleSystem...", 0);
    mParticleSystem = ZK_NEW ZK::ParticleSystem();
    // 15. input, no devices yet
    mLogSystem->log("Init InputManager...", 0);
    mInputManager = ZK_NEW ZK::InputManager(this);
    // 16.
    mLogSystem->log("Init SpriteManager...", 0);
    mSpriteManager = ZK_NEW ZK::SpriteManager<ZK::Sprite>();
    mFastSpriteManager = ZK_NEW ZK::SpriteManager<ZK::FastSprite>();
    // 17.
    mLogSystem->log("Init TextureManager...", 0);
    mTextureManager = ZK_NEW ZK::TextureManager();
    // 18.
    mLogSystem->log("Init UIManager...", 0);
    mUIManager = ZK_NEW ZK::UIManager();
    // 19.
    mLogSystem->log("Init UIFontManager...", 0);
    mUIFontManager = ZK_NEW ZK::UIFontManager();
    // 20. (its decoding thread starts)
    mLogSystem->log("Init VideoSurfaceStreame...", 0);
    mVideoSurfaceStreamer = ZK_NEW ZK::VideoSurfaceStreamer();
    mVideoSurfaceStreamer->setApplication(this);
    // 21.
    mLogSystem->log("Init VideoPlayer...", 0);
    mVideoPlayer = ZK_NEW ZK::VideoPlayer();
    // 22.
    mXmlCachedFilesManager = ZK_NEW ZK::XmlCachedFilesManager();
    // 23. the file system's locations ("filelist.lua")
    mFileSystem->loadLocations();

    // 24.
    mBenchmarker->registerCounter("Application::update", &mUpdateCounterId);
    mBenchmarker->registerCounter("Application::render", &mRenderCounterId);
    // 25.
    mRunning = true;
    activate();
}

void Application::createDevices()
{
    // The render device, then the input devices.
    mRenderSystem->initialize();
    if (mInputManager != nullptr)
        mInputManager->initialize();
}

void Application::resetDevice()
{
    if (mRenderSystem != nullptr && mRenderSystem->getDevice() != nullptr)
        mRenderSystem->reset();
}

int Application::updateJobs()
{
    return mJobManager != nullptr ? mJobManager->update() : 0;
}

bool Application::isVideoPlaying() const
{
    return mVideoPlayer != nullptr && mVideoPlayer->isPlaying();
}

void Application::update()
{
    if (!mRunning || !mActive)
        return;
    // Whether the frame loads is settled once, when it begins: a job that
    // ends during the frame changes nothing before the next one.
    mLoadStarted = false;
    mLoadingFrame = updateJobs() != 0;
    if (mVideoPlayer != nullptr)
        mVideoPlayer->update();
    // The frame clock moves in loading frames too: the first game frame after
    // a load steps by one frame, not by the whole load.
    if (mTimerManager != nullptr)
        mTimerManager->update();
    if (mLoadingFrame) {
        updateLoading();
        return;
    }
    if (mInputManager != nullptr)
        mInputManager->update();
    const bool video = isVideoPlaying();
    // A movie waiting for its first picture is not on the screen yet.
    if (!video)
        settleScreen(Screen::kGame);
    else if (mVideoPlayer->isShown())
        settleScreen(Screen::kVideo);
    if (mParticleSystem != nullptr)
        mParticleSystem->update();
    if (mSoundManager != nullptr)
        mSoundManager->update();

    if (video)
        return;
    const unsigned jobs = mJobManager != nullptr ? mJobManager->getAddedCount() : 0;
    if (mUIManager != nullptr)
        mUIManager->update();
    onUpdate();
    mLoadStarted = mJobManager != nullptr && mJobManager->getAddedCount() != jobs;
}

void Application::updateLoading()
{
    // The game's effects and its random numbers stand still while a job
    // loads, and the game is not updated, so what the next game frame does
    // never depends on how many loading frames there were. The loading
    // screen steps by the frame clock, with numbers of its own.
    mLoadingStep = mTimerManager != nullptr ? mTimerManager->getFrameTime() : 0.0f;
    if (mInputManager != nullptr)
        mInputManager->update();
    settleScreen(Screen::kLoading);
    if (mSoundManager != nullptr)
        mSoundManager->update();
    ZK::RandomStreamScope random(mLoadingRandom);
    onLoadingUpdate();
}

void Application::settleScreen(Screen screen)
{
    if (screen == mScreen)
        return;
    // The first frame follows no screen.
    const bool first = mScreen == Screen::kNone;
    mScreen = screen;
    if (!first && mInputManager != nullptr)
        mInputManager->onScreenChanged();
}

void Application::render()
{
    if (!mRunning || !mActive)
        return;
    const unsigned presents = mRenderSystem != nullptr ? mRenderSystem->getPresentCount() : 0;
    const Screen drawn = renderScreen();
    // Only a presented frame is shown: one that presents nothing (a lost
    // device) draws no game cursor, and the system's stands in.
    const bool shown = mRenderSystem != nullptr && mRenderSystem->getPresentCount() != presents;
    ZK::Platform::setFramePresented(shown);
    if (!shown)
        return;
    mPresentedScreen = drawn;
    // The screen before, drawn again while a movie waits, is no frame of
    // the screen the presses are judged for.
    if (drawn != mScreen || mInputManager == nullptr)
        return;
    // A new screen counts as shown once the window system has its first
    // frame: on a busy machine the server may put it up long after the swap
    // returned, and a press made before then answers the screen before.
    if (mInputManager->isScreenChangeToShow() && mRenderSystem->getDevice() != nullptr)
        mRenderSystem->getDevice()->waitUntilShown();
    mInputManager->onFrameShown();
}

Application::Screen Application::renderScreen()
{
    // A frame that began a load draws the loading screen too: the state it
    // loads is first drawn in a frame that also updated it.
    const bool loading = updateJobs() != 0 || mLoadingFrame || mLoadStarted;
    // What is drawn is what the player sees: a frame that began a load shows
    // the loading screen, and the game after it is a new screen again, even
    // when the load ended before the next frame began.
    if (loading) {
        settleScreen(Screen::kLoading);
        ZK::RandomStreamScope random(mLoadingRandom);
        renderLoading();
        return Screen::kLoading;
    }
    if (isVideoPlaying()) {
        // Until the movie's first picture is there the screen before stays
        // up, rather than a black one.
        if (!mVideoPlayer->showFirstPicture())
            return renderScreenBefore();
        settleScreen(Screen::kVideo);
        // The video player draws and presents its own frame.
        mVideoPlayer->render();
        return Screen::kVideo;
    }
    settleScreen(Screen::kGame);
    onRender();
    return Screen::kGame;
}

Application::Screen Application::renderScreenBefore()
{
    // The movie loads as a job does: the loading screen shows meanwhile, the
    // one already up after a load. The game is not drawn again: the update
    // that queued the movie may have moved it on to a state never shown.
    if (mPresentedScreen == Screen::kNone)
        return Screen::kNone;
    if (mPresentedScreen == Screen::kVideo) {
        // A movie's last picture went with it: the next one's frame, empty
        // until its first picture, and the game's cursor on it.
        mVideoPlayer->render();
        return Screen::kVideo;
    }
    ZK::RandomStreamScope random(mLoadingRandom);
    renderLoading();
    return Screen::kLoading;
}

void Application::renderLoading()
{
    if (mRenderSystem == nullptr || !mRenderSystem->beginFrame())
        return;
    if (mSystemFont != nullptr) {
        const ZK::Color white(1.0f, 1.0f, 1.0f, 1.0f);
        const std::string fps = mLoadingStep > 0.0f ? ZK::formatFloat(1.0 / mLoadingStep) : "-";
        mSystemFont->drawText(ZK::Vector2(0.0f, 0.0f), "FPS " + fps, 1.0f, white);
        mSystemFont->drawText(ZK::Vector2(0.0f, 20.0f), "Loading...", 1.0f, white);
    }
    mRenderSystem->endFrame();
    mRenderSystem->present();
}

void Application::onRenderFrame(const ZK::Vector2&, const ZK::Vector2&)
{
}

void Application::onRenderCursor(float)
{
}

void Application::activate()
{
    if (!mActive && ZK::EngineNotificationDispatcher::hasInstance())
        ZK::EngineNotificationDispatcher::getInstance()->notify(
            ZK::Notification(ZK::NOTIFICATION_APPLICATION_ACTIVATED));
    mActive = true;
    if (mSoundManager != nullptr)
        mSoundManager->refreshListener();
}

void Application::deactivate()
{
    if (mActive && ZK::EngineNotificationDispatcher::hasInstance())
        ZK::EngineNotificationDispatcher::getInstance()->notify(
            ZK::Notification(ZK::NOTIFICATION_APPLICATION_DEACTIVATED));
    mActive = false;
    if (mSoundManager != nullptr)
        mSoundManager->refreshListener();
}

void Application::shutdown()
{
    // 1.
    if (mJobManager != nullptr)
        mJobManager->clear();
    // 2.
    destroy();
    // 3.
    mRunning = false;
    // 4.
    delete mSystemFont;
    mSystemFont = nullptr;
    if (mRenderSystem != nullptr)
        mRenderSystem->clearRenderData();
    // 5. deletions, each member cleared: the video player,
    delete mVideoPlayer;
    mVideoPlayer = nullptr;
    //    the video streamer (its thread joined),
    delete mVideoSurfaceStreamer;
    mVideoSurfaceStreamer = nullptr;
    //    UI,
    delete mUIManager;
    mUIManager = nullptr;
    //    UI fonts,
    delete mUIFontManager;
    mUIFontManager = nullptr;
    //    particles,
    delete mParticleSystem;
    mParticleSystem = nullptr;
    delete mSpriteManager;
    mSpriteManager = nullptr;
    delete mFastSpriteManager;
    mFastSpriteManager = nullptr;
    delete mTextureManager;
    mTextureManager = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;
    delete mRenderSystem;
    mRenderSystem = nullptr;
    //    input,
    delete mInputManager;
    mInputManager = nullptr;
    //    configuration,
    delete mConfigManager;
    mConfigManager = nullptr;
    delete mFileSystem;
    mFileSystem = nullptr;
    //    text manager,
    if (ZK::TextManager::hasInstance())
        delete ZK::TextManager::getInstance();
    delete mTimerManager;
    mTimerManager = nullptr;
    delete mJobManager;
    mJobManager = nullptr;
    delete mObjectFactory;
    mObjectFactory = nullptr;
    delete mLogSystem;
    mLogSystem = nullptr;
    delete mLexBindedFunctionManager;
    mLexBindedFunctionManager = nullptr;
    delete mXmlCachedFilesManager;
    mXmlCachedFilesManager = nullptr;
    delete mEngineAllocators;
    mEngineAllocators = nullptr;
    delete mBenchmarker;
    mBenchmarker = nullptr;
    // 6.
    ZK::EngineNotificationDispatcher::destroyInstance();
}

void Application::exit()
{
    shutdown();
    if (ZK::MemoryManager::hasInstance())
        ZK::MemoryManager::getInstance()->dumpLeaks();
    std::exit(0);
}
