// The shipped limit content: the counter panel's layout and scene, the
// preview with the limit icons, the move warning, the flight sound and the
// texts, as the limit helpers and the move warning use them.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "game_application.h"
#include "game_helpers/limit_helper.h"
#include "game_level/move_warning.h"
#include "sound_system/sound_manager.h"
#include "support/media_root.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A missing node and a node of another type both give "(missing)", so a broken scene shows up as a
// failed comparison instead of a null access.
std::string limitTextOf(AE::ISceneNode* scene, const char* name)
{
    auto* node = dynamic_cast<AE::TextSceneNode*>(scene->findChild(name));
    if (node == nullptr)
        return "(missing)";
    return std::string(node->getText().begin(), node->getText().end());
}

// The whole game's services over the shipped media.
class ShippedLimitContentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the application exists, because starting the game changes this process-wide
        // mode and TearDown has to restore the earlier one.
        cacheMode = AE::getSpriteXmlCacheMode();
        application = new GameApplication();
    }
    void TearDown() override
    {
        // The sprite descriptions read from XML stay cached past the game
        // otherwise.
        AE::SpriteSceneNode::clearXmlCache();
        // The texture manager reports its count as it goes.
        testing::internal::CaptureStdout();
        // The services are shut down while the application object still exists. The global pointer
        // is cleared after the delete so that it does not keep pointing at the freed object.
        application->shutdown();
        delete application;
        testing::internal::GetCapturedStdout();
        gApplication = nullptr;
        // The game turns the sprite cache on for the whole process.
        AE::setSpriteXmlCacheMode(cacheMode);
    }
    // Text nodes in these scenes hold the key itself, so comparing a node's text with a key does
    // not show that the key has a translation; this looks it up and compares the result with the
    // error text.
    bool known(const std::string& key)
    {
        return ZK::TextManager::getInstance()->getText(key) != ZK::TextManager::getErrorText();
    }
    // Every named marker of the scene exists and moves something.
    void expectMarkers(AE::ISceneNode* scene, std::initializer_list<const char*> names)
    {
        // A failed ASSERT here leaves only this helper, not the calling test. The track count
        // catches a marker that exists by name but would play nothing.
        for (const char* name : names) {
            AE::Marker* marker = scene->findMarker(name);
            ASSERT_NE(marker, nullptr) << name;
            EXPECT_GT(marker->getTrackCount(), 0) << name;
        }
    }

    // Being a member, the override is in place before SetUp creates the application and lasts
    // until after TearDown has destroyed it.
    ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    GameApplication* application = nullptr;
    int cacheMode = 0;
};

TEST_F(ShippedLimitContentTest, BothLimitsShowTheirPanelAndPreviewAndPlayTheirIntro)
{
    // The timer starts at 75.9 s and must show "01:15": the fraction is dropped, not rounded up,
    // and 75 is 60 + 15. The icon name serves only as the failure message; the test checks that
    // the node has a sprite, not which one.
    struct Case
    {
        bool moves;
        const char* title;
        const char* previewTitle;
        const char* icon;
        const char* counter;
    } cases[] = {{true, "WINDOW_STROKES", "LIMIT_TITLE_MOVES", "s_steps_levels_times_steps_psd", "20"},
                 {false, "WINDOW_TIME", "LIMIT_TITLE_TIME", "s_time_levels_times_steps_psd", "01:15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<LimitHelper> helper;
        AE::ISceneNode* preview = nullptr;
        if (c.moves) {
            // The preview is fetched through the concrete type before the helper moves into the
            // base-class pointer. It stays a plain pointer, used only while the helper lives.
            auto* moves = new MoveLimitHelper("limit_helper_ui", "LimitHelper", 20, 0.6f);
            preview = moves->getPreviewScene();
            helper.reset(moves);
        } else {
            auto* timer = new TimerHelper("limit_helper_ui", "LimitHelper", 75.9f, 1.0f);
            preview = timer->getPreviewScene();
            helper.reset(timer);
        }
        AE::ISceneNode* panel = helper->getPanelScene();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(limitTextOf(panel, "#title"), c.title);
        EXPECT_TRUE(known(c.title));
        ASSERT_NE(panel->findChild("#widget_center"), nullptr);
        expectMarkers(panel, {"init", "showCounter", "normal", "warning"});

        ASSERT_NE(preview, nullptr);
        auto* icon = dynamic_cast<AE::SpriteSceneNode*>(preview->findChild("#limit_icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->hasSprite()) << c.icon;
        expectMarkers(preview, {"init"});

        // The position is set before restart, which begins the intro that the loop below steps
        // through.
        helper->setPosition(ZK::Vector2(400, 300));
        helper->restart();
        EXPECT_EQ(limitTextOf(preview, "#limit_title"), c.previewTitle);
        EXPECT_TRUE(known(c.previewTitle));
        float seconds = 0.0f;
        // Stops at the first step on which the counter shows its value; a counter that never gets
        // there ends the loop after about 5 s and fails the comparison below.
        while (seconds < 5.0f && limitTextOf(panel, "#textNode") != c.counter) {
            helper->update(0.05f);
            seconds += 0.05f;
        }
        EXPECT_EQ(limitTextOf(panel, "#textNode"), c.counter);
        // Eight steps of 0.05 s make 0.40 s, so the counter may show its value on the ninth step
        // at the earliest.
        EXPECT_GT(seconds, 0.41f) << "the preview shows, then flies";
        EXPECT_LT(seconds, 3.0f);
        EXPECT_FALSE(preview->isVisible());
    }
}

TEST_F(ShippedLimitContentTest, TheMoveWarningCountsFiveToZeroAndTheFlightSoundLoads)
{
    MoveWarning warning;
    ASSERT_NE(warning.getScene(), nullptr);
    expectMarkers(warning.getScene(), {"0", "1", "2", "3", "4", "5"});
    // The nodes "#n0" to "#n5" must each show their own digit, so a swapped pair would be caught
    // as well.
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(limitTextOf(warning.getScene(), ("#n" + std::to_string(n)).c_str()), std::to_string(n));

    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    const SoundDescription flight("flight_silver_star_the_level_sound", 1, 1.0f, false, 0);
    // An id of 0 means that no loaded resource could be retained, and only then is the sound
    // loaded. Whichever way the id was obtained, the single release below gives it back.
    unsigned id = sounds->retainResource(flight);
    if (id == 0)
        id = sounds->loadResource(flight);
    EXPECT_NE(id, 0u);
    sounds->releaseResource(id);
}

} // namespace
