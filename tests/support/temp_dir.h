#pragma once
#include <filesystem>
#include <string>

namespace ZKTest {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes, or when the process that made it ends in exit()
// before (a death test's child, the game's fatal path).
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    // Writes a file (creating its folders) and returns its full path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path mPath;
};

// Removes every TempDir folder this process made that is still there, for a
// process about to end without unwinding its stack.
void removeTempDirsOfThisProcess();
// The same once this process has ended, for one that ends while a thread of
// it may still read them (a loading job left running: loading_jobs.h): a
// process started now removes them as soon as this one's end closes the pipe
// it waits on. False, with the folders left where they are, when it could not
// be started.
bool removeTempDirsOfThisProcessOnceItEnds();

std::string readWholeFile(const std::filesystem::path& path);

// Zips everything inside `folder` into the archive `zipPath` with the zip
// tool's `options` (quiet, no extra attributes, recursive by default);
// returns the tool's exit status.
int zipFolder(const std::filesystem::path& folder, const std::string& zipPath,
              const std::string& options = "-q -X -r");

} // namespace ZKTest
