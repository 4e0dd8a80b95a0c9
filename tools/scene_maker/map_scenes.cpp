#include "map_scenes.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <lua.hpp>

#include <algorithm>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace ZKScene {

namespace {

// The design area the map is laid out in (the platform's resolution).
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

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

XmlAttributes alpha(XmlAttributes base, float a) { return withAttribute(base, "A", number(a)); }

XmlAttributes scaled(XmlAttributes base, float sx, float sy)
{
    base = withAttribute(base, "scaleX", number(sx));
    return withAttribute(base, "scaleY", number(sy));
}

SceneObject node(const std::string& name, XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = std::move(parameters);
    return o;
}

SceneObject sprite(const std::string& name, const std::string& sprite, XmlAttributes parameters)
{
    SceneObject o;
    o.type = "Sprite";
    o.name = name;
    o.filename = "map_sprites";
    o.tablename = sprite;
    o.parameters = std::move(parameters);
    return o;
}

// A text the game fills in, centred in a box of w x h whose top-left corner
// is at (x, y).
SceneObject text(const std::string& name, const std::string& font, float x, float y, float w, float h)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = font;
    XmlAttributes p = at(x, y, 1.0f);
    for (const auto& [key, value] : XmlAttributes{{"Text", ""},
                                                  {"WordWrap", "0"},
                                                  {"Clipping", "0"},
                                                  {"LocaleEnable", "0"},
                                                  {"PixelPrec", "1"},
                                                  {"XCoeff", "0"},
                                                  {"YCoeff", "0"},
                                                  {"HAlign", "1"},
                                                  {"VAlign", "1"},
                                                  {"TextAreaX", number(w)},
                                                  {"TextAreaY", number(h)}})
        p = withAttribute(p, key, value);
    o.parameters = std::move(p);
    return o;
}

std::string document(const std::string& comment, const std::vector<SceneObject>& objects,
                     const std::string& sceneMarkers = "")
{
    std::string xml = writeScene(objects, sceneMarkers);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    return declaration + "<!-- " + comment + " (made by tools/scene_maker) -->\n" + xml.substr(declaration.size());
}

// The looks of a button that follows the pointer (regular, selected,
// pressed) are frames 20, 26 and 30 of `face`; each state and each change
// "<old>><new>" is a marker.
std::string stateMarkers(const std::string& face)
{
    struct Look
    {
        const char* name;
        int frame;
    };
    const Look looks[] = {{"regular", 20}, {"selected", 26}, {"pressed", 30}};
    std::string out;
    for (const Look& l : looks)
        out += markerElement(l.name, {{face, l.frame, l.frame}});
    for (const Look& from : looks)
        for (const Look& to : looks)
            if (from.frame != to.frame)
                out += markerElement(std::string(from.name) + ">" + to.name, {{face, from.frame, to.frame}});
    return out;
}

// The keys of a `face` that swells under the pointer and shrinks while held.
std::vector<SceneObject::Frame> faceFrames(const XmlAttributes& rest)
{
    return {{20, rest}, {26, scaled(rest, 1.12f, 1.12f)}, {30, scaled(rest, 0.94f, 0.94f)}};
}

// A friend's portrait on the roller: its frame and the photo ("#trigger").
SceneObject portrait(const std::string& name, float x)
{
    SceneObject p = node(name, at(x, 4, 1));
    SceneObject frame = sprite("frame", "s_map_portrait_frame", at(0, 0, 0));
    SceneObject photo = sprite("#trigger", "s_map_avatar_face", scaled(at(4, 3, 1), 0.4f, 0.31f));
    p.children = {frame, photo};
    return p;
}

// ------------------------------------------------------------- level list

bool stringField(lua_State* L, int table, const char* key, std::string& out)
{
    lua_getfield(L, table, key);
    const bool ok = lua_type(L, -1) == LUA_TSTRING;
    if (ok)
        out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return ok;
}

} // namespace

// ------------------------------------------------------------ level button

