// The goals panel on the OpenGL layer: each goal kind's icon stands where
// the panel's icon place stood, at that place's scale.
#include "game_helpers/goals_helper.h"

#include "lua_script.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using ZKTest::FieldFixture;
using ZKTest::SceneObject;

// A name starting with "#text", or "#score_text" itself, makes a Text node and any other name a
// plain Node. One scale serves both axes, and children give their positions relative to this node.
SceneObject placed(const std::string& name, float x, float y, float scale, std::vector<SceneObject> children = {})
{
    SceneObject o;
    o.type = name.rfind("#text", 0) == 0 || name == "#score_text" ? "Text" : "Node";
    o.name = name;
    o.filename = o.type == "Text" ? "no_fnt" : "";
    o.parameters = ZKTest::withAttribute(ZKTest::visibleParameters(x, y), "scaleX", std::to_string(scale));
    o.parameters = ZKTest::withAttribute(o.parameters, "scaleY", std::to_string(scale));
    // The frame at 0 takes the parameters as they stand here, so both scales have to be set before
    // it.
    o.frames = {{0, o.parameters}};
    o.children = std::move(children);
    return o;
}

class GoalsPanelPixelTest : public ZKTest::GLRenderTest
{
protected:
    FieldFixture f;
};

TEST_F(GoalsPanelPixelTest, EachKindsIconStandsWhereItsPlaceStoodAtItsScale)
{
    image("icon_red", 16, 16, [](int, int) { return std::array<unsigned char, 4>{255, 0, 0, 255}; });
    image("icon_blue", 16, 16, [](int, int) { return std::array<unsigned char, 4>{0, 0, 255, 255}; });
    // The two goals in play get different colours, so a probe tells which icon was drawn as well
    // as whether one was.
    f.addFile("targets_sprites", "targets.lua",
              "s_tiles_ui_p_psd = { Image0 = \"icon_red\" }\ns_falling_ui_p_psd = { Image0 = \"icon_blue\" }\n"
              "s_walls_ui_p_psd = { Image0 = \"icon_red\" }\n");
    // Goal 1's place at (4, 4) at half size; goal 2's inside its group at
    // (32, 16) + (4, 4), full size.
    const std::vector<SceneObject> objects = {
        placed("goal1", 0, 0, 1, {placed("#icon0", 4, 4, 0.5f), placed("#text0", 0, 0, 1)}),
        placed("goal2", 32, 16, 1, {placed("#icon1", 4, 4, 1), placed("#text1", 0, 0, 1)}),
        placed("#score", 0, 0, 1, {placed("#score_text", 0, 0, 1)}),
    };
    f.addFile("pixel_goals_scene", "scenes/goals.xml", ZKTest::writeScene(objects, ""));
    // Kind 2 takes the first place and kind 3 the second. The Solidity 2 cell gives the tile goal
    // something to count, and TargetChips does so for the falling goal.
    ASSERT_TRUE(f.loadLevel("GameField = { Grid = { Cells = { {PosX = 0, PosY = 1, Solidity = 2} } },"
                            " LevelGoals = { 2, 3 }, TargetChips = 1 }\n"));
    ZK::LuaState state;
    ASSERT_TRUE(state.load("test_level_lua"));

    GoalsHelper goals("pixel_goals_scene");
    goals.readLevel(state);
    goals.startLevel(500);
    // The reset comes last, once the goal kinds are read and the field is loaded.
    goals.reset(&f.field());
    goals.update(0.0f);
    frame([&] { goals.drawOverField(); });

    // At half size the 16 pixel tiles icon covers 4 to 12 on both axes, so 11 is inside and 13
    // outside; unscaled it would reach 20 and colour (13, 13). The falling icon starts at 32 + 4 =
    // 36 across and 16 + 4 = 20 down and ends at 52 and 36; without its group's offset (37, 21)
    // would stay black.
    struct Probe
    {
        int x, y;
        ZKTest::Rgb want;
        const char* what;
    } probes[] = {
        {5, 5, {255, 0, 0}, "tiles icon, top left"},
        {11, 11, {255, 0, 0}, "tiles icon, bottom right at half size"},
        {13, 13, {0, 0, 0}, "past the half-size tiles icon"},
        {3, 3, {0, 0, 0}, "before the tiles icon"},
        {37, 21, {0, 0, 255}, "falling icon, top left"},
        {51, 35, {0, 0, 255}, "falling icon, bottom right at full size"},
        {53, 37, {0, 0, 0}, "past the falling icon"},
    };
    for (const Probe& p : probes)
        expectNear(ws(p.x, p.y), p.want, 8, p.what);
}

} // namespace
