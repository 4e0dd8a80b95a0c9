/*
 * Runs a MoveWarning beside a MoveLimitHelper and reads from the warning's scene which numbered
 * markers start as the moves run out. The fixture first registers small written scenes and a
 * layout under the ids both objects load, so it must do so before either is constructed. Each test
 * then spends moves on the helper, updates the warning and collects the names of the playing
 * markers, which makes the order of the warnings a plain string.
 */
#include "game_level/move_warning.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "file_system.h"
#include "game_helpers/limit_helper.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZKTest::SceneObject;
using ZKTest::visibleParameters;

SceneObject textObject(const std::string& name)
{
    // Both keyframes carry the same parameters, so the text stays visible and unchanged from 0 to
    // 24; the parameters must be set before the frames copy them.
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = visibleParameters();
    o.frames = {{0, o.parameters}, {24, o.parameters}};
    return o;
}

// Markers "0" to "6", each playing one frame of "flash".
std::string warningScene()
{
    std::string markers;
    for (int i = 0; i <= 6; ++i)
        markers += "<m name=\"" + std::to_string(i) + "\"><playList name=\"flash\" from=\"0\" to=\"1\"/></m>";
    return ZKTest::writeScene({textObject("flash")}, markers);
}

// The table's name is the second argument of each helper's constructor, and its scene id is the
// one SetUp registers for the panel.
const char* const kLayout = "LimitHelper = { id = \"limits\", class = \"UIWidget\", childs = {\n"
                            "  { id = \"scene\", class = \"UISceneNode\", scene = \"limit_panel_xml\" } } }\n";

class MoveWarningTest : public testing::Test
{
protected:
    void SetUp() override
    {
        f.addFile("move_warning_xml", "move_warning.xml", warningScene());
        f.addFile("limit_helper_ui", "limit_helper.lua", kLayout);
        f.addFile("limit_panel_xml", "limit_panel.xml",
                  ZKTest::writeScene({textObject("flash"), textObject("#textNode"), textObject("#widget_center")}));
        // No preview: the intro's flight starts at once.
        ZK::FileSystem::getInstance()->setFileLocation("limit_preview_xml", "/no_such_preview.xml", "default");
    }

    // The names of the warning's markers that play; each is stopped, so a
    // later play shows again.
    static std::string playing(AE::ISceneNode* scene)
    {
        std::string names;
        // Marker "6" is looked at too, so that a warning played at six moves would show in the
        // result. The scene and all seven markers must exist, as neither is checked for null.
        for (int i = 0; i <= 6; ++i) {
            AE::Marker* marker = scene->getMarker(std::to_string(i));
            if (marker->isPlaying())
                names += std::to_string(i);
            marker->stop(true);
        }
        return names;
    }
    static void finishIntro(MoveLimitHelper& helper)
    {
        // Gives up after 20 steps of 0.05, one second in all, without reporting it.
        for (int i = 0; i < 20 && helper.getIntroState() != 2; ++i)
            helper.update(0.05f);
    }

    ZKTest::LevelFixture f;
};

TEST_F(MoveWarningTest, TheLastFiveMovesPlayTheirMarkersOnceAndMoreMovesStartTheCountAgain)
{
    MoveWarning warning;
    ASSERT_NE(warning.getScene(), nullptr);
    EXPECT_EQ(warning.getCount(), -1);
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 20, 0.6f);
    warning.setLimitHelper(&helper);
    EXPECT_EQ(warning.getCount(), 20) << "the pending moves count";
    helper.restart();
    finishIntro(helper);

    std::string played;
    // Nineteen moves take the count from 20 to 1, so marker "0" is not reached here. The second
    // update sees an unchanged count and must leave the started marker playing.
    for (int move = 0; move < 19; ++move) {
        helper.consume();
        warning.update(0.0f);
        warning.update(0.0f);
        played += playing(warning.getScene());
    }
    EXPECT_EQ(played, "54321");

    // Five more at one left: six is above five, so nothing plays until the
    // count falls to five again.
    helper.addMoves(5);
    warning.update(0.0f);
    EXPECT_EQ(playing(warning.getScene()), "");
    finishIntro(helper);
    warning.update(0.0f);
    EXPECT_EQ(playing(warning.getScene()), "");
    played.clear();
    // From six left, the six moves bring the count to 5, 4, 3, 2, 1 and 0, so this time "0" plays
    // as well.
    for (int move = 0; move < 6; ++move) {
        helper.consume();
        warning.update(0.0f);
        played += playing(warning.getScene());
    }
    EXPECT_EQ(played, "543210");
}

TEST_F(MoveWarningTest, AttachingAtFewMovesPlaysNothingForThem)
{
    MoveWarning warning;
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 3, 0.6f);
    helper.restart();
    finishIntro(helper);
    // Attached with three left, the warning takes three as its starting count; only the drop to
    // two plays a marker.
    warning.setLimitHelper(&helper);
    warning.update(0.0f);
    EXPECT_EQ(playing(warning.getScene()), "");
    helper.consume();
    warning.update(0.0f);
    EXPECT_EQ(playing(warning.getScene()), "2");
}

TEST_F(MoveWarningTest, WithoutAHelperOrWithoutItsSceneNothingPlays)
{
    MoveWarning warning;
    warning.setLimitHelper(nullptr);
    for (int i = 0; i < 10; ++i)
        warning.update(0.1f);
    EXPECT_EQ(playing(warning.getScene()), "");
    EXPECT_EQ(warning.getCount(), -1);

    // The first warning has already loaded its scene; only the one constructed after this finds no
    // file.
    ZK::FileSystem::getInstance()->setFileLocation("move_warning_xml", "/no_such_warning.xml", "default");
    MoveWarning bare;
    EXPECT_EQ(bare.getScene(), nullptr);
    MoveLimitHelper helper("limit_helper_ui", "LimitHelper", 2, 0.6f);
    bare.setLimitHelper(&helper);
    helper.consume();
    // Nothing is asserted after this: the test passes if updating and rendering without a scene
    // get through.
    bare.update(0.1f);
    bare.render();
}

} // namespace
