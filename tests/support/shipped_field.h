#pragma once
// A game field over the shipped content, headless: the shipped media as the
// media root, the engine services a level's field needs, the shipped chips,
// a test level driven by a recording mode, and the field and its renderer
// made for that level. Shipped levels load into it and settle as in the game.
#include "behavior.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "file_system.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "log_system.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "support/media_root.h"
#include "support/recording_mode.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZKTest {

class ShippedField : public ::testing::Test
{
protected:
    ShippedField()
    {
        files.loadLocations();
        ChipManager::createInstance();
        field = std::make_unique<GameField>(&level);
        renderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        field->setRenderer(renderer.get());
        level.setField(field.get());
        level.setMode(&mode);
    }

    ~ShippedField() override
    {
        level.setMode(nullptr);
        level.setField(nullptr);
        renderer->getEffectList()->clear();
        field.reset();
        renderer.reset();
        ChipManager::destroyInstance();
        // The shipped chips registered their behaviours' prototypes.
        clearBehaviorPrototypes();
        ChipSelector::clearRegistry();
    }

    // Loads the shipped level (as "level_1_lua") and lets its chips fly in
    // and settle.
    void loadShippedLevel(const std::string& resourceId)
    {
        ASSERT_TRUE(field->loadLevel(resourceId));
        settle();
    }

    // Runs the field until its chips have flown in and settled.
    void settle()
    {
        for (int i = 0; i < 3000 && !(field->hasBegun() && !field->isFalling() && !field->hasEmptyOrFallingCells());
             ++i)
            field->update(FieldFixture::kStep);
        ASSERT_TRUE(field->hasBegun());
    }

    const MediaRootOverride media{ZK_MEDIA_DIR};
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    ZK::SoundManager sound;
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    RecordingMode mode;
    GameLevelForTests level;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> renderer;
};

} // namespace ZKTest
