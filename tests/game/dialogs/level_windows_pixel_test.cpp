// The level's start and win dialogs on the OpenGL layer: the start dialog's
// first goal panel shows the goal's picture where its "#icon" place stands,
// and the win dialog draws its reward once counted.
#include "animationeditor/scenenode.h"
#include "dialogs/play_level_window.h"
#include "dialogs/win_level_window.h"
#include "game/dialogs/dialog_pixel_fixture.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZKTest::DialogScene;
using ZKTest::SceneObject;

// Builds a bare node of the given type. Both scales are set before the frame is written, because
// frame 0 holds a copy of the parameters and a scale set later would be missing from it. A scale
// of 0.5 is written as "0.500000".
SceneObject placedAt(const std::string& type, const std::string& name, float x, float y, float scale = 1.0f)
{
    SceneObject o;
    o.type = type;
    o.name = name;
    o.parameters = ZKTest::withAttribute(ZKTest::visibleParameters(x, y), "scaleX", std::to_string(scale));
    o.parameters = ZKTest::withAttribute(o.parameters, "scaleY", std::to_string(scale));
    o.frames = {{0, o.parameters}};
    return o;
}

// A text of the test font in a box of w x h at (x, y), aligned left and top.
SceneObject textAt(const std::string& name, float x, float y, float w, float h)
{
    SceneObject o = placedAt("Text", name, x, y);
    o.filename = "pixel_fnt";
    for (const auto& [key, value] : ZKTest::XmlAttributes{{"Text", ""},
                                                          {"WordWrap", "0"},
                                                          {"Clipping", "0"},
                                                          {"LocaleEnable", "0"},
                                                          {"PixelPrec", "1"},
                                                          {"XCoeff", "0"},
                                                          {"YCoeff", "0"},
                                                          {"HAlign", "0"},
                                                          {"VAlign", "0"},
                                                          {"TextAreaX", std::to_string(w)},
                                                          {"TextAreaY", std::to_string(h)}})
        o.parameters = ZKTest::withAttribute(o.parameters, key, value);
    // Written again because placedAt has already filled the frame with parameters that lack the
    // text attributes added above.
    o.frames = {{0, o.parameters}};
    return o;
}

// Draws the dialogs from tiny scenes and reads the pixels back. SetUp registers the font and the
// dialogs that the level dialogs own. A test then adds its own dialog's files, makes the level,
// creates the window, hands it the level and steps until it is shown before it draws a frame. The
// window is given a plain pointer, so the fixture has to keep the level alive.
class LevelWindowsPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void SetUp() override
    {
        DialogPixelTest::SetUp();
        texts->setText("FALLING_TARGET", u"%d");
        // A font whose digits are white blocks of 4 x 6 pixels.
        image("pixel_font", 48, 6, [](int, int) { return std::array<unsigned char, 4>{255, 255, 255, 255}; });
        // The space takes the first cell and digit d the cell at x = 4 + 4d, so 2 becomes {50, 12,
        // 0, 4, 6} and 9 ends at x = 44, within the 48 pixels of the image. The list stays open
        // here and gets its closing brace when the font file is written.
        std::string chars = "{ {32, 0, 0, 4, 6}";
        for (int digit = 0; digit < 10; ++digit)
            chars += ", {" + std::to_string(48 + digit) + ", " + std::to_string(4 + 4 * digit) + ", 0, 4, 6}";
        f.addFile("pixel_fnt", "pixel_font.lua", "Image = \"pixel_font\"\nCharList = " + chars + " }\n");
        // The passive bonus's description the start dialog owns.
        addDialog("info_passive_bonus_window_ui", "InfoPassiveBonusWindow", {}, "");
        // The status dialog each level dialog owns.
        addDialog("facebook_message_wnd_ui", "FacebookMessageWnd", {}, "");
    }
    void TearDown() override
    {
        // The dialogs go first, as they were handed a plain pointer to the level. All of this has
        // to happen before the base tears down, since the members would otherwise live on until
        // after TearDown returns.
        win.reset();
        play.reset();
        level.reset();
        DialogPixelTest::TearDown();
    }

    // A dialog of the given parts at the design origin, with `markers` after
    // "init", "show" and "hide".
    void addDialog(const std::string& uiScript, const std::string& table, std::vector<SceneObject> parts,
                   const std::string& markers)
    {
        DialogScene scene;
        scene.panel = at0(placedAt("Node", "panel", 0, 0));
        for (SceneObject& part : parts)
            scene.texts.push_back(at0(std::move(part)));
        std::string xml = ZKTest::dialogSceneXml(scene);
        // Puts the extra markers just before the last closing tag, so they follow the ones already
        // in the scene. The text must contain that tag: without it rfind gives npos and insert
        // throws.
        xml.insert(xml.rfind("</markers>"), markers);
        // The scene's id is derived from the script's, so "win_level_window_ui" gives
        // "win_level_window_ui_scene_xml". The layout is written with the same id, which ties the
        // two files together.
        const std::string sceneId = uiScript + "_scene_xml";
        f.addFile(sceneId, "scenes/" + sceneId + ".xml", xml);
        f.addFile(uiScript, "ui/" + uiScript + ".lua", ZKTest::dialogLayoutLua(table, sceneId, scene));
    }

    void makeLevel(const std::string& fileText)
    {
        f.addFile("pixel_level_lua", "levels/pixel_level.lua", fileText);
        // The entry names the level file without its "_lua" ending: "pixel_level" stands for the
        // id "pixel_level_lua" registered above.
        f.addFile("entry_lua", "levels/entry.lua", "Entry = { file = \"pixel_level\", title = \"7\" }\n");
        ZK::LuaScript script;
        ASSERT_TRUE(script.load("entry_lua", "default"));
        ASSERT_TRUE(script.openTable("Entry"));
        level = std::make_unique<LevelInfo>(script, nullptr, "");
    }

    // The lit pixels of a workspace box.
    int litIn(int x0, int y0, int x1, int y1) const
    {
        // The box is half open: 8, 8, 56, 16 covers x 8 to 55 and y 8 to 15. Reading red alone is
        // enough for white digits, and the threshold of 128 still counts them when they are a
        // little short of opaque.
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += ws(x, y).r > 128 ? 1 : 0;
        return lit;
    }

    std::unique_ptr<LevelInfo> level;
    std::unique_ptr<PlayLevelWindow> play;
    std::unique_ptr<WinLevelWindow> win;
};

