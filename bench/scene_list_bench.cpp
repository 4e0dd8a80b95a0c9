// A scene list of 1,000 rows (each a small scene: a background sprite, a
// "#text:" text in the shipped system font and a "#btn:" sprite button) in a vertical strip kept thrown with inertia, on a
// device that only takes the vertices: the engine's CPU per frame (the list's
// update with the rows' pointer pass, the helper, the scene update and the
// drawing into the batch), against the same number of quads drawn straight
// through the batch. Also the 1,000 addItem calls that fill the list (each
// lays the list out again).
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "config_manager.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "null_render_device.h"
#include "render_data.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/hand_controller.h"
#include "support/media_root.h"
#include "texture_manager.h"
#include "ui/strip_scrolling_helper.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kItems = 1000;
constexpr float kFrame = 1.0f / 60.0f;

AE::SpriteSceneNode* sprite(AE::ISceneNode* parent, const char* name, float x, float y, float w, float h,
                            int stencil)
{
    auto* node = new AE::SpriteSceneNode;
    node->setName(name);
    node->setTexture("bench");
    node->setSize(ZK::Vector2(w, h));
    node->setPosition(ZK::Vector2(x, y));
    node->setStencilMode(stencil);
    parent->addChild(node, true);
    return node;
}

AE::ISceneNode* rowScene()
{
    auto* row = new AE::ISceneNode;
    row->setName("row");
    row->addMarker(new AE::Marker("#size:400/50"));
    sprite(row, "bg", 0, 0, 400, 50, 2);
    auto* text = new AE::TextSceneNode("system_font_fnt", u"");
    text->setName("#text:title");
    text->setPosition(ZK::Vector2(10, 15));
    row->addChild(text, true);
    AE::SpriteSceneNode* button = sprite(row, "#btn:ok", 320, 10, 60, 30, 2);
    for (const char* name : {"regular", "regular>select", "select>pressed", "pressed>select", "select>regular"})
        button->addMarker(new AE::Marker(name));
    return row;
}

// Counts the quads the engine sends.
class CountingDevice : public NullRenderDevice
{
public:
    CountingDevice() : NullRenderDevice(1024, 768) {}
    void drawQuads(const void* v, unsigned n) override
    {
        quads += n / 4;
        NullRenderDevice::drawQuads(v, n);
    }
    long quads = 0;
};

struct Services
{
    Services()
    {
        files = std::make_unique<ZK::FileSystem>();
        config = std::make_unique<ZK::ConfigManager>();
        files->loadLocations();
        settings.designWidth = 1024;
        settings.designHeight = 768;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        fonts = std::make_unique<ZK::UIFontManager>();
        texture = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 16,
                                          std::vector<unsigned char>(16 * 16 * 4, 255), "bench", "default");
        texture->addRef();
        textures->processUploads();
        manager = std::make_unique<ZK::UIManager>();
        controller = new ZKTest::HandController;
        manager->setController(controller);
    }
    ~Services()
    {
        manager.reset();
        renderer->clearRenderData();
        fonts.reset();
        fastSprites.reset();
        sprites.reset();
        textures.reset();
        renderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
        config.reset();
        files.reset();
    }

    // A 400 x 600 masking window with the strip inside it.
    ZK::UISceneList* makeList()
    {
        auto* scene = new AE::ISceneNode;
        scene->setName("scene");
        AE::SpriteSceneNode* mask = sprite(scene, "#mask", 100, 100, 400, 600, 1);
        auto* strip = new AE::ISceneNode;
        strip->setName("#list");
        strip->addMarker(new AE::Marker("#padding:5/5"));
        strip->addMarker(new AE::Marker("#indent:4"));
        strip->addMarker(new AE::Marker("#outside:60"));
        mask->addChild(strip, true);
        scene->update(0.0f);
        auto* list = new ZK::UISceneList("list", scene, ZK::UISceneList::kStrip, true, nullptr);
        list->setScrollingFlags(ZK::UISceneList::kWheelScrolls | ZK::UISceneList::kPointerDrags);
        return list;
    }

    const ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::ConfigManager> config;
    CountingDevice device;
    ZK::ScreenFitSettings settings;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    std::unique_ptr<ZK::UIFontManager> fonts;
    ZK::Texture* texture = nullptr;
    std::unique_ptr<ZK::UIManager> manager;
    ZKTest::HandController* controller = nullptr;
};

