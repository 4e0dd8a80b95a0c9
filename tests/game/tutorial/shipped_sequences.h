#pragma once
// The shipped tutorial's sequence files, as "tutorial_lua" lists them.
#include "lua_script_2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZKTest {

// The resource ids "tutorial_lua" lists, in order (the media root and the
// file system set up by the caller).
inline std::vector<std::string> shippedSequenceFiles()
{
    std::vector<std::string> names;
    ZK::LuaScript script;
    EXPECT_TRUE(script.load("tutorial_lua", "default"));
    if (script.openTable("load")) {
        for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            std::string name;
            if (script.toString(&name))
                names.push_back(name);
        }
        script.closeTable();
    }
    return names;
}

} // namespace ZKTest
