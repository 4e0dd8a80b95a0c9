#include "map/main_mode_map_state.h"
#include "map/map_opening_place.h"

#include "animationeditor/moviecamera.h"
#include "report_assert.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "alloc_operators.h"
#include "dialogs/blocker_message_window.h"
#include "dialogs/buy_heart_window.h"
#include "dialogs/buy_valuta_window.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/dialog_window_manager.h"
#include "dialogs/everyday_bonus_window.h"
#include "dialogs/holiday_purchase_window.h"
#include "dialogs/map_menu_window.h"
#include "dialogs/play_level_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_photo.h"
#include "facebook/facebook_user.h"
#include "facebook/ui/facebook_request_wnd.h"
#include "facebook/ui/help_random_friends_wnd.h"
#include "progress_saver.h"
#include "tutorial/tutorial_manager.h"
#include "store/store.h"
#include "log_system.h"
#include "input_manager_sdl.h"
#include "mesh_anim/marketing_tools.h"
#include "mesh_anim/mesh_scene_node.h"
#include "modes/main_mode.h"
#include "game_properties.h"
#include "orientation_layout.h"
#include "platform/key_codes.h"
#include "profile.h"
#include "render_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <cstring>

namespace {

// Seconds between two looks at the store's sale and the social views.
constexpr float kOfferPeriod = 60.0f;
// A throw keeps this share of the pointer's speed at release.
constexpr float kThrowFactor = 0.78f;
// A coasting camera loses this share of its speed per second.
constexpr float kFriction = 4.33f;
// Slower components stop at once, so a careful release does not drift.
constexpr float kMinSpeed = 60.0f;
// Units per second at which the camera returns into its range.
constexpr float kSettleSpeed = 300.0f;

// Awards add up without wrapping: a counter past the int range flies the most it holds.
int addClamped(int total, int n)
{
    return n > INT_MAX - total ? INT_MAX : total + n;
}

// Reads "a" and, after one separating character, "b" from the text that
// follows `prefix` in `name`; false when the name does not start with it.
bool readPair(const std::string& name, const char* prefix, float& a, float& b, bool& hasB)
{
    const std::size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0)
        return false;
    // The name's own terminator ends every run, so no read passes its end.
    const char* p = parseFloat(name.c_str() + length, a);
    b = 0.0f;
    hasB = false;
    if (*p == '\0')
        return true;
    const char* second = p + 1;
    hasB = parseFloat(second, b) != second;
    return true;
}

void setRange(float a, float b, float& low, float& high)
{
    low = std::min(a, b);
    high = std::max(a, b);
}

void dropSlow(ZK::Vector2& velocity)
{
    if (std::fabs(velocity.x) < kMinSpeed)
        velocity.x = 0.0f;
    if (std::fabs(velocity.y) < kMinSpeed)
        velocity.y = 0.0f;
}

// A value outside low..high goes to the nearer edge; true when it moved.
bool keepWithin(float& value, float low, float high)
{
    if (value >= low && value <= high)
        return false;
    value = std::fabs(value - low) <= std::fabs(value - high) ? low : high;
    return true;
}

// Moves one axis back towards its range at the settling speed; returns the
// speed (0 once inside). The comparison is in whole units, as drawn.
float settleAxis(float& value, float low, float high, float dt)
{
    float speed = 0.0f;
    if (std::trunc(value) < std::trunc(low))
        speed = kSettleSpeed;
    else if (std::trunc(value) > std::trunc(high))
        speed = -kSettleSpeed;
    value += speed * dt;
    // The last step lands on the bound instead of passing it.
    if (speed > 0.0f && value > low)
        value = low;
    else if (speed < 0.0f && value < high)
        value = high;
    return speed;
}

} // namespace

MapCameraBounds readCameraMarkers(const AE::ISceneNode* camera)
{
    MapCameraBounds bounds;
    if (camera == nullptr)
        return bounds;
    for (int i = 0; i < camera->getMarkersCount(); ++i) {
        const std::string& name = camera->getMarkerAt(i)->getName();
        float a = 0.0f;
        float b = 0.0f;
        bool hasB = false;
        for (int orientation = 0; orientation < 2; ++orientation) {
            MapCameraRect& rect = bounds.rects[orientation];
            const char* hor = orientation == 0 ? "#h:bound-hor:" : "#v:bound-hor:";
            const char* ver = orientation == 0 ? "#h:bound-ver:" : "#v:bound-ver:";
            if (readPair(name, hor, a, b, hasB))
                setRange(a, b, rect.left, rect.right);
            else if (readPair(name, ver, a, b, hasB))
                setRange(a, b, rect.top, rect.bottom);
        }
        if (readPair(name, "#over:", a, b, hasB))
            bounds.overScroll = ZK::Vector2(a, hasB ? b : a);
    }
    return bounds;
}

MainModeMapState::MainModeMapState(MainMode* mode) : mMode(mode)
{
    if (mMode == nullptr || !DialogWindowManager::hasInstance())
        return;
    mBuyHeartWindow = ZK_NEW BuyHeartWindow(mMode);
    mEverydayWindow = ZK_NEW EverydayBonusWindow();
    mEverydayWindow->addListener(this);
    mRequestsWindow = ZK_NEW FacebookRequestWnd();
    mRequestsWindow->addListener(this);
    mHelpFriendsWindow = ZK_NEW HelpRandomFriendsWnd();
}

MainModeMapState::~MainModeMapState()
{
    // The play-level window, the commands and the interface let go of the
    // map before it goes, and the mode stops telling it of awards.
    unload();
    if (mMode != nullptr)
        mMode->onMapStateDeleted(this);
    // Released, never deleted: the dialog manager frees them at its next update.
    if (DialogWindowManager::hasInstance()) {
        for (DialogWindow* window : std::initializer_list<DialogWindow*>{mBuyHeartWindow, mEverydayWindow,
                                                                         mRequestsWindow, mHelpFriendsWindow}) {
            if (window != nullptr) {
                window->removeListener(this);
                window->release();
            }
        }
    }
    mBuyHeartWindow = nullptr;
    mEverydayWindow = nullptr;
    mRequestsWindow = nullptr;
    mHelpFriendsWindow = nullptr;
}

void MainModeMapState::load()
{
    initializeAsync();
}

void MainModeMapState::onActivate()
{
    initializeAsync();
}

void MainModeMapState::initializeAsync()
{
    // What the frames reach while the job runs is made here, before it: the
    // load's dialogs (the dialog manager updates its windows every frame,
    // the UI manager their trees) and the commands (a click looks them up).
    // The commands answer only once the map is loaded.
    if (!isLoading() && !isLoaded()) {
        createLoadDialogs();
        registerCommands();
    }
    startLoading<MainModeMapState, &MainModeMapState::initialize>();
}

void MainModeMapState::initialize()
{
    if (isLoaded())
        return;
    // Made by initializeAsync already, on the main thread, when the load
    // came through it.
    if (!isLoading())
        createLoadDialogs();
    // The first frame runs the minute step at once.
    mOfferTimer = 0.0f;
    chooseShownEpisode();
    buildScene();
    if (!isLoading())
        registerCommands();
    // The frame's UI update runs every shown tree under the UI manager's
    // lock: the interface is loaded, laid out and written under it too, so
    // that update sees it whole or not at all. Held for this short part only.
    ZK::ScopedLock holdInterface(ZK::UIManager::getLockIfAny());
    loadInterface();
    if (mMode != nullptr) {
        mSelectedPart = mMode->getCurrentPart();
        mSelectedLevel = mMode->getCurrentLevelIndex();
        if (mAvatarPart < 0)
            setAvatarPosition(mSelectedPart, mSelectedLevel);
    }
    onOrientationChanged(GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0);
    placeCamera();
    // Swaying and waving pictures.
    setupMeshNodes(mMapScene.get());
    updateScroll(0.0f);
    writePanelCounters();
    // Requests that came while the map was away open the mail scroll.
    if (hasMail())
        pointScrollOpen(true, true);
    else
        rollScrollAway();
    mSaleMultiplier = 1;
    mSaleStamp = 0;
    createEpisodeArrows(mMapScene.get());
    if (MarketingTools::hasInstance())
        MarketingTools::getInstance()->reportEvent(2, {});
    setLoaded(true);
}

void MainModeMapState::placeCamera()
{
    if (mSwitchDirection != 0) {
        mCameraPosition = ZK::Vector2(mBounds.left, mSwitchDirection > 0 ? mBounds.bottom : mBounds.top);
        mSwitchDirection = 0;
    } else if (mCameraPosition == ZK::Vector2() && mMode != nullptr && mMode->getCurrentEpisode() == mEpisodeIndex) {
        // A first visit opens on the player's level.
        mCameraPosition = getOpeningCameraFor(mMode->getCurrentPart(), mMode->getCurrentLevelIndex());
    }
    if (mCamera != nullptr)
        mCamera->setPosition(ZK::Vector2(std::trunc(mCameraPosition.x), std::trunc(mCameraPosition.y)));
}

