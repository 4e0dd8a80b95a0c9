#pragma once
// The game's own media over the game-state manager: the media root set to
// the shipped folder, the log, the file system with the shipped locations
// and the configuration. A test adds the services its content needs after
// SetUp and lets them go before TearDown.
#include "animationeditor/spritescenenode.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "game/game_state_fixture.h"
#include "log_system.h"
#include "sound_system/sound_manager.h"
#include "ui/text_manager.h"
#include "support/media_root.h"

#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

class ShippedMediaTest : public GameStateTest
{
protected:
    void SetUp() override
    {
        GameStateTest::SetUp();
        media = std::make_unique<MediaRootOverride>(ZK_MEDIA_DIR);
        logs = std::make_unique<ZK::LogSystem>();
        // The logo state reads the shipped logo list through the loaders'
        // scratch block when a manager is made.
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        files = std::make_unique<ZK::FileSystem>();
        configuration = std::make_unique<ZK::ConfigManager>();
        files->loadLocations();
    }
    void TearDown() override
    {
        AE::SpriteSceneNode::clearXmlCache();
        configuration.reset();
        files.reset();
        allocators.reset();
        logs.reset();
        media.reset();
        GameStateTest::TearDown();
    }

    std::unique_ptr<MediaRootOverride> media;
    std::unique_ptr<ZK::LogSystem> logs;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::ConfigManager> configuration;
};

// The shipped media over the game-state manager with the strings loaded and
// a sound manager on the null device; scenes loaded through `load` go with
// the test.
class ShippedScenesTest : public ShippedMediaTest
{
protected:
    void SetUp() override
    {
        ShippedMediaTest::SetUp();
        texts = std::make_unique<ZK::TextManager>();
        texts->load();
        sounds = std::make_unique<ZK::SoundManager>();
        makeManager();
    }
    void TearDown() override
    {
        for (AE::ISceneNode* scene : scenes)
            delete scene;
        scenes.clear();
        manager.reset();
        sounds.reset();
        texts.reset();
        ShippedMediaTest::TearDown();
    }

    AE::ISceneNode* load(const std::string& id)
    {
        AE::ISceneNode* scene = AE::ISceneNode::loadScene(id.c_str());
        if (scene != nullptr)
            scenes.push_back(scene);
        return scene;
    }

    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<ZK::SoundManager> sounds;
    std::vector<AE::ISceneNode*> scenes;
};

} // namespace ZKTest