std::string levelButtonScene()
{
    // "#glow" rings the avatar's button: frames 0 (off) to 6 (on).
    SceneObject glow = sprite("#glow", "s_map_level_glow", alpha(at(-44, -44, 0), 0));
    glow.frames = {{0, alpha(at(-44, -44, 0), 0)}, {6, at(-44, -44, 0)}};
    // "locked" covers the button of a level not yet playable: hidden at 0,
    // shown at 2, faded away at 12 (the level becomes playable).
    SceneObject locked = sprite("locked", "s_map_level_button_locked", alpha(at(0, 0, 1), 0));
    locked.frames = {{0, alpha(at(0, 0, 1), 0)}, {2, at(0, 0, 1)}, {12, alpha(at(0, 0, 1), 0)}};
    SceneObject look = sprite("button", "s_map_level_button", at(0, 0, 0));
    SceneObject face = node("face", at(-36, -36, 1));
    face.frames = faceFrames(at(-36, -36, 1));
    face.children = {look, locked};
    // The stars won: the slots show at 6 with "stars", each star at 6 of its own.
    SceneObject stars = node("stars", alpha(at(-40, 26, 2), 0));
    stars.frames = {{0, alpha(at(-40, 26, 2), 0)}, {6, at(-40, 26, 2)}};
    for (int i = 1; i <= 3; ++i) {
        const float x = static_cast<float>(i - 1) * 28.0f;
        const float y = i == 2 ? 6.0f : 0.0f;
        stars.children.push_back(sprite("slot" + std::to_string(i), "s_map_level_star_empty", at(x, y, 0)));
        SceneObject star = sprite("star" + std::to_string(i), "s_map_level_star", alpha(at(x, y, 1), 0));
        star.frames = {{0, alpha(at(x, y, 1), 0)}, {6, at(x, y, 1)}};
        stars.children.push_back(star);
    }
    // The friends' portraits on their roller, which widens on "expand".
    SceneObject roller = sprite("#roller", "s_map_roller", at(-56, -104, 3));
    roller.frames = {{0, at(-56, -104, 3)}, {8, scaled(at(-84, -104, 3), 1.5f, 1.0f)}};
    roller.children = {portrait("#portret", 6), portrait("#portret1", 40), portrait("#portret2", 74)};

    SceneObject level = node("level", at(0, 0));
    level.children = {glow,
                      face,
                      stars,
                      text("text", "small_font_fnt", -80, 54, 160, 24),
                      node("#user", at(0, -48)),
                      node("#center", at(0, 0)),
                      roller};
    std::string markers = markerElement("init", {{"#glow", 0, 0},
                                                 {"locked", 0, 0},
                                                 {"face", 20, 20},
                                                 {"stars", 0, 0},
                                                 {"star1", 0, 0},
                                                 {"star2", 0, 0},
                                                 {"star3", 0, 0},
                                                 {"#roller", 0, 0}});
    markers += markerElement("select", {{"#glow", 0, 6}}) + markerElement("unselect", {{"#glow", 6, 0}});
    markers += markerElement("show", {{"locked", 2, 12}}) + markerElement("disable", {{"locked", 2, 2}});
    for (int n = 0; n <= 3; ++n) {
        std::vector<MarkerPlay> tracks = {{"locked", 0, 0}, {"stars", 0, 6}};
        for (int i = 1; i <= n; ++i)
            tracks.push_back({"star" + std::to_string(i), 0, 6});
        markers += markerElement("star" + std::to_string(n), tracks);
    }
    markers += markerElement("onSelect", {{"face", 20, 26}}) + markerElement("onRegular", {{"face", 26, 20}});
    markers += markerElement("expand", {{"#roller", 0, 8}});
    markers += stateMarkers("face");
    level.markers = markers;
    return document("The template of a level button on the episode map", {level});
}

// ---------------------------------------------------------------- blocker

std::string blockerScene()
{
    // The gate lifts and fades on "open" (frames 0 to 12).
    SceneObject gate = sprite("gate", "s_map_blocker", at(-80, -60, 0));
    gate.frames = {{0, at(-80, -60, 0)}, {12, alpha(at(-80, -140, 0), 0)}};
    SceneObject stars = text("#stars", "small_font_fnt", -30, -8, 60, 24);
    stars.frames = {{0, stars.parameters}, {12, alpha(stars.parameters, 0)}};
    SceneObject blocker = node("blocker", at(0, 0));
    blocker.children = {gate, stars};
    const std::string markers =
        markerElement("init", {{"gate", 0, 0}, {"#stars", 0, 0}}) + markerElement("open", {{"gate", 0, 12}, {"#stars", 0, 12}});
    return document("The gate before a closed part of the map, with the stars it needs", {blocker}, markers);
}

// ----------------------------------------------------------------- avatar

