// The limit's developer key: releasing 'M' grants five more moves.
#include "game_helpers/limit_helper.h"

#include "file_system.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::SceneObject;

SceneObject textObject(const std::string& name)
{
    // The single frame, at time 0, repeats the object's own parameters, so the text has no second
    // key to move towards.
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = ZKTest::visibleParameters();
    o.frames = {{0, o.parameters}};
    return o;
}

TEST(LimitHelperCheatsTest, ReleasingMGrantsFiveMovesThroughTheIntro)
{
    ZKTest::LevelFixture f;
    f.addFile("limit_helper_ui", "limit_helper.lua",
              "LimitHelper = { id = \"limits\", class = \"UIWidget\", childs = {\n"
              "  { id = \"scene\", class = \"UISceneNode\", scene = \"limit_panel_xml\" } } }\n");
    f.addFile("limit_panel_xml", "limit_panel.xml", ZKTest::writeScene({textObject("#textNode")}));
    // No preview: the flight starts at once.
    ZK::FileSystem::getInstance()->setFileLocation("limit_preview_xml", "/no_such_preview.xml", "default");
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 3, 0.6f);
    helper.restart();
    // The half-second step brings the helper to its three starting moves, the baseline for the sum
    // below.
    helper.update(0.5f);
    ASSERT_EQ(helper.getMovesLeft(), 3);

    f.input({ZKTest::key(true, SDL_SCANCODE_M, SDLK_m)});
    // A step of zero seconds reads the key without letting time pass, so a grant can be seen while
    // it is still pending.
    helper.update(0.0f);
    EXPECT_EQ(helper.getPendingMoves(), 0) << "held, not released";
    f.input({ZKTest::key(false, SDL_SCANCODE_M, SDLK_m)});
    helper.update(0.0f);
    EXPECT_EQ(helper.getPendingMoves(), 5);
    // The release is replaced by an empty input, so this step only passes time: the five pending
    // moves join the three left, giving 8 and leaving 0 pending.
    f.input({});
    helper.update(0.5f);
    EXPECT_EQ(helper.getMovesLeft(), 8);
    EXPECT_EQ(helper.getPendingMoves(), 0);
}

} // namespace
