#include "level_end_dialogs.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <cstdlib>
#include <utility>
#include <sstream>

namespace ZKScene {

namespace {

// Every dialog here is drawn on one 480 x 360 panel in the middle of the
// screen; its parts are anchored to the middle, so both orientations show
// them alike. Offsets are those of a part's top-left corner from the middle.
constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 360;

std::string fromMiddle(int dx, int dy)
{
    return "ch" + layoutDash(dx) + "cv" + layoutDash(dy);
}

SceneObject spriteLook(const std::string& name, const std::string& table, const std::string& sprite, float x,
                       float y)
{
    return tableSpriteObject(name, table, sprite, visibleParameters(x, y));
}

SceneObject nodeLook(const std::string& name, std::vector<SceneObject> children = {})
{
    return nodeObject(name, visibleParameters(0.0f, 0.0f), std::move(children));
}

// A text centred in a box of w x h whose top-left corner is at (x, y). A
// localised text is a key of the strings; the game fills the others.
SceneObject textLook(const std::string& name, const std::string& content, float x, float y, float w, float h,
                     bool localised)
{
    return boxedTextObject(name, "font2_fnt", content, x, y, w, h, localised);
}

DialogPart part(SceneObject look, int dx, int dy)
{
    const std::string anchor = fromMiddle(dx, dy);
    return {std::move(look), anchor, anchor};
}

DialogPart panel()
{
    return part(spriteLook("panel", "ui", "s_dialog_panel", 0, 0), -kPanelWidth / 2, -kPanelHeight / 2);
}

// A text across the panel at `dy` from the middle.
DialogPart line(const std::string& name, const std::string& content, int dy, bool localised = true, float h = 32)
{
    return part(textLook(name, content, 0, 0, kPanelWidth - 40, h, localised), -kPanelWidth / 2 + 20, dy);
}

// A 160 x 56 button with its caption.
DialogPart button(const std::string& name, const std::string& captionKey, int dx, int dy)
{
    SceneObject look = spriteLook(name, "ui", "s_dialog_button", 0, 0);
    look.children.push_back(textLook(name + "_caption", captionKey, 0, 0, 160, 56, true));
    return part(std::move(look), dx, dy);
}

// The two answers of a question, side by side below its texts.
DialogScene question(const std::string& titleKey, const std::string& textKey)
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", titleKey, -160, true, 40), line("#text", textKey, -80, true, 60)};
    scene.buttons = {button("btnAccept", "CONFIRM_ACCEPT", -200, 80), button("btnReject", "CONFIRM_REJECT", 40, 80)};
    return scene;
}

// A text across the panel at `dy` from the middle, wrapped onto as many
// lines as its box of `h` holds.
DialogPart wrappedLine(const std::string& name, const std::string& textKey, int dy, float h)
{
    return part(boxedTextObject(name, "font2_fnt", textKey, 0, 0, kPanelWidth - 40, h, true, true),
                -kPanelWidth / 2 + 20, dy);
}

// Each rule of the game in two lines at most, so that none runs past the
// panel's frame.
DialogScene helpPages()
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", "HELP_TITLE", -160, true, 40), wrappedLine("#text0", "HELP_TEXT_0", -112, 56),
                   wrappedLine("#text1", "HELP_TEXT_1", -48, 56), wrappedLine("#text2", "HELP_TEXT_2", 16, 56)};
    scene.buttons = {button("btnClose", "DIALOG_CLOSE", -80, 100)};
    return scene;
}

DialogScene credits()
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", "AUTHORS_TITLE", -160, true, 40), line("#text", "AUTHORS_TEXT", -60)};
    scene.buttons = {button("btnClose", "DIALOG_CLOSE", -80, 100)};
    return scene;
}

// How far a volume bar's thumb travels, and in how many frames of the bar's
// own animation (its length is the bar's time scale).
constexpr int kBarLength = 240;
constexpr int kBarFrames = 24;

// A volume bar: a 240 x 24 groove and "#thumb", whose keys take it from the
// groove's left end to its right end; the marker "#thumbs" shows the value
// with it. The thumb's picture is centred on the thumb, so the value is where
// the pointer is.
SceneObject volumeBar(const std::string& name)
{
    SceneObject thumb = nodeObject("#thumb", visibleParameters(0.0f, 12.0f),
                                   {spriteLook("thumb", "ui", "s_volume_thumb", -14.0f, -14.0f)});
    thumb.frames = {{0, thumb.parameters}, {kBarFrames, visibleParameters(kBarLength, 12.0f)}};
    SceneObject bar = nodeLook(name, {spriteLook("groove", "ui", "s_volume_bar", 0.0f, 0.0f), thumb});
    bar.frames = {{0, bar.parameters}, {kBarFrames, bar.parameters}};
    bar.markers = markerElement("#thumbs", {{"#thumb", 0, kBarFrames}});
    return bar;
}

