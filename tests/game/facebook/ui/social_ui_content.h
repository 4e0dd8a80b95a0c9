#pragma once
// The social layer's windows and rows as the game ships them: the scenes
// and layouts the scene maker writes for the connection status dialog, the
// status icon, the friends' rows and the dialog of a friend passed, with the
// sprite tables they draw. Dialogs that own a status dialog (the options, the
// level dialogs) need them to be made.
#include "game/dialogs/shipped_dialog_content.h"
#include "social_rows.h"

namespace ZKTest {

inline void addSocialUiFiles(LevelFixture& level)
{
    addShippedArt(level, {"ui", "map", "social"});
    addMadeFiles(level,
                 {
                     {"facebook_message_wnd_scene_xml", "scenes/fb_message.xml", ZKScene::facebookMessageWndScene},
                     {"facebook_message_wnd_ui", "ui/fb_message.lua", ZKScene::facebookMessageWndLayout},
                     {"loading_fb_xml", "scenes/loading_fb.xml", ZKScene::loadingFbScene},
                     {"user_item_left_xml", "scenes/user_item_left.xml", ZKScene::userItemLeftScene},
                     {"user_item_bottom_xml", "scenes/user_item_bottom.xml", ZKScene::userItemBottomScene},
                     {"friend_passed_wnd_scene_xml", "scenes/friend_passed.xml", ZKScene::friendPassedWndScene},
                     {"friend_passed_wnd_ui", "ui/friend_passed.lua", ZKScene::friendPassedWndLayout},
                 });
}

} // namespace ZKTest
