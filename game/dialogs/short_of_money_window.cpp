/*
 * Fills a title and a text with a price and a balance, then opens the message; a button hides it
 * again.
 */
#include "dialogs/short_of_money_window.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "dialogs/dialog_nodes.h"

ShortOfMoneyWindow::ShortOfMoneyWindow() : DialogWindow("short_of_money_window_ui", "ShortOfMoneyWindow", "gui")
{
    mTitle = findNode<AE::TextSceneNode>(getRoot(), "#title");
    mText = findNode<AE::TextSceneNode>(getRoot(), "#text");
    bindButton("btnClose", this, &ShortOfMoneyWindow::onCloseClicked);
}

void ShortOfMoneyWindow::open(const CurrencyAmount& price, int balance)
{
    mPrice = price;
    const bool silver = price.currency == kCurrencySilver;
    setKey(mTitle, silver ? "NOT_ENOUGH_SILVER_TITLE" : "NOT_ENOUGH_GOLD_TITLE");
    if (mText != nullptr) {
        // The text is already localized and has its numbers filled in, so the node must not look
        // it up as a key.
        mText->setLocaleEnabled(false);
        mText->setWideText(
            formatLocalizedText(silver ? "NOT_ENOUGH_SILVER_TEXT" : "NOT_ENOUGH_GOLD_TEXT", {price.amount, balance}));
    }
    show(false);
}

void ShortOfMoneyWindow::onCloseClicked()
{
    hide();
}
