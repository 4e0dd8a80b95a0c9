#include "dialogs/fail_level_window.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "facebook/ui/friend_rows.h"
#include "function.h"
#include "modes/main_mode.h"
#include "ui/ui_widget.h"

namespace {

constexpr int kTextNodeType = 4;

AE::TextSceneNode* findText(AE::ISceneNode* root, const char* name)
{
    AE::ISceneNode* node = root != nullptr ? root->findChild(name) : nullptr;
    return node != nullptr && node->getType() == kTextNodeType ? static_cast<AE::TextSceneNode*>(node) : nullptr;
}

} // namespace

FailLevelWindow::FailLevelWindow() : DialogWindow("fail_level_window_ui", "FailLevelWindow", "gui")
{
    AE::ISceneNode* root = getRoot();
    mLeftPanelMarker = root->findMarker("leftPanel");
    mBottomPanelMarker = root->findMarker("bottomPanel");
    for (AE::Marker* marker : {mLeftPanelMarker, mBottomPanelMarker})
        if (marker != nullptr)
            marker->addListener(this);
    mScoreText = findText(root, "#score");
    if (mScoreText != nullptr)
        mScoreText->setLocaleEnabled(false);
    mLeftList = getWidget()->findChild("leftListFriends");
    mBottomList = getWidget()->findChild("bottomListFriends");
    mFriendRows = std::make_unique<FriendRows>(mLeftList, mBottomList);
    // Connected or logged out while open (the connection message's "Log
    // out" lies over it), the dialog shows the session as it is now.
    mFriendRows->setSessionHandler([this](bool loggedIn) {
        showSocialPanels(mWidget, mRoot, loggedIn);
        if (loggedIn)
            fillFriends();
    });
    mMessageWnd = new FacebookMessageWnd();
    bindButton("btnReplay", this, &FailLevelWindow::onReplay);
    bindButton("btnClose", this, &FailLevelWindow::onClose);
    bindButton("facebook_btn_left", this, &FailLevelWindow::onConnectClicked);
    bindButton("facebook_btn_bottom", this, &FailLevelWindow::onConnectClicked);
}

FailLevelWindow::~FailLevelWindow()
{
    // The scene outlives the dialog until the UI manager frees the released
    // layout; its markers must not report to a dialog that is gone.
    for (AE::Marker* marker : {mLeftPanelMarker, mBottomPanelMarker})
        if (marker != nullptr)
            marker->removeListener(this);
    mFriendRows.reset();
    mMessageWnd->release();
}

void FailLevelWindow::setResult(const std::string& scoreText, const LevelInfo* level)
{
    mLevel = level;
    AE::ISceneNode* root = getRoot();
    root->playMarker("stars0", true);
    if (mScoreText != nullptr)
        mScoreText->setWideText(formatLocalizedText("FAIL_SCORE", {scoreText}));
    if (AE::TextSceneNode* title = findText(root, "#levelNum")) {
        // A title given as a text key ("#KEY" in the level list) shows
        // localised, as on the map and the play window; any other as it is.
        title->setLocaleEnabled(level != nullptr && level->isTitleKey());
        title->setText(level != nullptr ? level->getTitle() : std::string());
    }
    showSocialPanels(getWidget(), getRoot(), isLoggedIn());
    fillFriends();
    show(true);
}

void FailLevelWindow::fillFriends()
{
    // Friend rows are built only for a logged-in player; the old ones go
    // either way.
    if (mMode == nullptr) {
        mFriendRows->clear();
        showListTitles(getRoot(), false);
        return;
    }
    showListTitles(getRoot(), mFriendRows->fill(mLevel));
}

void FailLevelWindow::onConnectClicked()
{
    if (getState() != kShown || !connectSocialSession())
        return;
    showSocialPanels(getWidget(), getRoot(), isLoggedIn());
    fillFriends();
}

void FailLevelWindow::onReplay()
{
    if (getState() != kShown)
        return;
    DialogWindow::setResult(kReplay);
    hide();
}

void FailLevelWindow::onClose()
{
    if (getState() != kShown)
        return;
    DialogWindow::setResult(kClose);
    hide();
}
