#pragma once
#include "dialogs/dialog_window.h"

#include <memory>
#include <string>

namespace AE {
class ISceneNode;
class Marker;
class TextSceneNode;
}
namespace ZK {
class UIWidget;
}
class FacebookMessageWnd;
class FriendRows;
class LevelInfo;
class MainMode;

// The lost level ("fail_level_window_ui", "FailLevelWindow"): the level's
// title, the score reached and the friends' results on the level.
// "btnReplay" closes it with result 0 (the main mode reopens the level's
// start dialog), "btnClose" with result 1 (back to the map).
//
// The main mode creates it with its level dialogs, gives it itself and
// listens to it. Main thread only.
class FailLevelWindow : public DialogWindow
{
public:
    static constexpr int kReplay = 0;
    static constexpr int kClose = 1;

    FailLevelWindow();
    ~FailLevelWindow() override;

    // Fills the dialog for the lost level (the score arrives as a ready text)
    // and opens it exclusively.
    void setResult(const std::string& scoreText, const LevelInfo* level);
    using DialogWindow::setResult;

    void setMode(MainMode* mode) { mMode = mode; }
    const LevelInfo* getLevel() const { return mLevel; }
    // The friends' rows of the last fill (emptied when the session closes).
    const FriendRows& getFriendRows() const { return *mFriendRows; }

private:
    void onReplay();
    void onClose();
    // The social buttons while the player is logged out, the friends' list
    // titles while logged in.
    // A "Connect" button: the player's connect, then the rows of the session.
    void onConnectClicked();
    void fillFriends();

    AE::Marker* mLeftPanelMarker = nullptr;
    AE::Marker* mBottomPanelMarker = nullptr;
    AE::TextSceneNode* mScoreText = nullptr;
    ZK::UIWidget* mLeftList = nullptr;
    ZK::UIWidget* mBottomList = nullptr;
    const LevelInfo* mLevel = nullptr;
    MainMode* mMode = nullptr;
    std::unique_ptr<FriendRows> mFriendRows;
    // A connection status dialog of its own, never shown.
    FacebookMessageWnd* mMessageWnd = nullptr;
};
