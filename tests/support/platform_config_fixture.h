#pragma once
// The platform configuration read from a text of the test's own: a temporary
// media root holding it as "platform_config_lua", the file system over it, and
// the PlatformConfig made from it (the save-file tag and GameProperties read it).
#include "file_system.h"
#include "platform_config.h"
#include "support/media_root.h"

#include <memory>
#include <string>

namespace ZKTest {

class PlatformConfigFixture
{
public:
    explicit PlatformConfigFixture(const std::string& text)
    {
        mRoot.write("platform_config.lua", text);
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mFileSystem->setFileLocation("platform_config_lua", "/platform_config.lua", "default");
        mConfig = std::make_unique<PlatformConfig>();
    }
    ~PlatformConfigFixture()
    {
        mConfig.reset();
        mFileSystem.reset();
    }

    PlatformConfig& config() { return *mConfig; }
    // Another file of the content, such as the tree a mode reads.
    void addFile(const std::string& resourceId, const std::string& path, const std::string& text)
    {
        mRoot.write(path, text);
        mFileSystem->setFileLocation(resourceId, "/" + path, "default");
    }

private:
    TempMediaRoot mRoot;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    std::unique_ptr<PlatformConfig> mConfig;
};

} // namespace ZKTest
