#include "game_application.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "behavior.h"
#include "benchmarker.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/options_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/user_data_serializer.h"
#include "facebook/facebook_data_saver.h"
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_message.h"
#include "facebook/ui/ff_icon.h"
#include "font.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "key_release.h"
#include "memory_manager.h"
#include "mesh_anim/marketing_tools.h"
#include "modes/game_event.h"
#include "modes/mode.h"
#include "mouse_device_sdl.h"
#include "orientation_layout.h"
#include "particle_system.h"
#include "platform/key_codes.h"
#include "platform/window_events.h"
#include "play_url.h"
#include "progress_saver.h"
#include "remote_storage.h"
#include "render_system.h"
#include "save_file.h"
#include "store/store.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "timer_manager.h"
#include "tutorial/tutorial_lesson_factory.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

namespace {

// The longest step the game's states and the tutorial are given.
constexpr float kMaxStep = 0.033f;

// 1 (portrait) when the current platform's design height is at least its
// width, else 0 (landscape).
int platformOrientation()
{
    return ZK::ConfigManager::getInstance()->getCurrentPlatform().isPortrait() ? 1 : 0;
}

float cappedFrameTime()
{
    return std::min(ZK::TimerManager::getInstance()->getFrameTime(), kMaxStep);
}

} // namespace

GameApplication::GameApplication()
{
    // 3.
    gApplication = this;
    // 4. The window title, localised.
    mName = ZK::wstringToString(ZK::TextManager::getInstance()->getText("APP_WINDOW_TITLE"));
    // 5.
    mBenchmarker->registerCounter("total update", &mTotalUpdateCounterId);
    mBenchmarker->registerCounter("total render", &mTotalRenderCounterId);
    // 6.
    for (AverageTimer* timer : {&mFrameTimer, &mUpdateTimer, &mRenderTimer})
        timer->setPeriod(0.33f);
    // 7. Sprite nodes read the XML twins and looped play windows loop; every
    // draw counts the pixels it covers.
    AE::setSpriteXmlCacheMode(1);
    mRenderSystem->setOverdrawStatistics(true);
    // 8.
    mLoadingOrientation = platformOrientation();
    // 9.
    Store::createInstance();
    DialogWindowManager::createInstance();
    UserDataSerializer::createInstance();
    MarketingTools::createInstance();
}

GameApplication::~GameApplication() = default;

void GameApplication::create()
{
    // 1. The social layer, with its message dispatcher.
    FacebookIntegration::createInstance();
    // 2. Before the profile is read, so that its saved state finds them.
    addTutorialSequences(createTutorialLesson);
    // Each step done is a sign of progress: a quit signal during a start that
    // moves on ends the game its own way.
    ZK::Platform::noteMainThreadProgress();
    // 3.
    ZK_NEW GameProperties(createMode);
    // 4.
    mStatisticsFont = ZK_NEW ZK::Font("font2_fnt");
    // 5. Effects are updated by their owners; the system updates layer entries only.
    ZK::ParticleSystem::getInstance()->setUpdateEnabled(false);
    // 6.
    mLoadingScene = AE::ISceneNode::loadScene("loading_scene_xml");
    if (mLoadingScene != nullptr)
        mLoadingScene->play(true);
    // 7. (The screen-border sprites are never drawn and are not made.)
    mCursorSprite = ZK::SpriteManagerS::getInstance()->create("other_sprites", "s_cursor", "default");
    // 8.
    mGameStateManager = ZK_NEW GameStateManager();
    ZK::Platform::noteMainThreadProgress();
    // 9.
    mFont = ZK::UIFontManager::getInstance()->getFont("font2_fnt");
    mSmallFont = ZK::UIFontManager::getInstance()->getFont("small_font_fnt");
    // 10.
    applyOrientationLayout(mLoadingScene);
    // 11.
    ChipManager::createInstance();
    FacebookDataSaver::createInstance();
    ProgressSaver::createInstance();
    RemoteStorage::createInstance();
    ZK::Platform::noteMainThreadProgress();
    // 12.
    RemoteStorage::getInstance()->addListener(ProgressSaver::getInstance());
    // A save that waits for the disk must not hold up a frame.
    startSaveWriter();
    // 13.
    GameProperties::getInstance()->registerSocialListener();
    // 14.
    mStatusIcon = ZK_NEW FFIcon();
    // 15. The options and the shared currency store.
    OptionsWindow::createInstance();
    BuyValutaWindowSingleton::createInstance();
    ZK::Platform::noteMainThreadProgress();
    // 16.
    GameProperties::getInstance()->getProfile()->countLaunch();
    // 17.
    GameProperties::getInstance()->createModeStates();
    ZK::Platform::noteMainThreadProgress();
    // 18.
    MarketingTools::getInstance()->reportEvent("OnStartApp");
}

