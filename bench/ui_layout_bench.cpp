// Loading a layout of 500 widgets (four levels, three states of two changes
// each, half of the widgets shown; a third of the leaves labels with a
// localised text, a third buttons with a caption and a bound command) into a
// widget tree, against only running the script and walking its tables; and
// one UI manager frame over the tree (the controller routing a moving pointer
// that clicks now and then, update, a hit test, the draw walk with the
// labels' glyphs), the engine's CPU share of a 16.7 ms frame.
#include "fast_sprite.h"
#include "file_system.h"
#include "input_manager_sdl.h"
#include "lex_binder.h"
#include "lua_script_2.h"
#include "null_render_device.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <memory>
#include <string>

namespace {

int gNextId = 0;

// One widget table with `levels` levels below it of `fanout[level]` children.
std::string widgetTable(int level, const int* fanout, int levels, const std::string& indent, bool showsWithParent)
{
    const int n = gNextId++;
    const std::string id = "w" + std::to_string(n);
    // Every other child has an "onIdle" state and shows with its parent; the
    // others have none and stay hidden.
    const std::string first = showsWithParent ? "onIdle" : "onShown";
    // The leaves: labels, buttons and plain widgets in turn.
    std::string kind = "class = 'UIWidget'";
    if (level == levels && n % 3 == 0)
        kind = "class = 'UILabel', text = '#HELLO', size = {60, 20}, color = {255, 255, 255, 255}";
    else if (level == levels && n % 3 == 1)
        kind = "class = 'UIButton', text = 'OK', customClientRect = {0, 0, 30, 20}";
    std::string text = indent + "{ id = '" + id + "', " + kind + ", position = {" + std::to_string(n % 37) + ", " +
                       std::to_string(n % 23) + "}, modal = 0,\n";
    if (level == levels && n % 3 == 1)
        text += indent + "  events = { { element = '" + id + "', slot = 'clicked', command = 'show: w1' } },\n";
    text += indent + "  states = {\n";
    for (const std::string& state : {first, std::string("onHide"), std::string("onSelect")}) {
        const char* alpha = state == "onHide" ? "0" : "1";
        text += indent + "    { id = '" + state + "', propertyChanges = {\n";
        text += indent + "      { target = '" + id + "', property = 'transparency', value = " + alpha +
                ", duration = 0.25 },\n";
        text += indent + "      { target = '" + id + "', property = 'offset', value = {2, 3}, duration = 0.5 } } },\n";
    }
    text += indent + "  },\n";
    if (level < levels) {
        text += indent + "  childs = {\n";
        for (int i = 0; i < fanout[level]; ++i)
            text += widgetTable(level + 1, fanout, levels, indent + "    ", i % 2 == 0) + ",\n";
        text += indent + "  },\n";
    }
    text += indent + "}";
    return text;
}

// 1 + 10 + 70 + 420 = 501 widgets in four levels.
std::string bigLayout()
{
    static const int fanout[] = {10, 7, 6};
    gNextId = 0;
    return "Screen = " + widgetTable(0, fanout, 3, "", true) + "\nScreen.initialState = 'onIdle'\n";
}

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The services labels and buttons draw and route with: a render system over
// a device that only takes the vertices, a font of 26 letters, the text
// manager and the input manager fed with SDL events.
struct Setup
{
    ZKTest::TempMediaRoot media;
    ZK::ScreenFitSettings settings;
    NullRenderDevice device{kWidth, kHeight};
    ZK::FileSystem fileSystem;
    ZK::LexBindedFunctionManager commands;
    ZK::TimerManager timer;
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    ZK::SpriteManager<ZK::FastSprite> fastSprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
    ZK::UIFontManager fonts;
    ZK::TextManager texts;
    ZK::InputManager input{nullptr};
    std::unique_ptr<ZK::UIManager> manager;