void MainModeMapState::unload()
{
    if (!isLoaded())
        return;
    mCommands.clear();
    // The buttons, blockers and the avatar go with the map scene.
    mHovered = nullptr;
    mPendingShow = nullptr;
    mAvatar = nullptr;
    mStarAward = nullptr;
    mSilverAward = nullptr;
    // A walk cut short by the unload would hold the next map still.
    mAvatarState = 0;
    // So would an opening; its "open" goes with the scene.
    mBlockerState = 0;
    mBlockerOpen = nullptr;
    mRecords.clear();
    mMapScene.reset();
    releaseMapMenu();
    if (mMode != nullptr && mMode->getPlayLevelWindow() != nullptr)
        mMode->getPlayLevelWindow()->removeListener(this);
    // The camera's position stays for the next load.
    mCamera = nullptr;
    // The UI manager deletes a released layout at its next update.
    if (mInterface != nullptr && ZK::UIManager::hasInstance())
        mInterface->release();
    mInterface = nullptr;
    mGui = nullptr;
    mTopPanel = MapTopPanel();
    mActionPanel = nullptr;
    if (DialogWindowManager::hasInstance()) {
        if (mBlockerWindow != nullptr)
            mBlockerWindow->release();
        if (mHolidayWindow != nullptr)
            mHolidayWindow->release();
    }
    mBlockerWindow = nullptr;
    mHolidayWindow = nullptr;
    // The arrows' nodes go with the scene.
    mNextArrow.reset();
    mPrevArrow.reset();
    mDragging = false;
    mInertia = false;
    setLoaded(false);
    if (Store::hasInstance()) {
        Store::getInstance()->clearDiscounts();
        Store::getInstance()->clearOffers();
    }
}

void MainModeMapState::onDeactivate()
{
    unload();
}

void MainModeMapState::switchEpisode(int index, int direction)
{
    if (index < 0 || (mMode != nullptr && index >= mMode->getEpisodeCount()))
        return;
    mCameraPosition = ZK::Vector2();
    setAvatarPosition(-1, -1);
    mEpisodeIndex = index;
    mSwitchDirection = direction;
    onDeactivate();
    onActivate();
}

void MainModeMapState::onMapButton(MapButton* button)
{
    if (button == nullptr)
        return;
    if (button == mPrevArrow.get() && mEpisodeIndex > 0)
        switchEpisode(mEpisodeIndex - 1, -1);
    else if (button == mNextArrow.get() && mMode != nullptr && mEpisodeIndex + 1 < mMode->getEpisodeCount())
        switchEpisode(mEpisodeIndex + 1, 1);
}

void MainModeMapState::createEpisodeArrows(AE::ISceneNode* mapScene)
{
    mNextArrow.reset();
    mPrevArrow.reset();
    if (mapScene == nullptr)
        return;
    if (AE::ISceneNode* next = mapScene->findChild("@nextEpisode"))
        mNextArrow = std::make_unique<MapButton>(next, this);
    if (AE::ISceneNode* prev = mapScene->findChild("@prevEpisode"))
        mPrevArrow = std::make_unique<MapButton>(prev, this);
}

bool MainModeMapState::isArrowActive() const
{
    return (mNextArrow && mNextArrow->getState() != MapButton::kRegular) ||
           (mPrevArrow && mPrevArrow->getState() != MapButton::kRegular);
}

void MainModeMapState::registerCommands()
{
    using Binder = ZK::LexBinder<MainModeMapState>;
    mCommands.add("showMenu", ZK_NEW Binder(this, &MainModeMapState::onShowMenu));
    mCommands.add("showMail", ZK_NEW Binder(this, &MainModeMapState::onShowMail));
    mCommands.add("showBuyGoldWindow", ZK_NEW Binder(this, &MainModeMapState::onShowBuyGold));
    mCommands.add("showBuySilverWindow", ZK_NEW Binder(this, &MainModeMapState::onShowBuySilver));
    mCommands.add("showBuyStarsWindow", ZK_NEW Binder(this, &MainModeMapState::onShowBuyStars));
    mCommands.add("buyHolidayPurchase", ZK_NEW Binder(this, &MainModeMapState::onBuyHolidayPurchase));
}

namespace {

// The offer's panel under the mail shows only while the store has an offer
// (its title and time are the offer's): without one it is an empty box.
void showOfferPanelWhenOffered(AE::ISceneNode* panel)
{
    if (panel != nullptr)
        panel->setVisible(Store::hasInstance() && Store::getInstance()->getActiveDiscount() != nullptr);
}

} // namespace

void MainModeMapState::loadInterface()
{
    mTopPanel = MapTopPanel();
    if (!ZK::UIManager::hasInstance())
        return;
    mInterface = ZK::UIManager::getInstance()->loadUI("map_interface_ui", "MapInterface", nullptr, "default");
    if (mInterface == nullptr)
        return;
    mInterface->show();
    mGui = mInterface->findChild("gui");
    showStoreButtons();
    auto* gui = dynamic_cast<ZK::UISceneNode*>(mGui);
    AE::ISceneNode* root = gui != nullptr ? gui->getNode() : nullptr;
    if (root == nullptr)
        return;
    mTopPanel.gui = root;
    mTopPanel.panel = root->findChild("top_panel");
    mTopPanel.timeText = findNode<AE::TextSceneNode>(root, "#timeText");
    mTopPanel.heartText = findNode<AE::TextSceneNode>(root, "#heartText");
    mTopPanel.silver = findNode<AE::TextSceneNode>(root, "#silver");
    mTopPanel.gold = findNode<AE::TextSceneNode>(root, "#gold");
    mTopPanel.stars = findNode<AE::TextSceneNode>(root, "#stars");
    mTopPanel.silverIcon = root->findChild("#silverIcon");
    mTopPanel.starIcon = root->findChild("#starIcon");
    mTopPanel.actionTitle = findNode<AE::TextSceneNode>(root, "#action_title");
    mTopPanel.actionTime = findNode<AE::TextSceneNode>(root, "#action_time");
    mActionPanel = root->findChild("#action_panel");
    showOfferPanelWhenOffered(mActionPanel);
}

void MainModeMapState::showStoreButtons()
{
    const struct
    {
        const char* button;
        int kind;
    } stores[] = {
        {"btnBuySilver", kCurrencySilver},
        {"btnBuyGold", kCurrencyGold},
        {"btnBuyStars", kCurrencyStars},
    };
    // A store with nothing to sell opens no window: its "+" would be a button
    // that does nothing, so it shows only while the store has offers.
    for (const auto& store : stores)
        setWidgetVisible(mInterface, store.button,
                         Store::hasInstance() && !Store::getInstance()->getValutaOffers(store.kind).empty());
}

void MainModeMapState::writePanelCounters()
{
    if (!GameProperties::hasInstance())
        return;
    const Profile* profile = GameProperties::getInstance()->getProfile();
    const bool starFlying = mAwardTimer > 0.0f && mStarAward != nullptr && mStarAward->isVisible();
    setNumber(mTopPanel.stars, profile->getStars() - mStarsToFly - (starFlying ? 1 : 0));
    setNumber(mTopPanel.silver, profile->getSilver() - mSilverToFly - mSilverFlying);
    // No icon of the panel stands without its number: the gold the purchase
    // dialogs are priced in, and the lives.
    setNumber(mTopPanel.gold, profile->getGold());
    if (mMode != nullptr)
        setNumber(mTopPanel.heartText, mMode->getLives());
}

void MainModeMapState::onShowMenu()
{
    if (!isLoaded())
        return;
    if (mMapMenuWindow != nullptr && !isBusy())
        mMapMenuWindow->open();
}

void MainModeMapState::createLoadDialogs()
{
    createMapMenu();
    // The blocker's message and the holiday offer come with every load.
    if (mMode == nullptr || !DialogWindowManager::hasInstance())
        return;
    if (mBlockerWindow == nullptr)
        mBlockerWindow = ZK_NEW BlockerMessageWindow();
    if (mHolidayWindow == nullptr)
        mHolidayWindow = ZK_NEW HolidayPurchaseWindow();
}

void MainModeMapState::createMapMenu()
{
    // Without the UI (a test of the map alone) the map has no menu.
    if (mMapMenuWindow != nullptr || !ZK::UIManager::hasInstance() || !DialogWindowManager::hasInstance())
        return;
    mMapMenuWindow = ZK_NEW MapMenuWindow();
    mMapMenuWindow->addListener(this);
}

