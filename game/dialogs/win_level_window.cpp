/*
 * Runs the result dialog of a level as a chain of phases driven by scene markers. setResult fills
 * the texts, resets the phase to 0 and opens the dialog; the end of the show marker plays the
 * stars marker, whose end moves to phase 1, and update then counts score and money up until phase
 * 2. Closing early jumps the count to its end. The friend rows are refilled whenever a result is
 * set or the player connects.
 */
#include "dialogs/win_level_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_nodes.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "facebook/ui/friend_rows.h"
#include "modes/main_mode.h"
#include "orientation_layout.h"
#include "string_utils.h"
#include "ui/ui_widget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr float kCountSeconds = 2.0f;
constexpr const char kEffectCountPrefix[] = "#effectCount:";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

WinLevelWindow::WinLevelWindow() : DialogWindow("win_level_window_ui", "WinLevelWindow", "gui")
{
    bindButton("btnClose", this, &WinLevelWindow::onCloseClicked);
    bindButton("btnNext", this, &WinLevelWindow::onNextClicked);
    bindButton("facebook_btn_left", this, &WinLevelWindow::onConnectClicked);
    bindButton("facebook_btn_bottom", this, &WinLevelWindow::onConnectClicked);
    if (mRoot != nullptr) {
        mLeftPanelMarker = mRoot->getMarker("leftPanel");
        // Each marker that gets this dialog as listener here must also be in the destructor's
        // list.
        if (mLeftPanelMarker != nullptr)
            mLeftPanelMarker->addListener(this);
        mBottomPanelMarker = mRoot->getMarker("bottomPanel");
        if (mBottomPanelMarker != nullptr)
            mBottomPanelMarker->addListener(this);
    }
    if (mWidget != nullptr) {
        mLeftList = mWidget->findChild("leftListFriends");
        mBottomList = mWidget->findChild("bottomListFriends");
    }
    mFriendRows = std::make_unique<FriendRows>(mLeftList, mBottomList);
    // Connected or logged out while open (the connection message's "Log
    // out" lies over it), the dialog shows the session as it is now.
    mFriendRows->setSessionHandler([this](bool loggedIn) {
        // A logout only switches the panels; the rows are filled again on login alone.
        showSocialPanels(mWidget, mRoot, loggedIn);
        if (loggedIn)
            fillFriends();
    });
    mMessageWnd = new FacebookMessageWnd();
    mSilverEffectCount = 0;
    if (mRoot != nullptr) {
        for (int i = 0; i < mRoot->getMarkersCount(); ++i) {
            const std::string& name = mRoot->getMarkerAt(i)->getName();
            // The first marker with the prefix decides: "#effectCount:3" gives 3. Without one the
            // count stays 0, and update then plays no silver effect.
            if (startsWith(name, kEffectCountPrefix)) {
                int count = 0;
                parseInt(name.c_str() + std::strlen(kEffectCountPrefix), count);
                mSilverEffectCount = count;
                break;
            }
        }
        for (int i = 0; i < 4; ++i) {
            mStarsMarkers[i] = mRoot->findMarker("stars" + std::to_string(i));
            if (mStarsMarkers[i] != nullptr)
                mStarsMarkers[i]->addListener(this);
        }
        mScoreText = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#score"));
        mMoneyText = dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#money"));
    }
}

WinLevelWindow::~WinLevelWindow()
{
    // The scene outlives the dialog until the UI manager's next update; its
    // markers must not report to a deleted dialog.
    for (AE::Marker* marker : {mLeftPanelMarker, mBottomPanelMarker, mStarsMarkers[0], mStarsMarkers[1],
                               mStarsMarkers[2], mStarsMarkers[3]})
        if (marker != nullptr)
            marker->removeListener(this);
    mFriendRows.reset();
    mMessageWnd->release();
}

void WinLevelWindow::setNumber(AE::TextSceneNode* node, int value)
{
    if (node != nullptr)
        node->setText(std::to_string(value));
}

void WinLevelWindow::setResult(LevelInfo* level, int score, int money, int /*unused*/)
{
    if (level == nullptr)
        return;
    // Phase 0 holds the count back until the stars have ended, so both numbers stand at 0 while
    // the dialog opens.
    mPhase = 0;
    mScore = score;
    setNumber(mScoreText, 0);
    setNumber(mMoneyText, 0);
    mLevel = level;
    if (auto* title = mRoot != nullptr ? dynamic_cast<AE::TextSceneNode*>(mRoot->findChild("#levelNum")) : nullptr) {
        // A title that is a text key shows its text, as on the map.
        title->setLocaleEnabled(level->isTitleKey());
        title->setText(level->getTitle());
    }
    showSocialPanels(mWidget, mRoot, isLoggedIn());
    fillFriends();
    show(true);
    mCountdown = kCountSeconds;
    mSilverEffectIndex = 0;
    mMoney = money;
    mMoneyShown = 0;
    // Picks the marker "stars0" to "stars3" played after the opening. This dialog listens to those
    // four only, so any other number would never start the count by itself.
    mStars = level->getStars(score);
}

