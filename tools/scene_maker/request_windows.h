#pragma once
// The episode map's social lists, written from code: the friends' requests
// and the help-friends window share one look (a 440 x 340 panel in the
// middle of the screen with a list of rows, fading in and out), and one row.
#include <string>

namespace ZKScene {

// "requests_wnd_scene_xml" and "requests_wnd_ui" (table "RequestsWnd"), and
// "help_random_friends_wnd_scene_xml" and "help_random_friends_wnd_ui"
// (table "HelpRandomFriendsWnd"): the title, the list "requests_list" of
// rows, "btnSelectAll" with the mark "#thumb" on it, "btnOk" and
// "btnClose".
std::string requestsWindowScene();
std::string requestsWindowLayout();
std::string helpRandomFriendsWindowScene();
std::string helpRandomFriendsWindowLayout();
// "request_item_xml": one row (380 x 56), all of it the button "#btn:row",
// with the photo "#photo", the texts "#text:title" and "#text:text" (in the
// small font, wrapping), the icon "#icon:icon" (an empty picture until the
// game sets one) and the tick "#check".
std::string requestItemScene();

} // namespace ZKScene