void MainModeMapState::releaseMapMenu()
{
    if (mMapMenuWindow == nullptr)
        return;
    // The dialog manager frees it once it has dropped it.
    mMapMenuWindow->removeListener(this);
    mMapMenuWindow->release();
    mMapMenuWindow = nullptr;
}

void MainModeMapState::onShowMail()
{
    if (!isLoaded())
        return;
    if (mRequestsWindow != nullptr && mRequestsWindow->hasRequests())
        mRequestsWindow->show(true);
}

namespace {

void openStore(int kind)
{
    if (BuyValutaWindowSingleton::hasInstance())
        BuyValutaWindowSingleton::getInstance()->open(kind, true);
}

} // namespace

void MainModeMapState::onShowBuyGold()
{
    if (isLoaded())
        openStore(2);
}

void MainModeMapState::onShowBuySilver()
{
    if (isLoaded())
        openStore(1);
}

void MainModeMapState::onShowBuyStars()
{
    if (isLoaded())
        openStore(3);
}

void MainModeMapState::onBuyHolidayPurchase()
{
    if (isLoaded() && mHolidayWindow != nullptr && mActionPanel != nullptr && mActionPanel->isVisible())
        mHolidayWindow->show(false);
}

void MainModeMapState::update(float dt)
{
    if (!isLoaded())
        return;
    // Once a minute: whether a sale has begun, and the social views afresh.
    mOfferTimer -= dt;
    if (mOfferTimer <= 0.0f) {
        if (mSaleMultiplier == 1 && Store::hasInstance()) {
            mSaleMultiplier = Store::getInstance()->getSaleMultiplier();
            if (mSaleMultiplier > 1)
                mSaleStamp = Store::getInstance()->getTimeStamp();
        }
        refreshSocial(true);
        mOfferTimer = kOfferPeriod;
    }
    if (mMapScene != nullptr)
        mMapScene->update(dt);
    if (mBackFromLevel)
        startAvatarMove();
    checkBlocker();
    updateAwards(dt);
    // The help-friends window is filled once, for a connected player of
    // more than a day.
    FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    if (mHelpFriendsWindow != nullptr && !mHelpFriendsShown && social != nullptr && social->isSessionOpen() &&
        GameProperties::hasInstance() && GameProperties::getInstance()->getProfile()->getDaysSinceCreation() > 1) {
        mHelpFriendsWindow->fillList();
        mHelpFriendsShown = true;
    }
    if (!DialogWindowManager::hasInstance() || !DialogWindowManager::getInstance()->hasShownWindows()) {
        updateAvatarMove(dt);
        updateBlockerOpening(dt);
        if (!handlePointer())
            updateScroll(dt);
    }
#ifdef ZK_CHEATS
    if (handleDeveloperKeys())
        return;
#endif
    if (!mAwardPending)
        writePanelCounters();
    showOfferPanelWhenOffered(mActionPanel);
    if (mPrevArrow != nullptr || mNextArrow != nullptr) {
        const ZK::Vector2 point = pointedMapPoint(readPointer().position);
        if (mPrevArrow != nullptr)
            mPrevArrow->update(point);
        // A click on it switched the episode: the map is loading again,
        // perhaps on a job that is writing the arrows now.
        if (isLoaded() && mNextArrow != nullptr)
            mNextArrow->update(point);
    }
}

void MainModeMapState::render()
{
    if (!isLoaded())
        return;
    if (mMapScene != nullptr)
        mMapScene->renderTree();
    if (ZK::UIManager::hasInstance())
        ZK::UIManager::getInstance()->render();
    if (mTopPanel.panel != nullptr && DialogWindowManager::hasInstance() &&
        DialogWindowManager::getInstance()->hasShownWindows())
        mTopPanel.panel->renderTree();
}

void MainModeMapState::setReturnFlags(bool openNext, bool moveAvatar)
{
    mBackFromLevel = true;
    mOpenNext = openNext;
    mMoveAvatar = moveAvatar;
}

void MainModeMapState::addStarAward(int n)
{
    if (n <= 0)
        return;
    mStarsToFly = addClamped(mStarsToFly, n);
    mAwardPending = true;
}

void MainModeMapState::addSilverAward(int n)
{
    if (n <= 0)
        return;
    mSilverToFly = addClamped(mSilverToFly, n);
    mAwardPending = true;
}

void MainModeMapState::setCamera(AE::ISceneNode* camera)
{
    mCamera = camera;
    readCameraBounds();
}

void MainModeMapState::readCameraBounds()
{
    mCameraBounds = readCameraMarkers(mCamera);
}

void MainModeMapState::onOrientationChanged(int orientation)
{
    applyOrientationLayoutToWidgets(mInterface);
    mSettle = true;
    MapCameraRect rect = mCameraBounds.rects[orientation == 1 ? 1 : 0];
    if (GameStateManager::hasInstance()) {
        const GameStateManager* manager = GameStateManager::getInstance();
        const ZK::Vector2 design = manager->getDesignSize();
        const ZK::Vector2 origin = manager->getScreenOrigin();
        // A single-point range stays where the content pinned it.
        if (rect.left != rect.right) {
            rect.left -= origin.x;
            rect.right -= design.x - 2.0f * origin.x;
        }
        if (rect.top != rect.bottom) {
            rect.top -= origin.y;
            rect.bottom -= design.y - 2.0f * origin.y;
        }
    }
    mBounds = rect;
    updateScroll(0.0f);
}

PointerSample MainModeMapState::readPointer() const
{
    if (mPointerSource)
        return mPointerSource();
    PointerSample pointer;
    // The input devices are the main thread's: the load's own scroll step,
    // on its job, sees no pointer.
    if (isLoading() || !ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getMouseDevice() == nullptr)
        return pointer;
    ZK::InputManager* input = ZK::InputManager::getInstance();
    const ZK::MouseInput& mouse = input->getMouseInput();
    // In a frame of a press or a release, where it was made.
    pointer.position = mouse.getLeftButtonPosition();
    pointer.pressed = mouse.isLeftButtonPressed();
    pointer.released = mouse.isLeftButtonReleased();
    pointer.down = mouse.isLeftButtonDown();
    return pointer;
}

void MainModeMapState::updateScroll(float dt)
{
    ZK::Vector2& p = mCameraPosition;
    if (!isAvatarMoving() && !mAwardPending) {
        const PointerSample pointer = readPointer();
        const ZK::Vector2 at(static_cast<float>(pointer.position.x), static_cast<float>(pointer.position.y));
        if (mDragging) {
            // A button no longer down counts as released, so a release the
            // window never saw does not hold the map out of its range.
            if (pointer.released || !pointer.down) {
                mDragging = false;
                mSettle = true;
                // A release in a step of no time (a load, a turned screen) throws nothing instead of an infinite speed.
                mVelocity = dt > 0.0f ? (mLastPointer - at) / dt * kThrowFactor : ZK::Vector2();
                dropSlow(mVelocity);
                mInertia = mVelocity != ZK::Vector2();
            } else {
                p += mLastPointer - at;
                mLastPointer = at;
            }
        } else if (pointer.pressed && !pressedOnBar(pointer)) {
            const bool overInterface = mGui != nullptr && mGui->hitTest(at);
            if (!overInterface && isArrowActive())
                return;
            if (!overInterface) {
                mVelocity = ZK::Vector2();
                mDragging = true;
                mSettle = false;
                mLastPointer = at;
            }
        }
    }

    if (mInertia) {
        p += mVelocity * dt;
        mVelocity -= mVelocity * (dt * kFriction);
        dropSlow(mVelocity);
        mInertia = mVelocity != ZK::Vector2();
    }

    MapCameraRect limits = mBounds;
    if (!isAvatarMoving()) {
        limits.left -= mCameraBounds.overScroll.x;
        limits.right += mCameraBounds.overScroll.x;
        limits.top -= mCameraBounds.overScroll.y;
        limits.bottom += mCameraBounds.overScroll.y;
    }
    if (keepWithin(p.x, limits.left, limits.right))
        mVelocity.x = 0.0f;
    if (keepWithin(p.y, limits.top, limits.bottom))
        mVelocity.y = 0.0f;

    if (mSettle && !mDragging && !mInertia) {
        const float sx = settleAxis(p.x, mBounds.left, mBounds.right, dt);
        const float sy = settleAxis(p.y, mBounds.top, mBounds.bottom, dt);
        mSettle = sx != 0.0f || sy != 0.0f;
    }

    if (mCamera != nullptr)
        mCamera->setPosition(ZK::Vector2(std::trunc(p.x), std::trunc(p.y)));
}

