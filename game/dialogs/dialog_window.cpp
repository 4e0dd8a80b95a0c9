#include "dialogs/dialog_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "orientation_layout.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"

#include <algorithm>

namespace {

constexpr int kButtonType = 1;
constexpr int kCheckBoxType = 2;
constexpr int kSceneNodeType = 7;
constexpr int kSceneListType = 11;

// A dialog counts as drawn opened once every node its "show" plays is at
// least this opaque (of 255): the last steps of a fade-in are invisible.
constexpr unsigned kOpaqueToTheEye = 250;

// The widgets that take the pointer: buttons, check boxes and scene lists
// (their rows' buttons and their drags).
bool isControl(const ZK::UIWidget* widget)
{
    const int type = widget->getType();
    return type == kButtonType || type == kCheckBoxType || type == kSceneListType;
}

// Every control of the tree, the widget itself first, then each child's
// subtree in order.
template <class Visit>
void forEachControl(ZK::UIWidget* widget, Visit visit)
{
    if (widget == nullptr)
        return;
    if (isControl(widget))
        visit(widget);
    for (ZK::UIWidget* child : widget->getChildren())
        forEachControl(child, visit);
}

// Runs to its end, as its last update would (its listeners hear of it), every
// marker of the tree that is playing once through and has a track still on
// its way, other than `show` and `hide`. A looped marker never ends and keeps
// playing; one whose tracks are all at their end already is left as it is.
void finishPlayingMarkers(AE::ISceneNode* node, const AE::Marker* show, const AE::Marker* hide)
{
    for (int i = 0; i < node->getMarkersCount(); ++i) {
        AE::Marker* marker = node->getMarkerAt(i);
        if (marker == nullptr || marker == show || marker == hide || !marker->isPlaying())
            continue;
        float end = 0.0f;
        bool looped = false;
        for (int t = 0; t < marker->getTrackCount(); ++t) {
            const AE::MarkerTrack* track = marker->getTrack(t);
            looped = looped || track->looped;
            end = std::max(end, track->endTime);
        }
        // A second past the last track's end: every track is at its end
        // however the seconds round.
        if (!looped && end > marker->getElapsed())
            marker->update(end - marker->getElapsed() + 1.0f);
    }
    for (int i = 0; i < node->getChildrenCount(); ++i)
        finishPlayingMarkers(node->getChild(i), show, hide);
}

} // namespace

DialogWindow::DialogWindow(const std::string& uiScript, const std::string& uiTable, const std::string& rootChild)
{
    mWidget = ZK::UIManager::getInstance()->loadUI(uiScript, uiTable, nullptr, "default");
    if (mWidget != nullptr) {
        mWidget->hideForcibly();
        ZK::UIWidget* holder = mWidget->findChild(rootChild);
        if (holder != nullptr && holder->getType() == kSceneNodeType)
            mRoot = static_cast<ZK::UISceneNode*>(holder)->getNode();
    }
    if (mRoot != nullptr) {
        mRoot->stop(true);
        mShowMarker = mRoot->getMarker("show");
        if (mShowMarker != nullptr)
            mShowMarker->addListener(this);
        mHideMarker = mRoot->getMarker("hide");
        if (mHideMarker != nullptr)
            mHideMarker->addListener(this);
        mRoot->playMarker("init", true);
    }
    DialogWindowManager::getInstance()->registerWindow(this);
    DialogWindow::updateLayout();
}

DialogWindow::~DialogWindow()
{
    // The UI manager deletes every tree it holds when it goes: without it the
    // tree is gone already.
    if (ZK::UIManager::hasInstance()) {
        // The tree lives on until the UI manager's next update, and its
        // markers would still report to this dialog.
        if (mShowMarker != nullptr)
            mShowMarker->removeListener(this);
        if (mHideMarker != nullptr)
            mHideMarker->removeListener(this);
        if (mWidget != nullptr)
            mWidget->release();
    }
    if (DialogWindowManager::hasInstance())
        DialogWindowManager::getInstance()->unregisterWindow(this);
    mListeners.clear();
}

void DialogWindow::onMarkerFinished(AE::Marker* marker)
{
    // A released dialog tells nobody: its owner may be gone already.
    if (mReleased)
        return;
    if (mState == kShowing && marker == mShowMarker) {
        becomeShown();
    } else if (mState == kHiding && marker == mHideMarker) {
        finishHiding();
    }
}

