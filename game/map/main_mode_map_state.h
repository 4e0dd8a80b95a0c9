#pragma once
#include "animationeditor/markers/marker.h"
#include "dialogs/dialog_window.h"
#include "facebook/facebook_message.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "map/map_button.h"
#include "vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
class TextSceneNode;
}
namespace ZK {
class UIWidget;
}
class BlockerMessageWindow;
class BuyHeartWindow;
class Episode;
class EverydayBonusWindow;
class FacebookRequestWnd;
class HelpRandomFriendsWnd;
class LevelInfo;
class MainMode;
class MapMenuWindow;

// One screen orientation's camera range in map units: the camera's position
// (the view's top-left corner) stays within left..right and top..bottom.
struct MapCameraRect
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// The camera ranges a map scene gives in the marker names of its "#camera"
// node, one per orientation (0 landscape, 1 portrait), and how far a drag may
// pull the camera past them.
struct MapCameraBounds
{
    MapCameraRect rects[2];
    ZK::Vector2 overScroll;
};

// Reads the camera markers of `camera`: "#h:bound-hor:a,b" and
// "#h:bound-ver:a,b" give the landscape range (left/top the smaller number),
// "#v:bound-hor:" and "#v:bound-ver:" the portrait one, "#over:x,y" the
// over-scroll margins (y is x when only one number follows). A number is a
// run of digits, "." and "-"; one character of any kind separates the two.
// Numbers stop at the name's end and a missing one reads 0. A null camera,
// or one without such markers, gives zeros. Any thread.
MapCameraBounds readCameraMarkers(const AE::ISceneNode* camera);

// The pointer as the map's scroll sees it in one frame, in workspace units.
struct PointerSample
{
    Point position;
    bool pressed = false;
    bool released = false;
    bool down = false;
};

// The top panel of the map's interface "map_interface_ui": its nodes in the
// interface's scene (any may be missing; the scene is the layout's).
struct MapTopPanel
{
    AE::ISceneNode* gui = nullptr;
    AE::ISceneNode* panel = nullptr;
    AE::TextSceneNode* timeText = nullptr;
    AE::TextSceneNode* heartText = nullptr;
    AE::TextSceneNode* silver = nullptr;
    AE::TextSceneNode* gold = nullptr;
    AE::TextSceneNode* stars = nullptr;
    AE::ISceneNode* silverIcon = nullptr;
    AE::ISceneNode* starIcon = nullptr;
    AE::TextSceneNode* actionTitle = nullptr;
    AE::TextSceneNode* actionTime = nullptr;
};

