#include "scene_maker.h"

#include "bonus_effect_scenes.h"
#include "bonus_panel_scenes.h"
#include "dialog_scene.h"
#include "level_end_dialogs.h"
#include "level_dialog_scenes.h"
#include "main_menu_scene.h"
#include "map_dialogs.h"
#include "map_scenes.h"
#include "movie_scenes.h"
#include "purchase_dialogs.h"
#include "request_windows.h"
#include "social_rows.h"
#include "tutorial_window_scene.h"
#include "scene_document.h"

#include <fstream>
#include <sstream>

namespace ZKScene {

namespace {

// The field's cell size and size in cells, and where the top-left corner of
// its playable rows lies in each orientation. The level puts the field
// renderer at "#game_field", and the renderer takes that point for row 1:
// row 0, the hidden spawn row, lies one cell above it. Landscape places the
// field from the left edge; portrait centres it across the upright screen
// (whatever its width) and leaves the rows above it to the score, the goals
// and the limit, and the rows below to the boosters.
constexpr int kCell = 43;
constexpr int kFieldCells = 12;
constexpr int kFieldSide = kCell * kFieldCells;
struct FieldPlace
{
    int x, y;
};
constexpr FieldPlace kLandscapeField{290, 126};
constexpr int kPortraitFieldTop = 250;
// The field's frame reaches this far outside its playable rows.
constexpr int kFrameRim = 12;

std::string integer(int v) { return std::to_string(v); }

SceneObject node(const std::string& name, XmlAttributes parameters, std::string markers = "")
{
    SceneObject o = nodeObject(name, std::move(parameters));
    o.markers = std::move(markers);
    return o;
}

// A document with a comment saying what the scene is.
std::string document(const std::string& comment, const std::vector<SceneObject>& objects,
                     const std::string& sceneMarkers = "")
{
    return commentedScene(comment, writeScene(objects, sceneMarkers));
}

// ---------------------------------------------------------------------------
// The level's backdrop: a picture stretched over the whole visible area.
std::string levelBack()
{
    SceneObject back = tableSpriteObject("#back", "level", "s_level_back", scaledAndFaded(placedAt(0, 0), 16.0f, 1.0f));
    back.markers = markerElement("#hor:l-0t-0") + markerElement("#ver:l-0t-0");
    return document("The level's backdrop", {back});
}

// A layout anchor: invisible once the level hides its '@' nodes; its depth
// is the priority of the helper placed there.
SceneObject anchor(const std::string& prefix, const std::string& name, const std::string& layout, float depth)
{
    const std::string command = (prefix == "@h:" ? "#hor:" : "#ver:") + layout;
    return node(prefix + name, placedAt(0, 0, depth), markerElement(command));
}

// A horizontal anchor `offset` pixels from the middle of the screen (a
// negative offset lies left of it).
std::string fromMiddle(int offset)
{
    return "ch-" + (offset < 0 ? "-" + integer(-offset) : integer(offset));
}

// The level's scene: the field's tray under "#game_field", which the field is
// placed at; "#shaker" shakes it (marker "shake", at the level's 72 frames a
// second); "init" fades the tray in. The anchors "@h:" (landscape) and "@v:"
// (portrait) place the interface and the helpers' panels.
std::string levelField()
{
    // The shake: a few quick, shrinking jolts back to rest (72 frames a second).
    SceneObject shaker = node("#shaker", placedAt(0, 0));
    const int jolts[][3] = {{0, 0, 0}, {3, 7, -3}, {6, -6, 4}, {9, 5, 2}, {12, -3, -2}, {15, 2, 1}, {18, 0, 0}};
    for (const auto& j : jolts)
        shaker.frames.push_back({j[0], placedAt(static_cast<float>(j[1]), static_cast<float>(j[2]))});

    // The tray covers the playable rows 1..12 with a rim of 12 pixels.
    SceneObject tray = tableSpriteObject("#tray", "level", "s_field_frame", placedAt(-12, -12, -1));
    tray.frames = {{0, scaledAndFaded(placedAt(-12, -12, -1), 1.0f, 0.0f)}, {12, placedAt(-12, -12, -1)}};

    SceneObject field = node("#game_field", placedAt(0, 0));
    field.children = {tray};
    shaker.children = {field};

    SceneObject place = node("#field_place", placedAt(0, 0));
    place.markers = markerElement("#hor:l-" + integer(kLandscapeField.x) + "t-" + integer(kLandscapeField.y)) +
                    markerElement("#ver:" + fromMiddle(-kFieldSide / 2) + "t-" + integer(kPortraitFieldTop));
    place.children = {shaker};

    const int landscapeCentreX = kLandscapeField.x + kFieldSide / 2;
    const int landscapeCentreY = kLandscapeField.y + kFieldSide / 2;
    const int portraitCentreY = kPortraitFieldTop + kFieldSide / 2;
    // The boosters' row stands under the field's frame, its five slots
    // (80 pixels apart, the tray 44 pixels round them) centred under it.
    const int portraitBoostersY = kPortraitFieldTop + kFieldSide + kFrameRim + 64;

    std::vector<SceneObject> objects = {place};
    // Landscape: the panels in a column left of the field, the boosters
    // upright at the right, the menu button top right.
    const std::vector<SceneObject> landscape = {
        anchor("@h:", "menuButton", "r-80t-16", 0),
        anchor("@h:", "fieldCenter", "l-" + integer(landscapeCentreX) + "t-" + integer(landscapeCentreY), 0),
        anchor("@h:", "score", "l-24t-24", 5),
        anchor("@h:", "goals", "l-24t-120", 4),
        anchor("@h:", "moves", "l-24t-330", 3),
        anchor("@h:", "bonusPanel", "r-120t-180a-90", 2),
        anchor("@h:", "passiveBonusPanel", "l-24b-140", 1),
    };
    // Portrait: the score bar, the limit and the menu button in a row at
    // the top, the goals under the score, the field under them and the
    // boosters in a row under the field.
    const std::vector<SceneObject> portrait = {
        anchor("@v:", "menuButton", "r-80t-16", 0),
        anchor("@v:", "fieldCenter", fromMiddle(0) + "t-" + integer(portraitCentreY), 0),
        anchor("@v:", "score", "l-24t-48", 5),
        anchor("@v:", "goals", "l-24t-104", 4),
        anchor("@v:", "moves", "l-430t-12", 3),
        anchor("@v:", "bonusPanel", fromMiddle(-160) + "t-" + integer(portraitBoostersY), 2),
        anchor("@v:", "passiveBonusPanel", fromMiddle(0) + "t-" + integer(portraitBoostersY + 100), 1),
    };
    objects.insert(objects.end(), landscape.begin(), landscape.end());
    objects.insert(objects.end(), portrait.begin(), portrait.end());
    const std::string markers = markerElement("init", {{"#tray", 0, 12}}) +
                                markerElement("shake", {{"#shaker", 0, 18}});
    return document("The level's scene: the field's place, its shake and the anchors of the panels", objects,
                    markers);
}

// ---------------------------------------------------------------------------
// An end effect: words on a band across the field, centred on the scene's
// origin (the level puts it at the field's centre); "init" pops them in,
// holds them and fades them out in two seconds.
std::string endEffect(const std::string& comment, const std::string& textKey)
{
    SceneObject effect = node("#effect", scaledAndFaded(placedAt(0, 0, 10), 0.3f, 0.0f));
    effect.frames = {{0, scaledAndFaded(placedAt(0, 0, 10), 0.3f, 0.0f)},
                     {8, scaledAndFaded(placedAt(0, 0, 10), 1.15f, 1.0f)},
                     {12, placedAt(0, 0, 10)},
                     {40, placedAt(0, 0, 10)},
                     {48, scaledAndFaded(placedAt(0, 0, 10), 1.1f, 0.0f)}};
    SceneObject band = tableSpriteObject("band", "level", "s_effect_band", placedAt(-kFieldSide / 2.0f, -48.0f, 0));
    band.parameters = withAttribute(band.parameters, "scaleX", sceneNumber(kFieldSide / 64.0f));
    band.parameters = withAttribute(band.parameters, "scaleY", "1.5");
    SceneObject words = boxedTextObject("#text", "font2_fnt", textKey, -150.0f, -16.0f, 150.0f, 16.0f, true);
    // The font is small: the words are drawn twice as large round the centre.
    words.parameters = withAttribute(words.parameters, "scaleX", "2");
    words.parameters = withAttribute(words.parameters, "scaleY", "2");
    effect.children = {band, words};
    return document(comment, {effect}, markerElement("init", {{"#effect", 0, 48, true}}));
}

std::string winEffect() { return endEffect("The end effect of a won level", "LEVEL_WON"); }
std::string failEffect() { return endEffect("The end effect of a failed level", "LEVEL_FAILED"); }
std::string noMoreMovesEffect() { return endEffect("The end effect when the moves run out", "NO_MORE_MOVES"); }
std::string noPossibleMovesEffect()
{
    return endEffect("The end effect when no group is left to click", "NO_POSSIBLE_MOVES");
}
std::string timeUpEffect() { return endEffect("The end effect when the time runs out", "TIME_UP"); }

// ---------------------------------------------------------------------------
// The score bar. "thumb" moves the filling and the knob along the bar's time
// line, whose key frames 24, 48 and 72 of "#timeNode" are the three stars;
// "#star1".."#star3" light a star, "init" puts them out; "#textScore" shows
// the number.
constexpr int kStarFrames[3] = {24, 48, 72};
constexpr float kBarLength = 240.0f;

std::string scoreBar()
{
    std::vector<SceneObject> objects;
    objects.push_back(tableSpriteObject("back", "level", "s_score_bar_back", placedAt(0, 0, 0)));

    SceneObject fill = tableSpriteObject("#fill", "level", "s_score_bar_fill", placedAt(8, 4, 1));
    fill.parameters = withAttribute(fill.parameters, "scaleX", "0");
    fill.frames = {{0, withAttribute(placedAt(8, 4, 1), "scaleX", "0")}, {kStarFrames[2], placedAt(8, 4, 1)}};
    objects.push_back(fill);

    SceneObject knob = tableSpriteObject("#knob", "level", "s_score_knob", placedAt(-4, 0, 2));
    knob.frames = {{0, placedAt(-4, 0, 2)}, {kStarFrames[2], placedAt(kBarLength - 4.0f, 0, 2)}};
    objects.push_back(knob);

    SceneObject times = node("#timeNode", placedAt(0, 0));
    for (int frame : kStarFrames)
        times.frames.push_back({frame, placedAt(0, 0)});
    objects.push_back(times);

    std::string markers = markerElement("thumb", {{"#fill", 0, kStarFrames[2]}, {"#knob", 0, kStarFrames[2]}});
    std::vector<MarkerPlay> dark;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "#star_" + integer(i + 1);
        // Each star sits over the point of the bar that stands for it.
        const float x = 8.0f + kBarLength * kStarFrames[i] / kStarFrames[2] - 16.0f;
        XmlAttributes p = withAttribute(placedAt(x, -24, 3), "PivotPointX", "16");
        p = withAttribute(p, "PivotPointY", "16");
        SceneObject star = tableSpriteObject(name, "level", "s_score_star", scaledAndFaded(p, 0.8f, 0.35f));
        star.frames = {{0, scaledAndFaded(p, 0.8f, 0.35f)}, {6, scaledAndFaded(p, 1.5f, 1.0f)}, {12, p}};
        objects.push_back(star);
        markers += markerElement("#star" + integer(i + 1), {{name, 0, 12}});
        dark.push_back({name, 0, 0});
    }
    objects.push_back(boxedTextObject("#textScore", "font2_fnt", "0", 264, 0, 100, 24, false));
    markers = markerElement("init", dark) + markers;
    return document("The score bar", objects, markers);
}

// ---------------------------------------------------------------------------
// The floating score text: "#text[0]" (a shadow) and "#text[1]" get "+points";
// the marker "limit:<n>" with the largest n not above the points plays, a
// longer and larger rise for more points. Centred on the scene's origin.
std::string scoreText()
{
    SceneObject rise = node("#rise", scaledAndFaded(placedAt(0, 0, 20), 0.5f, 0.0f));
    const struct
    {
        int first;
        int length;
        float scale;
    } kinds[] = {{0, 20, 1.0f}, {30, 26, 1.4f}, {60, 32, 1.9f}};
    for (const auto& k : kinds) {
        rise.frames.push_back({k.first, scaledAndFaded(placedAt(0, 0, 20), 0.5f * k.scale, 0.0f)});
        rise.frames.push_back({k.first + 5, scaledAndFaded(placedAt(0, -12, 20), k.scale, 1.0f)});
        rise.frames.push_back({k.first + k.length - 6, scaledAndFaded(placedAt(0, -30, 20), k.scale, 1.0f)});
        rise.frames.push_back({k.first + k.length, scaledAndFaded(placedAt(0, -40, 20), k.scale, 0.0f)});
    }
    SceneObject shadow = boxedTextObject("#text[0]", "font2_fnt", "", -59.0f, -13.0f, 120.0f, 24.0f, false);
    for (const char* c : {"R", "G", "B"})
        shadow.parameters = withAttribute(shadow.parameters, c, "0");
    shadow.parameters = withAttribute(shadow.parameters, "A", "0.6");
    SceneObject front = boxedTextObject("#text[1]", "font2_fnt", "", -60.0f, -14.0f, 120.0f, 24.0f, false);
    front.parameters = withAttribute(front.parameters, "Z", "2");
    front.parameters = withAttribute(front.parameters, "B", "0.5");
    rise.children = {shadow, front};
    std::string markers;
    const int limits[] = {0, 500, 1000};
    for (size_t i = 0; i < 3; ++i)
        markers += markerElement("limit:" + integer(limits[i]),
                                 {{"#rise", kinds[i].first, kinds[i].first + kinds[i].length, true}});
    return document("The floating score text", {rise}, markers);
}

// ---------------------------------------------------------------------------
// The limit's counter panel (inside the layout "limit_helper_ui"): "#title"
// names the limit, "#textNode" counts, "#widget_center" is where the granted
// amount flies to. "init" fades the panel in, "showCounter" bounces the
// counter, "warning" turns it red and "normal" white again.
std::string limitPanel()
{
    SceneObject panel = node("#panel", scaledAndFaded(placedAt(0, 0), 1.0f, 0.0f));
    panel.frames = {{0, scaledAndFaded(placedAt(0, 0), 1.0f, 0.0f)}, {8, placedAt(0, 0)}};
    SceneObject back = tableSpriteObject("back", "level", "s_effect_band", placedAt(0, 0, 0));
    back.parameters = withAttribute(back.parameters, "scaleX", "2.5");
    back.parameters = withAttribute(back.parameters, "scaleY", "1.25");

    SceneObject counter = node("#counter", placedAt(80, 50, 1));
    const XmlAttributes rest = withAttribute(withAttribute(placedAt(80, 50, 1), "PivotPointX", "0"), "PivotPointY",
                                             "0");
    counter.frames = {{0, rest}, {4, scaledAndFaded(rest, 1.3f, 1.0f)}, {10, rest}};
    SceneObject number = boxedTextObject("#textNode", "font2_fnt", "", -60.0f, -14.0f, 120.0f, 28.0f, false);
    number.parameters = withAttribute(withAttribute(number.parameters, "scaleX", "1.6"), "scaleY", "1.6");
    const XmlAttributes white = number.parameters;
    const XmlAttributes red = withAttribute(withAttribute(white, "G", "0.3"), "B", "0.3");
    // The widget plays its scene's whole timeline once when it is made: the
    // last key is white again, so the counter does not stand in the warning's
    // red from the start.
    number.frames = {{0, white},
                     {1, white},
                     {24, white},
                     {30, withAttribute(red, "G", "0.1")},
                     {36, red},
                     {37, white}};
    counter.children = {number, node("#widget_center", placedAt(0, 0))};

    panel.children = {back, boxedTextObject("#title", "font2_fnt", "WINDOW_STROKES", 20.0f, 6.0f, 120.0f, 20.0f, true),
                      counter};
    const std::string markers = markerElement("init", {{"#panel", 0, 8}}) +
                                markerElement("showCounter", {{"#counter", 0, 10}}) +
                                markerElement("warning", {{"#textNode", 24, 36}}) +
                                markerElement("normal", {{"#textNode", 0, 1}});
    return document("The limit's counter panel", {panel}, markers);
}

// The preview of an added amount, centred on the scene's origin (the limit
// puts it at the field's centre and flies it to the counter): the limit's
// icon, its name and the amount. "init" pops it in and holds it a second.
std::string limitPreview()
{
    SceneObject preview = node("#preview", scaledAndFaded(placedAt(0, 0, 30), 0.3f, 0.0f));
    preview.frames = {{0, scaledAndFaded(placedAt(0, 0, 30), 0.3f, 0.0f)},
                      {6, scaledAndFaded(placedAt(0, 0, 30), 1.2f, 1.0f)},
                      {10, placedAt(0, 0, 30)},
                      {30, placedAt(0, 0, 30)}};
    preview.children = {
        tableSpriteObject("#limit_icon", "game_field", "s_steps_levels_times_steps_psd", placedAt(-24, -56, 0)),
        boxedTextObject("#limit_title", "font2_fnt", "LIMIT_TITLE_MOVES", -80.0f, -4.0f, 160.0f, 20.0f, true),
        boxedTextObject("#limit_text", "font2_fnt", "", -80.0f, 18.0f, 160.0f, 24.0f, false)};
    return document("The preview of moves or seconds added to the limit", {preview},
                    markerElement("init", {{"#preview", 0, 30, true}}));
}

// The count of the last five moves over the field's top: "0".."5" each pop
// up their number and fade it out.
std::string moveWarning()
{
    const int landscapeX = kLandscapeField.x + kFieldSide / 2;
    SceneObject place = node("#warning", placedAt(0, 0, 40));
    place.markers = markerElement("#hor:l-" + integer(landscapeX) + "t-" + integer(kLandscapeField.y + kCell)) +
                    markerElement("#ver:" + fromMiddle(0) + "t-" + integer(kPortraitFieldTop + kCell));
    std::string markers;
    for (int n = 0; n <= 5; ++n) {
        const std::string name = "#n" + integer(n);
        SceneObject number = boxedTextObject(name, "font2_fnt", integer(n), -30.0f, -16.0f, 60.0f, 32.0f, false);
        XmlAttributes p = withAttribute(withAttribute(number.parameters, "PivotPointX", "30"), "PivotPointY", "16");
        if (n == 0)
            p = withAttribute(withAttribute(p, "G", "0.3"), "B", "0.3");
        number.parameters = scaledAndFaded(p, 1.0f, 0.0f);
        number.frames = {{0, scaledAndFaded(p, 1.0f, 0.0f)},
                         {6, scaledAndFaded(p, 3.0f, 1.0f)},
                         {24, scaledAndFaded(p, 3.0f, 1.0f)},
                         {36, scaledAndFaded(p, 3.5f, 0.0f)}};
        place.children.push_back(number);
        markers += markerElement(integer(n), {{name, 0, 36}});
    }
    return document("The count of the last five moves", {place}, markers);
}

// ---------------------------------------------------------------------------
// The goals panel. "goal1" and "goal2" hold a chip goal each: the icon's
// place "#icon0"/"#icon1" (the level puts the kind's picture there at its
// scale) and the counter "#text0"/"#text1"; "#score" holds the score target's
// counter "#score_text". The markers "goals0".."goals2" pop in the groups a
// level with that many chip goals shows.
std::string goalsDial()
{
    auto pop = [](SceneObject& group, float x, float y) {
        group.frames = {{0, scaledAndFaded(placedAt(x, y), 0.6f, 0.0f)},
                        {6, scaledAndFaded(placedAt(x, y), 1.1f, 1.0f)},
                        {10, placedAt(x, y)}};
    };
    SceneObject first = node("goal1", placedAt(0, 0));
    pop(first, 0, 0);
    first.children = {node("#icon0", scaledAndFaded(placedAt(0, 0, 1), 0.75f, 1.0f)),
                      boxedTextObject("#text0", "font2_fnt", "0/0", 44, 6, 100, 24, false)};
    SceneObject second = node("goal2", placedAt(0, 48));
    pop(second, 0, 48);
    second.children = {node("#icon1", scaledAndFaded(placedAt(0, 0, 1), 0.75f, 1.0f)),
                       boxedTextObject("#text1", "font2_fnt", "0/0", 44, 6, 100, 24, false)};
    SceneObject score = node("#score", placedAt(0, 0));
    pop(score, 0, 0);
    score.children = {boxedTextObject("#score_text", "font2_fnt", "0/0", 0, 6, 140, 24, false)};
    const std::string markers = markerElement("goals0", {{"#score", 0, 10}}) +
                                markerElement("goals1", {{"goal1", 0, 10}}) +
                                markerElement("goals2", {{"goal1", 0, 10}, {"goal2", 0, 10}});
    return document("The goals panel", {first, second, score}, markers);
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

const std::vector<MadeScene>& madeScenes()
{
    static const std::vector<MadeScene> list = {
        {"level_back_1_scene_xml", "level_back_1_scene.xml", levelBack},
        {"level_field_1_scene_xml", "level_field_1_scene.xml", levelField},
        {"win_effect_scene_xml", "win_effect_scene.xml", winEffect},
        {"fail_effect_scene_xml", "fail_effect_scene.xml", failEffect},
        {"no_more_moves_effect_xml", "no_more_moves_effect.xml", noMoreMovesEffect},
        {"no_possible_moves_effect_xml", "no_possible_moves_effect.xml", noPossibleMovesEffect},
        {"time_up_xml", "time_up.xml", timeUpEffect},
        {"score_scene_xml", "score_scene.xml", scoreBar},
        {"score_text_scene_xml", "score_text_scene.xml", scoreText},
        {"limit_helper_scene_xml", "limit_helper_scene.xml", limitPanel},
        {"limit_preview_xml", "limit_preview.xml", limitPreview},
        {"move_warning_xml", "move_warning.xml", moveWarning},
        {"goals_dial_scene_xml", "goals_dial_scene.xml", goalsDial},
        {"confirm_exit_level_window_scene_xml", "confirm_exit_level_window_scene.xml", confirmExitLevelWindowScene},
        {"exit_question_window_scene_xml", "exit_question_window_scene.xml", exitQuestionWindowScene},
        {"help_window_scene_xml", "help_window_scene.xml", helpWindowScene},
        {"authors_window_scene_xml", "authors_window_scene.xml", authorsWindowScene},
        {"ingame_menu_scene_xml", "ingame_menu_scene.xml", ingameMenuScene},
        {"map_menu_scene_xml", "map_menu_scene.xml", mapMenuScene},
        {"options_window_scene_xml", "options_window_scene.xml", optionsWindowScene},
        {"reset_question_window_scene_xml", "reset_question_window_scene.xml", resetQuestionWindowScene},
        {"fail_level_window_scene_xml", "fail_level_window_scene.xml", failLevelWindowScene},
        {"nomoves_level_window_scene_xml", "nomoves_level_window_scene.xml", nomovesLevelWindowScene},
        {"short_of_money_window_scene_xml", "short_of_money_window_scene.xml", shortOfMoneyWindowScene},
        {"win_level_window_scene_xml", "win_level_window_scene.xml", winLevelWindowScene},
        {"play_level_window_scene_xml", "play_level_window_scene.xml", playLevelWindowScene},
        {"info_passive_bonus_window_scene_xml", "info_passive_bonus_window_scene.xml", infoPassiveBonusWindowScene},
        {"bonus_effects_scene_xml", "bonus_effects_scene.xml", bonusEffectsScene},
        {"bonus_arrow_effect_xml", "bonus_arrow_effect.xml", bonusArrowEffectScene},
        {"bonus_detonate_effect_xml", "bonus_detonate_effect.xml", bonusDetonateEffectScene},
        {"buy_valuta_window_scene_xml", "buy_valuta_window_scene.xml", buyValutaWindowScene},
        {"valuta_purchase_item_xml", "valuta_purchase_item.xml", valutaPurchaseItemScene},
        {"buy_bonus_window_scene_xml", "buy_bonus_window_scene.xml", buyBonusWindowScene},
        {"busters_panel_scene_xml", "busters_panel_scene.xml", bustersPanelScene},
        {"gefest_bonus_button_xml", "gefest_bonus_button.xml", gefestBonusButton},
        {"afrodita_bonus_button_xml", "afrodita_bonus_button.xml", afroditaBonusButton},
        {"zeus_bonus_button_xml", "zeus_bonus_button.xml", zeusBonusButton},
        {"artemida_bonus_button_xml", "artemida_bonus_button.xml", artemidaBonusButton},
        {"ares_bonus_button_xml", "ares_bonus_button.xml", aresBonusButton},
        // The episode map's buttons, blockers, avatar, award flights and top panel.
        {"level_scene_xml", "level_scene.xml", levelButtonScene},
        {"blocker_scene_xml", "blocker_scene.xml", blockerScene},
        {"player_scene_xml", "player_scene.xml", playerScene},
        {"award_star_xml", "award_star.xml", awardStarScene},
        {"award_silver_xml", "award_silver.xml", awardSilverScene},
        {"map_interface_scene_xml", "map_interface_scene.xml", mapInterfaceScene},
        // The main menu.
        {"main_menu_scene_xml", "main_menu_scene.xml", mainMenuScene},
        // The map's calendar, holiday offer, life purchase and closed part's message.
        {"everyday_bonus_window_scene_xml", "everyday_bonus_window_scene.xml", everydayBonusWindowScene},
        {"holiday_purchase_window_scene_xml", "holiday_purchase_window_scene.xml", holidayPurchaseWindowScene},
        {"buy_heart_window_scene_xml", "buy_heart_window_scene.xml", buyHeartWindowScene},
        {"blocker_message_window_scene_xml", "blocker_message_window_scene.xml", blockerMessageWindowScene},
        // The friends' requests and the help-friends window, with their row.
        {"requests_wnd_scene_xml", "requests_wnd_scene.xml", requestsWindowScene},
        {"help_random_friends_wnd_scene_xml", "help_random_friends_wnd_scene.xml", helpRandomFriendsWindowScene},
        {"request_item_xml", "request_item.xml", requestItemScene},
        // The tutorial window.
        {"tutorial_window_scene_xml", "tutorial_window_scene.xml", tutorialWindowScene},
        // The cut-scenes: the intro dialogue and the levels' own.
        {"dialog_1_xml", "dialog_1.xml", introDialogueScene},
        {"dialog_2_xml", "dialog_2.xml", firstPartEndScene},
        // The social layer's status dialog, status icon, friends' rows and friend passed.
        {"facebook_message_wnd_scene_xml", "facebook_message_wnd_scene.xml", facebookMessageWndScene},
        {"loading_fb_xml", "loading_fb.xml", loadingFbScene},
        {"user_item_left_xml", "user_item_left.xml", userItemLeftScene},
        {"user_item_bottom_xml", "user_item_bottom.xml", userItemBottomScene},
        {"friend_passed_wnd_scene_xml", "friend_passed_wnd_scene.xml", friendPassedWndScene},
    };
    return list;
}

const std::vector<MadeLayout>& madeLayouts()
{
    static const std::vector<MadeLayout> list = {
        {"confirm_exit_level_window_ui", "confirm_exit_level_window.lua", confirmExitLevelWindowLayout},
        {"exit_question_window_ui", "exit_question_window.lua", exitQuestionWindowLayout},
        {"help_window_ui", "help_window.lua", helpWindowLayout},
        {"authors_window_ui", "authors_window.lua", authorsWindowLayout},
        {"ingame_menu_ui", "ingame_menu.lua", ingameMenuLayout},
        {"map_menu_ui", "map_menu.lua", mapMenuLayout},
        {"options_window_ui", "options_window.lua", optionsWindowLayout},
        {"reset_question_window_ui", "reset_question_window.lua", resetQuestionWindowLayout},
        {"fail_level_window_ui", "fail_level_window.lua", failLevelWindowLayout},
        {"nomoves_level_window_ui", "nomoves_level_window.lua", nomovesLevelWindowLayout},
        {"short_of_money_window_ui", "short_of_money_window.lua", shortOfMoneyWindowLayout},
        {"win_level_window_ui", "win_level_window.lua", winLevelWindowLayout},
        {"play_level_window_ui", "play_level_window.lua", playLevelWindowLayout},
        {"info_passive_bonus_window_ui", "info_passive_bonus_window.lua", infoPassiveBonusWindowLayout},
        {"buy_valuta_window_ui", "buy_valuta_window.lua", buyValutaWindowLayout},
        {"buy_bonus_window_ui", "buy_bonus_window.lua", buyBonusWindowLayout},
        {"map_interface_ui", "map_interface.lua", mapInterfaceLayout},
        {"main_menu_ui", "main_menu.lua", mainMenuLayout},
        {"everyday_bonus_window_ui", "everyday_bonus_window.lua", everydayBonusWindowLayout},
        {"holiday_purchase_window_ui", "holiday_purchase_window.lua", holidayPurchaseWindowLayout},
        {"buy_heart_window_ui", "buy_heart_window.lua", buyHeartWindowLayout},
        {"blocker_message_window_ui", "blocker_message_window.lua", blockerMessageWindowLayout},
        {"requests_wnd_ui", "requests_wnd.lua", requestsWindowLayout},
        {"help_random_friends_wnd_ui", "help_random_friends_wnd.lua", helpRandomFriendsWindowLayout},
        {"tutorial_window_ui", "tutorial_window.lua", tutorialWindowLayout},
        // The social layer's status dialog and friend passed.
        {"facebook_message_wnd_ui", "facebook_message_wnd.lua", facebookMessageWndLayout},
        {"friend_passed_wnd_ui", "friend_passed_wnd.lua", friendPassedWndLayout},
    };
    return list;
}

std::string madeScenesPackage()
{
    std::string out = "-- The scenes and layouts made by tools/scene_maker, in package \"default\".\n"
                      "name = \"default\"\nfilelist = {\n";
    for (const MadeScene& scene : madeScenes())
        out += "  { name = \"" + scene.id + "\", filename = \"/scenes/" + scene.file + "\" },\n";
    for (const MadeLayout& layout : madeLayouts())
        out += "  { name = \"" + layout.id + "\", filename = \"/ui/" + layout.file + "\" },\n";
    return out + "}\n";
}

bool writeScenes(const std::filesystem::path& media, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(media / "scenes", ec);
    std::filesystem::create_directories(media / "packages", ec);
    for (const MadeScene& scene : madeScenes()) {
        const std::filesystem::path file = media / "scenes" / scene.file;
        if (!writeText(file, scene.write())) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    std::filesystem::create_directories(media / "ui", ec);
    for (const MadeLayout& layout : madeLayouts()) {
        const std::filesystem::path file = media / "ui" / layout.file;
        if (!writeText(file, layout.write())) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    if (!writeText(media / "packages" / "made_scenes.lua", madeScenesPackage())) {
        error = "cannot write the package file";
        return false;
    }
    // The episodes' maps follow the main mode's level list where there is one.
    if (std::filesystem::exists(media / "main_mode.lua") && !writeMapScenes(media, error))
        return false;
    return true;
}

} // namespace ZKScene