void DialogWindow::becomeShown()
{
    setState(kShown);
    const std::vector<DialogWindowListener*> listeners = mListeners;
    for (DialogWindowListener* listener : listeners)
        listener->onShown(this);
}

bool DialogWindow::isDrawnOpaque() const
{
    if (mShowMarker == nullptr)
        return false;
    for (int t = 0; t < mShowMarker->getTrackCount(); ++t) {
        const AE::MarkerTrack* track = mShowMarker->getTrack(t);
        // The node's own alpha, which "show" fades: the colour products of
        // the tree leave the drawn one a little short of 255 at rest.
        if (track->node != nullptr && track->node->getColor().getAlphaByte() < kOpaqueToTheEye)
            return false;
    }
    return true;
}

void DialogWindow::settleOpening()
{
    // A dialog the player sees whole takes his click: its "show" may still
    // run still frames after the fade-in ends. Until the scene has moved
    // once since the opening began, its nodes still show what was before.
    if (mReleased || mState != kShowing || mShowMarker == nullptr || !mShowMarker->isPlaying() ||
        !(mShowMarker->getElapsed() > 0.0f))
        return;
    if (isDrawnOpaque())
        becomeShown();
}

void DialogWindow::finishHiding()
{
    if (mState != kHiding)
        return;
    setState(kHidden);
    if (mWidget != nullptr)
        mWidget->hideForcibly();
    const std::vector<DialogWindowListener*> listeners = mListeners;
    for (DialogWindowListener* listener : listeners)
        listener->onHidden(this);
}

void DialogWindow::show(bool exclusive)
{
    if (mReleased || mState == kShown || mState == kShowing)
        return;
    if (!exclusive) {
        // What the dialog's fill began to play while it was closed (goals
        // fading in, a purse sliding to its place) is at its end as the
        // dialog comes up: played under the dialog's own fade-in, such a
        // part would stay unseen in the first frames the dialog shows.
        if (mRoot != nullptr)
            finishPlayingMarkers(mRoot, mShowMarker, mHideMarker);
        if (mWidget != nullptr) {
            // A disabled control takes "onIdle" as "onDisable", which leaves
            // its look as clear as the last close left it until the opening
            // ends: enabled (as at the first opening) while the tree is shown,
            // the controls fade in with the dialog; kShowing disables them
            // again.
            forEachControl(mWidget, [](ZK::UIWidget* control) { control->setEnabled(true); });
            mWidget->showForcibly();
        }
        if (mHideMarker != nullptr)
            mHideMarker->stop(false);
        if (mShowMarker != nullptr)
            mShowMarker->play(true);
        setState(kShowing);
    }
    DialogWindowManager::getInstance()->showWindow(this, exclusive);
}

void DialogWindow::hide()
{
    if (mState != kShown)
        return;
    if (mShowMarker != nullptr)
        mShowMarker->stop(false);
    if (mHideMarker != nullptr)
        mHideMarker->play(true);
    setState(kHiding);
    const std::vector<DialogWindowListener*> listeners = mListeners;
    for (DialogWindowListener* listener : listeners)
        listener->onHiding(this);
}

void DialogWindow::hideUnseen()
{
    if (mState != kShown)
        return;
    if (mShowMarker != nullptr)
        mShowMarker->stop(false);
    if (mWidget != nullptr)
        mWidget->hideForcibly();
    setState(kHiding);
}

void DialogWindow::updateLayout()
{
    applyOrientationLayoutToWidgets(mWidget);
}

void DialogWindow::update(float dt)
{
    (void)dt;
}

void DialogWindow::addListener(DialogWindowListener* listener)
{
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void DialogWindow::removeListener(DialogWindowListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

bool DialogWindow::isTopWindow() const
{
    return DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->isTopWindow(this);
}

void DialogWindow::setState(int state)
{
    if (state == mState)
        return;
    mState = state;
    const bool enabled = state == kShown;
    ZK::UIManager* ui = ZK::UIManager::hasInstance() ? ZK::UIManager::getInstance() : nullptr;
    forEachControl(mWidget, [&](ZK::UIWidget* control) {
        control->setEnabled(enabled);
        if (ui != nullptr)
            ui->releaseCapture(control);
    });
}
