/*
 * Writes the main menu as two texts that belong together: a scene in XML with the scenery, title,
 * version and buttons, and a Lua layout that makes those buttons answer clicks. One constant table
 * of buttons drives both. The scene wraps each button's look in a place group, the layout points a
 * widget at the group of the same name, and an event ties the click to the command. The two can be
 * made in either order, but a scene name or button name changed in only one of them breaks the
 * link.
 */
#include "main_menu_scene.h"

#include "dialog_scene.h"
#include "scene_document.h"

#include <vector>

namespace ZKScene {

namespace {

const char* const kMenuScene = "main_menu_scene_xml";

// One of the menu's buttons: its look, its caption, where it goes in each
// orientation and the command it runs.
struct MenuButton
{
    const char* name;
    const char* sprite;
    const char* caption; // a text key; none for a picture alone
    const char* landscape;
    const char* portrait;
    const char* command;
};

// The list is built on the first call and kept, so the reference stays valid. A row's name must be
// unique, as the place group, the widget ids and the event's element are all derived from it.
const std::vector<MenuButton>& menuButtons()
{
    // The three captioned buttons are 256 wide, so -128 from the middle centres them; their
    // offsets of -40, 40 and 120 put them 80 apart, which leaves 20 between captions 60 high.
    static const std::vector<MenuButton> list = {
        {"btnPlay", "s_main_menu_button", "MENU_PLAY", "ch--128cv--40", "ch--128cv--40", "activateMode:MainMode"},
        {"btnOptions", "s_main_menu_button", "MENU_OPTIONS", "ch--128cv-40", "ch--128cv-40", "showOptions"},
        {"btnExit", "s_main_menu_button", "MENU_EXIT", "ch--128cv-120", "ch--128cv-120", "exit"},
        {"btnFacebook", "s_main_menu_social_button", nullptr, "r-112t-48", "r-112t-48", "connectFacebook"},
    };
    return list;
}

SceneObject menuSprite(const std::string& name, const std::string& sprite, XmlAttributes parameters)
{
    return tableSpriteObject(name, "main_menu", sprite, std::move(parameters));
}

} // namespace

std::vector<SceneObject> menuLandscape()
{
    std::vector<SceneObject> objects;
    SceneObject sky = menuSprite("sky", "s_main_menu_sky", scaledBy(placedAt(0, 0, 0), 8.0f, 6.0f));
    // The sky carries its layout markers itself, with no place group around it.
    sky.markers = layoutMarkers("l!-0t!-0sh-8sv-6", "l!-0t!-0sh-8sv-14");
    objects.push_back(sky);

    // The flag hangs from the top of the hill's pole by its right edge, the
    // edge the wind leaves still.
    SceneObject flag = menuSprite("#mesh:flag", "s_main_menu_flag", placedAt(-4, 8, 1));
    flag.markers = markerElement("#transformer:Wind") + markerElement("#segments:16,4") + markerElement("#speed:1.25") +
                   markerElement("#stiffness:1");
    // Hill and flag share one group, so the flag's offset of (-4, 8) holds against the hill
    // wherever the group is placed.
    objects.push_back(placedGroup("hill_place", 1, "l-40b-200", "l-40b-200",
                                  {menuSprite("hill", "s_main_menu_hill", placedAt(0, 0, 0)), flag}));

    SceneObject water = menuSprite("#mesh:water", "s_main_menu_water", scaledBy(placedAt(0, 0, 0), 4.25f, 1.5f));
    water.markers = markerElement("#transformer:Water") + markerElement("#location:0") + markerElement("#segments:32,1");
    objects.push_back(placedGroup("water_place", 2, "l!--32b!-48", "l!--32b!-48", {water}));
    return objects;
}

std::string mainMenuScene()
{
    std::vector<SceneObject> objects = menuLandscape();
    // The box is 600 wide, so -300 centres it in both orientations; only the distance from the top
    // differs, 60 against 160.
    objects.push_back(placedGroup("title_place", 3, "ch--300t-60", "ch--300t-160",
                                  {boxedTextObject("title", "font2_fnt", "MENU_TITLE", 0, 0, 600, 64, true)}));
    // The game writes its version here.
    objects.push_back(placedGroup("version_place", 3, "r-140b-40", "r-140b-40",
                                  {boxedTextObject("#version", "font2_fnt", "", 0, 0, 120, 32, false)}));

    // The plate behind the social button goes with it.
    SceneObject plate = menuSprite("s_bt_f_pdloja_bkg_psd", "s_main_menu_social_plate", placedAt(0, 0, 4));
    plate.markers = layoutMarkers("r-120t-40", "r-120t-40");
    objects.push_back(plate);

    for (const MenuButton& b : menuButtons()) {
        SceneObject look = menuSprite(b.name, b.sprite, placedAt(0, 0, 0));
        // A row without a caption must skip this, since no string can be made from a null pointer.
        if (b.caption != nullptr)
            look.children = {boxedTextObject(std::string(b.name) + "Caption", "font2_fnt", b.caption, 0, 0, 256, 60, true)};
        objects.push_back(placedGroup(dialogPlaceName(b.name), 5, b.landscape, b.portrait, {look}));
    }
    return commentedScene("The main menu: sky, hill and flag, water, title, version, buttons and the social button",
                          writeScene(objects));
}

std::string mainMenuLayout()
{
    std::string out = "-- The main menu \"MainMenu\": the scene widget of \"" + std::string(kMenuScene) +
                      "\" and its buttons,\n-- each running a command of the menu (made by tools/scene_maker).\n";
    out += "MainMenu = {\n  id = \"MainMenu\",\n  class = \"UISceneNode\",\n  scene = \"" + std::string(kMenuScene) +
           "\",\n";
    out += layoutIdleState("MainMenu", "  ");
    out += "  childs = {\n";
    // Each button is hit on its place node, which holds the button's look.
    for (const MenuButton& b : menuButtons()) {
        const std::string name = b.name;
        out += "    { id = \"" + name + "\", class = \"UIButton\", childs = {\n";
        // The place groups are top-level objects of the scene, so the path goes straight from the
        // scene's name to the place.
        out += "      { id = \"" + name + "Look\", class = \"UISceneNode\", scene = \"@parent" + kMenuScene + "/" +
               dialogPlaceName(name) + "\",\n";
        out += layoutIdleState(name + "Look", "        ");
        out += "      },\n    } },\n";
    }
    out += "  },\n  events = {\n";
    // The element here must equal the id of the button's widget above.
    for (const MenuButton& b : menuButtons())
        out += "    { element = \"" + std::string(b.name) + "\", slot = \"clicked\", command = \"" + b.command + "\" },\n";
    return out + "  },\n}\n";
}

} // namespace ZKScene