// The episode map between levels. The main mode tells it, when a won level's
// dialog closes, how to come back (move the avatar, open the next level) and
// which awards to fly to the top panel: the stars and the silver of the win.
// The player drags the map; the camera coasts after a throw, may be pulled
// past its range by the over-scroll margins and settles back at a steady
// speed. The map loads on a loading job (initialize) while the main thread
// draws only the loading scene; everything else runs on the main thread.
class MainModeMapState : public IGameState,
                         public AE::MarkerListener,
                         public DialogWindowListener,
                         public MapButtonListener
{
public:
    // The main mode is not owned; null leaves the map without episodes.
    explicit MainModeMapState(MainMode* mode = nullptr);
    ~MainModeMapState() override;
    MainModeMapState(const MainModeMapState&) = delete;
    MainModeMapState& operator=(const MainModeMapState&) = delete;

    // Both start initializeAsync.
    void load() override;
    void onActivate() override;
    // Unregisters the map's commands and forgets the scene; the camera's
    // position and the shown episode stay for the next load. Nothing when
    // not loaded.
    void unload() override;
    // The state's own unload.
    void onDeactivate() override;
    void update(float dt) override;
    // The map, then the interface and the dialogs; while a dialog is shown
    // the top panel once more above it, so the counters stay in sight.
    void render() override;
    std::string getName() const override { return "MainModeMap"; }

    // Runs initialize on a loading job (at once without a job manager),
    // unless a load of the map runs already.
    void initializeAsync();
    // Loads the map: nothing when loaded. Registers the commands "showMenu",
    // "showMail", "showBuyGoldWindow", "showBuySilverWindow",
    // "showBuyStarsWindow" and "buyHolidayPurchase", lays the map out for
    // the current orientation, places the camera and sets the loaded flag
    // last.
    void initialize();
    // Shows episode `index` from its start: the avatar's place and the
    // camera's are forgotten, and the map unloads and loads again. After a
    // move to the next episode (direction 1) the camera starts at the left
    // and bottom of its range, after one to the previous (-1) at the left
    // and top. An episode the mode does not have changes nothing.
    void switchEpisode(int index, int direction);
    // The episode arrows: the previous one shows the episode before (none
    // before the first), the next one the episode after, when the main mode
    // has it.
    void onMapButton(MapButton* button) override;
    // Makes the arrows for the map scene's nodes "@nextEpisode" and
    // "@prevEpisode", each only when the scene has it; the nodes stay the
    // scene's, and the arrows go when the map unloads.
    void createEpisodeArrows(AE::ISceneNode* mapScene);
    MapButton* getNextArrow() const { return mNextArrow.get(); }
    MapButton* getPrevArrow() const { return mPrevArrow.get(); }
    // Lays the interface out again and turns the orientation's camera range
    // into the current bounds, shifted by the part of the design the window
    // crops; then runs the scroll step with no time.
    void onOrientationChanged(int orientation) override;

    // Marks the map as entered from a level, with what the avatar does there.
    void setReturnFlags(bool openNext, bool moveAvatar);
    // Queues a flight of `n` stars (one flight each) or of `n` silver (one
    // flight for all); nothing for n <= 0.
    void addStarAward(int n);
    void addSilverAward(int n);

    // Takes `scene` (owned; null drops it) as the shown episode's map: the
    // buttons, the avatar and the blockers are built into it, and unloading
    // deletes it. A load without a map loads it by the episode's scene name.
    void setMapScene(AE::ISceneNode* scene);
    AE::ISceneNode* getMapScene() const { return mMapScene.get(); }
    // The level buttons: every level of the shown episode whose placeholder
    // "#<file>" the map has gets a clone of `levelScene`'s node "level" in
    // the placeholder's place (name, position, parent), which plays "init";
    // the placeholder goes. A level without a placeholder keeps an empty slot
    // in its part's list, so the slots stay the levels' indexes. One record
    // per part, and one more for the next episode's first part when there is
    // a next episode. Without a template the records come without buttons.
    // `levelScene` stays the caller's.
    void buildLevelButtons(AE::ISceneNode* levelScene);
    // Adds `avatar` (owned; null for none) to the map and plays its "init".
    void buildAvatar(AE::ISceneNode* avatar);
    // Stands a clone of `blockerScene` on each record's "#blocker:<index>"
    // placeholder (name, position, parent; the placeholder goes); a record
    // without one has no blocker. `blockerScene` stays the caller's.
    void buildBlockers(AE::ISceneNode* blockerScene);
    // Brings blockers, buttons and the avatar up to date with the progress:
    // a blocker shows its part's star need and stands open once the part is;
    // a passed level shows its stars ("star0".."star3"), the next playable one
    // its "show" end, any other "disable"; each "text" shows the level's
    // title; the avatar stands at the current level's "#user" on the current
    // episode and hides on any other.
    void refreshButtons();
    // Hover and clicks on the level buttons, the rollers and the blockers;
    // true when it took the pointer (the map does not scroll then). Nothing
    // while the map is dragged or coasts, over the interface, while the
    // avatar walks, while a button's "show" is pending or a dialog shows.
    bool handlePointer();
    // Selects the level and opens the main mode's play-level window for it.
    void openLevel(int part, int level);
    // The play-level window closed with "play" (result 1) starts the
    // selected level through the main mode; the calendar's close pays
    // today's reward (the panel's "getSilver" and "getGold" answer it) and
    // saves; a closed buy-heart window opens the selected level's play
    // window again.
    void onHidden(DialogWindow* window) override;
    // The map's own dialogs: the buy-heart window, the calendar, the
    // friends' requests and the help-friends window live as long as the map
    // (the map listens to the calendar and the requests), the blocker's
    // message and the holiday offer from each load to its unload. A map
    // made without the game's dialog manager (a tool, a camera test) has
    // none.
    BuyHeartWindow* getBuyHeartWindow() const { return mBuyHeartWindow; }
    EverydayBonusWindow* getEverydayBonusWindow() const { return mEverydayWindow; }
    FacebookRequestWnd* getRequestsWindow() const { return mRequestsWindow; }
    HelpRandomFriendsWnd* getHelpFriendsWindow() const { return mHelpFriendsWindow; }
    BlockerMessageWindow* getBlockerMessageWindow() const { return mBlockerWindow; }
    DialogWindow* getHolidayWindow() const { return mHolidayWindow; }
    // Back from a level: the avatar walks from the level it left to the
    // current one (the camera first goes to the current level, whose button
    // then plays "show"), or stands still when the level after the one it
    // left was passed before or no walk was asked for. Waits while the
    // current part is closed; hides the avatar on another episode's map.
    // Only while the avatar is idle.
    void startAvatarMove();
    // One step of the walk: 0.6 s of camera, the "show" of the new level,
    // 0.6 s of walking, then with open-next the level after the one left
    // opens its play window.
    void updateAvatarMove(float dt);
    // The end of the pending "show" lets the walk go on; the end of a
    // blocker's "open" lets its opening finish.
    void onMarkerFinished(AE::Marker* marker) override;
    // Each frame, unless a blocker is already opening. On the player's
    // episode, a closed current part whose star need the player's stars
    // reach starts its blocker's opening (the camera first glides to the
    // blocker). On another episode's map, the next episode's first part
    // opens at once when the stars reach its need and this episode's last
    // part is open and completed; its blocker plays "open".
    void checkBlocker();
    // One step of an opening: 0.6 s of camera towards the blocker, then its
    // "open"; when that has ended the avatar stands on the previous part's
    // last level, the part opens, the progress is saved and the avatar's
    // walk into the part starts.
    void updateBlockerOpening(float dt);
    // 0 idle, 1 camera to the blocker, 2 playing "open", 3 finished.
    int getBlockerState() const { return mBlockerState; }

    // The social views: nothing unless loaded. The requests and help-friends
    // windows renew their rows' photos (or drop the rows once the session
    // has closed). The player's photo goes on
    // the avatar's "portret" once there is a social user with a photo (none
    // without the social layer: the photo counts as not applied); every
    // level button's friends' portraits are set again. `force` redoes what
    // was applied already. Loading's first frame and then every minute run
    // it with force.
    void refreshSocial(bool force);
    // The portraits of the friends standing at `level` on its button: one
    // of "#portret", "#portret1", "#portret2" shows per friend (at most
    // three), the others hide, and "#roller" shows for more than one.
    // Nothing for a button without all three portraits.
    void setFriendPortraits(const LevelInfo* level, AE::ISceneNode* button);
    // The friends' requests that came in: kept, and listed by the requests
    // window; while the map is loaded the interface's "scroll_open" turns
    // forwards for a non-empty list and backwards for an empty one, playing
    // only when its direction changes. The mail button ("showMail") opens
    // the requests window while it lists requests, and its close turns the
    // scroll to what is left.
    void onSocialRequests(const std::vector<FacebookRequest>& requests);
    const std::vector<FacebookRequest>& getRequests() const { return mRequests; }
    // The factor of gold packs (1 without a sale) and the time stamp of a
    // sale's start (0 without one), asked of the store once a minute until a
    // sale begins and reset by every load.
    int getSaleMultiplier() const { return mSaleMultiplier; }
    uint64_t getSaleStamp() const { return mSaleStamp; }
    // Where the avatar stands (part, level of the shown episode).
    void setAvatarPosition(int part, int level)
    {
        mAvatarPart = part;
        mAvatarLevel = level;
    }
    int getAvatarPart() const { return mAvatarPart; }
    int getAvatarLevel() const { return mAvatarLevel; }
    // 0 idle, 1 camera to the current level, 2 waiting for its "show",
    // 3 walking, 4 arrived.
    int getAvatarState() const { return mAvatarState; }

    // Adds the flying star and silver (owned; null for none) to the map,
    // stopped and hidden.
    void buildAwards(AE::ISceneNode* star, AE::ISceneNode* silver);
    // Where the flights land: the top panel's star and silver icons, in
    // screen units (the map turns them into map points through the camera).
    // A loaded interface's icons take their place at each flight's start.
    void setAwardTargets(const Point& starIcon, const Point& silverIcon)
    {
        mStarIcon = starIcon;
        mSilverIcon = silverIcon;
    }
    // The award flights, while any are queued: every star flies alone from
    // the avatar's level ("#center") to the star icon in 0.42 s; then, after
    // 0.9 s, all the silver flies at once to the silver icon. Each landing
    // plays the interface's "getStar" or "getSilver", and the panel counts
    // what has landed.
    void updateAwards(float dt);
    AE::ISceneNode* getStarAward() const { return mStarAward; }
    AE::ISceneNode* getSilverAward() const { return mSilverAward; }
    // The silver of the flight under way (0 when none).
    int getSilverFlying() const { return mSilverFlying; }

    // The pointer in map coordinates through the camera.
    ZK::Vector2 toMapPoint(const Point& pointer) const;
    // The map point under the pointer, or one far off every button when the
    // pointer lies on the black bars beside the design area.
    ZK::Vector2 pointedMapPoint(const Point& pointer) const;
    // Whether the button's hold (or its release now) comes from a press made
    // on a black bar; a press frame decides it anew.
    bool pressedOnBar(const PointerSample& pointer);

    const std::vector<MapPartRecord>& getRecords() const { return mRecords; }
    AE::ISceneNode* getAvatar() const { return mAvatar; }
    AE::ISceneNode* getHoveredButton() const { return mHovered; }
    int getSelectedPart() const { return mSelectedPart; }
    int getSelectedLevel() const { return mSelectedLevel; }

    // Takes `camera` (a node of the map scene, not owned) as the map's camera
    // and reads its ranges; null drops it.
    void setCamera(AE::ISceneNode* camera);
    // Reads the camera's markers into the two ranges and the margins.
    void readCameraBounds();
    // One scroll step of `dt` seconds: drag, coast, keep within the bounds,
    // settle, and put the camera node on the position cut to whole units.
    void updateScroll(float dt);
    // Where the camera stands to centre the node (a level's button) on the
    // screen, within the current bounds; the current position for no node.
    ZK::Vector2 getCameraTargetFor(const AE::ISceneNode* button) const;
    // Where the camera stands when the map opens on the level (see
    // chooseOpeningPlace): whole on the screen below the top bar, the
    // level's button, the avatar with the level it stands on when that is
    // the level or its neighbour, a closed blocker beside the level with its
    // star count, and as many of the levels before and after it as fit (the
    // farther let go first); as near the place centring them as that allows,
    // no other level or closed blocker cut by the bar or a screen edge where
    // a place avoids it; within the current bounds.
    ZK::Vector2 getOpeningCameraFor(int part, int level) const;
    // The bottom of the top panel's bar on the screen; 0 without it.
    float topBarBottom() const;

    // The pointer the scroll reads; by default the input manager's mouse.
    void setPointerSource(std::function<PointerSample()> source) { mPointerSource = std::move(source); }
    // The interface's "gui" scene-node widget: a press over it never drags.
    void setGuiWidget(ZK::UIWidget* gui) { mGui = gui; }
    // The loaded interface (null while unloaded or without a UI manager) and
    // its top panel's nodes.
    ZK::UIWidget* getInterface() const { return mInterface; }
    const MapTopPanel& getTopPanel() const { return mTopPanel; }
    // The map's menu while loaded with the UI, else null.
    MapMenuWindow* getMapMenuWindow() const { return mMapMenuWindow; }
    void setCameraPosition(const ZK::Vector2& position) { mCameraPosition = position; }

    bool isBackFromLevel() const { return mBackFromLevel; }
    bool isOpenNext() const { return mOpenNext; }
    bool isMoveAvatar() const { return mMoveAvatar; }
    bool isAwardPending() const { return mAwardPending; }
    int getStarsToFly() const { return mStarsToFly; }
    int getSilverToFly() const { return mSilverToFly; }
    const ZK::Vector2& getCameraPosition() const { return mCameraPosition; }
    const ZK::Vector2& getVelocity() const { return mVelocity; }
    bool isDragging() const { return mDragging; }
    bool hasInertia() const { return mInertia; }
    int getEpisodeIndex() const { return mEpisodeIndex; }
    const MapCameraBounds& getCameraBounds() const { return mCameraBounds; }
    const MapCameraRect& getCurrentBounds() const { return mBounds; }

private:
    // Loading's choice of the episode to show: the player's on a first load;
    // the episode before the shown one while the shown one's first part is
    // closed, the one before is completed and the player's stars reach the
    // part's need, so the player watches that blocker open. The main mode
    // recomputes its position first.
    void chooseShownEpisode();
    // Turns the interface's "scroll_open" to run forwards or backwards and
    // plays it, unless it points that way already and `always` is false.
    void pointScrollOpen(bool forward, bool always);
    // The top panel's "+" of each currency store, shown only while that
    // store has something to sell.
    void showStoreButtons();
    // The mail scroll rolled away at once, pointing backwards (no mail).
    void rollScrollAway();
    // Requests wait in the mail: the requests window lists some (the kept
    // list where the map has no window).
    bool hasMail() const;
    // The scene of the interface's "gui" widget; null without one.
    AE::ISceneNode* guiScene() const;
    // The developer keys of the cheats build, acting on release; true when
    // the map was reloaded. The release build has none.
    bool handleDeveloperKeys();
    void registerCommands();
    // Loads and shows "map_interface_ui" and finds the top panel's nodes.
    void loadInterface();
    // The panel's stars and silver (the profile's less what is still to
    // land), gold and lives.
    void writePanelCounters();
    // The shown episode of the main mode; null without one.
    Episode* shownEpisode() const;
    // The button of level `level` of part `part`; null when the map has none.
    AE::ISceneNode* buttonAt(int part, int level) const;
    // Loading's scene steps: the map scene, its buttons, avatar and blockers.
    void buildScene();
    // Half the design size (the screen's centre in workspace units).
    static ZK::Vector2 halfDesignSize();
    // The camera's scale, 1 where it is none or unreadable.
    ZK::Vector2 cameraScale() const;
    // The commands of the top panel's buttons; nothing while unloaded.
    void onShowMenu();
    // Loading makes the map's menu, the blocker's message and the holiday
    // offer (those not made yet), unloading releases them.
    void createLoadDialogs();
    void createMapMenu();
    void releaseMapMenu();
    void onShowMail();
    void onShowBuyGold();
    void onShowBuySilver();
    void onShowBuyStars();
    void onBuyHolidayPurchase();
    // The calendar's close: today's reward goes to the profile.
    void payEverydayBonus();
    // Loading's camera placement: the start of a switched-to episode, the
    // current level's target on a first visit, or where the map was left.
    void placeCamera();
    // An arrow the pointer is over or pressing takes the press from the map.
    bool isArrowActive() const;
    // An award flight, the avatar's walk or a blocker opening holds the map.
    bool isBusy() const { return mAwardPending || isAvatarMoving() || mBlockerState != 0; }
    PointerSample readPointer() const;
    // While the avatar walks, the camera follows it and the map takes no drag.
    bool isAvatarMoving() const { return mAvatarState != 0; }

    // Return flags set by the main mode.
    bool mBackFromLevel = false;
    bool mMoveAvatar = false;
    bool mOpenNext = false;
    // The award flights still to come.
    bool mAwardPending = false;
    int mStarsToFly = 0;
    int mSilverToFly = 0;
    // The avatar's walk: 0 idle, otherwise moving.
    int mAvatarState = 0;
    // A blocker's opening: 0 idle, otherwise running.
    int mBlockerState = 0;

    MainMode* mMode;
    // The shown episode: -1 until the first load.
    int mEpisodeIndex = -1;
    // The direction of the last episode switch (1 next, -1 previous), until
    // the load after it has placed the camera.
    int mSwitchDirection = 0;
    std::unique_ptr<MapButton> mNextArrow;
    std::unique_ptr<MapButton> mPrevArrow;
    // The map's commands; registered by each load, dropped by each unload.
    ZK::LexCommandHolder mCommands;
    // The windows the panel's commands open; null while the map has none.
    // The menu is made at each load (when the UI runs) and released at each
    // unload; the map listens to it.
    MapMenuWindow* mMapMenuWindow = nullptr;
    DialogWindow* mHolidayWindow = nullptr;
    BlockerMessageWindow* mBlockerWindow = nullptr;
    BuyHeartWindow* mBuyHeartWindow = nullptr;
    EverydayBonusWindow* mEverydayWindow = nullptr;
    // The top panel's holiday offer: its visibility allows the purchase.
    AE::ISceneNode* mActionPanel = nullptr;

    // The camera: the map scene's "#camera" node (not owned), its position,
    // both orientations' ranges and margins, and the current bounds.
    AE::ISceneNode* mCamera = nullptr;
    ZK::Vector2 mCameraPosition;
    MapCameraBounds mCameraBounds;
    MapCameraRect mBounds;

    // Dragging: the last pointer position, the throw's velocity in units per
    // second, and whether the camera coasts or settles into its range.
    bool mDragging = false;
    bool mSettle = false;
    bool mInertia = false;
    bool mPressOnBar = false;
    ZK::Vector2 mLastPointer;
    ZK::Vector2 mVelocity;

    // The map scene (owned) and what was built into it (its nodes).
    std::unique_ptr<AE::ISceneNode> mMapScene;
    std::vector<MapPartRecord> mRecords;
    AE::ISceneNode* mAvatar = nullptr;
    AE::ISceneNode* mHovered = nullptr;
    // A button's "show" marker the avatar waits for; null when none.
    AE::Marker* mPendingShow = nullptr;
    // The award flights: the flying nodes (the map's), the flight's timer,
    // a delay before it, its ends and the silver it carries.
    AE::ISceneNode* mStarAward = nullptr;
    AE::ISceneNode* mSilverAward = nullptr;
    float mAwardTimer = 0.0f;
    float mAwardDelay = 0.0f;
    ZK::Vector2 mAwardFrom;
    ZK::Vector2 mAwardTo;
    int mSilverFlying = 0;
    Point mStarIcon;
    Point mSilverIcon;
    // The walk: its timer, the camera's and the avatar's start and target.
    float mAvatarTimer = 0.0f;
    ZK::Vector2 mMoveCameraStart;
    ZK::Vector2 mMoveCameraTarget;
    ZK::Vector2 mAvatarStart;
    ZK::Vector2 mAvatarTarget;
    // The blocker's opening: its timer, the camera's start and target and
    // the blocker's "open" while it plays.
    float mBlockerTimer = 0.0f;
    ZK::Vector2 mBlockerCameraStart;
    ZK::Vector2 mBlockerCameraTarget;
    AE::Marker* mBlockerOpen = nullptr;
    // Seconds to the next minute step of the sale and the social views, the
    // sale's factor and its start.
    float mOfferTimer = 0.0f;
    int mSaleMultiplier = 1;
    uint64_t mSaleStamp = 0;
    // The social views applied: the player's photo, the friends' portraits;
    // the help-friends window shown once.
    bool mPhotoApplied = false;
    bool mPortraitsApplied = false;
    FacebookRequestWnd* mRequestsWindow = nullptr;
    HelpRandomFriendsWnd* mHelpFriendsWindow = nullptr;
    bool mHelpFriendsShown = false;
    std::vector<FacebookRequest> mRequests;
    // The level whose play window is open.
    int mSelectedPart = -1;
    int mSelectedLevel = -1;
    // Where the avatar stands (part, level); -1 when nowhere yet.
    int mAvatarPart = -1;
    int mAvatarLevel = -1;

    ZK::UIWidget* mInterface = nullptr;
    ZK::UIWidget* mGui = nullptr;
    MapTopPanel mTopPanel;
    std::function<PointerSample()> mPointerSource;
};
