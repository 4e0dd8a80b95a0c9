#pragma once
#include "dialogs/dialog_window.h"

#include <cstdint>
#include <memory>

namespace AE {
class Marker;
class TextSceneNode;
} // namespace AE
namespace ZK {
class UIWidget;
}
class FacebookMessageWnd;
class FriendRows;
class LevelInfo;
class MainMode;

// The dialog of a won level: the level's title, the stars reached and, once
// the stars' animation has ended, the score and the silver reward counted up
// from 0 over two seconds, a silver effect playing on each visible step of
// the reward. "btnClose" closes it with result 0, "btnNext" with result 1.
//
// The layout "win_level_window_ui" (table "WinLevelWindow") holds the texts
// "#score", "#money" and "#levelNum", the friends' list titles, the social
// buttons, the lists "leftListFriends" and "bottomListFriends", and the
// markers "leftPanel", "bottomPanel", "stars0" to "stars3", the silver
// effects "silverEffect[0]", "silverEffect[1]", ... and one marker named
// "#effectCount:<n>" that tells how many silver effects there are.
//
// The main mode creates it with its other level dialogs, tells it the mode,
// listens to it and releases it. Main thread only.
class WinLevelWindow : public DialogWindow
{
public:
    WinLevelWindow();
    ~WinLevelWindow() override;

    void setMode(MainMode* mode) { mMode = mode; }
    // Fills the dialog for the won `level` with its score and silver reward
    // and opens it exclusively; nothing at all for a null level. The last
    // value is not used.
    void setResult(LevelInfo* level, int score, int money, int unused = 0);
    using DialogWindow::setResult;

    // The end of "show" makes the dialog shown (unless it is already) and
    // plays the stars reached; the end of a stars marker starts the count.
    void onMarkerFinished(AE::Marker* marker) override;
    // Closing before the count has begun still shows the final values at the
    // next update.
    void hide() override;
    void updateLayout() override;
    // Counts the score and the reward up while the count runs.
    void update(float dt) override;

    // 0 waiting for the stars, 1 counting, 2 done.
    int getPhase() const { return mPhase; }
    int getSilverEffectCount() const { return mSilverEffectCount; }
    // The friends' rows of the last fill (emptied when the session closes).
    const FriendRows& getFriendRows() const { return *mFriendRows; }

protected:
    // Shown without telling the listeners of the opening.
    void becomeShown() override { setState(kShown); }

private:
    void onCloseClicked();
    // A "Connect" button: the player's connect, then the rows of the session.
    void onConnectClicked();
    void onNextClicked();
    void fillFriends();
    void setNumber(AE::TextSceneNode* node, int value);

    AE::Marker* mLeftPanelMarker = nullptr;
    AE::Marker* mBottomPanelMarker = nullptr;
    AE::Marker* mStarsMarkers[4] = {};
    int32_t mStars = 0;
    MainMode* mMode = nullptr;
    LevelInfo* mLevel = nullptr;
    int32_t mScore = 0;
    float mCountdown = 2.0f;
    int32_t mSilverEffectIndex = 0;
    int32_t mSilverEffectCount = 0;
    int32_t mMoney = 0;
    int32_t mMoneyShown = 0;
    ZK::UIWidget* mLeftList = nullptr;
    ZK::UIWidget* mBottomList = nullptr;
    int32_t mPhase = 0;
    AE::TextSceneNode* mScoreText = nullptr;
    AE::TextSceneNode* mMoneyText = nullptr;
    // A connection status dialog of its own, never shown.
    FacebookMessageWnd* mMessageWnd = nullptr;
    std::unique_ptr<FriendRows> mFriendRows;
};
