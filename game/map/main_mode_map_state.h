#pragma once
#include "animationeditor/markers/marker.h"
#include "dialogs/dialog_window.h"
#include "game_state_manager.h"
#include "vector2.h"

#include <functional>
#include <string>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}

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
struct MapPointer
{
    Point position;
    bool pressed = false;
    bool released = false;
    bool down = false;
};

// The episode map between levels. The main mode tells it, when a won level's
// dialog closes, how to come back (move the avatar, open the next level) and
// which awards to fly to the top panel: the stars and the silver of the win.
// The player drags the map; the camera coasts after a throw, may be pulled
// past its range by the over-scroll margins and settles back at a steady
// speed. Main thread only.
class MainModeMapState : public IGameState, public AE::MarkerListener, public DialogWindowListener
{
public:
    MainModeMapState();
    ~MainModeMapState() override = default;
    MainModeMapState(const MainModeMapState&) = delete;
    MainModeMapState& operator=(const MainModeMapState&) = delete;

    void load() override;
    // Keeps the camera's position, so the map reopens where it was left.
    void unload() override;
    void update(float dt) override;
    void render() override;
    std::string getName() const override { return "MainModeMap"; }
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

    // The pointer the scroll reads; by default the input manager's mouse.
    void setPointerSource(std::function<MapPointer()> source) { mPointerSource = std::move(source); }
    // The interface's "gui" scene-node widget: a press over it never drags.
    void setGuiWidget(ZK::UIWidget* gui) { mGui = gui; }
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
    const MapCameraBounds& getCameraBounds() const { return mCameraBounds; }
    const MapCameraRect& getCurrentBounds() const { return mBounds; }

private:
    MapPointer readPointer() const;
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
    ZK::Vector2 mLastPointer;
    ZK::Vector2 mVelocity;

    ZK::UIWidget* mInterface = nullptr;
    ZK::UIWidget* mGui = nullptr;
    std::function<MapPointer()> mPointerSource;
};
