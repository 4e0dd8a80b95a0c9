/*
 * Drives a tutorial text window from three parts: a loaded widget tree, the markers of the scene
 * inside it, and an extra widget that draws the dimming and the ring. show() starts the "show"
 * marker, while hide() and the close button start "hide"; the end of either comes back through
 * onMarkerFinished, which passes it to the listener. setTarget() keeps the blackout on the target
 * and, with an arrow, moves the whole tree to the arrow's tip. The scene, node and marker pointers
 * are borrowed from the tree, so they are good only as long as it lives.
 */
#include "tutorial/tutorial_window.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "function.h"
#include "game_state_manager.h"
#include "tutorial/lesson_context.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"

namespace {

// These are compared with getType() before a static_cast to UISceneNode or TextSceneNode. They
// must match the types' own values, or the cast would be applied to an object of another class.
constexpr int kSceneWidgetType = 7;
constexpr int kTextNodeType = 4;

} // namespace

TutorialWindow::BlackoutRenderer::BlackoutRenderer() : ZK::UIWidget("blackout", nullptr)
{
}

TutorialWindow::BlackoutRenderer::~BlackoutRenderer()
{
    delete mBlackout;
    delete mRing;
}

void TutorialWindow::BlackoutRenderer::setRing(RingFrame* ring, AE::ISceneNode* colourFrom)
{
    // Stored before the identity test, so passing the same ring again can still change where its
    // colour comes from.
    mRingColourFrom = colourFrom;
    // Without this test, setting the ring already held would delete it and keep a dangling
    // pointer. setBlackout() has the same guard.
    if (ring == mRing)
        return;
    delete mRing;
    mRing = ring;
}

void TutorialWindow::BlackoutRenderer::setBlackout(Blackout* blackout)
{
    if (blackout == mBlackout)
        return;
    delete mBlackout;
    mBlackout = blackout;
}

void TutorialWindow::BlackoutRenderer::setTarget(const ZK::Vector2& point)
{
    // A point given while there is no blackout is not kept here; a blackout set later gets its
    // first point from the next setTarget().
    if (mBlackout != nullptr)
        mBlackout->setTarget(point);
}

void TutorialWindow::BlackoutRenderer::draw()
{
    // A hidden window stays in the UI's drawing order (its widgets go clear):
    // without this the dimming would outlive the window's closing.
    const bool windowShown = getParent() == nullptr || getParent()->isShown();
    if (mBlackout != nullptr && isVisible() && windowShown)
        mBlackout->render();
    // Drawn second, so the ring lies over the dimming. The colour is read anew at each draw, which
    // lets the ring follow a running fade.
    if (mRing != nullptr && isVisible() && windowShown)
        mRing->render(mRingColourFrom != nullptr ? mRingColourFrom->getEffectiveColor().getValue() : 0xFFFFFFFFu);
}

void TutorialWindow::BlackoutRenderer::update(float dt)
{
    if (mBlackout != nullptr)
        mBlackout->update(dt);
}

TutorialWindow::TutorialWindow(bool arrow, bool closeButton, TutorialWindowListener* listener)
    : mArrow(arrow), mCloseButton(closeButton), mListener(listener)
{
    mRoot = ZK::UIManager::getInstance()->loadUI("tutorial_window_ui", "TutorialWindow", nullptr, "default");
    mRoot->setModal(true);
    mRenderer = ZK_NEW BlackoutRenderer();
    mRoot->insertChild(mRenderer, 0);
    if (ZK::UIWidget* button = mRoot->findChild("btnClose"))
        button->bindEvent("clicked", ZK_NEW ZK::Function<TutorialWindow>(this, &TutorialWindow::onCloseClicked));
    ZK::UIWidget* gui = mRoot->findChild("gui");
    // The type is checked before the cast. If it does not fit, mScene stays null and the scene
    // code below and in the other methods is skipped.
    if (gui != nullptr && gui->getType() == kSceneWidgetType)
        mScene = static_cast<ZK::UISceneNode*>(gui)->getNode();
    if (mScene != nullptr) {
        mScene->stop(true);
        mShowMarker = mScene->getMarker("show");
        mHideMarker = mScene->getMarker("hide");
        if (mShowMarker != nullptr)
            mShowMarker->addListener(this);
        if (mHideMarker != nullptr)
            mHideMarker->addListener(this);
    }
    mAura = mScene != nullptr ? mScene->findChild("#aura") : nullptr;
    // The resting place is read before any setTarget() moves the node. Later offsets start from
    // it, so repeated calls do not add up.
    if (mAura != nullptr)
        mAuraRest = mAura->getPosition();
    mRoot->hideForcibly();
    if (!mArrow)
        playIfPresent("center");
    setAuraVisible(true);
}

TutorialWindow::~TutorialWindow()
{
    // The UI manager deletes every tree it holds when it goes: without it the
    // tree is gone already.
    if (!ZK::UIManager::hasInstance())
        return;
    // The tree lives on until the UI manager's next update: its markers must
    // not report into a deleted window, and a frame drawn meanwhile must not
    // show it and its dimming again.
    if (mShowMarker != nullptr)
        mShowMarker->removeListener(this);
    if (mHideMarker != nullptr)
        mHideMarker->removeListener(this);
    mRoot->hideForcibly();
    mRoot->release();
}

