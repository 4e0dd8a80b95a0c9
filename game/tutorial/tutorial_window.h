#pragma once
#include "animationeditor/markers/marker.h"
#include "tutorial/blackout.h"
#include "ui/ui_widget.h"
#include "vector2.h"

#include <string>

namespace AE {
class ISceneNode;
}

// The owner of a TutorialWindow hears here when its animations have ended.
class TutorialWindowListener
{
public:
    virtual ~TutorialWindowListener() = default;
    // The "show" animation has ended.
    virtual void onWindowShown() {}
    // The "hide" animation has ended and the window is off screen. The
    // listener may delete the window during this call.
    virtual void onWindowClosed() {}
};

// A lesson's text window: the layout "tutorial_window_ui" (table
// "TutorialWindow", package "default"), a modal top-level widget whose scene
// widget "gui" carries the text "#text", the node "#aura", an optional arrow
// and an optional close button "btnClose", placed at a target point of the
// design area. Under the layout's own widgets a blackout dims the screen.
//
// The scene's markers: "show" and "hide" (required) animate the window in
// and out; "init", "center" (the panel of a window without an arrow),
// "show_arrow"/"hide_arrow", "show_button"/"hide_button" and the arrow
// markers are played when present. The shipped arrow markers are "0", "90",
// "180" and "270": the direction the arrow points in, in degrees clockwise
// from the right ("90" points down at the target, the panel above it).
//
// The window is built hidden; its owner shows it, hides it (or the player
// presses the close button) and deletes it, usually from onWindowClosed.
// Deleting it releases the widget tree, which the UI manager deletes with the
// blackout at its next update. Main thread only.
class TutorialWindow : public AE::MarkerListener
{
public:
    // The widget that draws the blackout, inserted as the root's first child
    // so that it is drawn under the layout's widgets. Owns its blackout.
    class BlackoutRenderer : public ZK::UIWidget
    {
    public:
        BlackoutRenderer();
        ~BlackoutRenderer() override;

        // Takes ownership; the previous blackout is deleted.
        void setBlackout(Blackout* blackout);
        Blackout* getBlackout() const { return mBlackout; }
        // Forwarded to the blackout, when there is one.
        void setTarget(const ZK::Vector2& point);
        // Takes ownership; drawn over the blackout as the window's ring, in
        // the colour `colourFrom` has as the window's animations leave it
        // (not owned; white without it).
        void setRing(RingFrame* ring, AE::ISceneNode* colourFrom);
        RingFrame* getRing() const { return mRing; }

        // The blackout, while this widget is visible and its window shown.
        void draw() override;
        void update(float dt) override;

    private:
        Blackout* mBlackout = nullptr;
        RingFrame* mRing = nullptr;
        AE::ISceneNode* mRingColourFrom = nullptr;
    };

    // Loads the layout (a missing layout or scene is the UI manager's fatal
    // error), hidden. `arrow`: the window points at its target with an
    // arrow, else it stands in the middle of the design area. `closeButton`:
    // "btnClose" is shown and takes clicks. The listener is not owned.
    TutorialWindow(bool arrow, bool closeButton, TutorialWindowListener* listener);
    ~TutorialWindow() override;
    TutorialWindow(const TutorialWindow&) = delete;
    TutorialWindow& operator=(const TutorialWindow&) = delete;

    // The arrow markers of landscape and portrait ("90" both at first).
    void setArrowMarkers(const std::string& landscape, const std::string& portrait);
    // "#text" shows the localised text of the id.
    void setText(const std::string& textId);
    // Takes ownership; the previous blackout is deleted.
    void setBlackout(Blackout* blackout);
    Blackout* getBlackout() const;
    // "#aura" and its subtree.
    void setAuraVisible(bool visible);
    // The ring's clear middle goes round the box (design space) instead of
    // the ring standing on the target: "#aura"'s picture stretched round it
    // by a RingFrame, in the colour of what holds "#aura", which is hidden.
    // Called again as the box moves. `spare`: as RingFrame::place.
    void setRingBox(const ZK::Vector2& topLeft, const ZK::Vector2& bottomRight, float spare = 0.0f);

    // Plays the resting, arrow and button markers, shows the tree and the
    // blackout, plays "show" and points at `target`.
    void show(const ZK::Vector2& target);
    // As show, with the arrow's tip at `arrowTip` (the ring and the hole stay
    // on `target`).
    void show(const ZK::Vector2& target, const ZK::Vector2& arrowTip);
    // The blackout goes at once; "hide" plays.
    void hide();
    // The blackout follows the point. With the arrow the window stands at the
    // point and the orientation's arrow marker plays; without it the window
    // stays in the middle of the design area.
    void setTarget(const ZK::Vector2& point);
    // As setTarget, with the arrow's tip (and the text behind it) at
    // `arrowTip`: the ring "#aura" and the blackout stay on `point`.
    void setTarget(const ZK::Vector2& point, const ZK::Vector2& arrowTip);
    bool isShown() const;

    // The end of "show" tells the listener; the end of "hide" hides the tree,
    // then tells the listener (which may delete the window).
    void onMarkerFinished(AE::Marker* marker) override;
    // The close button: "hide" plays, unless "show" or "hide" is playing.
    void onCloseClicked();

    const ZK::Vector2& getTarget() const { return mTarget; }
    ZK::UIWidget* getRoot() const { return mRoot; }
    AE::ISceneNode* getScene() const { return mScene; }
    BlackoutRenderer* getRenderer() const { return mRenderer; }

private:
    void playIfPresent(const std::string& marker);

    BlackoutRenderer* mRenderer = nullptr;
    std::string mArrowMarkers[2] = {"90", "90"};
    ZK::UIWidget* mRoot = nullptr;
    AE::ISceneNode* mScene = nullptr;
    bool mArrow;
    bool mCloseButton;
    TutorialWindowListener* mListener;
    ZK::Vector2 mTarget;
    AE::Marker* mShowMarker = nullptr;
    AE::Marker* mHideMarker = nullptr;
    // "#aura" and its place in the scene, round the window's origin.
    AE::ISceneNode* mAura = nullptr;
    ZK::Vector2 mAuraRest;
};