ZK::Vector2 MainModeMapState::halfDesignSize()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getDesignSize() * 0.5f : ZK::Vector2();
}

ZK::Vector2 MainModeMapState::cameraScale() const
{
    ZK::Vector2 scale(1.0f, 1.0f);
    if (mCamera != nullptr) {
        // A camera of no scale (or an unreadable one) would put the target at infinity.
        if (std::isfinite(mCamera->getScaleX()) && mCamera->getScaleX() > 0.0f)
            scale.x = mCamera->getScaleX();
        if (std::isfinite(mCamera->getScaleY()) && mCamera->getScaleY() > 0.0f)
            scale.y = mCamera->getScaleY();
    }
    return scale;
}

ZK::Vector2 MainModeMapState::getCameraTargetFor(const AE::ISceneNode* button) const
{
    if (button == nullptr)
        return mCameraPosition;
    const ZK::Vector2 halfDesign = halfDesignSize();
    const ZK::Vector2 scale = cameraScale();
    const ZK::Vector2& world = button->getWorldPosition();
    ZK::Vector2 target(world.x - halfDesign.x / scale.x, world.y - halfDesign.y / scale.y);
    target.x = std::max(mBounds.left, std::min(mBounds.right, target.x));
    target.y = std::max(mBounds.top, std::min(mBounds.bottom, target.y));
    return target;
}

namespace {

// The box round everything a button draws (its picture, ring, stars and
// name), in map coordinates; false when it draws nothing. The friends'
// roller above a level's button is left out: the first frame after the load
// sets it, and shows it only where friends stand.
bool drawnBox(AE::ISceneNode* node, ZK::Vector2& low, ZK::Vector2& high)
{
    // A button just built has not been through a frame's transform pass.
    node->updateTransform();
    bool any = false;
    std::vector<AE::ISceneNode*> nodes = node->getDescendants();
    nodes.insert(nodes.begin(), node);
    for (AE::ISceneNode* n : nodes) {
        bool shown = true;
        for (AE::ISceneNode* up = n; up != nullptr && shown; up = up == node ? nullptr : up->getParent())
            shown = up->isVisible() && up->getName() != "#roller";
        if (!shown || (n->getType() != 1 && n->getType() != 4))
            continue;
        const ZK::Vector2 size = n->getSize();
        const Matrix3& m = n->getWorldMatrix();
        const ZK::Vector2 origin = m.getTranslation();
        const ZK::Vector2 across = m.getRow0() * size.x;
        const ZK::Vector2 down = m.getRow1() * size.y;
        for (const ZK::Vector2& c : {origin, origin + across, origin + down, origin + across + down}) {
            low = any ? ZK::Vector2(std::min(low.x, c.x), std::min(low.y, c.y)) : c;
            high = any ? ZK::Vector2(std::max(high.x, c.x), std::max(high.y, c.y)) : c;
            any = true;
        }
    }
    return any;
}

} // namespace

float MainModeMapState::topBarBottom() const
{
    AE::ISceneNode* bar = mTopPanel.panel != nullptr ? mTopPanel.panel->findChild("bar") : nullptr;
    if (bar == nullptr || !bar->isVisible())
        return 0.0f;
    // Laid out for the orientation since the last frame.
    mTopPanel.gui->updateTransform();
    ZK::Vector2 low, high;
    if (!drawnBox(bar, low, high))
        return 0.0f;
    const ZK::Vector2 origin =
        GameStateManager::hasInstance() ? GameStateManager::getInstance()->getScreenOrigin() : ZK::Vector2();
    // The bar stands at the top of the part of the design area the window shows.
    return std::max(0.0f, high.y - origin.y);
}

ZK::Vector2 MainModeMapState::getOpeningCameraFor(int part, int level) const
{
    AE::ISceneNode* current = buttonAt(part, level);
    const ZK::Vector2 centred = getCameraTargetFor(current);
    if (current == nullptr)
        return centred;
    // The levels along the path, and the closed blockers between them: a
    // blocker at slot s stands between levels s - 1 and s of the path.
    std::vector<AE::ISceneNode*> all;
    std::vector<std::pair<std::size_t, MapBox>> blockers;
    for (const MapPartRecord& record : mRecords) {
        MapBox box;
        const bool closed = record.part == nullptr || record.part->isLocked();
        if (record.blocker != nullptr && closed && drawnBox(record.blocker, box.low, box.high))
            blockers.emplace_back(all.size(), box);
        all.insert(all.end(), record.buttons.begin(), record.buttons.end());
    }
    const auto at = std::find(all.begin(), all.end(), current);
    if (at == all.end())
        return centred;
    const std::size_t index = static_cast<std::size_t>(at - all.begin());
    std::vector<MapBox> boxes(all.size());
    std::vector<bool> drawn(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i)
        drawn[i] = all[i] != nullptr && drawnBox(all[i], boxes[i].low, boxes[i].high);
    if (!drawn[index])
        return centred;
    // The level the player's marker stands on: the one whose "#user" it is on.
    std::size_t avatarAt = all.size();
    MapBox avatarBox;
    if (mAvatar != nullptr && mAvatar->isVisible() && drawnBox(mAvatar, avatarBox.low, avatarBox.high)) {
        for (std::size_t i = 0; i < all.size() && avatarAt == all.size(); ++i) {
            const AE::ISceneNode* user = drawn[i] ? all[i]->findChild("#user") : nullptr;
            if (user != nullptr) {
                const ZK::Vector2 d = user->getWorldPosition() - mAvatar->getWorldPosition();
                if (std::fabs(d.x) < 1.0f && std::fabs(d.y) < 1.0f)
                    avatarAt = i;
            }
        }
    }

    // What the first view must show: the player's level; the marker, when it
    // stands there or on a neighbour (before a closed part it waits on the
    // level below the blocker), with that level; and a closed blocker beside
    // the level with its star count, which tells why the way on is shut.
    // Then the levels before and after it along the path, the farther let go
    // first when both cannot show (as across a blocker's gap). Failing that,
    // the blocker is let go, then the marker.
    const auto neighbour = [&](std::size_t i) { return i + 1 == index || i == index + 1; };
    std::vector<MapBox> marked = {boxes[index]};
    if (avatarAt < all.size() && (avatarAt == index || neighbour(avatarAt))) {
        marked.push_back(avatarBox);
        marked.push_back(boxes[avatarAt]);
    }
    std::vector<MapBox> core = marked;
    for (const auto& [slot, box] : blockers)
        if (slot == index || slot == index + 1)
            core.push_back(box);
    std::vector<std::size_t> around;
    for (std::size_t i : {index - 1, index + 1})
        if (i < all.size() && drawn[i] && i != avatarAt)
            around.push_back(i);
    const auto distance = [&](std::size_t i) {
        return std::fabs(all[i]->getWorldPosition().y - current->getWorldPosition().y);
    };
    std::sort(around.begin(), around.end(), [&](std::size_t x, std::size_t y) { return distance(x) < distance(y); });
    std::vector<MapOpeningGroup> groups;
    for (std::size_t shown = around.size() + 1; shown-- > 0;) {
        MapOpeningGroup group{core, 0};
        for (std::size_t k = 0; k < shown; ++k)
            group.boxes.push_back(boxes[around[k]]);
        groups.push_back(group);
    }
    groups.push_back({marked, 1});
    groups.push_back({{boxes[index]}, 2});

    // No other level, nor a closed blocker, cut by the bar or an edge.
    std::vector<MapBox> watched;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (drawn[i])
            watched.push_back(boxes[i]);
    for (const auto& blocker : blockers)
        watched.push_back(blocker.second);

    // The screen in map coordinates is the camera's position plus the
    // visible part of the design area (scaled by the camera), under the bar.
    const ZK::Vector2 half = halfDesignSize();
    const ZK::Vector2 scale = cameraScale();
    const ZK::Vector2 origin =
        GameStateManager::hasInstance() ? GameStateManager::getInstance()->getScreenOrigin() : ZK::Vector2();
    const auto toMap = [&](float screen, float h, float s) { return (screen - h) / s + h; };
    MapView view;
    view.screenTop = toMap(origin.y, half.y, scale.y);
    view.top = toMap(origin.y + topBarBottom(), half.y, scale.y);
    view.bottom = toMap(2.0f * half.y - origin.y, half.y, scale.y);
    view.left = toMap(origin.x, half.x, scale.x);
    view.right = toMap(2.0f * half.x - origin.x, half.x, scale.x);
    return chooseOpeningPlace(groups, watched, view, ZK::Vector2(mBounds.left, mBounds.top),
                              ZK::Vector2(mBounds.right, mBounds.bottom), centred);
}

