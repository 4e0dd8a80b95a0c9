#pragma once
// Chip prototypes from a text of the test's own: a temporary media root
// holding it as "chip_prototypes_lua" (and, when given, a sound list with its
// sounds), the file system and a sound manager over it, and the chip manager
// made from it. The chip manager and the behaviour prototype registry it
// filled are gone again when the fixture goes.
#include "chip_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "sound_system/sound_manager.h"
#include "support/media_root.h"

#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

class ChipContent
{
public:
    ChipContent();
    ~ChipContent();
    ChipContent(const ChipContent&) = delete;
    ChipContent& operator=(const ChipContent&) = delete;

    // Lists a short tone as the sound `name` in "sound_resources_lua", which
    // the chip manager loads before its prototypes.
    void addSound(const std::string& name);
    // Writes the prototype file and creates the chip manager from it.
    ChipManager& load(const std::string& prototypes);
    // Writes the prototype file only (for a chip manager made elsewhere).
    void writePrototypes(const std::string& prototypes);

    ChipManager& manager() { return *ChipManager::getInstance(); }
    const TempMediaRoot& root() const { return mRoot; }

private:
    TempMediaRoot mRoot;
    // The sound manager logs through it.
    std::unique_ptr<ZK::LogSystem> mLog;
    std::unique_ptr<ZK::FileSystem> mFiles;
    std::unique_ptr<ZK::SoundManager> mSound;
    std::vector<std::string> mSounds;
};

// Runs `chunk` in the script's Lua state and opens its global table `name`
// (the script is then positioned on it, as the loaders expect); false when
// the chunk fails or sets no such table.
bool openLuaTable(ZK::LuaScript& script, const std::string& chunk, const char* name);

} // namespace ZKTest
