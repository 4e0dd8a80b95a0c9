// One frame of the main menu's soft pictures: a flag swaying in the wind
// (16 x 8 quads) and a strip of waving water (32 x 1), updated and drawn
// through the scene tree on a device that only takes the vertices: the
// engine's and the game's CPU cost per frame.
#include "engine_allocators.h"
#include "file_system.h"
#include "game/mesh_anim/mesh_source.h"
#include "mesh_anim/mesh_scene_node.h"
#include "null_render_device.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "support/scene_writer.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Holds the services and a scene tree with the two mesh nodes. The renderer is handed the address
// of `device` and the screen fit override that of `settings`, so both members must outlive their
// use.
struct MeshScene
{
    MeshScene()
    {
        settings.designWidth = 1024;
        settings.designHeight = 768;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        allocators.initialize();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        // 512 x 512 pixels of four bytes make 1,048,576 bytes, all 255. Both sprites name this one
        // picture, so it is created before they are.
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 512, 512,
                                std::vector<unsigned char>(512 * 512 * 4, 255), "menu_pic", "default");
        textures->processUploads();
        root.write("menu_sprites.lua",
                   ZKTest::spriteDescriptionLua({ZKTest::SpriteTable{"s_flag", "menu_pic", {0, 0, 300, 200}, {}},
                                                 ZKTest::SpriteTable{"s_water", "menu_pic", {0, 256, 512, 320}, {}}}));
        files.setFileLocation("menu_sprites", "/menu_sprites.lua", "default");

        scene = std::make_unique<AE::ISceneNode>();
        add("#mesh:flag", "s_flag", {"#segments:16,8", "#transformer:Wind", "#fixedTopEdge", "#stiffness:0.8"}, 600,
            80);
        add("#mesh:water", "s_water", {"#segments:32,1", "#transformer:Water", "#location:0"}, 0, 640);
        // The step of zero runs the tree once without advancing time. `setupMeshNodes` then gets
        // the root, so both nodes must have been added by now.
        scene->update(0.0f);
        setupMeshNodes(scene.get());
    }
    ~MeshScene()
    {
        // The scene goes first, while the services its nodes were built on still exist. The
        // renderer drops its render data before the sprites and textures go, and the override is
        // cleared before `settings` dies.
        scene.reset();
        renderer->clearRenderData();
        sprites.reset();
        textures.reset();
        renderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
    // Takes the name before the table, while the helper wants the table first. Both are plain
    // strings, so a swap would still compile.
    void add(const char* name, const char* table, std::initializer_list<const char*> markers, float x, float y)
    {
        ZKTest::addSpriteWithMarkers(scene.get(), "menu_sprites", table, name, markers, x, y);
    }
    void frame()
    {
        // The step is fixed, so the animation advances equally per frame however fast the machine
        // is.
        scene->update(1.0f / 60.0f);
        renderer->beginFrame();
        scene->renderTree();
        renderer->endFrame();
    }

    ZKTest::TempMediaRoot root;
    ZK::FileSystem files;
    ZK::EngineAllocators allocators;
    NullRenderDevice device{1024, 768};
    ZK::ScreenFitSettings settings;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    std::unique_ptr<AE::ISceneNode> scene;
};

void BM_MenuMeshFrame(benchmark::State& state)
{
    MeshScene menu;
    // One untimed frame keeps first-frame work out of the measurement.
    menu.frame();
    for (auto _ : state)
        menu.frame();
    // Worked out by hand from the `#segments` markers: (128 + 32) quads of 4 vertices give 640.
    // Change it together with the markers.
    state.counters["vertices"] = (16 * 8 + 32) * 4;
}
BENCHMARK(BM_MenuMeshFrame)->Unit(benchmark::kMicrosecond);

} // namespace
