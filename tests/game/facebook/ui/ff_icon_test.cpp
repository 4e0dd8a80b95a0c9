/*
 * Drives the status icon and judges it in two ways: by counting the draws that reach the test's
 * device with and without it, and by asking its scene which marker is playing. The first test
 * makes the icon over a bare dialog fixture, where it gets no scene; the second makes it over the
 * social fixture, which adds the scene files first.
 */
#include "facebook/ui/ff_icon.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game/facebook/ui/social_ui_fixture.h"
#include "render_system.h"
#include "support/dialog_fixture.h"
#include "support/photo_worker_scope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

bool playing(AE::ISceneNode* scene, const char* marker)
{
    AE::Marker* m = scene->findMarker(marker);
    return m != nullptr && m->isPlaying();
}

// The device's draws of one frame, with or without the icon.
size_t frameDraws(ZKTest::DialogFixture& f, FFIcon* icon)
{
    f.level().device().draws.clear();
    // A frame that did not begin is neither drawn into nor ended, and counts as 0 draws.
    if (!f.level().renderer().beginFrame())
        return 0;
    if (icon != nullptr)
        icon->render();
    f.level().renderer().endFrame();
    return f.level().device().draws.size();
}

// What the icon adds to a frame.
size_t drawsOf(ZKTest::DialogFixture& f, FFIcon& icon)
{
    // The bare frame is counted first, so draws made without the icon cancel out and 0 means the
    // icon drew nothing.
    const size_t without = frameDraws(f, nullptr);
    return frameDraws(f, &icon) - without;
}

TEST(FFIconTest, WithoutItsSceneTheIconNeitherUpdatesNorDraws)
{
    ZKTest::DialogFixture f;
    FFIcon icon;
    EXPECT_EQ(icon.getScene(), nullptr);
    icon.setState(FFIcon::kWait);
    icon.update(0.5f);
    EXPECT_EQ(drawsOf(f, icon), 0u);
    // Asking for kWait does not stick when there is no scene to play it.
    EXPECT_FALSE(icon.isWaiting());
}

TEST(FFIconTest, TheIconRestsHiddenAndTheSessionsNewsLeavesIt)
{
    ZKTest::SocialUiFixture s;
    auto icon = std::make_unique<FFIcon>();
    AE::ISceneNode* scene = icon->getScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(playing(scene, "hide"));
    EXPECT_FALSE(icon->isWaiting());
    icon->update(2.0f);
    EXPECT_EQ(drawsOf(s.f, *icon), 0u) << "hidden: nothing to see";

    // Nothing makes it wait, so neither news switches it.
    s.social->openSession();
    s.post(3);
    EXPECT_FALSE(playing(scene, "suc"));
    EXPECT_FALSE(playing(scene, "failed"));
    EXPECT_FALSE(playing(scene, "wait"));
    icon->update(0.5f);
    EXPECT_EQ(drawsOf(s.f, *icon), 0u) << "still hidden";

    // Its states still play when asked, and a shown icon draws.
    icon->setState(FFIcon::kWait);
    EXPECT_TRUE(playing(scene, "wait"));
    icon->update(0.01f);
    EXPECT_GT(drawsOf(s.f, *icon), 0u);
    icon->setState(7);
    EXPECT_TRUE(playing(scene, "wait")) << "an unknown state changes nothing";
    icon.reset();
}

} // namespace