TEST_F(LevelWindowsPixelTest, TheFirstGoalPanelShowsTheGoalsPictureAtItsIconPlace)
{
    image("goal_red", 16, 16, [](int, int) { return std::array<unsigned char, 4>{255, 0, 0, 255}; });
    f.addFile("targets_sprites", "targets.lua", "s_falling_ui_p_psd = { Image0 = \"goal_red\" }\n");
    // Panel 1 at (8, 8) with its icon place 4 pixels in at half size; panel
    // 2 further right.
    SceneObject first = placedAt("Node", "#target1", 8, 8);
    // The icon place lands at 8 + 4 = 12 in both directions, so the 16-pixel picture at half size
    // covers 12 to 19.
    first.children = {placedAt("Node", "#icon", 4, 4, 0.5f), placedAt("Node", "#text", 0, 0)};
    SceneObject second = placedAt("Node", "#target2", 40, 8);
    second.children = {placedAt("Node", "#icon", 4, 4, 0.5f), placedAt("Node", "#text", 0, 0)};
    addDialog("play_level_window_ui", "PlayLevelWindow", {first, second, placedAt("Node", "#score_target_text", 0, 0)},
              "");
    // A single goal for two panels: the first has something to show and the second must be hidden.
    makeLevel("GameField = { LevelGoals = { 3 }, TargetChips = 2 }\n");
    play = std::make_unique<PlayLevelWindow>();
    play->setLevel(level.get(), false);
    stepUntil([&] { return play->getState() == DialogWindow::kShown; });
    frame([&] { ui->render(); });

    struct Probe
    {
        // The points lie just inside and just outside the square from 12 to 19. The one at (45,
        // 13) falls where the second panel's picture would start, 40 + 4 = 44 across and 12 down,
        // so a panel left visible would be caught there.
        int x, y;
        ZKTest::Rgb want;
        const char* what;
    } probes[] = {
        {12, 12, {255, 0, 0}, "the picture's top left at the icon place"},
        {19, 19, {255, 0, 0}, "its bottom right at half size"},
        {21, 21, {0, 0, 0}, "past the half-size picture"},
        {11, 11, {0, 0, 0}, "before the icon place"},
        {45, 13, {0, 0, 0}, "the second panel is hidden"},
    };
    // The dialog's fade-in ends a little short of opaque (red 243).
    for (const Probe& p : probes)
        expectNear(ws(p.x, p.y), p.want, 16, p.what);
}

TEST_F(LevelWindowsPixelTest, TheWinDialogDrawsItsRewardOnceCounted)
{
    // The loop includes 3 and so writes four markers, stars0 to stars3.
    std::string stars;
    for (int i = 0; i <= 3; ++i)
        stars += ZKTest::markerElement("stars" + std::to_string(i));
    addDialog("win_level_window_ui", "WinLevelWindow", {textAt("#money", 8, 8, 48, 8), textAt("#score", 8, 30, 48, 8)},
              stars);
    makeLevel("GameField = { }\n");
    win = std::make_unique<WinLevelWindow>();
    win->setResult(level.get(), 0, 25);
    stepUntil([&] { return win->getState() == DialogWindow::kShown; });
    frame([&] { ui->render(); });
    // This count is the measure for the later one, so it has to be above zero: with nothing lit,
    // the doubling check below would also pass on an empty label.
    const int before = litIn(8, 8, 56, 16);
    EXPECT_GT(before, 0) << "the 0 before the count";

    stepUntil([&] { return win->getPhase() == 2; });
    frame([&] { ui->render(); });
    // Every digit is the same solid block, so the lit count tells how many digits there are but
    // not which ones. Comparing with the first count avoids relying on an exact number of pixels.
    const int after = litIn(8, 8, 56, 16);
    EXPECT_EQ(after, 2 * before) << "two digit blocks for 25 where 0 had one";
    // Two digits of 4 pixels starting at x = 8 end before 16, which leaves 4 pixels of room before
    // this box begins.
    EXPECT_EQ(litIn(20, 8, 56, 16), 0) << "nothing past the two digits";
}

} // namespace
