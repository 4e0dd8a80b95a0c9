// Lua layouts of any shape loaded into widget trees, then one frame of the UI
// manager over them. A layout's script is content and may run without end, so
// the harness first runs it under an instruction budget (as the Lua target
// does) and keeps only inputs that are deterministic and whose tables reach
// no fatal-by-design path of the loader (no id or class, a kind this program
// lacks, a bad or unresolved instance or related layout, nesting past the
// loader's limit) and that use only the kinds needing no resources; those
// inputs then load without a budget.
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lex_binder.h"
#include "lua_script_2.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kTables[] = {"t", "Layout"};
constexpr int kMaxDepth = 64;      // the loader's nesting limit
constexpr int kMaxWidgets = 4000;  // keeps layouts that instance each other from growing without end


// Widgets and script loads of the current input's check.
int sWidgets = 0;
int sLoads = 0;
constexpr int kMaxLoads = 16;

// Mirrors the loader's fatal checks over the layout tables of the input;
// false when loading a table would end in a fatal error (or grow too large).
class Check
{
public:
    explicit Check(ZK::LuaScript& script) : mScript(script) {}

    // The global table `name` of a script at its outermost level.
    bool table(const std::string& name, int depth)
    {
        if (!mScript.openTable(name.c_str()))
            return false;
        const bool ok = widget(depth);
        mScript.closeTable();
        return ok;
    }

private:
    // A table of another load of the input, as the loader opens it.
    static bool globalTable(const std::string& name, int depth)
    {
        if (++sLoads > kMaxLoads)
            return false;
        ZK::LuaScript fresh;
        ZKFuzz::boundLuaState(fresh.getState());
        if (!fresh.load("input", "default"))
            return false;
        Check inner(fresh);
        return inner.table(name, depth);
    }

    // The kinds this harness builds: plain widgets, sprite widgets without a
    // sprite script and scene widgets taking a node of an ancestor's scene
    // (a scene name is otherwise also a path on disk).
    bool buildsWithoutResources(const std::string& className)
    {
        if (className == "UIWidget")
            return true;
        std::string first, second;
        if (className == "UISprite") {
            mScript.getString("imagename", &first);
            mScript.getString("tablename", &second);
            return first.empty() || second.empty();
        }
        if (className == "UISceneNode") {
            mScript.getString("scene", &first);
            return first.find("@parent") != std::string::npos;
        }
        return false;
    }

    bool widget(int depth)
    {
        if (++depth > kMaxDepth || ++sWidgets > kMaxWidgets)
            return false;
        if (mScript.openTable("related")) {
            bool ok = true;
            for (auto it = mScript.begin(); it != mScript.end(); ++it) {
                if (!ok || !it->openIteratedTable())
                    continue;
                std::string file, id;
                mScript.getString("filename", &file);
                mScript.getString("id", &id);
                mScript.closeTable();
                if (!file.empty() && !id.empty())
                    ok = file == "input" && globalTable(id, depth);
            }
            mScript.closeTable();
            if (!ok)
                return false;
        }
        std::string id, className, instance;
        if (!mScript.getString("id", &id) || !mScript.getString("class", &className))
            return false;
        mScript.getString("instance", &instance);
        if (!instance.empty() && instance[0] == '#') {
            const size_t colon = instance.find(':');
            if (colon == std::string::npos || colon == 1 || colon + 1 == instance.size())
                return false;
            if (instance.substr(1, colon - 1) != "input" || !globalTable(instance.substr(colon + 1), depth))
                return false;
        } else if (!buildsWithoutResources(className)) {
            return false;
        }
        bool ok = true;
        if (mScript.openTable("childs")) {
            for (auto it = mScript.begin(); it != mScript.end(); ++it) {
                if (!ok || !it->openIteratedTable())
                    continue;
                ok = widget(depth);
                mScript.closeTable();
            }
            mScript.closeTable();
        }
        return ok;
    }

    ZK::LuaScript& mScript;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::UIManager* manager = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        new ZK::FileSystem();
        new ZK::LexBindedFunctionManager();
        return new ZK::UIManager();
    }();
    ZKFuzz::writeInput("input.lua", data, size);
    ZK::FileSystem::getInstance()->setFileLocation("input", "/input.lua", "default");

    std::vector<const char*> loadable;
    {
        ZK::LuaScript script;
        ZKFuzz::boundLuaState(script.getState());
        if (!script.load("input", "default"))
            return 0;
        for (const char* name : kTables) {
            sWidgets = 0;
            sLoads = 0;
            Check check(script);
            if (check.table(name, 0))
                loadable.push_back(name);
        }
    }
    for (const char* name : loadable) {
        ZK::UIWidget* root = manager->loadUI("input", name, nullptr, "default");
        manager->show(root->getName());
        if (!root->getChildren().empty())
            manager->hide(root->getChildren().back()->getName());
        root->hitTest(ZK::Vector2(10, 10));
        root->getExtent();
    }
    manager->update();
    manager->render();
    manager->hideAllForcibly();
    while (!manager->getTopLevelWidgets().empty())
        manager->unloadUI(manager->getTopLevelWidgets().front());
    return 0;
}
