#include "game_level/game_level.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "app_window.h"
#include "dialogs/dialog_window_manager.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/limit_helper.h"
#include "game_level/move_warning.h"
#include "input_manager_sdl.h"
#include "log_system.h"
#include "modes/main_mode.h"
#include "modes/mode.h"
#include "orientation_layout.h"
#include "report_assert.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const kEndEffectScenes[kGameLevelEffectCount] = {
    "win_effect_scene_xml",     "fail_effect_scene_xml", "no_more_moves_effect_xml",
    "no_possible_moves_effect_xml", "time_up_xml",
};

const char* const kAmbientSound = "game_level_ambient_sound_1_sound";

// Every node of the tree whose name begins with '@' is hidden with its subtree.
void hideAnchors(AE::ISceneNode* node)
{
    if (!node->getName().empty() && node->getName()[0] == '@') {
        node->setVisible(false);
        return;
    }
    for (int i = 0; i < node->getChildrenCount(); ++i)
        hideAnchors(node->getChild(i));
}

} // namespace

const char* getEndEffectSceneName(GameLevelEffect effect)
{
    const int index = static_cast<int>(effect);
    return index >= 0 && index < kGameLevelEffectCount ? kEndEffectScenes[index] : nullptr;
}

std::string getLayoutAnchorName(const std::string& placement, int orientation)
{
    return (orientation == 1 ? "@v:" : "@h:") + placement;
}

