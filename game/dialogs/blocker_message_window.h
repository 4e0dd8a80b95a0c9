#pragma once
#include "dialogs/dialog_window.h"

// Tells the player that the next part of the map stays closed until enough
// stars are collected ("blocker_message_window_ui", table
// "BlockerMessageWindow"; its texts and pictures are all in the layout).
// "btnBuyStars" opens the star store over it, "btnClose" closes it; it sets
// no result.
//
// The episode map creates one at every load, shows it exclusively when a
// closed part's blocker is clicked and releases it at unload. Main thread
// only.
class BlockerMessageWindow : public DialogWindow
{
public:
    BlockerMessageWindow();

private:
    // Only while shown: the shared currency store opens for stars over this
    // window, which stays open beneath it.
    void onBuyStars();
    void onCloseClicked();
};