Episode* MainModeMapState::shownEpisode() const
{
    if (mMode == nullptr || mEpisodeIndex < 0 || mEpisodeIndex >= mMode->getEpisodeCount())
        return nullptr;
    return mMode->getEpisode(mEpisodeIndex);
}

AE::ISceneNode* MainModeMapState::buttonAt(int part, int level) const
{
    if (part < 0 || part >= static_cast<int>(mRecords.size()))
        return nullptr;
    const std::vector<AE::ISceneNode*>& buttons = mRecords[static_cast<std::size_t>(part)].buttons;
    if (level < 0 || level >= static_cast<int>(buttons.size()))
        return nullptr;
    return buttons[static_cast<std::size_t>(level)];
}

void MainModeMapState::setMapScene(AE::ISceneNode* scene)
{
    mHovered = nullptr;
    mPendingShow = nullptr;
    mBlockerOpen = nullptr;
    mBlockerState = 0;
    mAvatar = nullptr;
    mStarAward = nullptr;
    mSilverAward = nullptr;
    mRecords.clear();
    mMapScene.reset(scene);
}

void MainModeMapState::buildScene()
{
    Episode* episode = shownEpisode();
    if (mMapScene == nullptr && episode != nullptr) {
        mMapScene.reset(AE::ISceneNode::loadScene(episode->getMapScene().c_str()));
        if (mMapScene == nullptr)
            ZK_FATAL("Failed to load the episode's map\n" + episode->getMapScene() + ": no such scene");
    }
    if (mMapScene == nullptr)
        return;
    mMapScene->update(0.0f);
    mMapScene->playMarkerIfExists("init", true);

    std::unique_ptr<AE::ISceneNode> levelScene(AE::ISceneNode::loadScene("level_scene_xml"));
    buildLevelButtons(levelScene.get());
    buildAwards(AE::ISceneNode::loadScene("award_star_xml"), AE::ISceneNode::loadScene("award_silver_xml"));
    buildAvatar(AE::ISceneNode::loadScene("player_scene_xml"));
    std::unique_ptr<AE::ISceneNode> blockerScene(AE::ISceneNode::loadScene("blocker_scene_xml"));
    buildBlockers(blockerScene.get());
    refreshButtons();
    AE::ISceneNode* camera = mMapScene->findChild("#camera");
    if (camera == nullptr)
        ZK_FATAL("Failed to load the episode's map\n" + (episode != nullptr ? episode->getMapScene() : std::string()) +
                 ": the scene has no node \"#camera\"");
    setCamera(camera);
    if (auto* movieCamera = dynamic_cast<AE::MovieCamera*>(camera))
        mMapScene->setActiveCamera(movieCamera);
    // The parts already behind the player show open: all of an episode the
    // player has left behind, none of one still ahead.
    int opened = 0;
    if (episode != nullptr && mMode != nullptr)
        opened = mMode->getCurrentEpisode() > mEpisodeIndex
                     ? episode->getPartCount()
                     : (mMode->getCurrentEpisode() == mEpisodeIndex ? mMode->getCurrentPart() : 0);
    for (int p = 0; p < opened && p < episode->getPartCount(); ++p)
        if (!episode->getPart(p)->getOpenMarker().empty())
            mMapScene->playMarkerIfExists(episode->getPart(p)->getOpenMarker(), true);
}

namespace {

// Puts `clone` where `placeholder` stands (name, position, parent) and
// deletes the placeholder.
void replacePlaceholder(AE::ISceneNode* placeholder, AE::ISceneNode* clone)
{
    clone->setName(placeholder->getName());
    clone->setPosition(placeholder->getPosition());
    if (AE::ISceneNode* parent = placeholder->getParent())
        parent->addChild(clone, true);
    delete placeholder;
}

} // namespace

void MainModeMapState::buildLevelButtons(AE::ISceneNode* levelScene)
{
    mHovered = nullptr;
    mRecords.clear();
    // Until an episode is chosen the map shows the player's.
    if (mEpisodeIndex == -1 && mMode != nullptr)
        mEpisodeIndex = mMode->getCurrentEpisode();
    Episode* episode = shownEpisode();
    if (mMapScene == nullptr || episode == nullptr)
        return;
    AE::ISceneNode* level = levelScene != nullptr ? levelScene->findChild("level") : nullptr;
    for (int p = 0; p < episode->getPartCount(); ++p) {
        MapPartRecord record;
        record.part = episode->getPart(p);
        for (int l = 0; l < record.part->getLevelCount(); ++l) {
            const std::string name = "#" + record.part->getLevel(l)->getFile();
            AE::ISceneNode* placeholder = mMapScene->findChild(name.c_str());
            AE::ISceneNode* button = nullptr;
            // The root is the map itself, never a place for a button.
            if (placeholder != nullptr && placeholder != mMapScene.get() && level != nullptr) {
                button = level->clone(nullptr);
                replacePlaceholder(placeholder, button);
                button->playMarkerIfExists("init", true);
            }
            record.buttons.push_back(button);
        }
        mRecords.push_back(record);
    }
    if (mEpisodeIndex + 1 < mMode->getEpisodeCount()) {
        Episode* next = mMode->getEpisode(mEpisodeIndex + 1);
        if (next->getPartCount() > 0) {
            MapPartRecord record;
            record.part = next->getPart(0);
            mRecords.push_back(record);
        }
    }
}

void MainModeMapState::buildAvatar(AE::ISceneNode* avatar)
{
    if (mMapScene == nullptr || avatar == nullptr) {
        delete avatar;
        mAvatar = nullptr;
        return;
    }
    mAvatar = avatar;
    mAvatar->playMarkerIfExists("init", true);
    mMapScene->addChild(mAvatar, true);
    mMapScene->update(0.0f);
}

void MainModeMapState::buildBlockers(AE::ISceneNode* blockerScene)
{
    if (mMapScene == nullptr)
        return;
    for (std::size_t i = 0; i < mRecords.size(); ++i) {
        mRecords[i].blocker = nullptr;
        const std::string name = "#blocker:" + std::to_string(i);
        AE::ISceneNode* placeholder = mMapScene->findChild(name.c_str());
        if (placeholder == nullptr || placeholder == mMapScene.get() || blockerScene == nullptr)
            continue;
        AE::ISceneNode* blocker = blockerScene->clone(nullptr);
        replacePlaceholder(placeholder, blocker);
        mRecords[i].blocker = blocker;
    }
}

namespace {

void setNodeText(AE::ISceneNode* node, const std::string& text, bool localised)
{
    if (auto* label = dynamic_cast<AE::TextSceneNode*>(node)) {
        label->setLocaleEnabled(localised);
        label->setText(text);
    }
}

void resumeMarker(AE::ISceneNode* node, const char* name)
{
    if (AE::Marker* marker = node->findMarker(name))
        marker->resume();
}

} // namespace

void MainModeMapState::refreshButtons()
{
    for (const MapPartRecord& record : mRecords) {
        if (record.blocker == nullptr || record.part == nullptr)
            continue;
        const int need = Store::hasInstance() ? Store::getInstance()->getPartStarsNeeded(record.part->getId()) : 0;
        setNodeText(record.blocker->findChild("#stars"), std::to_string(need), false);
        record.blocker->playMarkerIfExists("init", true);
        if (!record.part->isLocked())
            resumeMarker(record.blocker, "open");
    }

    for (const MapPartRecord& record : mRecords) {
        if (record.part == nullptr)
            continue;
        for (std::size_t k = 0; k < record.buttons.size(); ++k) {
            AE::ISceneNode* button = record.buttons[k];
            if (button == nullptr)
                continue;
            const LevelInfo* level = record.part->getLevel(static_cast<int>(k));
            if (AE::Marker* select = button->findMarker("select")) {
                select->play(true);
                select->stop(true);
            }
            const bool previousPassed = k == 0 || record.part->getLevel(static_cast<int>(k) - 1)->isPassed();
            if (level->isPassed())
                button->playMarkerIfExists("star" + std::to_string(level->getStars(-1)), true);
            else if (record.part->isLocked() || !previousPassed)
                button->playMarkerIfExists("disable", true);
            else
                resumeMarker(button, "show");
            setNodeText(button->findChild("text"), level->getTitle(), level->isTitleKey());
        }
    }

    if (mAvatar == nullptr)
        return;
    const bool here = mMode != nullptr && mMode->getCurrentEpisode() == mEpisodeIndex;
    mAvatar->setVisible(here);
    if (!here)
        return;
    int part = mMode->getCurrentPart();
    AE::ISceneNode* button = buttonAt(part, mMode->getCurrentLevelIndex());
    // Before a closed part the avatar waits on the previous part's last level.
    if (part > 0 && part < static_cast<int>(mRecords.size()) && mRecords[static_cast<std::size_t>(part)].part != nullptr &&
        mRecords[static_cast<std::size_t>(part)].part->isLocked()) {
        const std::vector<AE::ISceneNode*>& previous = mRecords[static_cast<std::size_t>(part - 1)].buttons;
        button = previous.empty() ? nullptr : previous.back();
    }
    if (button != nullptr && !mBackFromLevel) {
        button->playMarkerIfExists("select", true);
        if (AE::ISceneNode* user = button->findChild("#user")) {
            mAvatar->setWorldPosition(user->getWorldPosition());
        }
    }
    mAvatarState = 0;
    mBlockerState = 0;
}