void GameApplication::destroy()
{
    // 1.
    ZK::SpriteManagerS::getInstance()->destroy(mCursorSprite);
    mCursorSprite = nullptr;
    // 3. before 2: the save's merge reads the map state, which goes with the
    // state manager; saved after it, the merge would read a deleted state.
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    stopSaveWriter();
    // 2.
    delete mLoadingScene;
    mLoadingScene = nullptr;
    delete mGameStateManager;
    mGameStateManager = nullptr;
    delete mStatusIcon;
    mStatusIcon = nullptr;
    delete mStatisticsFont;
    mStatisticsFont = nullptr;
    // 4. (An application shut down before its create step has no properties.)
    if (GameProperties::hasInstance()) {
        if (Mode* mode = GameProperties::getInstance()->getCurrentMode())
            mode->deactivate();
    }
    // 5.
    GameProperties::destroyInstance();
    ProgressSaver::destroyInstance();
    RemoteStorage::destroyInstance();
    ChipManager::destroyInstance();
    // Its destructor stops and joins the photo thread, which reads the social
    // integration's records: it goes before the integration.
    FacebookDataStreamer::destroyInstance();
    FacebookIntegration::destroyInstance();
    // 6.
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
    // 7.
    Store::destroyInstance();
    FacebookDataSaver::destroyInstance();
    OptionsWindow::destroyInstance();
    BuyValutaWindowSingleton::destroyInstance();
    DialogWindowManager::destroyInstance();
    UserDataSerializer::destroyInstance();
    // After every listener: their destructors leave it.
    FacebookMessageDispatcher::destroyInstance();
    TutorialManager::destroyInstance();
    // Parsed sprite descriptions nobody holds any more; the XML twins were
    // this application's choice and go with it (the cache's entries come
    // from the engine's allocators, which go too).
    AE::SpriteSceneNode::clearXmlCache();
    AE::setSpriteXmlCacheMode(0);
    MarketingTools::destroyInstance();
    // The platform configuration is main's: it was made before the window and
    // the save-file tag reads it until the process ends.
    // 8.
    openPlayUrl();
}

pid_t GameApplication::openPlayUrl()
{
    return openPlayUrlFile("play.url");
}

void GameApplication::applyProfileOptions()
{
    const Profile* profile = GameProperties::getInstance()->getProfile();
    if (mWindowInfo != nullptr)
        mWindowInfo->useGameCursor = profile->isGameCursor() ? 1 : 0;
    if (mSoundManager != nullptr) {
        mSoundManager->setMusicVolume(profile->getMusicVolume());
        mSoundManager->setSoundVolume(profile->getSoundVolume());
    }
}

void GameApplication::onUpdate()
{
    // 1.
    mUpdateTimer.start();
    // 2.
    mBenchmarker->beginCounter(mTotalUpdateCounterId);
    // 3.
    applyProfileOptions();
    // 4.
    const float step = cappedFrameTime();
    // The remote store's own frame.
    RemoteStorage::getInstance()->update(step);
    // 5.
    DialogWindowManager::getInstance()->update(step);
    mGameStateManager->update(step);
    // 6.
    applyDeveloperKeys();
    // 7.
    const int orientation = platformOrientation();
    if (orientation != mGameStateManager->getOrientation()) {
        mGameStateManager->setOrientation(orientation);
        DialogWindowManager::getInstance()->updateLayout();
        if (Mode* mode = GameProperties::getInstance()->getCurrentMode())
            mode->layoutInterface(orientation);
        TutorialManager::getInstance()->onGameEvent(std::make_unique<GameEvent>(GameEvent::OrientationChanged));
        mLoadingOrientation = orientation;
        applyOrientationLayout(mLoadingScene);
    }
    // 8.
    if (mStatusIcon != nullptr)
        mStatusIcon->update(step);
    // 9.
    mBenchmarker->endCounter(mTotalUpdateCounterId);
    mUpdateTimer.sample();
}

void GameApplication::applyDeveloperKeys()
{
#ifdef ZK_CHEATS
    if (isKeyReleasedThisFrame(ZK::Platform::VK_F11))
        mDrawStatistics = !mDrawStatistics;
    if (isKeyReleasedThisFrame(ZK::Platform::VK_F10))
        mSlowUpdates = !mSlowUpdates;
    if (mSlowUpdates)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (isKeyReleasedThisFrame(ZK::Platform::VK_F3))
        mRenderSystem->setWireframe(!mRenderSystem->isWireframe());
#endif
}

