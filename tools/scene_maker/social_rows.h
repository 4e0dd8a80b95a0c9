#pragma once
// The social layer's own scenes and layouts, written from code: the
// connection status dialog, the status icon, the friends' rows of the level
// dialogs and the dialog of a friend passed.
#include <string>

namespace ZKScene {

// "facebook_message_wnd_scene_xml" and "facebook_message_wnd_ui" (table
// "FacebookMessageWnd"): one group per mode, "wait_mode", "success_mode",
// "failed_mode", "close_connection_question" (with "btnLogout") and
// "connection_closed", each with its text; "btnClose" inside the widget
// "btn_close" (a scene widget over the button's group).
std::string facebookMessageWndScene();
std::string facebookMessageWndLayout();
// "loading_fb_xml": a small picture in the top left corner with the
// markers "wait" (it pulses), "suc", "failed" and "hide" (it fades out).
std::string loadingFbScene();
// "user_item_left_xml" and "user_item_bottom_xml": one friend's row:
// "#photo", "#text:name", "#text:score", the button "#btn:send" holding
// "#heart" and "#check", the leader's star shown by "leader" and hidden by
// "not_leader", and the row's size in "#size:".
std::string userItemLeftScene();
std::string userItemBottomScene();
// "friend_passed_wnd_scene_xml" and "friend_passed_wnd_ui" (table
// "FriendPassedWnd"): "#user_photo", "#user_score", "#leader_photo",
// "#leader_score", "btnSend" and "btnClose".
std::string friendPassedWndScene();
std::string friendPassedWndLayout();

} // namespace ZKScene