void WinLevelWindow::fillFriends()
{
    // Friend rows are built only for a logged-in player; the old ones go
    // either way.
    if (mMode == nullptr) {
        // Without a mode the old rows are dropped and the list titles hidden; otherwise the result
        // of fill decides whether the titles show.
        mFriendRows->clear();
        showListTitles(mRoot, false);
        return;
    }
    showListTitles(mRoot, mFriendRows->fill(mLevel));
}

void WinLevelWindow::onMarkerFinished(AE::Marker* marker)
{
    if (marker == mShowMarker) {
        // Read before the base handler runs, because that handler can change the state. A dialog
        // already hiding or released plays no stars.
        const bool opening = !mReleased && (mState == kShowing || mState == kShown);
        DialogWindow::onMarkerFinished(marker);
        // The stars play once the opening has run out; the dialog may be
        // shown already, drawn opaque before its last still frames.
        if (opening)
            mRoot->playMarker("stars" + std::to_string(mStars), true);
        return;
    }
    // The phase check lets the count start once per result: a stars marker that ends after an
    // early close, or a second time, does not restart it.
    if (startsWith(marker->getName(), "stars") && mPhase == 0) {
        mPhase = 1;
        mCountdown = kCountSeconds;
    }
    DialogWindow::onMarkerFinished(marker);
}

void WinLevelWindow::hide()
{
    if (mState != kShown)
        return;
    DialogWindow::hide();
    // Closing while the stars still play skips the wait. The kHiding state set below then makes
    // the next update finish the count at once, so a score of 500 goes from 0 straight to 500.
    if (mPhase == 0)
        mPhase = 1;
    setState(kHiding);
}

void WinLevelWindow::updateLayout()
{
    DialogWindow::updateLayout();
}

void WinLevelWindow::update(float dt)
{
    if (!(mCountdown > 0.0f) || mState == kHidden)
        return;
    if (mPhase != 1)
        return;
    mCountdown = mState == kHiding ? 0.0f : std::max(0.0f, mCountdown - dt);
    // Share of the count that has passed: with 1.5 of the 2 seconds left, k is 0.25 and a score of
    // 1000 shows 250. At the end the countdown is exactly 0, so k is exactly 1 and the full values
    // appear.
    const float k = 1.0f - mCountdown / kCountSeconds;
    // In double: a score near the int range times k would round past it in
    // float and overflow the conversion back.
    setNumber(mScoreText, static_cast<int>(static_cast<double>(mScore) * k));
    const int shown = static_cast<int>(static_cast<double>(mMoney) * k);
    const int64_t step = int64_t{shown} - mMoneyShown;
    // The money moves in steps of at least 10, so that the text and its effect do not fire on
    // every frame; the last step may be smaller. With short frames a reward of 25 shows 10, 20 and
    // then 25. A reward of 0 has no step and plays no effect.
    if (step > 0 && (step > 9 || mCountdown == 0.0f)) {
        mMoneyShown = shown;
        setNumber(mMoneyText, mMoneyShown);
        if (mSilverEffectCount > 0) {
            mRoot->playMarkerIfExists("silverEffect[" + std::to_string(mSilverEffectIndex) + "]", true);
            // The effects take turns: with three of them the index runs 0, 1, 2, 0. The check
            // above also keeps this from dividing by zero.
            mSilverEffectIndex = (mSilverEffectIndex + 1) % mSilverEffectCount;
        }
    }
    // The exact comparison works because the countdown is clamped to 0. Phase 2 stops further
    // counting until setResult starts again at phase 0.
    if (mCountdown == 0.0f) {
        mPhase = 2;
        mCountdown = kCountSeconds;
    }
}

void WinLevelWindow::onConnectClicked()
{
    if (getState() != kShown || !connectSocialSession())
        return;
    showSocialPanels(mWidget, mRoot, isLoggedIn());
    fillFriends();
}

void WinLevelWindow::onCloseClicked()
{
    if (mState != kShown)
        return;
    // The result is set before hide, so it is in place once closing begins. A second click is
    // ignored, since hide has moved the state away from kShown.
    setResult(0);
    hide();
}

void WinLevelWindow::onNextClicked()
{
    if (mState != kShown)
        return;
    setResult(1);
    hide();
}
