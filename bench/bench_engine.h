#pragma once
// The engine under the level benchmarks: the shipped media copied into a
// folder of its own (a benchmark writes its level beside it) and the engine
// services in the application's order, up to the render system, which the
// benchmark starts on its device.
#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "object_factory.h"
#include "particle_system.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace ZKBench {

struct BenchEngine
{
    // `levelId` is the resource id of the level file at `levelPath` below the
    // media root.
    BenchEngine(const std::string& levelId, const std::string& levelPath)
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::filesystem::copy(ZK_MEDIA_DIR, root.path(), std::filesystem::copy_options::recursive);
        log = std::make_unique<ZK::LogSystem>();
        files = std::make_unique<ZK::FileSystem>();
        configuration = std::make_unique<ZK::ConfigManager>();
        files->loadLocations();
        files->setFileLocation(levelId, levelPath, "default");
        sound = std::make_unique<ZK::SoundManager>();
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        particles->setUpdateEnabled(false);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderSystem = std::make_unique<ZK::RenderSystem>(nullptr);
    }

    void startRendering(ZK::Platform::RenderDevice* device)
    {
        renderSystem->initialize(device);
        renderSystem->setDistortionEnabled(true);
    }

    // Clears the render data and lets the drawing services go, once the
    // benchmark's own field and helpers have gone; the rest go with this.
    void stopRendering()
    {
        renderSystem->clearRenderData();
        particles.reset();
        sprites.reset();
        textures.reset();
        renderSystem.reset();
    }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::LogSystem> log;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::ConfigManager> configuration;
    std::unique_ptr<ZK::SoundManager> sound;
    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderSystem;
};

// Reads each resource of `ids` (package "default") whole through the file
// system: the floor under a load that also parses them. Returns the first id
// that does not open, or null.
template <std::size_t N>
const char* readFilesWhole(const char* const (&ids)[N])
{
    for (const char* id : ids) {
        std::unique_ptr<ZK::File> file(ZK::FileSystem::getInstance()->open(id, "default"));
        if (file == nullptr)
            return id;
        char* bytes = ZK::readWholeFile(file.get());
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
    return nullptr;
}

} // namespace ZKBench