ZK::Vector2 MainModeMapState::toMapPoint(const Point& pointer) const
{
    const ZK::Vector2 halfDesign = halfDesignSize();
    const ZK::Vector2 scale = cameraScale();
    const ZK::Vector2 at(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    return ZK::Vector2((at.x - halfDesign.x) / scale.x + halfDesign.x + mCameraPosition.x,
                       (at.y - halfDesign.y) / scale.y + halfDesign.y + mCameraPosition.y);
}

ZK::Vector2 MainModeMapState::pointedMapPoint(const Point& pointer) const
{
    // The black bars of the screen fit show none of the map: a button or
    // arrow scrolled under them is not drawn there and takes no pointer.
    const ZK::Vector2 at(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    if (!ZK::RenderSystem::isOnWorkspace(at))
        return ZK::Vector2(-1.0e9f, -1.0e9f);
    return toMapPoint(pointer);
}

bool MainModeMapState::pressedOnBar(const PointerSample& pointer)
{
    // A press on a black bar reaches nothing of the map: neither a drag nor,
    // when let go over a button, a click.
    if (pointer.pressed)
        mPressOnBar = !ZK::RenderSystem::isOnWorkspace(
            ZK::Vector2(static_cast<float>(pointer.position.x), static_cast<float>(pointer.position.y)));
    else if (!pointer.down && !pointer.released)
        mPressOnBar = false;
    return mPressOnBar;
}

bool MainModeMapState::handlePointer()
{
    const PointerSample pointer = readPointer();
    const bool pressOnBar = pressedOnBar(pointer);
    if (mDragging || mInertia || isAvatarMoving() || mPendingShow != nullptr)
        return false;
    if (DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows())
        return false;
    const ZK::Vector2 at(static_cast<float>(pointer.position.x), static_cast<float>(pointer.position.y));
    if (mGui != nullptr && mGui->hitTest(at))
        return false;
    const int kind = pointer.released ? 2 : (pointer.pressed || pointer.down ? 1 : 0);
    const ZK::Vector2 point = pointedMapPoint(pointer.position);
    mHovered = MapPointer::updateHover(mRecords, mHovered, point);
    if (kind == 0 || pressOnBar)
        return false;
    const int currentLevel = mMode != nullptr ? mMode->getCurrentLevelIndex() : -1;
    const MapPointer::Click click = MapPointer::findClick(mRecords, point, currentLevel);
    switch (click.kind) {
    case MapPointer::Click::kNothing:
        return false;
    case MapPointer::Click::kBlocker:
        if (kind == 2 && mBlockerWindow != nullptr)
            mBlockerWindow->show(true);
        return true;
    case MapPointer::Click::kRoller:
        if (kind == 2 && click.allowed)
            click.button->playMarkerIfExists("expand", true);
        return true;
    case MapPointer::Click::kLevel:
        if (kind == 2 && click.allowed)
            openLevel(click.record, click.level);
        return true;
    }
    return false;
}

void MainModeMapState::openLevel(int part, int level)
{
    Episode* episode = shownEpisode();
    if (episode == nullptr || part < 0 || part >= episode->getPartCount())
        return;
    EpisodePart* episodePart = episode->getPart(part);
    if (level < 0 || level >= episodePart->getLevelCount())
        return;
    mSelectedPart = part;
    mSelectedLevel = level;
    if (PlayLevelWindow* window = mMode->getPlayLevelWindow()) {
        window->addListener(this);
        window->setLevel(episodePart->getLevel(level), true);
    }
}

void MainModeMapState::onHidden(DialogWindow* window)
{
    if (window != nullptr && window == mMapMenuWindow) {
        if (window->getResult() == MapMenuWindow::kMainMenu && GameStateManager::hasInstance())
            GameStateManager::getInstance()->setState("MainMenu");
        return;
    }
    if (window == nullptr || mMode == nullptr)
        return;
    if (window == mEverydayWindow) {
        payEverydayBonus();
        return;
    }
    if (window == mBuyHeartWindow) {
        openLevel(mSelectedPart, mSelectedLevel);
        return;
    }
    if (window == mRequestsWindow) {
        pointScrollOpen(mRequestsWindow->hasRequests(), false);
        return;
    }
    if (window != mMode->getPlayLevelWindow())
        return;
    // The map listens to the main mode's window only while it opened it.
    window->removeListener(this);
    if (window->getResult() == 1 && mSelectedPart >= 0 && mSelectedLevel >= 0) {
        // The avatar comes back from the level it leaves for, so its walk
        // after a win starts there and not at a level played long before.
        setAvatarPosition(mSelectedPart, mSelectedLevel);
        mMode->selectLevel(mEpisodeIndex, mSelectedPart, mSelectedLevel);
    }
}

void MainModeMapState::payEverydayBonus()
{
    Profile* profile = GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
    if (profile == nullptr || !Store::hasInstance())
        return;
    for (const CurrencyAmount& reward : Store::getInstance()->getDailyReward(profile->getEverydayBonusDay())) {
        if (reward.currency == kCurrencySilver) {
            profile->setSilver(profile->getSilver() + reward.amount);
            if (mTopPanel.gui != nullptr)
                mTopPanel.gui->playMarkerIfExists("getSilver", true);
        } else if (reward.currency == kCurrencyGold) {
            profile->setGold(profile->getGold() + reward.amount);
            if (mTopPanel.gui != nullptr)
                mTopPanel.gui->playMarkerIfExists("getGold", true);
        }
    }
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
}

namespace {

// Seconds of the camera's glide and of the avatar's walk.
constexpr float kMoveTime = 0.6f;

ZK::Vector2 userPoint(AE::ISceneNode* button)
{
    if (button == nullptr)
        return ZK::Vector2();
    AE::ISceneNode* user = button->findChild("#user");
    return (user != nullptr ? user : button)->getWorldPosition();
}

} // namespace

void MainModeMapState::startAvatarMove()
{
    if (mAvatarState != 0 || mMode == nullptr)
        return;
    if (mMode->getCurrentEpisode() != mEpisodeIndex) {
        if (mAvatar != nullptr)
            mAvatar->setVisible(false);
        return;
    }
    mBackFromLevel = false;
    if (!mMoveAvatar) {
        mAvatarState = 4;
        return;
    }
    if (mAvatarPart >= 0 && mAvatarPart < static_cast<int>(mRecords.size())) {
        const EpisodePart* part = mRecords[static_cast<std::size_t>(mAvatarPart)].part;
        const int next = mAvatarLevel + 1;
        if (part != nullptr && next < part->getLevelCount() && part->getLevel(next)->isPassed()) {
            mAvatarState = 4;
            return;
        }
    }
    const int currentPart = mMode->getCurrentPart();
    const int currentLevel = mMode->getCurrentLevelIndex();
    if (currentPart >= 0 && currentPart < static_cast<int>(mRecords.size()) &&
        mRecords[static_cast<std::size_t>(currentPart)].part != nullptr &&
        mRecords[static_cast<std::size_t>(currentPart)].part->isLocked()) {
        // The blocker's opening starts the walk again; till then the avatar
        // waits on the previous part's last level, as the map opens it there
        // (back from a win short of the gate's stars it stood where the map's
        // scene had put it, off the levels).
        const std::vector<AE::ISceneNode*>& previous =
            mRecords[static_cast<std::size_t>(currentPart > 0 ? currentPart - 1 : 0)].buttons;
        if (mAvatar != nullptr && currentPart > 0 && !previous.empty() && previous.back() != nullptr)
            mAvatar->setWorldPosition(userPoint(previous.back()));
        return;
    }
    mMoveAvatar = false;
    mAvatarTimer = kMoveTime;
    mAvatarState = 1;
    mMoveCameraStart = mCameraPosition;
    AE::ISceneNode* from = buttonAt(mAvatarPart, mAvatarLevel);
    AE::ISceneNode* to = buttonAt(currentPart, currentLevel);
    mAvatarStart = from != nullptr ? userPoint(from) : userPoint(to);
    if (mAvatar != nullptr)
        mAvatar->setWorldPosition(mAvatarStart);
    mMoveCameraTarget = getCameraTargetFor(to);
    mAvatarTarget = to != nullptr ? userPoint(to) : mAvatarStart;
    mPendingShow = nullptr;
    if (to != nullptr) {
        if (AE::Marker* disable = to->findMarker("disable"))
            disable->resume();
        mPendingShow = to->findMarker("show");
    }
    if (from != nullptr)
        from->playMarkerIfExists("select", true);
}

void MainModeMapState::updateAvatarMove(float dt)
{
    switch (mAvatarState) {
    case 1:
        mAvatarTimer = std::max(0.0f, mAvatarTimer - dt);
        mCameraPosition = mMoveCameraTarget - (mMoveCameraTarget - mMoveCameraStart) * (mAvatarTimer / kMoveTime);
        if (mCamera != nullptr)
            mCamera->setPosition(ZK::Vector2(std::trunc(mCameraPosition.x), std::trunc(mCameraPosition.y)));
        if (mAvatarTimer <= 0.0f) {
            mSettle = true;
            mAvatarState = 2;
            if (mPendingShow != nullptr) {
                mPendingShow->addListener(this);
                mPendingShow->play(true);
            }
        }
        break;
    case 2:
        if (mPendingShow != nullptr)
            break;
        if (AE::ISceneNode* from = buttonAt(mAvatarPart, mAvatarLevel))
            from->playMarkerIfExists("unselect", true);
        if (mMode != nullptr)
            if (AE::ISceneNode* to = buttonAt(mMode->getCurrentPart(), mMode->getCurrentLevelIndex()))
                to->playMarkerIfExists("select", true);
        mAvatarState = 3;
        mAvatarTimer = kMoveTime;
        if (mAvatar != nullptr)
            mAvatar->playMarkerIfExists("move", true);
        break;
    case 3:
        mAvatarTimer = std::max(0.0f, mAvatarTimer - dt);
        if (mAvatar != nullptr)
            mAvatar->setWorldPosition(mAvatarTarget - (mAvatarTarget - mAvatarStart) * (mAvatarTimer / kMoveTime));
        if (mAvatarTimer <= 0.0f) {
            mAvatarState = 4;
            mAvatarStart = mAvatarTarget;
        }
        break;
    case 4: {
        mAvatarState = 0;
        if (!mOpenNext)
            break;
        Episode* episode = shownEpisode();
        int part = mAvatarPart;
        int level = mAvatarLevel + 1;
        if (episode != nullptr && part >= 0 && part < episode->getPartCount() &&
            level >= episode->getPart(part)->getLevelCount()) {
            ++part;
            level = 0;
        }
        if (episode == nullptr || part < 0 || part >= episode->getPartCount())
            mOpenNext = false;
        else
            openLevel(part, level);
        break;
    }
    default:
        break;
    }
}

void MainModeMapState::onMarkerFinished(AE::Marker* marker)
{
    if (marker != nullptr && marker == mPendingShow) {
        marker->removeListener(this);
        mPendingShow = nullptr;
    }
    if (marker != nullptr && marker == mBlockerOpen) {
        marker->removeListener(this);
        mBlockerOpen = nullptr;
        if (mBlockerState == 2)
            mBlockerState = 3;
    }
}

namespace {

// The player's stars; none without the game's properties.
int playerStars()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile()->getStars() : 0;
}

// Whether the player's stars reach the need of the part; without the store
// no need is known and nothing opens.
bool starsReachNeed(const EpisodePart* part)
{
    return part != nullptr && Store::hasInstance() &&
           playerStars() >= Store::getInstance()->getPartStarsNeeded(part->getId());
}

void saveProgress()
{
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
}

} // namespace

void MainModeMapState::checkBlocker()
{
    if (mBlockerState != 0 || mMode == nullptr || mRecords.empty())
        return;
    if (mMode->getCurrentEpisode() == mEpisodeIndex) {
        const int part = mMode->getCurrentPart();
        if (part < 0 || part >= static_cast<int>(mRecords.size()))
            return;
        const MapPartRecord& record = mRecords[static_cast<std::size_t>(part)];
        if (record.part == nullptr || !record.part->isLocked() || !starsReachNeed(record.part))
            return;
        mBlockerState = 1;
        mBlockerTimer = kMoveTime;
        mBlockerCameraStart = mCameraPosition;
        // A part without a blocker on the map opens where the camera stands.
        mBlockerCameraTarget = getCameraTargetFor(record.blocker);
        return;
    }
    const std::size_t last = mRecords.size() - 1;
    const MapPartRecord& record = mRecords[last];
    // A part never opens behind a closed or unfinished one: seen from an
    // episode still ahead of the player, its next part stays closed.
    const EpisodePart* before = last > 0 ? mRecords[last - 1].part : nullptr;
    if (record.part == nullptr || !record.part->isLocked() || before == nullptr || before->isLocked() ||
        !before->isCompleted() || !starsReachNeed(record.part))
        return;
    record.part->unlock();
    saveProgress();
    if (record.blocker != nullptr)
        record.blocker->playMarkerIfExists("open", true);
}

void MainModeMapState::updateBlockerOpening(float dt)
{
    switch (mBlockerState) {
    case 1:
        mBlockerTimer = std::max(0.0f, mBlockerTimer - dt);
        mCameraPosition =
            mBlockerCameraTarget - (mBlockerCameraTarget - mBlockerCameraStart) * (mBlockerTimer / kMoveTime);
        if (mCamera != nullptr)
            mCamera->setPosition(ZK::Vector2(std::trunc(mCameraPosition.x), std::trunc(mCameraPosition.y)));
        if (mBlockerTimer <= 0.0f) {
            mSettle = true;
            mBlockerState = 2;
            const int part = mMode != nullptr ? mMode->getCurrentPart() : -1;
            AE::ISceneNode* blocker =
                part >= 0 && part < static_cast<int>(mRecords.size()) ? mRecords[static_cast<std::size_t>(part)].blocker
                                                                      : nullptr;
            mBlockerOpen = blocker != nullptr ? blocker->findMarker("open") : nullptr;
            // Without an "open" to wait for, the part opens at once instead
            // of holding the map forever.
            if (mBlockerOpen == nullptr) {
                mBlockerState = 3;
                break;
            }
            mBlockerOpen->addListener(this);
            mBlockerOpen->play(true);
        }
        break;
    case 3: {
        mBlockerState = 0;
        Episode* episode = shownEpisode();
        const int part = mMode != nullptr ? mMode->getCurrentPart() : -1;
        if (episode == nullptr || part < 0 || part >= episode->getPartCount())
            break;
        const int previous = std::max(0, part - 1);
        setAvatarPosition(previous, episode->getPart(previous)->getLevelCount() - 1);
        episode->getPart(part)->unlock();
        saveProgress();
        // The avatar walks in however the player came to the gate (a win, a
        // load, a developer key): without the walk the opened part's first
        // level kept the look of a closed one.
        mMoveAvatar = true;
        startAvatarMove();
        break;
    }
    default:
        break;
    }
}

namespace {

// Seconds of one award flight and the pause before the silver's.
constexpr float kFlightTime = 0.42f;
constexpr float kSilverDelay = 0.9f;

// Where an interface node stands on the screen, in whole workspace units.
Point screenPoint(const AE::ISceneNode* node)
{
    const ZK::Vector2& world = node->getWorldPosition();
    return Point(static_cast<int>(std::lround(world.x)), static_cast<int>(std::lround(world.y)));
}

} // namespace

void MainModeMapState::buildAwards(AE::ISceneNode* star, AE::ISceneNode* silver)
{
    mStarAward = nullptr;
    mSilverAward = nullptr;
    AE::ISceneNode** slots[] = {&mStarAward, &mSilverAward};
    AE::ISceneNode* nodes[] = {star, silver};
    for (int i = 0; i < 2; ++i) {
        if (nodes[i] == nullptr)
            continue;
        if (mMapScene == nullptr) {
            delete nodes[i];
            continue;
        }
        nodes[i]->stopAllMarkers(true, true);
        nodes[i]->setVisible(false);
        mMapScene->addChild(nodes[i], true);
        *slots[i] = nodes[i];
    }
}

void MainModeMapState::updateAwards(float dt)
{
    if (!mAwardPending)
        return;
    if (mAwardDelay > 0.0f) {
        mAwardDelay = std::max(0.0f, mAwardDelay - dt);
        return;
    }
    if (mAwardTimer > 0.0f) {
        mAwardTimer = std::max(0.0f, mAwardTimer - dt);
        AE::ISceneNode* flying = mStarAward != nullptr && mStarAward->isVisible() ? mStarAward : mSilverAward;
        if (flying != nullptr)
            flying->setWorldPosition(mAwardTo + (mAwardFrom - mAwardTo) * (mAwardTimer / kFlightTime));
        return;
    }
    // A flight has landed: the panel's icon answers it.
    if (mTopPanel.gui != nullptr) {
        if (mStarAward != nullptr && mStarAward->isVisible())
            mTopPanel.gui->playMarkerIfExists("getStar", true);
        else if (mSilverAward != nullptr && mSilverAward->isVisible())
            mTopPanel.gui->playMarkerIfExists("getSilver", true);
    }
    mSilverFlying = 0;
    for (AE::ISceneNode* node : {mStarAward, mSilverAward})
        if (node != nullptr)
            node->setVisible(false);
    writePanelCounters();
    // The icons may have moved with the screen's orientation since the last flight.
    if (mTopPanel.starIcon != nullptr)
        mStarIcon = screenPoint(mTopPanel.starIcon);
    if (mTopPanel.silverIcon != nullptr)
        mSilverIcon = screenPoint(mTopPanel.silverIcon);

    AE::ISceneNode* from = buttonAt(mAvatarPart, mAvatarLevel);
    AE::ISceneNode* center = from != nullptr ? from->findChild("#center") : nullptr;
    mAwardFrom = center != nullptr ? center->getWorldPosition() : (from != nullptr ? from->getWorldPosition() : ZK::Vector2());
    AE::ISceneNode* node = nullptr;
    if (mStarsToFly > 0) {
        --mStarsToFly;
        node = mStarAward;
        mAwardTo = toMapPoint(mStarIcon);
    } else if (mSilverToFly > 0) {
        mAwardDelay = kSilverDelay;
        mSilverFlying = mSilverToFly;
        mSilverToFly = 0;
        node = mSilverAward;
        mAwardTo = toMapPoint(mSilverIcon);
    } else {
        mAwardPending = false;
        return;
    }
    mAwardTimer = kFlightTime;
    if (node != nullptr) {
        node->playMarkerIfExists("init", true);
        node->setVisible(true);
        node->setWorldPosition(mAwardFrom);
    }
}

void MainModeMapState::chooseShownEpisode()
{
    if (mMode == nullptr)
        return;
    mMode->updatePosition();
    if (mEpisodeIndex == -1)
        mEpisodeIndex = mMode->getCurrentEpisode();
    if (mEpisodeIndex < 1 || mEpisodeIndex >= mMode->getEpisodeCount())
        return;
    const Episode* shown = mMode->getEpisode(mEpisodeIndex);
    const EpisodePart* first = shown->getPartCount() > 0 ? shown->getPart(0) : nullptr;
    if (first != nullptr && first->isLocked() && mMode->getEpisode(mEpisodeIndex - 1)->isCompleted() &&
        starsReachNeed(first))
        --mEpisodeIndex;
}

AE::ISceneNode* MainModeMapState::guiScene() const
{
    auto* gui = dynamic_cast<ZK::UISceneNode*>(mGui);
    return gui != nullptr ? gui->getNode() : nullptr;
}

void MainModeMapState::pointScrollOpen(bool forward, bool always)
{
    AE::ISceneNode* gui = guiScene();
    AE::Marker* scroll = gui != nullptr ? gui->findMarker("scroll_open") : nullptr;
    if (scroll == nullptr || (!always && scroll->isReversed() == !forward))
        return;
    scroll->setReversed(!forward);
    scroll->play(true);
}

void MainModeMapState::rollScrollAway()
{
    AE::ISceneNode* gui = guiScene();
    AE::Marker* scroll = gui != nullptr ? gui->findMarker("scroll_open") : nullptr;
    if (scroll == nullptr)
        return;
    // The interface's scene starts every timeline when it is loaded, the
    // scroll's roll-in too: without this the envelope showed with no mail
    // and its button opened nothing.
    scroll->setReversed(true);
    scroll->skipToEnd();
}

bool MainModeMapState::hasMail() const
{
    return mRequestsWindow != nullptr ? mRequestsWindow->hasRequests() : !mRequests.empty();
}

void MainModeMapState::onSocialRequests(const std::vector<FacebookRequest>& requests)
{
    mRequests = requests;
    if (mRequestsWindow != nullptr)
        mRequestsWindow->setRequests(requests);
    if (isLoaded())
        pointScrollOpen(!mRequests.empty(), false);
}

void MainModeMapState::refreshSocial(bool force)
{
    if (!isLoaded())
        return;
    if (mRequestsWindow != nullptr)
        mRequestsWindow->updatePhotos();
    if (mHelpFriendsWindow != nullptr)
        mHelpFriendsWindow->updatePhotos();
    if (!mPhotoApplied || force) {
        // Without the social layer or a picture of the player the avatar
        // keeps its own, and the next refresh tries again.
        FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
        FacebookUser* user = social != nullptr ? &social->getUser() : nullptr;
        bool hasPhoto = false;
        if (user != nullptr) {
            ZK::ScopedLock lock(&user->mutex);
            hasPhoto = user->photo != nullptr;
        }
        if (!hasPhoto)
            mPhotoApplied = false;
        else if (!mPhotoApplied && mAvatar != nullptr)
            mPhotoApplied = showUserPhoto(mAvatar->findChild("portret"), user);
    }
    if (mPortraitsApplied && !force)
        return;
    for (const MapPartRecord& record : mRecords) {
        if (record.part == nullptr)
            continue;
        for (std::size_t k = 0; k < record.buttons.size(); ++k)
            setFriendPortraits(record.part->getLevel(static_cast<int>(k)), record.buttons[k]);
    }
    mPortraitsApplied = true;
}

void MainModeMapState::setFriendPortraits(const LevelInfo* level, AE::ISceneNode* button)
{
    if (level == nullptr || button == nullptr)
        return;
    AE::ISceneNode* portraits[] = {button->findChild("#portret"), button->findChild("#portret1"),
                                   button->findChild("#portret2")};
    for (AE::ISceneNode* portrait : portraits)
        if (portrait == nullptr)
            return;
    const std::size_t friends = std::min<std::size_t>(level->getFriendsAtLevel().size(), 3);
    // A friend's "#trigger" shows the friend's photo once the social layer
    // has one; without it the portrait keeps its own picture.
    for (std::size_t i = 0; i < 3; ++i)
        portraits[i]->setVisible(i < friends);
    if (AE::ISceneNode* roller = button->findChild("#roller"))
        roller->setVisible(friends > 1);
}

#ifdef ZK_CHEATS
namespace {

bool keyReleased(unsigned char key)
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getKeyboardDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getKeyboardDevice()->isKeyReleased(key);
}

} // namespace

