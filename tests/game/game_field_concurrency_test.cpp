#include "game_field.h"

#include "chip.h"
#include "function.h"
#include "game_field_renderer.h"
#include "job_manager.h"
#include "particle_fx.h"
#include "particle_system.h"

#include "support/field_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ZKTest::FieldFixture;

// What a level's loading job does with the field: builds it and loads the
// level, while the main thread goes on with its frames.
struct FieldLoader
{
    GameLevel* level = nullptr;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> renderer;
    bool loaded = false;

    void run()
    {
        field = std::make_unique<GameField>(level);
        renderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        field->setRenderer(renderer.get());
        renderer->setPosition(100.0f, 200.0f);
        loaded = field->loadLevel("test_level_lua");
    }
};

TEST(GameFieldConcurrencyTest, FieldBuiltOnALoadingJobPlaysOnTheMainThread)
{
    FieldFixture::Options options;
    options.buildField = false;
    FieldFixture f(options);
    f.addFile("test_level_lua", "levels/test_level.lua",
              "GameField = { Grid = { Cells = { {PosX = 2, PosY = 3, Solidity = 0} } },"
              "  AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' },"
              "  Chips = { {Type = 'Wall', PosX = 1, PosY = 4}, {Type = 'Simple_G', PosX = 4, PosY = 1} } }\n");
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();

    FieldLoader loader;
    loader.level = &f.level();
    ZK::Job job(new ZK::Function<FieldLoader>(&loader, &FieldLoader::run));
    job.start();
    // The main thread's frames meanwhile: the particle system's layers and an
    // effect of its own taken, played and given back.
    int frames = 0;
    while (job.isRunning() || frames < 3) {
        particles->updateLayers(FieldFixture::kStep);
        ZK::ParticleFX* effect = particles->createParticleFX("hint_fx", true);
        effect->update(FieldFixture::kStep);
        particles->releaseParticleFX(effect);
        ++frames;
    }
    ASSERT_TRUE(loader.loaded);

    GameField& field = *loader.field;
    for (int i = 0; i < 600 && field.hasEmptyOrFallingCells(); ++i) {
        field.update(FieldFixture::kStep);
        // A tile break now and then, played out by the particle layers.
        if (i % 10 == 0)
            loader.renderer->spawnTileBreak(field.cellToScreen(ZK::Vector2(1.0f, 1.0f)), 1);
        particles->updateLayers(FieldFixture::kStep);
    }
    EXPECT_FALSE(field.hasEmptyOrFallingCells());
    EXPECT_EQ(f.mode().count("beginLevel"), 1);
    EXPECT_EQ(f.mode().count("loadLevel"), 1);
    loader.field.reset();
    loader.renderer.reset();
}

} // namespace