// One frame of a two-second cycle: a press beside the buttons, a quick drag
// (up in even cycles, down in odd ones), the release that throws the strip,
// then the pointer resting over the rows while it glides.
void scriptPointer(ZKTest::HandController* controller, int frameIndex)
{
    const int cycle = frameIndex / 120;
    const int step = frameIndex % 120;
    const float direction = cycle % 2 == 0 ? -1.0f : 1.0f;
    const ZK::Vector2 start(250, 400);
    if (step < 2)
        controller->set(start, true);
    else if (step < 6)
        controller->set(start + ZK::Vector2(0, direction * 40.0f * static_cast<float>(step - 1)), true);
    else
        controller->set(ZK::Vector2(450, 300), false);
}

void BM_SceneListThrownFrame(benchmark::State& state)
{
    Services services;
    ZK::UISceneList* list = services.makeList();
    services.manager->addTopLevelWidget(list);
    for (int i = 0; i < kItems; ++i) {
        auto* row = new ZK::UISceneListItem(rowScene(), "");
        row->setText("title", u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        list->addItem(row);
    }
    auto* strip = static_cast<ZK::StripScrollingHelper*>(list->getHelper());
    int frameIndex = 0;
    int gliding = 0;
    services.device.quads = 0;
    for (auto _ : state) {
        scriptPointer(services.controller, frameIndex++);
        list->updateTree(kFrame);
        services.renderer->beginFrame();
        list->render();
        list->clearDrawnMarks();
        services.renderer->flush();
        services.renderer->endFrame();
        gliding += strip->hasInertia() ? 1 : 0;
    }
    state.counters["gliding_share"] = static_cast<double>(gliding) / static_cast<double>(frameIndex);
    state.counters["quads_per_frame"] = static_cast<double>(services.device.quads) / static_cast<double>(frameIndex);
}
BENCHMARK(BM_SceneListThrownFrame)->Unit(benchmark::kMillisecond);

// As many quads as the list draws (two sprites and five glyphs a row, and
// the mask), straight through the batch.
void BM_SameQuadsThroughTheBatch(benchmark::State& state)
{
    Services services;
    std::vector<std::unique_ptr<ZK::RenderData>> items;
    for (int i = 0; i < 7 * kItems + 1; ++i) {
        auto d = std::make_unique<ZK::RenderData>();
        d->vertexBuffer = new ZK::VertexBuffer(4, ZK::kDefaultVertexFormat);
        const float x = static_cast<float>(100 + (i % 7) * 50);
        const float y = static_cast<float>(100 + (i / 7) * 54 % 600);
        d->vertexBuffer->setVertex(0, x, y, 0xFFFFFFFF, 0, 0);
        d->vertexBuffer->setVertex(1, x + 60, y, 0xFFFFFFFF, 1, 0);
        d->vertexBuffer->setVertex(2, x + 60, y + 30, 0xFFFFFFFF, 1, 1);
        d->vertexBuffer->setVertex(3, x, y + 30, 0xFFFFFFFF, 0, 1);
        d->addTexture(services.texture);
        items.push_back(std::move(d));
    }
    for (auto _ : state) {
        services.renderer->beginFrame();
        for (const auto& d : items)
            services.renderer->draw(d.get());
        services.renderer->flush();
        services.renderer->endFrame();
    }
    items.clear();
}
BENCHMARK(BM_SameQuadsThroughTheBatch)->Unit(benchmark::kMillisecond);

// The 1,000 addItem calls that fill an empty list.
void BM_SceneListFill(benchmark::State& state)
{
    Services services;
    for (auto _ : state) {
        state.PauseTiming();
        ZK::UISceneList* list = services.makeList();
        std::vector<ZK::UISceneListItem*> rows;
        for (int i = 0; i < kItems; ++i)
            rows.push_back(new ZK::UISceneListItem(rowScene(), ""));
        state.ResumeTiming();
        for (ZK::UISceneListItem* row : rows)
            list->addItem(row);
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneListFill)->Unit(benchmark::kMillisecond);

} // namespace
