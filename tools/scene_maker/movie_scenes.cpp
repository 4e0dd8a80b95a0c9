#include "movie_scenes.h"

#include "dialog_scene.h"
#include "main_menu_scene.h"
#include "scene_document.h"

namespace ZKScene {

namespace {

// Frames (24 a second) of a line's fade. A line's own keys: hidden while
// the line before it fades out, then faded in, then (the next part's) faded
// out; a line that runs on stands in between for as long as the game gives
// its text to be read.
constexpr int kFadeFrames = 12;
constexpr int kShownFrame = 2 * kFadeFrames;

std::string lineName(size_t index) { return "#line" + std::to_string(index + 1); }

} // namespace

std::string cutSceneXml(const std::vector<CutSceneLine>& lines, const std::string& comment)
{
    // The menu's hill on its water, flag and all: without the water the
    // hill's foot floats over the sky on an upright screen.
    std::vector<SceneObject> objects = menuLandscape();

    // The panel, with every line in the same place over it: one shows at a time.
    std::vector<SceneObject> panel = {tableSpriteObject("panel", "ui", "s_dialog_panel", placedAt(0, 0, 0))};
    for (size_t i = 0; i < lines.size(); ++i) {
        SceneObject text = boxedTextObject("text" + std::to_string(i + 1), "font2_fnt", lines[i].textKey, 40, 60, 400,
                                           240, true, true);
        const XmlAttributes shown = placedAt(0, 0, 1);
        SceneObject line = nodeObject(lineName(i), shown, {text});
        const XmlAttributes hidden = scaledAndFaded(shown, 1.0f, 0.0f);
        line.frames = {{0, hidden}, {kFadeFrames, hidden}, {kShownFrame, shown}, {kShownFrame + kFadeFrames, hidden}};
        panel.push_back(line);
    }
    objects.push_back(placedGroup("panel_place", 2, "ch--240b-400", "ch--240b-600", panel));

    // "init" rests every line faded out; part n fades line n-1 out and line n
    // in once it has gone (the first line at once), so two lines never show
    // together.
    std::vector<MarkerPlay> rest;
    for (size_t i = 0; i < lines.size(); ++i)
        rest.push_back({lineName(i), 0, 0});
    std::string markers = markerElement("init", rest);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<MarkerPlay> tracks;
        if (i > 0)
            tracks.push_back({lineName(i - 1), kShownFrame, kShownFrame + kFadeFrames});
        tracks.push_back({lineName(i), i == 0 ? kFadeFrames : 0, kShownFrame});
        markers += markerElement("#part:" + std::to_string(i + 1) + (lines[i].runsOn ? "a" : ""), tracks);
    }
    return commentedScene(comment, writeScene(objects, markers));
}

std::string introDialogueScene()
{
    return cutSceneXml({{"DIALOG_1_LINE_1"}, {"DIALOG_1_LINE_2", true}, {"DIALOG_1_LINE_3"}},
                       "The intro dialogue after the intro video, in three parts (the second runs on)");
}

std::string firstPartEndScene()
{
    return cutSceneXml({{"DIALOG_2_LINE_1"}, {"DIALOG_2_LINE_2", true}, {"DIALOG_2_LINE_3"}},
                       "The cut-scene after the first win of the first part's last level, in three parts (the "
                       "second runs on)");
}

} // namespace ZKScene