    Setup()
    {
        settings.designWidth = kWidth;
        settings.designHeight = kHeight;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        input.initialize();
        manager = std::make_unique<ZK::UIManager>();

        ZKTest::PngSpec image;
        image.width = image.height = 128;
        image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        image.rows.assign(128 * 128 * 4, 255);
        media.write("glyphs.png", ZKTest::writePng(image));
        fileSystem.setFileLocation("glyphs", "/glyphs.png", "default");
        std::string glyphs = "Image = 'glyphs'\nCharList = { {32, 0, 0, 8, 16}";
        for (int c = 0; c < 26; ++c)
            glyphs += ", {" + std::to_string('A' + c) + ", " + std::to_string(c % 16 * 8) + ", " +
                      std::to_string(c / 16 * 16) + ", 8, 16}, {" + std::to_string('a' + c) + ", " +
                      std::to_string(c % 16 * 8) + ", " + std::to_string(32 + c / 16 * 16) + ", 8, 16}";
        media.write("font.lua", glyphs + " }\n");
        fileSystem.setFileLocation("system_font_fnt", "/font.lua", "default");
        texts.setText("HELLO", u"Hello world");

        media.write("screen_ui.lua", bigLayout());
        fileSystem.setFileLocation("screen_ui", "/screen_ui.lua", "default");
    }
    ~Setup()
    {
        manager.reset();
        renderer->clearRenderData();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
};

// Reads the keys the loader reads, building nothing.
int walk(ZK::LuaScript& script)
{
    int count = 1;
    std::string s;
    ZK::Vector2 v;
    float f;
    bool b;
    script.getString("id", &s);
    script.getString("class", &s);
    script.getString("instance", &s);
    script.getVector2("position", &v);
    script.getBool("modal", &b);
    script.getString("initialState", &s);
    // The label keys of labels and captions, and the events of buttons.
    script.getString("text", &s);
    script.getVector2("size", &v);
    ZK::Color c;
    script.getColor("color", &c);
    ZK::Rect r;
    script.getRect("customClientRect", &r);
    if (script.openTable("events")) {
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (!it->openIteratedTable())
                continue;
            script.getString("element", &s);
            script.getString("slot", &s);
            script.getString("command", &s);
            script.closeTable();
        }
        script.closeTable();
    }
    if (script.openTable("states")) {
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (!it->openIteratedTable())
                continue;
            script.getString("id", &s);
            if (script.openTable("propertyChanges")) {
                for (auto c = script.begin(); c != script.end(); ++c) {
                    if (!c->openIteratedTable())
                        continue;
                    script.getString("target", &s);
                    script.getString("property", &s);
                    script.getFloat("duration", &f);
                    script.getFloat("value", &f);
                    script.getVector2("value", &v);
                    script.closeTable();
                }
                script.closeTable();
            }
            script.closeTable();
        }
        script.closeTable();
    }
    if (script.openTable("childs")) {
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (!it->openIteratedTable())
                continue;
            count += walk(script);
            script.closeTable();
        }
        script.closeTable();
    }
    return count;
}

int countShown(const ZK::UIWidget* widget)
{
    int count = widget->isShown() ? 1 : 0;
    for (const ZK::UIWidget* child : widget->getChildren())
        count += countShown(child);
    return count;
}

void BM_LoadUI(benchmark::State& state)
{
    Setup setup;
    int shown = 0;
    for (auto _ : state) {
        ZK::UIWidget* root = setup.manager->loadUI("screen_ui", "Screen", nullptr, "default");
        state.PauseTiming();
        shown = countShown(root);
        setup.manager->unloadUI(root);
        state.ResumeTiming();
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_LoadUI)->Unit(benchmark::kMillisecond);

void BM_ScriptAndPlainWalk(benchmark::State& state)
{
    Setup setup;
    int widgets = 0;
    for (auto _ : state) {
        ZK::LuaScript script;
        script.load("screen_ui", "default");
        script.openTable("Screen");
        widgets = walk(script);
        script.closeTable();
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_ScriptAndPlainWalk)->Unit(benchmark::kMillisecond);

void BM_ManagerFrame(benchmark::State& state)
{
    Setup setup;
    ZK::UIWidget* root = setup.manager->loadUI("screen_ui", "Screen", nullptr, "default");
    // Something moves in every frame; the pointer sweeps the tree and clicks
    // every 20 frames.
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 30 == 0)
            root->setState(frame % 60 == 0 ? "onIdle" : "onSelect");
        const int x = frame % 200;
        const int y = 10 + frame % 40;
        setup.input.handleEvent(ZKTest::mouseMotion(x, y));
        if (frame % 20 == 0)
            setup.input.handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
        else if (frame % 20 == 1)
            setup.input.handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y));
        setup.input.update();
        setup.timer.update();
        setup.manager->update();
        benchmark::DoNotOptimize(root->hitTest(ZK::Vector2(static_cast<float>(x), 50.0f)));
        setup.renderer->beginFrame();
        setup.manager->render();
        setup.renderer->endFrame();
        setup.renderer->present();
    }
}
BENCHMARK(BM_ManagerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
