// Platform configurations of any shape, read as the game reads its own at
// start-up. A configuration that does not load or run, or that sets no table
// "modes", stops the game by design, so the harness first runs the input under
// an instruction budget (as the Lua target does) and keeps only inputs that
// run the same way twice and set "modes"; those are then read without a budget.
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lua_script_2.h"
#include "platform_config.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        return new ZK::FileSystem();
    }();
    ZKFuzz::writeInput("platform_config.lua", data, size);
    fileSystem->setFileLocation("platform_config_lua", "/platform_config.lua", "default");
    {
        ZK::LuaScript check;
        ZKFuzz::boundLuaState(check.getState());
        if (!check.load("platform_config_lua", "default") || !check.openTable("modes"))
            return 0;
    }
    const PlatformConfig config;
    return 0;
}
