#pragma once
#include "dialogs/dialog_window.h"

// The daily reward calendar ("everyday_bonus_window_ui", table
// "EverydayBonusWindow"): five day panels "#day_1".."#day_5", each with the
// day's silver "#amount_s" and gold "#amount_g", the coin "#silver" of a day
// still to come or the "#check" of one taken, and the subtitles "#sub_next"
// and "#sub_current"; below them today's reward "#award" in one of two
// panels: "#today_panel_1" with "#today_1" for a single reward,
// "#today_panel_2" with "#today_2:silver" and "#today_2:gold" for two.
// "btnOk" closes it.
//
// The episode map creates it, keeps it for its life, listens to it and adds
// today's reward when it closes; the dialog itself changes nothing. Main
// thread only.
class EverydayBonusWindow : public DialogWindow
{
public:
    // Writes every day's amounts into its panel.
    EverydayBonusWindow();

    // Marks the days up to the profile's daily-reward day as taken, shows
    // that day's reward and opens the dialog (non-exclusively).
    void refresh();

private:
    void onOkClicked();
};
