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
#include "facebook/user_data_serializer.h"
#include "facebook/facebook_data_saver.h"
#include "font.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "mesh_anim/marketing_tools.h"
#include "modes/game_event.h"
#include "modes/mode.h"
#include "mouse_device_sdl.h"
#include "orientation_layout.h"
#include "particle_system.h"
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
#include <iterator>
#include <memory>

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
    // 2. Before the profile is read, so that its saved state finds them.
    addTutorialSequences(createTutorialLesson);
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
    // 12.
    RemoteStorage::getInstance()->addListener(ProgressSaver::getInstance());
    // A save that waits for the disk must not hold up a frame.
    startSaveWriter();
    // 15. The options and the shared currency store.
    OptionsWindow::createInstance();
    BuyValutaWindowSingleton::createInstance();
    // 16.
    GameProperties::getInstance()->getProfile()->countLaunch();
    // 17.
    GameProperties::getInstance()->createModeStates();
    // 18.
    MarketingTools::getInstance()->reportEvent("OnStartApp");
}

void GameApplication::destroy()
{
    // 1.
    ZK::SpriteManagerS::getInstance()->destroy(mCursorSprite);
    mCursorSprite = nullptr;
    // 2.
    delete mLoadingScene;
    mLoadingScene = nullptr;
    delete mGameStateManager;
    mGameStateManager = nullptr;
    delete mStatisticsFont;
    mStatisticsFont = nullptr;
    // 3.
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    stopSaveWriter();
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
    TutorialManager::destroyInstance();
    // Parsed sprite descriptions nobody holds any more; the XML twins were
    // this application's choice and go with it (the cache's entries come
    // from the engine's allocators, which go too).
    AE::SpriteSceneNode::clearXmlCache();
    AE::setSpriteXmlCacheMode(0);
    MarketingTools::destroyInstance();
    // The platform configuration is main's: it was made before the window and
    // the save-file tag reads it until the process ends.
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
    // 3.
    applyProfileOptions();
    // 4.
    const float step = cappedFrameTime();
    // The remote store's own frame.
    RemoteStorage::getInstance()->update(step);
    // 5.
    DialogWindowManager::getInstance()->update(step);
    mGameStateManager->update(step);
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
}

void GameApplication::onRender()
{
    // 2.
    if (!mRenderSystem->beginFrame())
        return;
    // 3.
    mGameStateManager->render();
    // 6. (The frame's end draws the cursor.)
    mRenderSystem->endFrame();
    mRenderSystem->present();
}

void GameApplication::onRenderCursor(float scale)
{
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
    // 2.
    mLoadingScene->update(cappedFrameTime());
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