std::string playerScene()
{
    // The pointer's tip stands on the scene's origin; "move" hops once.
    SceneObject avatar = node("avatar", at(0, 0, 20));
    avatar.frames = {{0, at(0, 0, 20)}, {7, at(0, -24, 20)}, {14, at(0, 0, 20)}};
    SceneObject frame = sprite("frame", "s_map_avatar_frame", at(-40, -78, 0));
    SceneObject photo = sprite("portret", "s_map_avatar_face", scaled(at(-18, -67, 1), 0.6f, 0.6f));
    avatar.children = {frame, photo};
    const std::string markers = markerElement("init", {{"avatar", 0, 0}}) + markerElement("move", {{"avatar", 0, 14}});
    return document("The player's avatar on the episode map", {avatar}, markers);
}

// ---------------------------------------------------------------- awards

namespace {

std::string award(const std::string& picture, const std::string& comment)
{
    SceneObject look = sprite("#award", picture, alpha(at(-24, -24, 30), 0.3f));
    look.frames = {{0, alpha(at(-24, -24, 30), 0.3f)}, {4, at(-24, -24, 30)}};
    return document(comment, {look}, markerElement("init", {{"#award", 0, 4}}));
}

} // namespace

std::string awardStarScene() { return award("s_map_award_star", "A star flying to the top panel after a win"); }

std::string awardSilverScene()
{
    return award("s_map_award_silver", "The silver flying to the top panel after a win");
}

// -------------------------------------------------------------- top panel

namespace {

struct PanelButton
{
    const char* name;
    const char* picture;
    float x;
    float y;
    float size;
    const char* command;
};

const std::vector<PanelButton>& panelButtons()
{
    static const std::vector<PanelButton> list = {
        // The menu button's place is its corner ("menu_place" below).
        {"btnMenu", "s_map_menu_button", 0, 6, 48, "showMenu"},
        {"btnMail", "s_map_mail_scroll", 16, 6, 48, "showMail"},
        {"btnBuyGold", "s_map_plus_button", 738, 14, 32, "showBuyGoldWindow"},
        {"btnBuySilver", "s_map_plus_button", 606, 14, 32, "showBuySilverWindow"},
        {"btnBuyStars", "s_map_plus_button", 474, 14, 32, "showBuyStarsWindow"},
        {"btnAction", "s_map_counter_box", 16, 70, 120, "buyHolidayPurchase"},
    };
    return list;
}

// The counters, their icons and plus buttons stand in one row, "counters",
// on the bar: in landscape where the art puts them, in portrait centred
// across the upright screen. The menu button keeps to the top-right corner
// in both, in a place node of its own (its face's keys move it about that
// place).
constexpr float kBarLeft = 256.0f;
constexpr float kBarWidth = 576.0f;
constexpr float kMenuInset = 64.0f;

bool onCounterRow(const PanelButton& b)
{
    const std::string name = b.name;
    return name == "btnBuyGold" || name == "btnBuySilver" || name == "btnBuyStars";
}

// The path of a button's node below the scene's root.
std::string panelButtonPath(const PanelButton& b)
{
    const std::string name = b.name;
    const char* parent = name == "btnMail"     ? "#mail/"
                         : name == "btnAction" ? "#action_panel/"
                         : name == "btnMenu"   ? "menu_place/"
                         : onCounterRow(b)     ? "counters/"
                                               : "";
    return std::string("top_panel/") + parent + name;
}

} // namespace

