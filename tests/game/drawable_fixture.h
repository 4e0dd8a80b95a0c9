#pragma once
// Chip prototypes whose drawables draw: the chip content of the test's own
// (file system, sound manager, chip manager) with the sprite and scene
// services over the recording device, textures made in memory by name, and
// a draw queue that records what the behaviours queue and draws it in the
// order the field renderer would.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "drawable.h"
#include "engine_allocators.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/chip_content.h"
#include "support/recording_render_device.h"
#include "support/scene_writer.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// Records the queued drawables; `drawAll` draws them sorted by layer (ties
// in queue order) and empties the queue.
class RecordingDrawQueue : public DrawableQueue
{
public:
    struct Placed
    {
        Drawable* drawable;
        float x, y;
    };
    void addDrawable(Drawable* drawable, float x, float y) override { placed.push_back({drawable, x, y}); }
    void drawAll(const FieldDrawContext& context)
    {
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.drawable->getLayer() < b.drawable->getLayer(); });
        for (const Placed& p : placed)
            p.drawable->draw(&context, static_cast<int>(p.x), static_cast<int>(p.y));
        placed.clear();
    }
    std::vector<Placed> placed;
};

class DrawableFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        settings.designWidth = 80;
        settings.designHeight = 48;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        content = std::make_unique<ChipContent>();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
    }
    void TearDown() override
    {
        renderer->clearRenderData();
        // Chips and prototypes give their sprites back before the managers go.
        content.reset();
        sprites.reset();
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        renderer.reset();
        allocators.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    // A white RGBA texture found by its name; its device handle is returned.
    unsigned texture(const std::string& name, int w = 8, int h = 8)
    {
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, w, h,
                                std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 255), name, "default");
        textures->processUploads();
        const unsigned handle = device.nextHandle - 1;
        textureNames[handle] = name;
        return handle;
    }

    // A content file of package "default" under its resource id.
    void addFile(const std::string& id, const std::string& file, const std::string& text)
    {
        content->root().write(file, text);
        ZK::FileSystem::getInstance()->setFileLocation(id, "/" + file, "default");
    }

    // A scene of one plain node "dot" whose markers (each playing the node
    // over a long stretch) are named in `markers`.
    void addScene(const std::string& id, const std::vector<std::string>& markers)
    {
        SceneObject dot;
        dot.name = "dot";
        dot.parameters = visibleParameters();
        dot.frames = {{0, visibleParameters()}, {600, visibleParameters(5, 5)}};
        std::string list;
        for (const std::string& m : markers)
            list += "<m name=\"" + m + "\"><playList name=\"dot\" from=\"0\" to=\"600\"/></m>";
        addFile(id, id + ".xml", writeScene({dot}, list));
    }

    static bool isPlaying(AE::ISceneNode* scene, const std::string& marker)
    {
        AE::Marker* m = scene->findMarker(marker);
        return m != nullptr && m->isPlaying();
    }

    // Runs `draws` inside a frame and returns the names of the textures the
    // device drew with, in order.
    template <class F>
    std::vector<std::string> drawnTextures(F&& draws)
    {
        EXPECT_TRUE(renderer->beginFrame());
        device.draws.clear();
        draws();
        renderer->flush();
        std::vector<std::string> out;
        for (const auto& d : device.draws) {
            const auto it = textureNames.find(d.texture);
            out.push_back(it != textureNames.end() ? it->second : "?");
        }
        renderer->endFrame();
        return out;
    }

    ZK::ScreenFitSettings settings;
    RecordingRenderDevice device;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ChipContent> content;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    std::map<unsigned, std::string> textureNames;
};

} // namespace ZKTest
