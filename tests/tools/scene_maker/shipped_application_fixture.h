#pragma once
// The shipped media under the application's services (UI manager, texts,
// store, dialog manager) and the game-state manager the dialogs and layouts
// lay out by.
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "game_application.h"
#include "game_state_manager.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

namespace ZKTest {

class ShippedApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = new GameApplication();
        states = new GameStateManager();
    }
    void TearDown() override
    {
        delete states;
        testing::internal::CaptureStdout();
        application->shutdown();
        delete application;
        testing::internal::GetCapturedStdout();
        gApplication = nullptr;
        // The application turned the sprite XML cache on for the whole
        // program; the tests after these expect it off.
        AE::setSpriteXmlCacheMode(0);
        AE::SpriteSceneNode::clearXmlCache();
    }

    ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    GameApplication* application = nullptr;
    GameStateManager* states = nullptr;
};

} // namespace ZKTest
