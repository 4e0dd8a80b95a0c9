#pragma once
// The scenes and layouts of dialogs, written from code: the scene maker
// writes the game's dialogs with them and the tests their fixtures.
//
// A dialog's scene holds one group, "#dialog", at the design origin; below
// it the panel, the texts and the buttons, each in a node of its own
// ("<name>_place") placed by its "#hor:" (landscape) and "#ver:" (portrait)
// marker. The scene's markers fade the
// group: "init" rests it faded out, "show" fades it in, "hide" out again.
// The layout is a top-level widget with the scene widget "gui" and, below
// it, one button per button node of the scene, hit where that node is drawn.
#include "scene_document.h"

#include <string>
#include <vector>

namespace ZKScene {

// One thing on a dialog: what it draws (a sprite or text object, its
// position relative to the anchor) and its layout letters after "#hor:" and
// "#ver:" (none when empty).
struct DialogPart
{
    SceneObject look;
    std::string landscape;
    std::string portrait;
};

struct DialogScene
{
    // Drawn first, under everything else (over a backing copy of itself:
    // the dialog's body hides what lies under it).
    DialogPart panel;
    // Titles and texts, over the panel.
    std::vector<DialogPart> texts;
    // Buttons, on top; each button's name is the name of its look.
    std::vector<DialogPart> buttons;
    // Frames (24 a second) of the fade in and of the fade out.
    int fadeFrames = 8;
    // Without it the scene has no "init" marker.
    bool withInit = true;
};

// Objects that keep their own parameters as their key at frame 0: the pose a
// stopped scene takes (an object with keys of its own keeps them).
SceneObject keyed(SceneObject o);
SceneObject keyedNode(const std::string& name, XmlAttributes parameters, std::vector<SceneObject> children = {});
SceneObject keyedSprite(const std::string& name, const std::string& table, const std::string& sprite,
                        XmlAttributes parameters, std::vector<SceneObject> children = {});
// A text of "font2_fnt" centred in a box of w x h whose top-left corner is at
// (x, y); a localised text is a key of the strings, the game fills the others.
SceneObject keyedText(const std::string& name, const std::string& content, float x, float y, float w, float h,
                      bool localised, bool wrap = false);

// An identical copy of `picture` (named "<name>_backing", without its
// children) to draw right under it: the tree's colour products leave every
// layer a little short of opaque, and a body drawn twice hides what lies
// under it.
SceneObject backingOf(const SceneObject& picture);

// The name of the group the markers fade.
inline constexpr const char* kDialogGroup = "#dialog";
// The name of the node that places the part named `part`.
std::string dialogPlaceName(const std::string& part);

// The scene document; `comment` says what the dialog is.
std::string dialogSceneXml(const DialogScene& scene, const std::string& comment = "");

// The Lua layout table `table`: a widget named `table`, the scene widget
// "gui" showing `sceneId`, and a button named after each button of `scene`.
std::string dialogLayoutLua(const std::string& table, const std::string& sceneId, const DialogScene& scene);

// The "onIdle" state of the layout widget `target`, each line led by
// `indent`: opaque at once (the loader gives every widget an "onHide" that
// clears it, and a scene widget draws its scene as clear as itself).
std::string layoutIdleState(const std::string& target, const std::string& indent);

// `lua`, a layout of `dialogLayoutLua`, with `widgets` added last under "gui".
std::string withGuiWidgets(std::string lua, const std::string& widgets);

// The layout widget `widgetId` showing the part `part` of the dialog scene
// `sceneId`, with the button `button` that stands in that part.
std::string placedPartButton(const std::string& sceneId, const std::string& part, const std::string& widgetId,
                             const std::string& button);

// The parts the game's dialogs are made of, with their layout letters after
// "#hor:" and "#ver:".
// A sprite of a sprite table of the art maker ("<table>_sprites").
DialogPart dialogSprite(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& landscape, const std::string& portrait, float scale = 1.0f);
// A localised text (a key of the strings, font "font2_fnt") centred in a box of w x h.
DialogPart dialogText(const std::string& name, const std::string& textKey, float w, float h,
                      const std::string& landscape, const std::string& portrait);
// A button: a sprite with a localised caption ("<name>Caption") centred over
// it in a box of w x h.
DialogPart dialogButton(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& captionKey, float w, float h, const std::string& landscape,
                        const std::string& portrait);

// The friends' panels of a level dialog of w x h in the middle of the
// screen: in landscape a column beside it on the left (the rows of
// "leftList" one under another), in portrait a strip below it (the rows of
// "bottomList" side by side); the panel of the other orientation rests at
// scale 0. Each panel's picture hangs below its list's title
// ("#left_list_title", "#bottom_list_title"), so that they show and hide
// together: the dialogs show a title only over rows.
std::vector<DialogPart> friendsPanels(int w, int h);
// The layout's two lists ("leftListFriends", "bottomListFriends") of those
// panels in the scene `sceneId`, as lines below "gui".
std::string friendsListWidgets(const std::string& sceneId);

// A marker element: its tracks each play one node from one frame to another.
struct MarkerPlay
{
    std::string node;
    int from = 0;
    int to = 0;
    bool recursive = false;
};
std::string markerElement(const std::string& name, const std::vector<MarkerPlay>& tracks = {});

// The markers "#hor:" and "#ver:" with their layout letters.
std::string layoutMarkers(const std::string& landscape, const std::string& portrait);
// A node at depth z placed by its layout letters, holding `children`.
SceneObject placedGroup(const std::string& name, int z, const std::string& landscape, const std::string& portrait,
                        std::vector<SceneObject> children);

} // namespace ZKScene
