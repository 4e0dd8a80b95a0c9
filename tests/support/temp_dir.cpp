#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace ZKTest {

namespace {

// The folders not removed yet, each with the process that made it. A process
// that ends in exit() (a death test's child) unwinds no stack, so its folders
// go in an exit handler; the fatal box's Cancel, which ends in _exit, removes
// them first (fatal_answer.cpp). A forked child copies its parent's list and
// removes only the folders it made itself.
std::mutex gFoldersLock;

std::vector<std::pair<pid_t, std::filesystem::path>>& liveFolders()
{
    // Never destroyed: the exit handler may run after static destructors.
    static auto* folders = new std::vector<std::pair<pid_t, std::filesystem::path>>();
    return *folders;
}

} // namespace

void removeTempDirsOfThisProcess()
{
    std::lock_guard<std::mutex> lock(gFoldersLock);
    const pid_t self = getpid();
    for (const auto& [maker, path] : liveFolders()) {
        if (maker != self)
            continue;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

bool removeTempDirsOfThisProcessOnceItEnds()
{
    std::vector<std::string> arguments = {"sh", "-c", "cat >/dev/null; exec rm -rf -- \"$@\"", "zk-temp-dirs"};
    {
        std::lock_guard<std::mutex> lock(gFoldersLock);
        const pid_t self = getpid();
        for (const auto& [maker, path] : liveFolders())
            if (maker == self)
                arguments.push_back(path.string());
    }
    if (arguments.size() == 4)
        return true;
    // The write end is this process's alone (closed in every program it
    // starts), so the remover reads its end of file when this process ends.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    // Nothing of the caller's output stays open in it: ctest reads that to
    // its end.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t remover = 0;
    const int spawned = ends[0] > 2 ? posix_spawn(&remover, "/bin/sh", &actions, nullptr, argv.data(), environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        return false;
    }
    // ends[1] stays open until this process ends.
    return true;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zktest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    static const bool handlerSet = std::atexit(removeTempDirsOfThisProcess) == 0;
    (void)handlerSet;
    std::lock_guard<std::mutex> lock(gFoldersLock);
    liveFolders().emplace_back(getpid(), mPath);
}

TempDir::~TempDir()
{
    {
        std::lock_guard<std::mutex> lock(gFoldersLock);
        auto& folders = liveFolders();
        folders.erase(std::remove_if(folders.begin(), folders.end(),
                                     [this](const auto& entry) { return entry.second == mPath; }),
                      folders.end());
    }
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path full = mPath / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int zipFolder(const std::filesystem::path& folder, const std::string& zipPath, const std::string& options)
{
    const std::string command =
        "cd '" + folder.string() + "' && zip " + options + " '" + zipPath + "' . >/dev/null";
    return std::system(command.c_str());
}

} // namespace ZKTest
