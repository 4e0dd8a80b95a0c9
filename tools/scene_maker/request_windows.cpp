#include "request_windows.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <string>
#include <vector>

namespace ZKScene {

namespace {

// Frames (24 a second) of the fade in and out.
constexpr int kFade = 8;
// The rows' strip: 400 x 236, four rows of 56 with 4 between them.
constexpr int kListWidth = 400;
constexpr int kListHeight = 236;

const char* const kRequestsScene = "requests_wnd_scene_xml";
const char* const kHelpScene = "help_random_friends_wnd_scene_xml";

// Parts are placed by their top-left corner's offset from the screen's middle.
DialogPart fromMiddle(SceneObject look, int dx, int dy)
{
    const std::string anchor = "ch" + layoutDash(dx) + "cv" + layoutDash(dy);
    return {std::move(look), anchor, anchor};
}

// A wide button (140 x 44) with a localised caption and further children;
// the caption is centred right of the first `captionLeft` pixels.
SceneObject wideButton(const std::string& name, const std::string& caption, std::vector<SceneObject> extra = {},
                       int captionLeft = 0)
{
    std::vector<SceneObject> children = {
        keyedText(name + "Caption", caption, captionLeft, 0, 140 - captionLeft, 44, true)};
    children.insert(children.end(), extra.begin(), extra.end());
    return keyedSprite(name, "ui", "s_level_dialog_button", placedAt(0, 0), std::move(children));
}

DialogScene listScene(const std::string& titleKey)
{
    DialogScene scene;
    scene.fadeFrames = kFade;
    scene.panel = fromMiddle(keyedSprite("panel", "ui", "s_level_dialog_panel", placedAt(0, 0)), -220, -170);
    // "#mask" (an unseen picture) is the window the rows scroll in.
    SceneObject mask = keyedSprite(
        "#mask", "ui", "s_level_dialog_panel",
        withAttribute(scaledBy(placedAt(0, 0), kListWidth / 440.0f, kListHeight / 340.0f), "A", "0"));
    SceneObject rows = keyed(nodeObject("#list", placedAt(0, 0)));
    rows.markers = markerElement("#indent:4");
    scene.texts = {
        fromMiddle(keyedText("#title", titleKey, 0, 0, 400, 36, true), -200, -162),
        fromMiddle(keyed(nodeObject("requests_list", placedAt(0, 0), {mask, rows})), -200, -124),
    };
    // The mark (32 x 32) sits on the select-all button's left end, the
    // caption beside it.
    SceneObject thumb = keyedSprite("#thumb", "ui", "s_goal_check_ui", placedAt(6, 6, 1.0f));
    scene.buttons = {
        fromMiddle(wideButton("btnSelectAll", "SOCIAL_SELECT_ALL", {thumb}, 40), -180, 118),
        fromMiddle(wideButton("btnOk", "SOCIAL_OK"), 40, 118),
        fromMiddle(keyedSprite("btnClose", "ui", "s_level_dialog_close", placedAt(0, 0)), 180, -166),
    };
    return scene;
}

// The layout of a list window: the dialog's buttons and the list widget.
std::string listLayout(const std::string& table, const char* sceneId, const DialogScene& scene)
{
    std::string out = dialogLayoutLua(table, sceneId, scene);
    // The list draws its rows and takes clicks only while opaque.
    const std::string list = "        { id = \"requests_list\", class = \"UISceneList\", scene = \"@parent" +
                             std::string(sceneId) + "/" + kDialogGroup + "/" + dialogPlaceName("requests_list") +
                             "/requests_list\", type = \"strip\", orient = \"ver\",\n" +
                             layoutIdleState("requests_list", "          ") + "        },\n";
    // After the buttons, inside "gui".
    const std::string tail = "      } },\n  },\n}\n";
    out.insert(out.size() - tail.size(), list);
    return out;
}

} // namespace

std::string requestsWindowScene()
{
    return dialogSceneXml(listScene("REQUESTS_WINDOW_TITLE"),
                          "The friends' requests: a list of rows to tick, select all, accept and close");
}

std::string requestsWindowLayout()
{
    return listLayout("RequestsWnd", kRequestsScene, listScene("REQUESTS_WINDOW_TITLE"));
}

std::string helpRandomFriendsWindowScene()
{
    return dialogSceneXml(listScene("HELP_FRIENDS_WINDOW_TITLE"),
                          "Asking friends for moves: a list of friends to tick, select all, send and close");
}

std::string helpRandomFriendsWindowLayout()
{
    return listLayout("HelpRandomFriendsWnd", kHelpScene, listScene("HELP_FRIENDS_WINDOW_TITLE"));
}

std::string requestItemScene()
{
    SceneObject row = keyedSprite("#btn:row", "ui", "s_valuta_row", placedAt(0, 0),
                             {keyedSprite("#photo", "social", "s_face1", scaledBy(placedAt(4, 4, 1.0f), 0.75f, 0.75f)),
                              keyedText("#text:title", "", 58, 2, 220, 24, false),
                              // What the row gives, with the sender's name, in the
                              // small font: a whole line of it fits between the
                              // photo and the icon, a longer one wraps.
                              keyed(boxedTextObject("#text:text", "small_font_fnt", "", 58, 26, 224, 28, false, true)),
                              keyedSprite("#icon:icon", "map", "s_request_icon_slot", placedAt(284, 4, 1.0f)),
                              keyedSprite("#check", "ui", "s_goal_check_ui", placedAt(340, 12, 2.0f))});
    // The row's states: nothing moves, but the row takes clicks only on an
    // element with them.
    for (const char* state : {"regular", "regular>select", "select>regular", "select>pressed", "pressed>select",
                              "pressed>regular"})
        row.markers += markerElement(state);
    return commentedScene("One row of the friends' requests and of the help-friends window",
                          writeScene({row}, markerElement("#size:380/56")));
}

} // namespace ZKScene
