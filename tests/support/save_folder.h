#pragma once
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>

namespace ZKTest {

// A temporary user data folder for the game's save files while the object
// lives: XDG_DATA_HOME points at it, so nothing reaches the real one.
class ScopedSaveFolder
{
public:
    ScopedSaveFolder() : mEnv("XDG_DATA_HOME", mDir.path().c_str()) {}

    const std::filesystem::path& root() const { return mDir.path(); }
    // Where the game keeps a save file of that name.
    std::filesystem::path file(const std::string& name) const
    {
        return mDir.path() / "Nimbrook" / "Quillmora" / name;
    }
    std::string read(const std::string& name) const { return readWholeFile(file(name)); }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        return mDir.write("Nimbrook/Quillmora/" + name, bytes);
    }

private:
    TempDir mDir;
    ScopedEnv mEnv;
};

} // namespace ZKTest
