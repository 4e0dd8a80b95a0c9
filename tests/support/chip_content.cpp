/*
 * Builds a temporary media root of generated Lua and Ogg files, registers each under a resource
 * name, and creates the chip manager from them. Sounds have to be added before load(), since the
 * manager reads their list while being created.
 */
#include "support/chip_content.h"

#include "behavior.h"
#include "chip_selector.h"
#include "ogg_writer.h"

#include <lua5.1/lua.hpp>

namespace ZKTest {

ChipContent::ChipContent()
{
    // A log system that already exists is used and left alone; mLog then stays null.
    if (!ZK::LogSystem::hasInstance())
        mLog = std::make_unique<ZK::LogSystem>();
    mFiles = std::make_unique<ZK::FileSystem>();
    mFiles->setFileLocation("chip_prototypes_lua", "/chip_prototypes.lua", "default");
    mSound = std::make_unique<ZK::SoundManager>();
}

ChipContent::~ChipContent()
{
    // The chip manager goes while sound and files still exist; the log goes last.
    ChipManager::destroyInstance();
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
    mSound.reset();
    mFiles.reset();
    mLog.reset();
}

void ChipContent::addSound(const std::string& name)
{
    const std::string file = "/sounds/" + name + ".ogg";
    mRoot.write(file.substr(1), ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(2205, 1, 22050, 440.0), 1, 22050));
    mFiles->setFileLocation(name, file, "default");
    mSounds.push_back(name);
    // The whole list is rewritten on each call, naming every sound added so far.
    std::string list = "SoundResources = {\n";
    for (const std::string& sound : mSounds)
        list += "  { filename = \"" + sound + "\", volume = 1, group = 0, looped = 0, priority = 1 },\n";
    mRoot.write("sound_resources.lua", list + "}\n");
    mFiles->setFileLocation("sound_resources_lua", "/sound_resources.lua", "default");
}

void ChipContent::writePrototypes(const std::string& prototypes)
{
    mRoot.write("chip_prototypes.lua", prototypes);
}

ChipManager& ChipContent::load(const std::string& prototypes)
{
    writePrototypes(prototypes);
    ChipManager::createInstance();
    return manager();
}

bool openLuaTable(ZK::LuaScript& script, const std::string& chunk, const char* name)
{
    lua_State* L = script.getState();
    // A failed load skips the call; either failure leaves one error message on the stack, popped
    // here.
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    return script.openTable(name);
}

} // namespace ZKTest
