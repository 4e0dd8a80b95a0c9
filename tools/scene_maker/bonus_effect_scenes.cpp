/*
 * Builds three effect scenes as text. Each function poses scene objects with keyframes, adds
 * marker elements naming a node and its frame range, and hands both to one shared helper that
 * serialises and comments them. The announcements give every marker its own node, so they all use
 * the same frames; the arrow's markers instead share one node and need separate stretches of its
 * timeline.
 */
#include "bonus_effect_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <locale>
#include <sstream>
#include <vector>

namespace ZKScene {

namespace {

std::string document(const std::string& comment, const std::vector<SceneObject>& objects,
                     const std::string& sceneMarkers)
{
    return commentedScene(comment, writeScene(objects, sceneMarkers));
}

// One announcement: its marker and the picture it shows.
struct Announcement
{
    std::string marker;
    std::string table;
    std::string sprite;
};

// The marker text also becomes the node's name after a "#", so each entry needs a marker of its
// own. The order here is the order of nodes and markers in the scene.
const std::vector<Announcement>& announcements()
{
    static const std::vector<Announcement> list = {
        {"meteor", "ui", "s_buster_gefest_busters_psd"}, {"group", "ui", "s_buster_afrod_busters_psd"},
        {"light", "ui", "s_buster_zeus_busters_psd"},    {"artem", "ui", "s_buster_artem_busters_psd"},
        {"ares", "ui", "s_buster_ares_busters_psd"},
        // The passive bonuses, shown by their slot pictures.
        {"color", "ui", "s_bonus_minus_tsvet_ui_p_psd"}, {"plus", "ui", "s_bonus_plus_bonus_ui_p_psd"},
        {"moves", "ui", "s_bonus_plus_step_ui_p_psd"},   {"times", "ui", "s_bonus_plus_time_ui_p_psd"},
    };
    return list;
}

// The announcement's length in frames (24 a second): in by 6, held to 24,
// out by 30.
constexpr int kAnnouncementEnd = 30;

} // namespace

std::string bonusEffectsScene()
{
    std::vector<SceneObject> objects;
    std::string markers;
    for (const Announcement& a : announcements()) {
        const std::string name = "#" + a.marker;
        // The resting pose equals the key at frame 0, small and fully transparent.
        SceneObject holder = nodeObject(name, scaledAndFaded(placedAt(0, 0, 10), 0.3f, 0.0f));
        // The picture overshoots to 1.2 at frame 6 and settles to its plain pose by 9. The equal
        // keys at 9 and 24 hold it still before it grows slightly and fades.
        holder.frames = {{0, scaledAndFaded(placedAt(0, 0, 10), 0.3f, 0.0f)},
                         {6, scaledAndFaded(placedAt(0, 0, 10), 1.2f, 1.0f)},
                         {9, placedAt(0, 0, 10)},
                         {24, placedAt(0, 0, 10)},
                         {kAnnouncementEnd, scaledAndFaded(placedAt(0, 0, 10), 1.1f, 0.0f)}};
        SceneObject band = tableSpriteObject("band", "level", "s_effect_band", placedAt(-200.0f, -48.0f, 0));
        band.parameters = withAttribute(band.parameters, "scaleX", "6.25");
        band.parameters = withAttribute(band.parameters, "scaleY", "1.5");
        // The pictures are 64 pixels square: drawn at twice that round the centre.
        SceneObject picture = tableSpriteObject("picture", a.table, a.sprite, placedAt(-64.0f, -64.0f, 1));
        picture.parameters = withAttribute(picture.parameters, "scaleX", "2");
        picture.parameters = withAttribute(picture.parameters, "scaleY", "2");
        // Both pictures hang under the holder, so its one set of keys moves and fades them
        // together.
        holder.children = {band, picture};
        objects.push_back(holder);
        markers += markerElement(a.marker, {{name, 0, kAnnouncementEnd, true}});
    }
    return document("The bonuses' announcements, one marker each", objects, markers);
}

std::string bonusArrowEffectScene()
{
    // Frames 0-14, 20-34 and 40-54 bring the arrow down from three heights;
    // 14 frames are the 0.6 s before its chip is hit.
    const float heights[3] = {-160.0f, -300.0f, -440.0f};
    SceneObject arrow = tableSpriteObject("#arrow", "chips", "s_mark_wave_ver",
                                          scaledAndFaded(placedAt(-24, -24, 0), 1.0f, 0.0f));
    std::string markers;
    for (int i = 0; i < 3; ++i) {
        // Stretches start 20 frames apart but last 14, so no marker covers the gap where the arrow
        // returns to the next height. For i = 2 the keys are 40, at y = -464, and 54, at y = -24.
        const int from = i * 20;
        arrow.frames.push_back({from, scaledAndFaded(placedAt(-24, heights[i] - 24.0f, 0), 1.0f, 1.0f)});
        arrow.frames.push_back({from + 14, scaledAndFaded(placedAt(-24, -24, 0), 1.0f, 0.0f)});
        markers += markerElement("init_" + std::to_string(i), {{"#arrow", from, from + 14}});
    }
    return document("The arrow of the arrow bonus, by the height it falls from", {arrow}, markers);
}

std::string bonusDetonateEffectScene()
{
    SceneObject mark = tableSpriteObject("#mark", "chips", "s_detonate",
                                         scaledAndFaded(placedAt(-24, -24, 0), 1.0f, 1.0f));
    // Unlike the arrow, the mark ends opaque: it shrinks from 1.3 to its resting pose in 6 frames,
    // a quarter of a second.
    mark.frames = {{0, scaledAndFaded(placedAt(-24, -24, 0), 1.3f, 0.6f)},
                   {6, scaledAndFaded(placedAt(-24, -24, 0), 1.0f, 1.0f)}};
    return document("The mark flying onto each bonus chip before it goes off", {mark},
                    markerElement("init", {{"#mark", 0, 6}}));
}

} // namespace ZKScene