// The sound bar at `dy` from the middle and the music bar below it, each
// with its caption on its left.
std::vector<DialogPart> volumeBars(int dy)
{
    return {part(textLook("soundCaption", "VOLUME_SOUND", 0, 0, 120, 24, true), -220, dy),
            part(volumeBar("#soundBar"), -80, dy),
            part(textLook("musicCaption", "VOLUME_MUSIC", 0, 0, 120, 24, true), -220, dy + 36),
            part(volumeBar("#musicBar"), -80, dy + 36)};
}

// A menu's panel, its title at `titleDy` and the volume bars at `barsDy`.
DialogScene menuScene(const std::string& titleKey, int titleDy, int barsDy)
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", titleKey, titleDy, true, 40)};
    for (DialogPart& bar : volumeBars(barsDy))
        scene.texts.push_back(std::move(bar));
    return scene;
}

DialogScene ingameMenu()
{
    DialogScene scene = menuScene("INGAME_MENU_TITLE", -160, -110);
    scene.buttons = {button("btnAccept", "INGAME_MENU_ACCEPT", -200, 0), button("btnMap", "INGAME_MENU_MAP", 40, 0),
                     button("btnHelp", "INGAME_MENU_HELP", -200, 90), button("btnClose", "DIALOG_CLOSE", 40, 90)};
    return scene;
}

DialogScene mapMenu()
{
    DialogScene scene = menuScene("MAP_MENU_TITLE", -170, -120);
    scene.buttons = {button("btnAccept", "MAP_MENU_ACCEPT", -200, -36),
                     button("btnMainMenu", "MAP_MENU_MAIN_MENU", 40, -36),
                     button("btnHelp", "INGAME_MENU_HELP", -200, 28),
                     button("btnAuthors", "AUTHORS_TITLE", 40, 28),
                     button("btnClose", "DIALOG_CLOSE", -80, 100)};
    return scene;
}

// A check box's frame, and its mark in a place of its own: the box's widget
// shows the mark only while it is checked.
std::vector<DialogPart> checkBox(const std::string& name, const std::string& captionKey, int dx, int dy)
{
    return {part(spriteLook(name, "ui", "s_check_box", 0, 0), dx, dy),
            part(spriteLook(name + "Mark", "ui", "s_check_mark", 0, 0), dx, dy),
            part(textLook(name + "Caption", captionKey, 0, 0, 160, 32, true), dx + 36, dy)};
}

const char* const kCheckBoxes[] = {"checkFullScreen", "checkGameCursor"};

DialogScene options()
{
    DialogScene scene = menuScene("OPTIONS_TITLE", -176, -130);
    for (auto parts : {checkBox(kCheckBoxes[0], "OPTIONS_FULL_SCREEN", -220, -60),
                       checkBox(kCheckBoxes[1], "OPTIONS_GAME_CURSOR", 20, -60)})
        for (DialogPart& p : parts)
            scene.texts.push_back(std::move(p));
    // The social layer's button: hidden, as this build has no social layer.
    SceneObject social = spriteLook("facebook_btn", "ui", "s_dialog_button", 0, 0);
    social.children.push_back(textLook("#facebook_btn_text", "FACEBOOK_BTN_TEXT_CONNECT", 0, 0, 160, 56, true));
    scene.texts.push_back(part(std::move(social), -80, 122));
    scene.buttons = {button("btnReset", "OPTIONS_RESET", -200, -16), button("btnAuthors", "AUTHORS_TITLE", 40, -16),
                     button("btnAccept", "OPTIONS_ACCEPT", -200, 52), button("btnClose", "DIALOG_CLOSE", 40, 52)};
    return scene;
}

// "btnAccept" is held, not clicked: a scene node the question follows
// itself, with the count "#timer" over it.
DialogScene resetQuestion()
{
    DialogScene scene = question("RESET_QUESTION_TITLE", "RESET_QUESTION_TEXT");
    DialogPart accept = scene.buttons.front();
    scene.buttons.erase(scene.buttons.begin());
    scene.texts.push_back(std::move(accept));
    scene.texts.push_back(part(textLook("#timer", "", 0, 0, 160, 40, false), -200, 20));
    return scene;
}