void TutorialWindow::setArrowMarkers(const std::string& landscape, const std::string& portrait)
{
    // The slots are picked by tutorial::shownOrientation() in setTarget(): 0 is landscape, 1 is
    // portrait. New names take effect at the next setTarget() or show(), not at once.
    mArrowMarkers[0] = landscape;
    mArrowMarkers[1] = portrait;
}

void TutorialWindow::setText(const std::string& textId)
{
    AE::ISceneNode* node = mScene != nullptr ? mScene->findChild("#text") : nullptr;
    if (node == nullptr || node->getType() != kTextNodeType)
        return;
    auto* text = static_cast<AE::TextSceneNode*>(node);
    // Each byte of the id widened: ids are plain ASCII keys of the strings.
    std::u16string wide;
    // The step through unsigned char prevents sign extension: where char is signed, the byte 0xE9
    // would otherwise become 0xFFE9 instead of 0x00E9.
    for (const char c : textId)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    text->setWideText(wide);
    text->setLocaleEnabled(true);
}

void TutorialWindow::setBlackout(Blackout* blackout)
{
    mRenderer->setBlackout(blackout);
}

Blackout* TutorialWindow::getBlackout() const
{
    return mRenderer->getBlackout();
}

void TutorialWindow::setAuraVisible(bool visible)
{
    if (AE::ISceneNode* aura = mScene != nullptr ? mScene->findChild("#aura") : nullptr)
        aura->setVisible(visible);
}

void TutorialWindow::setRingBox(const ZK::Vector2& topLeft, const ZK::Vector2& bottomRight, float spare)
{
    if (mAura == nullptr)
        return;
    // The ring fades in and out with what holds "#aura".
    if (mRenderer->getRing() == nullptr)
        mRenderer->setRing(ZK_NEW RingFrame(mAura->getFileName(), mAura->getTableName()),
                           mAura->getParent() != nullptr ? mAura->getParent() : mAura);
    // Runs on each call, while the ring is made only on the first, so following a moving box
    // allocates nothing new here.
    mRenderer->getRing()->place(topLeft, bottomRight, spare);
    // The ring frame draws the same picture, so the node itself must not be seen as well.
    setAuraVisible(false);
}

void TutorialWindow::show(const ZK::Vector2& target)
{
    show(target, target);
}

void TutorialWindow::show(const ZK::Vector2& target, const ZK::Vector2& arrowTip)
{
    // "init" comes first, so that the arrow and button markers played after it have the last word.
    playIfPresent("init");
    playIfPresent(mArrow ? "show_arrow" : "hide_arrow");
    playIfPresent(mCloseButton ? "show_button" : "hide_button");
    // The markers act on the scene; whether the widget takes clicks is decided here.
    if (ZK::UIWidget* button = mRoot->findChild("btnClose"))
        button->setEnabled(mCloseButton);
    mRoot->showForcibly();
    mRenderer->setVisible(true);
    if (mShowMarker != nullptr)
        mShowMarker->play(true);
    setTarget(target, arrowTip);
}

void TutorialWindow::hide()
{
    // Only show() makes the renderer visible again, so the screen is undimmed while the "hide"
    // marker still plays.
    mRenderer->setVisible(false);
    if (mHideMarker != nullptr)
        mHideMarker->play(true);
}

void TutorialWindow::setTarget(const ZK::Vector2& point)
{
    setTarget(point, point);
}

void TutorialWindow::setTarget(const ZK::Vector2& point, const ZK::Vector2& arrowTip)
{
    mRenderer->setTarget(point);
    mTarget = point;
    if (mArrow) {
        playIfPresent(mArrowMarkers[tutorial::shownOrientation()]);
        // With the target at (400, 300) and the tip at (400, 260), the tree stands at (400, 260)
        // and the aura is shifted by (0, 40) from its rest, which brings it back to the target in
        // an unscaled scene.
        mRoot->setPosition(arrowTip);
        // The ring stays on the point the arrow stands off from.
        if (mAura != nullptr)
            mAura->setPosition(mAuraRest + (point - arrowTip));
    } else {
        // A window without an arrow ignores both points for its own place: a design size of 1000
        // by 600 puts it at (500, 300).
        const ZK::Vector2 design =
            GameStateManager::hasInstance() ? GameStateManager::getInstance()->getDesignSize() : ZK::Vector2();
        mRoot->setPosition(design * 0.5f);
    }
}

bool TutorialWindow::isShown() const
{
    return mRoot->isShown();
}

void TutorialWindow::onMarkerFinished(AE::Marker* marker)
{
    // The window listens to two markers only, so whatever is not "show" is the end of "hide".
    if (marker == mShowMarker) {
        if (mListener != nullptr)
            mListener->onWindowShown();
        return;
    }
    mRoot->hideForcibly();
    // The listener may delete this window: nothing of it is touched after.
    if (mListener != nullptr)
        mListener->onWindowClosed();
}

void TutorialWindow::onCloseClicked()
{
    // A second click during "hide" would otherwise start the marker over and put off the closing.
    const bool animating = (mShowMarker != nullptr && mShowMarker->isPlaying()) ||
                           (mHideMarker != nullptr && mHideMarker->isPlaying());
    if (animating || mHideMarker == nullptr)
        return;
    // Unlike in hide(), the renderer stays visible, so the dimming lasts until onMarkerFinished
    // hides the root.
    mHideMarker->play(true);
}

void TutorialWindow::playIfPresent(const std::string& marker)
{
    if (mScene != nullptr)
        mScene->playMarkerIfExists(marker, true);
}
