// Main-mode trees of any shape, read as the game reads "main_mode_lua", then
// walked: parts unlocked and levels passed as the input's last bytes say, the
// locks normalised, the position found, the stars counted, the progress reset.
// The text after a line "--level" is the file every level of the tree loads
// for its star thresholds.
//
// A tree that does not load or run, sets no table "episodes" or has an empty
// episode or part stops the game by design, so the harness first runs both
// texts under an instruction budget and walks the tree as the mode will,
// keeping only inputs the mode can take; those are then read without a budget.
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"

#include <set>
#include <string>

namespace {

// The level files the tree names, or false when the mode would stop on it.
bool playableTree(ZK::LuaScript& script, std::set<std::string>& files)
{
    if (!script.openTable("episodes"))
        return false;
    int episodes = 0;
    bool playable = true;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable())
            continue;
        ++episodes;
        int parts = 0;
        if (script.openTable("parts")) {
            for (ZK::LuaScript::Iterator p = script.begin(); p != script.end(); ++p) {
                if (!script.openIteratedTable())
                    continue;
                ++parts;
                int levels = 0;
                if (script.openTable("levels")) {
                    for (ZK::LuaScript::Iterator l = script.begin(); l != script.end(); ++l) {
                        if (!script.openIteratedTable())
                            continue;
                        ++levels;
                        std::string file;
                        script.getString("file", &file);
                        files.insert(file);
                        script.closeTable();
                    }
                    script.closeTable();
                }
                playable = playable && levels > 0;
                script.closeTable();
            }
            script.closeTable();
        }
        playable = playable && parts > 0;
        script.closeTable();
    }
    script.closeTable();
    return playable && episodes > 0;
}

bool runsWithinBudget(const char* resourceId)
{
    ZK::LuaScript check;
    ZKFuzz::boundLuaState(check.getState());
    return check.load(resourceId, "default");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Its chunks are read by several loaders: a precompiled one anywhere in
    // the input is passed over too.
    if (ZKFuzz::skippedLuaChunk(input) || input.find('\x1b') != std::string::npos)
        return 0;
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        return new ZK::FileSystem();
    }();
    const std::size_t split = input.find("\n--level\n");
    const std::string tree = input.substr(0, split);
    const std::string level = split == std::string::npos ? std::string() : input.substr(split + 9);
    ZKFuzz::writeInput("main_mode.lua", reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size());
    ZKFuzz::writeInput("level.lua", reinterpret_cast<const std::uint8_t*>(level.data()), level.size());
    fileSystem->setFileLocation("main_mode_lua", "/main_mode.lua", "default");
    fileSystem->setFileLocation("level_check_lua", "/level.lua", "default");
    if (!runsWithinBudget("level_check_lua"))
        return 0;
    std::set<std::string> files;
    {
        ZK::LuaScript check;
        ZKFuzz::boundLuaState(check.getState());
        if (!check.load("main_mode_lua", "default") || !playableTree(check, files))
            return 0;
    }
    for (const std::string& file : files)
        fileSystem->setFileLocation(file + "_lua", "/level.lua", "default");

    MainMode mode("");
    std::size_t cursor = 0;
    auto nextByte = [&]() -> unsigned { return size == 0 ? 0u : data[cursor++ % size]; };
    for (int e = 0; e < mode.getEpisodeCount(); ++e)
        for (int p = 0; p < mode.getEpisode(e)->getPartCount(); ++p) {
            EpisodePart* part = mode.getEpisode(e)->getPart(p);
            if (nextByte() & 1)
                part->unlock();
            for (int l = 0; l < part->getLevelCount(); ++l)
                if (nextByte() & 1)
                    part->getLevel(l)->setPassed(static_cast<int32_t>(nextByte() * 37));
        }
    mode.normalizeLocks();
    mode.updatePosition();
    LevelInfo* current = mode.getPositionLevel();
    current->getStars();
    mode.isCurrentLevelPassed();
    current->getFriendsResults(static_cast<int>(nextByte()) - 3);
    mode.findLevelById(current->getId());
    mode.reloadAllLevels();
    mode.selectLevel(static_cast<int>(nextByte() % 3) - 1, static_cast<int>(nextByte() % 4) - 1,
                     static_cast<int>(nextByte() % 5) - 1);
    mode.isCurrentLevelPassed();
    mode.reset(false);
    mode.getPositionLevel()->getStars(static_cast<int32_t>(nextByte() << 4));
    return 0;
}