void GameApplication::drawStatistics()
{
    // 1.
    mFrameTimer.sample();
    // 2. From the window's left edge, whatever bar the fit leaves there: the
    // frame is composed at the design size and copied into the window, so
    // the overlay is drawn afterwards, in the window's own pixels.
    const float x = 0.0f;
    Point mouse{0, 0};
    if (ZK::InputManager::hasInstance() && ZK::InputManager::getInstance()->getMouseDevice() != nullptr)
        mouse = ZK::InputManager::getInstance()->getMouseDevice()->getPosition();
    std::size_t ram = 0;
    std::size_t video = 0;
    std::size_t total = 0;
    unsigned allocations = 0;
    if (ZK::MemoryManager::hasInstance()) {
        const ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
        ram = memory->getRamBytes();
        video = memory->getVideoMemory();
        total = memory->getTotalMemory();
        allocations = memory->getAllocationCount();
    }
    const std::string lines[] = {
        ZK::formatString("Cursor pos = [%i, %i]", mouse.x, mouse.y),
        ZK::formatString("Frame time: %.2f msec", static_cast<double>(mFrameTimer.getAverage()) * 1000.0),
        ZK::formatString("Update time: %.2f msec", static_cast<double>(mUpdateTimer.getAverage()) * 1000.0),
        ZK::formatString("Render time: %.2f msec", static_cast<double>(mRenderTimer.getAverage()) * 1000.0),
        ZK::formatString("Rasterized pixels num: %.2fM", static_cast<double>(mRenderSystem->getRasterizedPixels()) / 1e6),
        ZK::formatString("Rasterized screens num: %.2f", static_cast<double>(mRenderSystem->getOverdraw())),
        ZK::formatString("Tries Count: %i", mRenderSystem->getTriesCount()),
        ZK::formatString("Dip Count: %i", mRenderSystem->getDipCount()),
        ZK::formatString("Screen MIP-level: %.2f", static_cast<double>(mRenderSystem->getFitScale())),
        ZK::formatString("RAM Used: %i KB", static_cast<int>(ram / 1024)),
        ZK::formatString("RAM Used: %i B", static_cast<int>(ram)),
        ZK::formatString("VRAM Used: %i KB", static_cast<int>(video / 1024)),
        ZK::formatString("Total Memory Used: %i KB", static_cast<int>(total / 1024)),
        ZK::formatString("Alloc Count: %i", static_cast<int>(allocations)),
    };
    // 3.
    float y = 0.0f;
    for (const std::string& line : lines) {
        y += 20.0f;
        if (mStatisticsFont != nullptr)
            mStatisticsFont->drawText(ZK::Vector2(x, y), line, 1.0f, ZK::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // 4.
    mFrameTimer.start();
}

void GameApplication::onRender()
{
    // 1.
    mRenderTimer.start();
    // 2.
    if (!mRenderSystem->beginFrame())
        return;
    // 3.
    mGameStateManager->render();
    // 4. The statistics overlay is drawn over the finished frame, with the
    // cursor. (The benchmarker keeps no counters: it has no lines to add.)
    // 5.
    if (mStatusIcon != nullptr)
        mStatusIcon->render();
    // 6. (The frame's end draws the cursor.)
    mRenderSystem->endFrame();
    mRenderSystem->present();
    // 7.
    mRenderTimer.sample();
}

void GameApplication::onRenderCursor(float scale)
{
    if (mDrawStatistics)
        drawStatistics();
    if (mCursorSprite == nullptr || !GameProperties::hasInstance() ||
        !GameProperties::getInstance()->getProfile()->isGameCursor())
        return;
    // Where the mouse is in the window this frame, before the screen fit.
    const Point at = ZK::InputManager::getInstance()->getMouseDevice()->getWindowPosition();
    mCursorSprite->setScale(scale, scale);
    mCursorSprite->setPos(static_cast<float>(at.x), static_cast<float>(at.y));
    mCursorSprite->render();
}

void GameApplication::onLoadingUpdate()
{
    if (mLoadingScene == nullptr)
        return;
    // 1.
    const int orientation = platformOrientation();
    if (orientation != mLoadingOrientation) {
        mLoadingOrientation = orientation;
        applyOrientationLayout(mLoadingScene);
    }
    // 2. On the loading screen's own step: the game's frame clock stands
    // still while a job loads.
    mLoadingScene->update(std::min(mLoadingStep, kMaxStep));
}

void GameApplication::renderLoading()
{
    if (mLoadingScene == nullptr || !mRenderSystem->beginFrame())
        return;
    mLoadingScene->renderTree();
    mRenderSystem->endFrame();
    mRenderSystem->present();
}

const char* getTargetTextKey(unsigned targetType)
{
    switch (targetType) {
    case 2: return "TILES_TARGET";
    case 3: return "FALLING_TARGET";
    case 5: return "STRONG_WALLS_TARGET";
    case 6: return "CHIP_UP_TARGET";
    default: return "WALLS_TARGET";
    }
}

const char* getTargetSpriteName(unsigned targetType)
{
    switch (targetType) {
    case 2: return "s_tiles_ui_p_psd";
    case 3: return "s_falling_ui_p_psd";
    case 5: return "s_strong_wall_ui_p_psd";
    case 6: return "s_chip_up_ui_p_psd";
    default: return "s_walls_ui_p_psd";
    }
}

ZK::Sprite* createBoosterSprite(unsigned bonusId)
{
    static const char* const kSprites[] = {
        "s_buster_gefest_busters_psd", "s_buster_afrod_busters_psd", "s_buster_zeus_busters_psd",
        "s_buster_artem_busters_psd",  "s_buster_ares_busters_psd",
    };
    if (bonusId >= std::size(kSprites))
        return nullptr;
    return ZK::SpriteManagerS::getInstance()->create("ui_sprites", kSprites[bonusId], "default");
}