LayoutPlacement getAnchorPlacement(const AE::ISceneNode& anchor)
{
    LayoutPlacement placement;
    placement.position = anchor.getWorldPosition();
    placement.rotation = anchor.getRotation();
    // A depth beyond the int range (or not a number) would make the
    // truncation undefined; it keeps to the range instead.
    const double z = std::trunc(static_cast<double>(anchor.getPosZ()));
    if (std::isnan(z))
        placement.depth = 0;
    else if (z >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        placement.depth = std::numeric_limits<int32_t>::max();
    else if (z <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        placement.depth = std::numeric_limits<int32_t>::min();
    else
        placement.depth = static_cast<int32_t>(z);
    return placement;
}

GameLevel::GameLevel() = default;

GameLevel::~GameLevel()
{
    if (isLoaded()) {
        if (mMode != nullptr)
            mMode->onStateLeft(getName());
        onDeactivate();
    }
    clearHelpers();
    // A level whose loading stopped half-way still gives its tree back.
    if (mInterface != nullptr)
        mInterface->release();
    releaseAmbientSound();
}

int GameLevel::currentOrientation()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0;
}

void GameLevel::load()
{
    // The command is the main thread's registry's: registered before the
    // job, it answers once the level is loaded.
    if (!isLoading() && !isLoaded())
        registerCommands();
    // Never written while a job may read it.
    if (!isLoading())
        mLoadTicks = ZK::getClockTicks();
    startLoading<GameLevel, &GameLevel::initializeAsync>();
}

void GameLevel::initializeAsync()
{
    // 1.
    ZK::logMessage("Loading gamefield...");
    mField = std::make_unique<GameField>(this);
    // 2.
    mRenderer = std::make_unique<GameFieldRenderer>(mField.get(), mField->getCellSize());
    mField->setRenderer(mRenderer.get());
    // 3.
    ZK::logMessage("Loading gui...");
    mMoveWarning = std::make_unique<MoveWarning>();
    // 4.
    startFadeIn();
    // 5. Still not loaded: the full activation.
    onActivate();
    // 6. The flag last, so the main thread sees everything above once it
    // sees the flag.
    mGuiReady = true;
    setLoaded(true);
}

void GameLevel::loadInterface()
{
    // Registered by load already, on the main thread, when the load came
    // through it.
    if (!isLoading())
        registerCommands();
    {
        // The frame's UI update runs the shown trees under this lock.
        ZK::ScopedLock hold(ZK::UIManager::getInstance()->getLock());
        if (mInterface == nullptr)
            mInterface = ZK::UIManager::getInstance()->loadUI("ingame_interface_ui", "IngameInterface", nullptr, "default");
        if (mInterface != nullptr)
            mInterface->show();
    }
    for (int i = 0; i < kGameLevelEffectCount; ++i)
        mEndEffectScenes[i].reset(AE::ISceneNode::loadScene(kEndEffectScenes[i]));
}

void GameLevel::clearEndEffect()
{
    if (mEndEffectMarker != nullptr)
        mEndEffectMarker->removeListener(this);
    mEndEffectMarker = nullptr;
    mShownEndEffect = nullptr;
}

void GameLevel::onActivate()
{
    // 1.
    if (!isLoaded())
        loadInterface();
    // 2.
    clearEndEffect();
    mLockCount = 0;
    // 3.
    if (mMode != nullptr)
        mMode->onStateEntered(getName());
    // 4. The main mode's limit helper when it counts moves, else none.
    if (mMoveWarning != nullptr) {
        auto* mainMode = dynamic_cast<MainMode*>(mMode);
        mMoveWarning->setLimitHelper(mainMode != nullptr ? mainMode->getMoveLimitHelper() : nullptr);
    }
}

void GameLevel::onDeactivate()
{
    mMode = nullptr;
    clearHelpers();
    unload();
}

void GameLevel::unload()
{
    mField.reset();
    mRenderer.reset();
    mMoveWarning.reset();
    mBackgroundScene.reset();
    mLevelSceneMarker = nullptr;
    mGameFieldNode = nullptr;
    mLevelScene.reset();
    mLevelSceneName.clear();
    clearEndEffect();
    for (auto& scene : mEndEffectScenes)
        scene.reset();
    if (mInterface != nullptr) {
        mInterface->release();
        mInterface = nullptr;
    }
    mCommands.clear();
    releaseAmbientSound();
    mGuiReady = false;
    setLoaded(false);
}

void GameLevel::startLevel(const std::string& levelDataName)
{
    // 1.
    if (mField != nullptr)
        mField->loadLevel(levelDataName);
    // 2.
    startFadeIn();
    // 3.
    if (mField != nullptr)
        mField->activate();
    // 4.
    if (mMode != nullptr)
        mMode->prepareLevel();
    // 5.
    mLockCount = 0;
    // 6.
    restartAmbientSound();
}

void GameLevel::restartAmbientSound()
{
    if (!ZK::SoundManager::hasInstance())
        return;
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    releaseAmbientSound();
    const SoundDescription description(kAmbientSound, 1, 1.0f, true, 0);
    // A name loaded already is not loaded again: it is taken with one more
    // reference.
    mAmbientResource = sound->retainResource(description);
    if (mAmbientResource == 0)
        mAmbientResource = sound->loadResource(description);
    mAmbientVoice = sound->createAndPlay(mAmbientResource);
}

void GameLevel::releaseAmbientSound()
{
    if (mAmbientResource != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->releaseResource(mAmbientResource);
    mAmbientResource = 0;
    mAmbientVoice = 0;
}

void GameLevel::setAmbientVolume(float volume)
{
    if (mAmbientVoice != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->setVolume(mAmbientVoice, volume);
}

void GameLevel::setInterfaceEnabled(bool enabled)
{
    if (mInterface != nullptr)
        mInterface->setEnabled(enabled);
}

void GameLevel::registerCommands()
{
    mCommands.add("showIngameMenu", ZK_NEW ZK::LexBinder<GameLevel>(this, &GameLevel::onShowIngameMenu));
}

void GameLevel::onShowIngameMenu()
{
    if (!isLoaded())
        return;
    if (TutorialManager::getInstance()->isBlocking())
        return;
    if (mMode != nullptr)
        mMode->showIngameMenu();
}

void GameLevel::updatePointer()
{
    if (mField == nullptr)
        return;
    // Nothing of the field is under the pointer while a dialog or menu lies
    // over the level or the pointer is out of the window.
    const bool dialogShown =
        DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows();
    if (dialogShown || !ZK::InputManager::hasInstance() || !isPointerOverWindow()) {
        mField->setPointer(false);
        return;
    }
    const Point at = ZK::InputManager::getInstance()->getMouseInput().getPosition();
    const Point cell = mField->screenToCell(ZK::Vector2(static_cast<float>(at.x), static_cast<float>(at.y)));
    mField->setPointer(mField->isInside(cell.x, cell.y), cell);
}

void GameLevel::clickField(const ZK::Vector2& point, bool left)
{
    if (mField != nullptr)
        mField->onClickAt(point, left);
}

#ifdef ZK_CHEATS
namespace {

// The developer's key that reads the levels' data again; false without a keyboard.
bool reloadKeyReleased()
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getKeyboardDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getKeyboardDevice()->isKeyReleased('R');
}

} // namespace
#endif

void GameLevel::update(float dt)
{
    // 1.
    if (!isLoaded())
        return;
    // 2.
    if (mGuiReady) {
        const int orientation = currentOrientation();
        onOrientationChanged(orientation);
        if (mMode != nullptr)
            mMode->layoutInterface(orientation);
        mGuiReady = false;
    }
    // 3.
#ifdef ZK_CHEATS
    if (reloadKeyReleased()) {
        if (auto* mainMode = dynamic_cast<MainMode*>(mMode)) {
            mainMode->reloadAllLevels();
            mainMode->returnToLevel();
            return;
        }
    }
#endif
    // 4. The marked group's light follows the pointer over the field.
    updatePointer();
    // No click while the field fades in.
    if (!updateFadeIn(dt) && ZK::InputManager::hasInstance()) {
        // 5. At most one click a frame; one that finds a dialog up or the
        // level locked is dropped, not kept for later. A hold whose reason
        // ended in the frame before is given back first: the click of the
        // frame in which the field takes clicks again must not be dropped.
        {
            const std::vector<GameHelper*> holding = mHelpers;
            for (GameHelper* helper : holding)
                helper->releaseEndedHold();
        }
        const bool dialogShown =
            DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows();
        ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
        // The release of a press on a black bar of the screen fit clicks no cell.
        const bool left = mouse.isLeftButtonReleased() && !ZK::isLeftHoldFromBar();
        const bool right = mouse.isRightButtonReleased();
        if (!dialogShown && (left || right) && !isLocked() && mField != nullptr) {
            // The click lands where it was let go, not where the pointer went after it.
            const Point at = left ? mouse.getLeftButtonPosition() : mouse.getRightButtonPosition();
            clickField(mField->screenToLocal(ZK::Vector2(static_cast<float>(at.x), static_cast<float>(at.y))), left);
        }
    }
    // 6.
    if (mShownEndEffect != nullptr)
        mShownEndEffect->update(dt);
    // 7.
    if (mMode != nullptr)
        mMode->update(dt);
    // 8. Over a copy: a helper may leave the list from its update.
    const std::vector<GameHelper*> helpers = mHelpers;
    for (GameHelper* helper : helpers)
        helper->update(dt);
    // 9.
    if (mBackgroundScene != nullptr)
        mBackgroundScene->update(dt);
    if (mLevelScene != nullptr)
        mLevelScene->update(dt);
    if (mLevelSceneMarker != nullptr)
        placeField();
    // 10.
    if (mField != nullptr)
        mField->update(dt);
    if (mRenderer != nullptr)
        mRenderer->update(dt);
    // 11.
    if (mMoveWarning != nullptr)
        mMoveWarning->update(dt);
}

void GameLevel::render()
{
    if (!isLoaded())
        return;
    // 1.
    if (mBackgroundScene != nullptr)
        mBackgroundScene->renderTree();
    if (mLevelScene != nullptr)
        mLevelScene->renderTree();
    // 2.
    const std::vector<GameHelper*> helpers = mHelpers;
    for (GameHelper* helper : helpers)
        helper->drawUnderField();
    // 3.
    if (mRenderer != nullptr)
        mRenderer->render();
    // 4.
    for (GameHelper* helper : helpers)
        helper->drawOverField();
    // 5.
    if (mInterface != nullptr)
        mInterface->render();
    // 6.
    if (mShownEndEffect != nullptr)
        mShownEndEffect->renderTree();
    // 7.
    if (mMoveWarning != nullptr)
        mMoveWarning->render();
    // 8.
    if (ZK::UIManager::hasInstance())
        ZK::UIManager::getInstance()->render();
}

void GameLevel::onOrientationChanged(int /*orientation*/)
{
    // 1.
    if (mLevelScene != nullptr) {
        applyOrientationLayout(mLevelScene.get());
        mLevelScene->update(0.0f);
        placeField();
        if (mInterface != nullptr)
            mInterface->setPosition(getLayoutPlacement("menuButton").position);
    }
    // 2.
    if (mShownEndEffect != nullptr)
        mShownEndEffect->setWorldPosition(getLayoutPlacement("fieldCenter").position);
}

void GameLevel::placeField()
{
    if (mRenderer != nullptr && mGameFieldNode != nullptr)
        mRenderer->setPosition(mGameFieldNode->getWorldPosition());
}

void GameLevel::setBackgroundScene(const std::string& name)
{
    mBackgroundScene.reset();
    if (name.empty())
        return;
    mBackgroundScene.reset(AE::ISceneNode::loadScene(name.c_str()));
    if (mBackgroundScene != nullptr)
        mBackgroundScene->play(true);
}

void GameLevel::setLevelScene(const std::string& name)
{
    // 1. The old scene's marker and node go with it.
    mLevelSceneMarker = nullptr;
    mGameFieldNode = nullptr;
    mLevelScene.reset();
    mLevelSceneName = name;
    if (name.empty())
        return;
    // 2. The field is placed on "#game_field" at every turn of the screen: a
    // scene without it cannot hold a level.
    mLevelScene.reset(AE::ISceneNode::loadScene(name.c_str()));
    if (mLevelScene == nullptr)
        ZK_FATAL("Not found level scene " + name);
    mGameFieldNode = mLevelScene->findChild("#game_field");
    if (mGameFieldNode == nullptr)
        ZK_FATAL("Level scene " + name + " has no node #game_field");
    // 3.
    if (AE::ISceneNode* shaker = mLevelScene->findChild("#shaker"))
        shaker->setFps(72.0f, false);
    // 4.
    mLevelScene->playMarker("init", true);
    // 5.
    applyOrientationLayout(mLevelScene.get());
    // 6.
    hideAnchors(mLevelScene.get());
    // 7.
    onOrientationChanged(currentOrientation());
}

LayoutPlacement GameLevel::getLayoutPlacement(const std::string& name) const
{
    const std::string anchorName = getLayoutAnchorName(name, currentOrientation());
    // Without the scene or the anchor there is no place to give.
    if (mLevelScene == nullptr)
        ZK_FATAL("No level scene for the placement " + anchorName);
    const AE::ISceneNode* anchor = mLevelScene->findChild(anchorName.c_str());
    if (anchor == nullptr)
        ZK_FATAL("Level scene " + mLevelSceneName + " has no node " + anchorName);
    return getAnchorPlacement(*anchor);
}

AE::ISceneNode* GameLevel::getEndEffectScene(GameLevelEffect effect) const
{
    const int index = static_cast<int>(effect);
    return index >= 0 && index < kGameLevelEffectCount ? mEndEffectScenes[index].get() : nullptr;
}

void GameLevel::showEndEffect(GameLevelEffect effect)
{
    // 1.
    clearEndEffect();
    mEndEffect = effect;
    AE::ISceneNode* scene = getEndEffectScene(effect);
    AE::Marker* init = scene != nullptr ? scene->getMarker("init") : nullptr;
    // 3.
    setAmbientVolume(0.0f);
    // An effect that cannot play is over at once: the mode must not wait for
    // an end that never comes.
    if (init == nullptr) {
        if (mMode != nullptr)
            mMode->onEffectPlayed(effect);
        return;
    }
    mShownEndEffect = scene;
    // 2.
    mEndEffectMarker = init;
    init->addListener(this);
    init->play(true);
    // 4.
    scene->setWorldPosition(getLayoutPlacement("fieldCenter").position);
}

void GameLevel::addHelper(GameHelper* helper)
{
    if (helper == nullptr || std::find(mHelpers.begin(), mHelpers.end(), helper) != mHelpers.end())
        return;
    if (helper->mLevel != nullptr)
        helper->mLevel->removeHelper(helper);
    helper->mLevel = this;
    helper->mAddition = mNextAddition++;
    mHelpers.push_back(helper);
    sortHelpers();
}

void GameLevel::removeHelper(GameHelper* helper)
{
    auto it = std::find(mHelpers.begin(), mHelpers.end(), helper);
    if (it == mHelpers.end())
        return;
    mHelpers.erase(it);
    helper->mLevel = nullptr;
}

void GameLevel::sortHelpers()
{
    // Among equal priorities the order of addition holds, whatever order
    // earlier changes of priority left them in.
    std::sort(mHelpers.begin(), mHelpers.end(), [](const GameHelper* a, const GameHelper* b) {
        if (a->mPriority != b->mPriority)
            return a->mPriority > b->mPriority;
        return a->mAddition < b->mAddition;
    });
}

void GameLevel::clearHelpers()
{
    // A helper deleted after the level (the mode goes after the state
    // manager at shutdown) must not reach back into it.
    for (GameHelper* helper : mHelpers)
        helper->mLevel = nullptr;
    mHelpers.clear();
}

void GameLevel::lock()
{
    ++mLockCount;
}

void GameLevel::unlock()
{
    if (mLockCount > 0)
        --mLockCount;
}

void GameLevel::startFadeIn()
{
    mFading = true;
    mAlpha = 0.0f;
}

bool GameLevel::updateFadeIn(float dt)
{
    if (!mFading)
        return false;
    mAlpha += dt / 2.0f;
    if (mAlpha >= 1.0f) {
        mAlpha = 1.0f;
        mFading = false;
    }
    return true;
}

void GameLevel::playMarker(const std::string& name)
{
    if (!mLevelScene)
        return;
    if (mLevelSceneMarker != nullptr)
        mLevelSceneMarker->stop(false);
    mLevelSceneMarker = mLevelScene->findMarker(name);
    if (mLevelSceneMarker == nullptr)
        return;
    mLevelSceneMarker->addListener(this);
    mLevelSceneMarker->play(true);
}

void GameLevel::onMarkerFinished(AE::Marker* marker)
{
    // A marker the level played before and stopped is no longer the level's.
    if (marker == nullptr)
        return;
    if (marker == mLevelSceneMarker) {
        marker->removeListener(this);
        if (mGameFieldNode != nullptr)
            mGameFieldNode->setTime(0.0f, false);
        placeField();
        mLevelSceneMarker = nullptr;
    } else if (marker == mEndEffectMarker) {
        marker->removeListener(this);
        mEndEffectMarker = nullptr;
        if (mMode != nullptr)
            mMode->onEffectPlayed(mEndEffect);
    }
}
