/*
 * Builds the XML scenes of the social dialogs, the status icon and the friend rows, plus Lua
 * layouts for the two dialogs. A dialog starts from a shared panel with a title, then gains texts
 * and buttons placed by offsets from the middle. The same builder function feeds both its scene
 * and its layout, so names and anchors agree between the two. The rows and the icon skip that path
 * and write their objects and markers directly. Nothing is kept between calls: each call builds
 * its objects afresh.
 */
#include "social_rows.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <string>
#include <vector>

namespace ZKScene {

namespace {

constexpr int kFade = 8;
constexpr int kPanelLeft = -220;
constexpr int kPanelTop = -170;

// Both anchor fields of the part get the same string, made of the horizontal and then the vertical
// offset. Negative offsets go left and up, so a box is centred when dx is minus half its width:
// the 400 wide title stands at -200.
DialogPart fromMiddle(SceneObject look, int dx, int dy)
{
    const std::string anchor = "ch" + layoutDash(dx) + "cv" + layoutDash(dy);
    return {std::move(look), anchor, anchor};
}

// The caption fills a 140 by 44 box from the button's own corner, which is why callers place the
// button at -70 to centre it. They leave x and y at zero because fromMiddle supplies the position.
SceneObject wideButton(const std::string& name, const std::string& caption, float x = 0.0f, float y = 0.0f)
{
    return keyedSprite(name, "ui", "s_level_dialog_button", placedAt(x, y, 1.0f),
                  {keyedText(name + "Caption", caption, 0, 0, 140, 44, true)});
}

// Callers append to the returned scene, so the title stays the first entry of texts.
DialogScene panelScene(const std::string& titleKey)
{
    DialogScene scene;
    scene.fadeFrames = kFade;
    scene.panel = fromMiddle(keyedSprite("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), kPanelLeft, kPanelTop);
    scene.texts.push_back(fromMiddle(keyedText("title", titleKey, 0, 0, 400, 36, true), -200, -162));
    return scene;
}

// ---------------------------------------------------------------------------
// The connection status: one text per mode in the middle of the panel and
// the log-out button, which the dialog shows only where it acts (connected
// and on the question). The close button lies in a group of its
// own, which the layout's widget "btn_close" shows and hides.

const char* const kMessageScene = "facebook_message_wnd_scene_xml";

DialogScene messageScene()
{
    DialogScene scene = panelScene("FB_MESSAGE_TITLE");
    const struct
    {
        const char* node;
        const char* key;
    } modes[] = {
        {"wait_mode", "FB_MESSAGE_WAIT"},
        {"success_mode", "FB_MESSAGE_SUCCESS"},
        {"failed_mode", "FB_MESSAGE_FAILED"},
        {"close_connection_question", "FB_MESSAGE_CLOSE_QUESTION"},
        {"connection_closed", "FB_MESSAGE_CLOSED"},
    };
    // All five groups share one spot, so their texts would overlap if more than one were shown.
    // The text is a child named after its group, such as "wait_mode_text", and so follows the
    // group when that is shown or hidden.
    for (const auto& mode : modes)
        scene.texts.push_back(
            fromMiddle(keyedNode(mode.node, placedAt(0, 0), {keyedText(std::string(mode.node) + "_text", mode.key, 0, 0, 380,
                                                             90, true, true)}),
                       -190, -100));
    // The group goes into texts, not buttons, because facebookMessageWndLayout declares this
    // button itself through placedPartButton. The group's name must match the one given there.
    scene.texts.push_back(fromMiddle(
        keyedNode("close_group", placedAt(0, 0), {keyedSprite("btnClose", "ui", "s_level_dialog_close", placedAt(0, 0, 1.0f))}),
        180, -166));
    scene.buttons.push_back(fromMiddle(wideButton("btnLogout", "FB_MESSAGE_LOGOUT"), -70, 100));
    return scene;
}

// ---------------------------------------------------------------------------
// A friend's row (176 x 56): the picture at the left, the name and score
// beside it, the heart (or the check) at the right under one button, a star
// on the picture's corner for the leader.

SceneObject heartButton(float x, float y)
{
    // The heart and the check lie on the same spot inside the button, so whichever is shown takes
    // the same clicks.
    SceneObject button = keyedNode("#btn:send", placedAt(x, y, 1.0f),
                              {keyedSprite("#heart", "map", "s_map_heart", placedAt(0, 0, 1.0f)),
                               keyedSprite("#check", "ui", "s_goal_check_ui", placedAt(0, 0, 1.0f))});
    // The row takes clicks only on an element with state markers.
    for (const char* state : {"regular", "regular>select", "select>regular", "select>pressed", "pressed>select",
                              "pressed>regular"})
        button.markers += markerElement(state);
    return button;
}

SceneObject leaderStar(float x, float y)
{
    SceneObject star = keyedSprite("leader_star", "map", "s_map_star_icon", scaledBy(placedAt(x, y, 2.0f), 0.5f, 0.5f));
    // Frame 0 is the clear star and frame 1 the opaque one. The frames must be filled before the
    // next line replaces the parameters with those of frame 0; in the other order both frames
    // would be clear.
    star.frames = {{0, withAttribute(star.parameters, "A", "0")}, {1, star.parameters}};
    star.parameters = star.frames.front().attributes;
    return star;
}

std::string rowScene(const std::string& comment, bool left)
{
    // The back is narrowed in x only, by 176/380 or about 0.46, to suit the row's width of 176.
    std::vector<SceneObject> objects = {
        keyedSprite("row_back", "ui", "s_valuta_row", scaledBy(placedAt(0, 0), 176.0f / 380.0f, 1.0f)),
        keyedSprite("#photo", "map", "s_map_portrait_frame", scaledBy(placedAt(4, 4, 1.0f), 1.5f, 1.5f)),
        leaderStar(38, 38),
    };
    // Only the heights 4 and 28 change places; the names stay, so code that fills the row need not
    // know which kind it has. Each box spans x 56 to 136, ending just before the heart at 140.
    if (left) {
        objects.push_back(keyedText("#text:name", "", 56, 4, 80, 24, false));
        objects.push_back(keyedText("#text:score", "", 56, 28, 80, 24, false));
    } else {
        objects.push_back(keyedText("#text:score", "", 56, 4, 80, 24, false));
        objects.push_back(keyedText("#text:name", "", 56, 28, 80, 24, false));
    }
    objects.push_back(heartButton(140, 12));
    // The size repeats the row's 176 by 56 as text, so it must change along with the positions
    // above. The other two markers hold the star on frame 0 or frame 1.
    const std::string markers = markerElement("#size:176/56") + markerElement("not_leader", {{"leader_star", 0, 0}}) +
                                markerElement("leader", {{"leader_star", 1, 1}});
    return commentedScene(comment, writeScene(objects, markers));
}

// ---------------------------------------------------------------------------
// A friend passed: the player's picture and score at the left, the friend's
// at the right, the feed's button below.

const char* const kPassedScene = "friend_passed_wnd_scene_xml";

DialogScene passedScene()
{
    DialogScene scene = panelScene("LEVEL_FRIEND_PASSED_TITLE");
    // The friend's picture and score repeat the player's 220 further right: -150 becomes 70 and
    // -170 becomes 50. Pictures go into texts since that list takes any look that is not a button.
    scene.texts.push_back(fromMiddle(
        keyedSprite("#user_photo", "social", "s_face1", scaledBy(placedAt(0, 0, 1.0f), 1.25f, 1.25f)), -150, -100));
    scene.texts.push_back(fromMiddle(keyedText("#user_score", "0", 0, 0, 120, 32, false), -170, -10));
    scene.texts.push_back(fromMiddle(
        keyedSprite("#leader_photo", "social", "s_face1", scaledBy(placedAt(0, 0, 1.0f), 1.25f, 1.25f)), 70, -100));
    scene.texts.push_back(fromMiddle(keyedText("#leader_score", "0", 0, 0, 120, 32, false), 50, -10));
    scene.texts.push_back(fromMiddle(keyedText("passed_text", "LEVEL_FRIEND_PASSED_TEXT", 0, 0, 380, 40, true, true),
                                     -190, 36));
    scene.buttons.push_back(fromMiddle(wideButton("btnSend", "LEVEL_FRIEND_PASSED_SEND"), -70, 100));
    scene.buttons.push_back(
        fromMiddle(keyedSprite("btnClose", "ui", "s_level_dialog_close", placedAt(0, 0)), 180, -166));
    return scene;
}

} // namespace

std::string facebookMessageWndScene()
{
    return dialogSceneXml(messageScene(), "The social connection's status: waiting, connected, failed, the "
                                          "question whether to log out, disconnected");
}

std::string facebookMessageWndLayout()
{
    // "btnClose" lies in the scene widget "btn_close" over its group: hiding
    // that parent hides the button.
    return withGuiWidgets(dialogLayoutLua("FacebookMessageWnd", kMessageScene, messageScene()),
                          placedPartButton(kMessageScene, "close_group", "btn_close", "btnClose"));
}

std::string loadingFbScene()
{
    SceneObject icon = keyedSprite("icon", "social", "s_face1", scaledBy(placedAt(0, 0), 0.5f, 0.5f));
    const XmlAttributes shown = icon.parameters;
    const XmlAttributes faint = withAttribute(shown, "A", "0.4");
    const XmlAttributes clear = withAttribute(shown, "A", "0");
    // The pulse begins and ends on the same opaque key, so repeating frames 0 to 24 shows no jump.
    // Frames 25 and 26 are keys of their own, on which "suc" and "failed" rest.
    icon.frames = {{0, shown}, {12, faint}, {24, shown}, {25, shown}, {26, faint}, {27, clear}, {35, clear}};
    // The outer node carries the corner offset, so the icon's keys, which each repeat its full
    // placement, can stay at the origin.
    SceneObject place = keyedNode("fb_icon", placedAt(8, 8), {icon});
    const std::string markers = markerElement("wait", {{"icon", 0, 24}}) + markerElement("suc", {{"icon", 25, 25}}) +
                                markerElement("failed", {{"icon", 26, 26}}) +
                                markerElement("hide", {{"icon", 27, 35}});
    return commentedScene("The social status icon: waiting (a pulse), connected, failed, hidden",
                          writeScene({place}, markers));
}

std::string userItemLeftScene()
{
    return rowScene("A friend's row of the list beside a level dialog: picture, name over score, the heart", true);
}

std::string userItemBottomScene()
{
    return rowScene("A friend's row of the list below a level dialog: picture, score over name, the heart", false);
}

std::string friendPassedWndScene()
{
    return dialogSceneXml(passedScene(), "A friend passed: both pictures and scores, the feed's button and the "
                                         "close button");
}

std::string friendPassedWndLayout()
{
    return dialogLayoutLua("FriendPassedWnd", kPassedScene, passedScene());
}

} // namespace ZKScene