// The friends' panels of the lost level lie beside or below the panel; the
// game fills their lists only for a player logged in to the social layer,
// and shows the buttons to log in otherwise: those sit on the panel, in a
// row between the score and the answers.
DialogScene failLevel()
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#fail_title", "LEVEL_FAILED", -170, true, 40), line("#levelNum", "", -125, false),
                   line("#score", "", -80, false, 40)};
    for (DialogPart& friends : friendsPanels(kPanelWidth, kPanelHeight))
        scene.texts.push_back(std::move(friends));
    scene.buttons = {button("btnReplay", "FAIL_REPLAY", -200, 80), button("btnClose", "DIALOG_CLOSE", 40, 80),
                     button("facebook_btn_left", "SOCIAL_CONNECT", -200, 4),
                     button("facebook_btn_bottom", "SOCIAL_CONNECT", 40, 4)};
    return scene;
}

// One goal's panel: the goal's icon (the dialog puts the level's goal in its
// place), the progress and the mark of a goal met or missed.
SceneObject goalPanel(const std::string& name)
{
    return nodeLook(name, {spriteLook("icon", "targets", "s_walls_ui_p_psd", 0, 0),
                           textLook("text", "", 56, 8, 120, 32, false),
                           spriteLook("check", "ui", "s_goal_check_ui", 30, 26),
                           spriteLook("uncheck", "ui", "s_goal_uncheck_ui", 30, 26)});
}

// The offer says what it adds ("#offer") beside its picture and, on the
// line below, its price beside the coin it is paid in: silver. The player's
// purses stand at the right, each beside its own coin and in words that
// name its currency ("You have 190 silver"): the silver, which pays, on the
// price's line, and the gold on the line above, so that the purse beside the
// price is the one that pays it. The coins are those of the map's top bar.
DialogScene nomovesLevel()
{
    // The tops of the offer's line and of the price's line; left of -20 the
    // offer, right of it the purses.
    constexpr int kOfferLine = 2;
    constexpr int kPriceLine = 40;
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", "NOMOVES_TITLE", -170, true, 40),
                   line("#levelNum", "", -130, false),
                   part(goalPanel("target1"), -200, -90),
                   part(goalPanel("target2"), 20, -90),
                   line("#score_target_text", "", -80, false, 40),
                   part(spriteLook("#limit_icon", "ui", "s_plus_5_icon_ui_p_psd", 0, 0), -220, kOfferLine + 2),
                   part(leftAligned(textLook("#offer", "", 0, 0, 132, 32, false)), -148, kOfferLine),
                   part(spriteLook("#priceIcon", "map", "s_map_silver_icon", 0, 0), -148, kPriceLine),
                   part(leftAligned(textLook("#price", "", 0, 0, 92, 32, false)), -112, kPriceLine),
                   part(spriteLook("#goldIcon", "map", "s_map_gold_icon", 0, 0), -10, kOfferLine),
                   part(leftAligned(textLook("#gold", "", 0, 0, 200, 32, false)), 26, kOfferLine),
                   part(spriteLook("#silverIcon", "map", "s_map_silver_icon", 0, 0), -10, kPriceLine),
                   part(leftAligned(textLook("#silver", "", 0, 0, 200, 32, false)), 26, kPriceLine)};
    scene.buttons = {button("btnContinue", "NOMOVES_CONTINUE", -200, 100),
                     button("btnEndLevel", "NOMOVES_END_LEVEL", 40, 100)};
    return scene;
}

// The purchase failed for want of money: the game writes the title and
// the text (the price and the player's balance).
DialogScene shortOfMoney()
{
    DialogScene scene;
    scene.panel = panel();
    scene.texts = {line("#title", "NOT_ENOUGH_SILVER_TITLE", -120, true, 40), line("#text", "", -40, false, 60)};
    scene.buttons = {button("btnClose", "DIALOG_CLOSE", -80, 60)};
    return scene;
}

// Markers the dialogs play that move nothing here.
std::string withMarkers(std::string xml, const std::vector<std::string>& names)
{
    std::string markers;
    for (const std::string& name : names)
        markers += markerElement(name);
    const std::size_t end = xml.rfind("</markers>");
    return end == std::string::npos ? xml : xml.insert(end, markers);
}

// Widgets below the scene widget beyond the buttons, as Lua lines.
std::string withWidgets(std::string lua, const std::string& widgets)
{
    const std::size_t end = lua.rfind("      } },\n  },\n}\n");
    return end == std::string::npos ? lua : lua.insert(end, widgets);
}

// A check box per name of kCheckBoxes, hit on its frame's place; its mark
// is the widget "<name>Mark".
std::string checkBoxWidgets(const std::string& sceneId)
{
    std::string out;
    for (const std::string name : kCheckBoxes) {
        const std::string place = "@parent" + sceneId + "/" + kDialogGroup + "/";
        out += "        { id = \"" + name + "\", class = \"UICheckBox\", thumb = \"" + name + "Mark\", childs = {\n";
        // The frame's widget, then the mark's.
        for (const auto& [widget, node] : {std::pair{name + "Look", name}, std::pair{name + "Mark", name + "Mark"}}) {
            out += "          { id = \"" + widget + "\", class = \"UISceneNode\", scene = \"" + place +
                   dialogPlaceName(node) + "\",\n";
            out += layoutIdleState(widget, "            ");
            out += "          },\n";
        }
        out += "        } },\n";
    }
    return out;
}