std::string mapInterfaceScene()
{
    SceneObject panel = node("top_panel", at(0, 0, 50));
    SceneObject counters = node("counters", at(0, 0, 0));
    const int portraitShift = static_cast<int>(kBarLeft + kBarWidth / 2.0f);
    counters.markers = layoutMarkers("l-0t-0", "ch--" + std::to_string(portraitShift) + "t-0");
    SceneObject bar = sprite("bar", "s_map_top_panel", scaled(at(kBarLeft, 2, 0), kBarWidth / 256.0f, 1.0f));
    panel.children.push_back(bar);
    // Lives with the time to the next life, then stars, silver and gold,
    // each counter with its icon and a plus button that opens its store.
    panel.children.push_back(sprite("heartIcon", "s_map_heart", at(276, 14, 1)));
    panel.children.push_back(text("#heartText", "small_font_fnt", 306, 14, 30, 32));
    panel.children.push_back(text("#timeText", "small_font_fnt", 336, 14, 60, 32));
    SceneObject starIcon = sprite("#starIcon", "s_map_star_icon", at(404, 14, 1));
    starIcon.frames = {{0, at(404, 14, 1)}, {4, scaled(at(400, 10, 1), 1.25f, 1.25f)}, {8, at(404, 14, 1)}};
    panel.children.push_back(starIcon);
    panel.children.push_back(text("#stars", "small_font_fnt", 436, 14, 36, 32));
    SceneObject silverIcon = sprite("#silverIcon", "s_map_silver_icon", at(516, 14, 1));
    silverIcon.frames = {{0, at(516, 14, 1)}, {4, scaled(at(512, 10, 1), 1.25f, 1.25f)}, {8, at(516, 14, 1)}};
    panel.children.push_back(silverIcon);
    panel.children.push_back(text("#silver", "small_font_fnt", 548, 14, 56, 32));
    SceneObject goldIcon = sprite("goldIcon", "s_map_gold_icon", at(648, 14, 1));
    goldIcon.frames = {{0, at(648, 14, 1)}, {4, scaled(at(644, 10, 1), 1.25f, 1.25f)}, {8, at(648, 14, 1)}};
    panel.children.push_back(goldIcon);
    panel.children.push_back(text("#gold", "small_font_fnt", 680, 14, 56, 32));
    // The mail scroll rolls in from the left on "scroll_open".
    SceneObject mail = node("#mail", alpha(at(-64, 0, 2), 0));
    mail.frames = {{0, alpha(at(-64, 0, 2), 0)}, {8, at(0, 0, 2)}};
    // The offer of the day under the bar: its title and the time it has left.
    SceneObject action = node("#action_panel", at(0, 0, 2));
    action.children.push_back(text("#action_title", "small_font_fnt", 20, 72, 112, 16));
    action.children.push_back(text("#action_time", "small_font_fnt", 20, 88, 112, 16));
    SceneObject menuPlace = node("menu_place", at(0, 0, 3));
    const std::string menuCorner = "r-" + std::to_string(static_cast<int>(kMenuInset)) + "t-0";
    menuPlace.markers = layoutMarkers(menuCorner, menuCorner);
    for (const PanelButton& b : panelButtons()) {
        const std::string name = b.name;
        SceneObject face = node(name, at(b.x, b.y, 3));
        face.frames = faceFrames(at(b.x, b.y, 3));
        face.children = {sprite(name + "Look", b.picture, at(0, 0, 0))};
        face.markers = stateMarkers(name);
        if (name == "btnMail")
            mail.children.push_back(face);
        else if (name == "btnAction")
            action.children.insert(action.children.begin(), face);
        else if (name == "btnMenu")
            menuPlace.children.push_back(face);
        else
            panel.children.push_back(face);
    }
    // Everything drawn on the bar so far moves with it.
    counters.children.assign(panel.children.begin(), panel.children.end());
    panel.children = {counters, menuPlace, mail, action};
    const std::string markers = markerElement("scroll_open", {{"#mail", 0, 8}}) +
                                markerElement("getStar", {{"#starIcon", 0, 8}}) +
                                markerElement("getSilver", {{"#silverIcon", 0, 8}}) +
                                markerElement("getGold", {{"goldIcon", 0, 8}});
    return document("The episode map's top panel: lives, stars, silver, gold, the menu and the mail", {panel},
                    markers);
}

std::string mapInterfaceLayout()
{
    const std::string scene = "map_interface_scene_xml";
    std::string out = "-- The episode map's interface \"MapInterface\": the top panel of the scene \"" + scene +
                      "\"\n-- and its buttons, each running a command of the map (made by tools/scene_maker).\n";
    out += "MapInterface = {\n  id = \"MapInterface\",\n  class = \"UIWidget\",\n"
           "  states = { { id = \"onIdle\", propertyChanges = {\n"
           "    { target = \"MapInterface\", property = \"transparency\", duration = 0, value = 1 } } } },\n"
           "  childs = {\n    { id = \"gui\", class = \"UISceneNode\", scene = \"" +
           scene +
           "\",\n      states = { { id = \"onIdle\", propertyChanges = {\n"
           "        { target = \"gui\", property = \"transparency\", duration = 0, value = 1 } } } },\n"
           "      childs = {\n";
    for (const PanelButton& b : panelButtons()) {
        const std::string name = b.name;
        out += "        { id = \"" + name + "\", class = \"UIButton\", childs = {\n";
        out += "          { id = \"" + name + "Face\", class = \"UISceneNode\", scene = \"@parent" + scene + "/" +
               panelButtonPath(b) + "\",\n";
        out += "            states = { { id = \"onIdle\", propertyChanges = {\n"
               "              { target = \"" +
               name + "Face\", property = \"transparency\", duration = 0, value = 1 } } } },\n";
        out += "          },\n        } },\n";
    }
    out += "      } },\n  },\n  events = {\n";
    for (const PanelButton& b : panelButtons())
        out += "    { element = \"" + std::string(b.name) + "\", slot = \"clicked\", command = \"" + b.command +
               "\" },\n";
    return out + "  },\n}\n";
}

