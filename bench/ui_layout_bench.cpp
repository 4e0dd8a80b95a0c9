// Loading a layout of 500 widgets (four levels, three states of two changes
// each, half of the widgets shown) into a widget tree, against only running
// the script and walking its tables; and one UI manager frame over the tree
// (the controller's routing, update, the draw walk), the engine's CPU share of a
// 16.7 ms frame.
#include "file_system.h"
#include "lex_binder.h"
#include "lua_script_2.h"
#include "support/media_root.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <benchmark/benchmark.h>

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
    std::string text = indent + "{ id = '" + id + "', class = 'UIWidget', position = {" + std::to_string(n % 37) +
                       ", " + std::to_string(n % 23) + "}, modal = 0,\n";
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

struct Setup
{
    ZKTest::TempMediaRoot media;
    ZK::FileSystem fileSystem;
    ZK::LexBindedFunctionManager commands;
    ZK::TimerManager timer;
    ZK::UIManager manager;

    Setup()
    {
        media.write("screen_ui.lua", bigLayout());
        fileSystem.setFileLocation("screen_ui", "/screen_ui.lua", "default");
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
        ZK::UIWidget* root = setup.manager.loadUI("screen_ui", "Screen", nullptr, "default");
        state.PauseTiming();
        shown = countShown(root);
        setup.manager.unloadUI(root);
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
    ZK::UIWidget* root = setup.manager.loadUI("screen_ui", "Screen", nullptr, "default");
    auto* controller = static_cast<ZK::UIPCController*>(setup.manager.getController());
    // Something moves in every frame; the routing sees a click every fourth
    // frame (the pointer rests on the root's corner: no input devices here).
    static const int kMessages[] = {ZK::UIPCController::kNone, ZK::UIPCController::kLeftPressed,
                                    ZK::UIPCController::kLeftHeld, ZK::UIPCController::kLeftReleased};
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            root->setState(frame % 60 == 0 ? "onIdle" : "onSelect");
        setup.timer.update();
        controller->dispatch(kMessages[frame % 4]);
        setup.manager.update();
        setup.manager.render();
    }
}
BENCHMARK(BM_ManagerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