const char* const kConfirmExitScene = "confirm_exit_level_window_scene_xml";
const char* const kExitQuestionScene = "exit_question_window_scene_xml";
const char* const kHelpScene = "help_window_scene_xml";
const char* const kAuthorsScene = "authors_window_scene_xml";
const char* const kIngameMenuScene = "ingame_menu_scene_xml";
const char* const kMapMenuScene = "map_menu_scene_xml";
const char* const kOptionsScene = "options_window_scene_xml";
const char* const kResetQuestionScene = "reset_question_window_scene_xml";
const char* const kFailScene = "fail_level_window_scene_xml";
const char* const kNomovesScene = "nomoves_level_window_scene_xml";
const char* const kShortOfMoneyScene = "short_of_money_window_scene_xml";

} // namespace

std::string confirmExitLevelWindowScene()
{
    return dialogSceneXml(question("CONFIRM_EXIT_LEVEL_TITLE", "CONFIRM_EXIT_LEVEL_TEXT"),
                          "The question before a level is left for the map");
}

std::string confirmExitLevelWindowLayout()
{
    return dialogLayoutLua("ConfirmExitLevelWindow", kConfirmExitScene,
                           question("CONFIRM_EXIT_LEVEL_TITLE", "CONFIRM_EXIT_LEVEL_TEXT"));
}

std::string exitQuestionWindowScene()
{
    return dialogSceneXml(question("EXIT_QUESTION_TITLE", "EXIT_QUESTION_TEXT"), "The question before the game quits");
}

std::string exitQuestionWindowLayout()
{
    return dialogLayoutLua("ExitQuestionWindow", kExitQuestionScene, question("EXIT_QUESTION_TITLE", "EXIT_QUESTION_TEXT"));
}

std::string helpWindowScene()
{
    return dialogSceneXml(helpPages(), "The help pages");
}

std::string helpWindowLayout()
{
    return dialogLayoutLua("HelpWindow", kHelpScene, helpPages());
}

std::string authorsWindowScene()
{
    return dialogSceneXml(credits(), "The credits");
}

std::string authorsWindowLayout()
{
    return dialogLayoutLua("AuthorsWindow", kAuthorsScene, credits());
}

std::string ingameMenuScene()
{
    return dialogSceneXml(ingameMenu(), "The menu inside a level");
}

std::string ingameMenuLayout()
{
    return dialogLayoutLua("InGameMenu", kIngameMenuScene, ingameMenu());
}

std::string mapMenuScene()
{
    return dialogSceneXml(mapMenu(), "The menu of the episode map");
}

std::string mapMenuLayout()
{
    return dialogLayoutLua("MapMenu", kMapMenuScene, mapMenu());
}

std::string optionsWindowScene()
{
    return withMarkers(dialogSceneXml(options(), "The options of the main menu"), {"ingame_menu", "main_menu"});
}

std::string optionsWindowLayout()
{
    return withWidgets(dialogLayoutLua("OptionsWindow", kOptionsScene, options()), checkBoxWidgets(kOptionsScene));
}

std::string resetQuestionWindowScene()
{
    return dialogSceneXml(resetQuestion(), "The question before all progress is reset, agreed by holding");
}

std::string resetQuestionWindowLayout()
{
    return dialogLayoutLua("ResetQuestionWindow", kResetQuestionScene, resetQuestion());
}

std::string failLevelWindowScene()
{
    return withMarkers(dialogSceneXml(failLevel(), "The lost level"), {"leftPanel", "bottomPanel", "stars0"});
}

std::string failLevelWindowLayout()
{
    return withWidgets(dialogLayoutLua("FailLevelWindow", kFailScene, failLevel()), friendsListWidgets(kFailScene));
}

std::string nomovesLevelWindowScene()
{
    return withMarkers(dialogSceneXml(nomovesLevel(), "The offer of more moves or time when the limit has run out"),
                       {"goals1", "goals2"});
}

std::string nomovesLevelWindowLayout()
{
    return dialogLayoutLua("NomovesLevelWindow", kNomovesScene, nomovesLevel());
}

std::string shortOfMoneyWindowScene()
{
    return dialogSceneXml(shortOfMoney(), "The message that a purchase failed for want of money");
}

std::string shortOfMoneyWindowLayout()
{
    return dialogLayoutLua("ShortOfMoneyWindow", kShortOfMoneyScene, shortOfMoney());
}

} // namespace ZKScene
