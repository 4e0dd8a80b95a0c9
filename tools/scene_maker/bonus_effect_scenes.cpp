#include "bonus_effect_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <locale>
#include <sstream>
#include <vector>

namespace ZKScene {

namespace {

std::string number(float v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

XmlAttributes at(float x, float y, float z = 0.0f)
{
    return withAttribute(visibleParameters(x, y), "Z", number(z));
}

XmlAttributes look(XmlAttributes base, float scale, float alpha)
{
    base = withAttribute(base, "scaleX", number(scale));
    base = withAttribute(base, "scaleY", number(scale));
    return withAttribute(base, "A", number(alpha));
}

SceneObject node(const std::string& name, XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = std::move(parameters);
    return o;
}

SceneObject sprite(const std::string& name, const std::string& table, const std::string& sprite,
                   XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Sprite";
    o.name = name;
    o.filename = table + "_sprites";
    o.tablename = sprite;
    o.parameters = std::move(parameters);
    return o;
}

std::string document(const std::string& comment, const std::vector<SceneObject>& objects,
                     const std::string& sceneMarkers)
{
    std::string xml = writeScene(objects, sceneMarkers);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    return declaration + "<!-- " + comment + " (made by tools/scene_maker) -->\n" + xml.substr(declaration.size());
}

// One announcement: its marker and the picture it shows.
struct Announcement
{
    std::string marker;
    std::string table;
    std::string sprite;
};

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
        SceneObject holder = node(name, look(at(0, 0, 10), 0.3f, 0.0f));
        holder.frames = {{0, look(at(0, 0, 10), 0.3f, 0.0f)},
                         {6, look(at(0, 0, 10), 1.2f, 1.0f)},
                         {9, at(0, 0, 10)},
                         {24, at(0, 0, 10)},
                         {kAnnouncementEnd, look(at(0, 0, 10), 1.1f, 0.0f)}};
        SceneObject band = sprite("band", "level", "s_effect_band", at(-200.0f, -48.0f, 0));
        band.parameters = withAttribute(band.parameters, "scaleX", "6.25");
        band.parameters = withAttribute(band.parameters, "scaleY", "1.5");
        // The pictures are 64 pixels square: drawn at twice that round the centre.
        SceneObject picture = sprite("picture", a.table, a.sprite, at(-64.0f, -64.0f, 1));
        picture.parameters = withAttribute(picture.parameters, "scaleX", "2");
        picture.parameters = withAttribute(picture.parameters, "scaleY", "2");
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
    SceneObject arrow = sprite("#arrow", "chips", "s_mark_wave_ver", look(at(-24, -24, 0), 1.0f, 0.0f));
    std::string markers;
    for (int i = 0; i < 3; ++i) {
        const int from = i * 20;
        arrow.frames.push_back({from, look(at(-24, heights[i] - 24.0f, 0), 1.0f, 1.0f)});
        arrow.frames.push_back({from + 14, look(at(-24, -24, 0), 1.0f, 0.0f)});
        markers += markerElement("init_" + std::to_string(i), {{"#arrow", from, from + 14}});
    }
    return document("The arrow of the arrow bonus, by the height it falls from", {arrow}, markers);
}

std::string bonusDetonateEffectScene()
{
    SceneObject mark = sprite("#mark", "chips", "s_detonate", look(at(-24, -24, 0), 1.0f, 1.0f));
    mark.frames = {{0, look(at(-24, -24, 0), 1.3f, 0.6f)}, {6, look(at(-24, -24, 0), 1.0f, 1.0f)}};
    return document("The mark flying onto each bonus chip before it goes off", {mark},
                    markerElement("init", {{"#mark", 0, 6}}));
}

} // namespace ZKScene
