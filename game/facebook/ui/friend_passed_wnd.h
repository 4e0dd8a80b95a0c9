#pragma once
#include "dialogs/dialog_window.h"
#include "modes/main_mode.h"

#include <cstdint>

// Shown at the end of a won level when the player has just passed a friend
// on it ("friend_passed_wnd_ui", table "FriendPassedWnd"): the player's
// picture and best score on the level ("#user_photo", "#user_score") beside
// the friend's ("#leader_photo", "#leader_score"). "btnSend" posts the news
// to the social feed (the level's number and the score in the localised
// name and caption, the picture address and link as the strings give them)
// and closes; "btnClose" only closes. The back end of this build posts
// nothing.
//
// The main mode creates it with its level dialogs, listens to it (the win
// dialog follows it) and releases it. Main thread only.
class FriendPassedWnd : public DialogWindow
{
public:
    FriendPassedWnd();

    // Fills the dialog for the friend of `leader` (user id, score), who the
    // player passed on `level` with `score`, and opens it exclusively. A
    // friend the social layer does not know leaves "#leader_photo" as it was.
    void setFriend(const LevelInfo* level, int32_t score, const LevelInfo::Result& leader);

    const LevelInfo* getLevel() const { return mLevel; }
    int32_t getScore() const { return mScore; }
    uint64_t getLeaderId() const { return mLeaderId; }

private:
    void onSend();
    void onClose();

    const LevelInfo* mLevel = nullptr;
    // Only the id is kept: the user's record goes with the session.
    uint64_t mLeaderId = 0;
    int32_t mScore = 0;
};
