/*
 * Routes the window's two buttons: one opens the currency store for stars, the other hides the
 * window.
 */
#include "dialogs/blocker_message_window.h"

#include "dialogs/buy_valuta_window.h"
#include "store/store.h"

BlockerMessageWindow::BlockerMessageWindow()
    : DialogWindow("blocker_message_window_ui", "BlockerMessageWindow", "gui")
{
    bindButton("btnClose", this, &BlockerMessageWindow::onCloseClicked);
    bindButton("btnBuyStars", this, &BlockerMessageWindow::onBuyStars);
}

void BlockerMessageWindow::onBuyStars()
{
    // A click arriving in any state other than shown opens no store.
    if (mState != kShown)
        return;
    BuyValutaWindowSingleton::getInstance()->open(kCurrencyStars, false);
}

void BlockerMessageWindow::onCloseClicked()
{
    hide();
}