// -------------------------------------------------------------- level list

bool readMapEpisodes(const std::filesystem::path& mainModeLua, std::vector<MapEpisode>& episodes, std::string& error)
{
    episodes.clear();
    // The list is plain data: it runs without any library.
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        error = "no memory for Lua";
        return false;
    }
    struct Closer
    {
        lua_State* L;
        ~Closer() { lua_close(L); }
    } closer{L};
    const std::string file = mainModeLua.string();
    if (luaL_loadfile(L, file.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        error = file + ": " + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "does not run");
        return false;
    }
    lua_getglobal(L, "episodes");
    if (!lua_istable(L, -1)) {
        error = file + ": no table \"episodes\"";
        return false;
    }
    const int list = lua_gettop(L);
    for (int e = 1;; ++e) {
        lua_rawgeti(L, list, e);
        if (lua_isnil(L, -1))
            break;
        const int episode = lua_gettop(L);
        MapEpisode out;
        if (!lua_istable(L, episode) || !stringField(L, episode, "mapScene", out.sceneId)) {
            error = file + ": episode " + std::to_string(e) + " has no map scene";
            return false;
        }
        // The id names a file in scenes/: a name that could leave the folder is refused.
        if (out.sceneId.empty() ||
            out.sceneId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
            error = file + ": episode " + std::to_string(e) + " has a map scene id that is not a plain name";
            return false;
        }
        lua_getfield(L, episode, "parts");
        const int parts = lua_gettop(L);
        for (int p = 1; lua_istable(L, parts); ++p) {
            lua_rawgeti(L, parts, p);
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            const int part = lua_gettop(L);
            MapPart mp;
            stringField(L, part, "openMarker", mp.openMarker);
            lua_getfield(L, part, "levels");
            const int levels = lua_gettop(L);
            for (int l = 1; lua_istable(L, levels); ++l) {
                lua_rawgeti(L, levels, l);
                if (!lua_istable(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                std::string name;
                if (!stringField(L, lua_gettop(L), "file", name)) {
                    error = file + ": a level of episode " + std::to_string(e) + " has no file";
                    return false;
                }
                mp.levels.push_back(name);
                lua_pop(L, 1);
            }
            lua_pop(L, 2); // levels, part
            out.parts.push_back(mp);
        }
        lua_pop(L, 2); // parts, episode
        episodes.push_back(out);
    }
    return true;
}

std::string mapSceneFile(const std::string& sceneId)
{
    const std::string suffix = "_xml";
    if (sceneId.size() > suffix.size() && sceneId.compare(sceneId.size() - suffix.size(), suffix.size(), suffix) == 0)
        return sceneId.substr(0, sceneId.size() - suffix.size()) + ".xml";
    return sceneId + ".xml";
}

// --------------------------------------------------------------- map scene

namespace {

// Rows of the map, from the bottom up: a level every kLevelStep pixels, a
// blocker's gap of kGap before each part behind one, kMargin above the last
// row and kFootMargin below the first.
// A level's button and name take 44 px above its centre and 78 below, the
// top bar the first 58 px of the screen, and the map opens on its foot: a
// step of 256 px (the difference of the two orientations' heights) with
// the first level 148 px above the foot shows the first levels at 620,
// 364, 108 and -148 px from the screen's top in landscape, one more at 876
// in portrait, each clear of the bar or wholly above the screen. It also
// keeps the player's marker (126 to 46 px above a level) off the next
// level's name.
constexpr float kLevelStep = 256.0f;
constexpr float kGap = 170.0f;
constexpr float kMargin = 220.0f;
constexpr float kFootMargin = 20.0f;
// The path winds left and right of the middle.
constexpr float kSwing[] = {0.0f, 190.0f, 250.0f, 120.0f, -120.0f, -250.0f, -190.0f};

struct Spot
{
    float x, y;
};

// Three stones on the way from a level up to the next, in its lower part:
// clear of the upper level's name below its button.
std::vector<SceneObject> stonesBetween(Spot a, Spot b)
{
    std::vector<SceneObject> stones;
    for (const float t : {0.3f, 0.45f, 0.6f}) {
        const float x = a.x + (b.x - a.x) * t - 8.0f;
        const float y = a.y + (b.y - a.y) * t - 8.0f;
        stones.push_back(sprite("stone", "s_map_path_stone", at(x, y, 1)));
    }
    return stones;
}

} // namespace

std::string mapScene(const std::vector<MapEpisode>& episodes, std::size_t index)
{
    const MapEpisode& episode = episodes.at(index);
    const bool hasPrevious = index > 0;
    const bool hasNext = index + 1 < episodes.size();
    // Heights from the bottom: a gap before every part behind a blocker (the
    // first part only when an episode comes before).
    float height = kFootMargin;
    for (std::size_t p = 0; p < episode.parts.size(); ++p) {
        if (p > 0 || hasPrevious)
            height += kGap;
        height += kLevelStep * static_cast<float>(episode.parts[p].levels.size());
    }
    if (hasNext)
        height += kGap;
    height = std::max(height + kMargin, 1024.0f + 2.0f * kMargin);
    const auto rowY = [&](float fromBottom) { return height - fromBottom; };

    SceneObject ground = sprite("ground", "s_map_ground", scaled(at(0, 0, -10), kDesignWidth / 128.0f, height / 128.0f));
    std::vector<SceneObject> objects = {ground};
    SceneObject blockers = node("blockers", at(0, 0, 5));
    std::string markers = markerElement("init");

    float climbed = kFootMargin;
    int row = 0;
    Spot last{kDesignWidth / 2, rowY(kFootMargin - kLevelStep / 2)};
    bool haveLast = false;
    // Soft-mesh decorations the map state animates: a flag in the wind beside
    // every blocker and water along the foot of the map whose surface waves.
    SceneObject decor = node("decor", at(0, 0, 0.5f));
    const auto blockerAt = [&](std::size_t record, float y) {
        blockers.children.push_back(node("#blocker:" + std::to_string(record), at(kDesignWidth / 2, y, 0)));
        SceneObject flag = tableSpriteObject("#mesh:flag_" + std::to_string(record), "main_menu", "s_main_menu_flag",
                                             scaled(at(kDesignWidth / 2 + 100, y - 70, 0), 0.75f, 0.75f));
        flag.markers = markerElement("#transformer:Wind") + markerElement("#segments:16,4") +
                       markerElement("#speed:1.25") + markerElement("#stiffness:1");
        decor.children.push_back(flag);
    };
    for (std::size_t p = 0; p < episode.parts.size(); ++p) {
        const MapPart& part = episode.parts[p];
        if (p > 0 || hasPrevious) {
            blockerAt(p, rowY(climbed + kGap / 2));
            climbed += kGap;
        }
        SceneObject area = node("part_" + std::to_string(p + 1), at(0, 0, 2));
        SceneObject path = node("path_" + std::to_string(p + 1), at(0, 0, 1));
        for (const std::string& level : part.levels) {
            const Spot spot{kDesignWidth / 2 + kSwing[row % 7], rowY(climbed + kLevelStep / 2)};
            if (haveLast) {
                for (SceneObject& stone : stonesBetween(last, spot))
                    path.children.push_back(stone);
            }
            area.children.push_back(node("#" + level, at(spot.x, spot.y, 0)));
            last = spot;
            haveLast = true;
            climbed += kLevelStep;
            ++row;
        }
        // The way on beyond the part brightens when the part is opened.
        SceneObject way = node("way_" + std::to_string(p + 1), alpha(at(0, 0, 1), 0.3f));
        way.frames = {{0, alpha(at(0, 0, 1), 0.3f)}, {12, at(0, 0, 1)}};
        const Spot beyond{kDesignWidth / 2 + kSwing[row % 7], rowY(climbed + kGap / 2)};
        if (haveLast && (p + 1 < episode.parts.size() || hasNext))
            way.children = stonesBetween(last, beyond);
        objects.push_back(path);
        objects.push_back(area);
        objects.push_back(way);
        if (!part.openMarker.empty())
            markers += markerElement(part.openMarker, {{way.name, 0, 12}});
    }
    if (hasNext)
        blockerAt(episode.parts.size(), rowY(climbed + kGap / 2));
    objects.push_back(blockers);

    // The water runs across the map's whole foot and on past its bottom edge,
    // so no end of it stands in the grass in either orientation. The grid's
    // 30 columns put the crests 256 px apart, as on the menu (16 columns of
    // 64 px would lift the whole surface at once).
    SceneObject pond = tableSpriteObject("#mesh:pond", "main_menu", "s_main_menu_water",
                                         scaled(at(0, height - 48, 0), kDesignWidth / 256.0f, 1.5f));
    pond.markers = markerElement("#transformer:Water") + markerElement("#location:0") + markerElement("#segments:30,1");
    decor.children.push_back(pond);
    objects.push_back(decor);

    // The camera's position is the map point at the top-left corner of the
    // screen: landscape sees the whole width, portrait scrolls across it.
    SceneObject camera;
    camera.type = "MovieCamera";
    camera.name = "#camera";
    camera.parameters = withAttribute(at(0, height - kDesignHeight, 0), "ParallaxEnabled", "0");
    camera.frames = {{0, camera.parameters}};
    camera.activationFrames = {0};
    // The bounds give the map's extent: the map state takes the screen's
    // size off them for the camera's range, so giving the range itself here
    // would leave the lower part of the map, the first levels, out of reach.
    const std::string extent = "0," + std::to_string(static_cast<int>(height));
    camera.markers = markerElement("#h:bound-hor:0,0") + markerElement("#h:bound-ver:" + extent) +
                     markerElement("#v:bound-hor:0," + std::to_string(static_cast<int>(kDesignWidth))) +
                     markerElement("#v:bound-ver:" + extent) + markerElement("#over:40,80");
    objects.push_back(camera);

    // The arrows to the neighbouring episodes, at the map's ends.
    const auto arrow = [&](const std::string& name, float x, float y, float angle) {
        SceneObject a = node(name, at(x, y, 8));
        a.frames = faceFrames(at(x, y, 8));
        SceneObject look = sprite("look", "s_map_episode_arrow", withAttribute(at(-32, -32, 0), "angle", number(angle)));
        a.children = {look};
        a.markers = stateMarkers(name);
        return a;
    };
    if (hasPrevious)
        objects.push_back(arrow("@prevEpisode", kDesignWidth - 90, height - 70, 90));
    if (hasNext)
        objects.push_back(arrow("@nextEpisode", kDesignWidth - 90, 70, -90));

    return document("The map of the episode \"" + episode.sceneId + "\"", objects, markers);
}

std::string mapScenesPackage(const std::vector<MapEpisode>& episodes)
{
    std::string out = "-- The episodes' map scenes made by tools/scene_maker from media/main_mode.lua, in package "
                      "\"default\".\nname = \"default\"\nfilelist = {\n";
    std::set<std::string> listed;
    for (const MapEpisode& e : episodes)
        if (listed.insert(e.sceneId).second)
            out += "  { name = \"" + e.sceneId + "\", filename = \"/scenes/" + mapSceneFile(e.sceneId) + "\" },\n";
    return out + "}\n";
}

bool writeMapScenes(const std::filesystem::path& media, std::string& error)
{
    std::vector<MapEpisode> episodes;
    if (!readMapEpisodes(media / "main_mode.lua", episodes, error))
        return false;
    const auto write = [](const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        return static_cast<bool>(out);
    };
    std::error_code ec;
    std::filesystem::create_directories(media / "scenes", ec);
    std::filesystem::create_directories(media / "packages", ec);
    std::set<std::string> written;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        // An episode sharing another's scene takes the first one's.
        if (!written.insert(episodes[i].sceneId).second)
            continue;
        const std::filesystem::path file = media / "scenes" / mapSceneFile(episodes[i].sceneId);
        if (!write(file, mapScene(episodes, i))) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    if (!write(media / "packages" / "map_scenes.lua", mapScenesPackage(episodes))) {
        error = "cannot write the map scenes' package file";
        return false;
    }
    return true;
}

} // namespace ZKScene