bool MainModeMapState::handleDeveloperKeys()
{
    if (mMode == nullptr)
        return false;
    if (keyReleased('L'))
        mMode->addLife();
    if (keyReleased('R')) {
        unload();
        initialize();
        return true;
    }
    Profile* profile = GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
    if (keyReleased('B')) {
        ZK::logMessage("Bonus creator is activated");
        if (profile != nullptr)
            profile->markLevelWon();
    }
    if (keyReleased('O')) {
        const int part = mMode->getCurrentPart();
        const int level = mMode->getCurrentLevelIndex();
        mMode->getPositionLevel()->setPassed(99999);
        if (profile != nullptr)
            profile->addStars(3, 0);
        mMode->updatePosition();
        refreshButtons();
        // The avatar walks on as after a win, the camera with it: set down at
        // the next level, it stood under the top bar or off the screen.
        if (mMode->getCurrentPart() != part || mMode->getCurrentLevelIndex() != level) {
            setAvatarPosition(part, level);
            mMoveAvatar = true;
            startAvatarMove();
        }
    }
    for (int i = 0; i < 8 && profile != nullptr; ++i) {
        if (!keyReleased(static_cast<unsigned char>(ZK::Platform::VK_F1 + i)))
            continue;
        if (i < 3)
            profile->addUnlockedPassiveBonus(i);
        else
            profile->addUnlockedBonus(i - 3);
    }
    if (keyReleased('A')) {
        mSelectedPart = mMode->getCurrentPart();
        mSelectedLevel = mMode->getCurrentLevelIndex();
        addStarAward(3);
    }
    // No daily reward falls due by itself: this is the only way to the calendar.
    if (keyReleased('E') && mEverydayWindow != nullptr)
        mEverydayWindow->refresh();
    if (keyReleased('T'))
        TutorialManager::getInstance()->reset();
    return false;
}
#endif
