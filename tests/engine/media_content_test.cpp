/*
 * Walks the shipped media from the top down and opens each resource it finds. The configuration
 * gives directory names, filelist.lua maps each name to package scripts, and each package script
 * lists the ids that the file system must be able to open under that package's name. Table steps
 * use ASSERT because the rest depends on them, while a resource that does not open is only
 * recorded, so one run reports all of those it reaches.
 */
#include "application.h"
#include "config_manager.h"
#include "file_system.h"
#include "lua_script_2.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The content the game ships: the configuration's content folders name package
// files that load, and every resource they list opens in its package.
TEST(MediaContentTest, EveryListedResourceOpens)
{
    // Outlives the inner block, so the file system and configuration are created and destroyed
    // while the override is in force.
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    {
        ZK::FileSystem fileSystem;
        ZK::ConfigManager config;
        fileSystem.loadLocations();
        const std::vector<std::string>* directories = config.getCurrentPlatformDirectories();
        ASSERT_NE(directories, nullptr);
        ASSERT_FALSE(directories->empty());

        int resources = 0;
        for (const std::string& directory : *directories) {
            // Loaded afresh for each directory, so the table lookups start from the top level
            // again.
            ZK::LuaScript fileList;
            ASSERT_TRUE(fileList.load("filelist.lua", "default"));
            ASSERT_TRUE(fileList.openTable("directories"));
            ASSERT_TRUE(fileList.openTable(directory.c_str())) << directory;
            std::vector<std::string> packageFiles;
            for (ZK::LuaScript::Iterator it = fileList.begin(); it != fileList.end(); ++it) {
                std::string path;
                ASSERT_TRUE(it->openIteratedTable());
                EXPECT_TRUE(it->getStringAt(1, &path));
                // The entry's table has to be closed again before the iterator advances in the
                // outer one.
                it->closeTable();
                packageFiles.push_back(path);
            }
            for (const std::string& packageFile : packageFiles) {
                ZK::LuaScript package;
                ASSERT_TRUE(package.load(packageFile, "default")) << packageFile;
                std::string packageName;
                ASSERT_TRUE(package.getString("name", &packageName)) << packageFile;
                ASSERT_TRUE(package.openTable("filelist")) << packageFile;
                for (ZK::LuaScript::Iterator it = package.begin(); it != package.end(); ++it) {
                    ASSERT_TRUE(it->openIteratedTable());
                    std::string id;
                    EXPECT_TRUE(it->getString("name", &id));
                    it->closeTable();
                    std::unique_ptr<ZK::File> file(fileSystem.open(id, packageName));
                    EXPECT_NE(file, nullptr) << id << " in " << packageName << " (" << packageFile << ")";
                    ++resources;
                }
            }
        }
        // Empty lists would skip the loops and pass without opening anything.
        EXPECT_GT(resources, 0);
    }
}

} // namespace
