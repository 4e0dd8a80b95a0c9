// The run command (tools/run-game.sh) says what it does from its first
// second: the dependency install and the build's configure each take many
// seconds on a fresh machine, and a newcomer saw nothing for 23 s. It builds
// only when the game lacks a build, and its counter counts the build's jobs.
//
// The command runs on a copy of the tree's scripts beside a small project of
// the game's shape (sources found by CONFIGURE_DEPENDS globs, the programs
// Ombrastel and Ombrastel_cheats), which the real cmake, ninja and clang
// configure and build. Stand-ins take the place of the package manager, and
// hold the slow steps the test names until it has read the line that should
// come before them.
#include "script_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Configures and builds the small project from nothing on a busy machine.
constexpr std::chrono::seconds kBuildBound = std::chrono::minutes(5);

// The program the run command starts: its engine library says the line.
const char* const kGameSource = "#include <cstdio>\n"
                                "const char* engineLine();\n"
                                "int main() { std::puts(engineLine()); }\n";

// A copy of the run command's scripts in a tree of the game's build shape.
class RunCommandTree
{
public:
    RunCommandTree()
    {
        const fs::path tools = fs::path(ZK_TEST_SOURCE_DIR) / ".." / "tools";
        fs::create_directories(mTree.path() / "tools");
        for (const char* script : {"run-game.sh", "install-deps.sh", "build-settings.sh", "build-progress.sh"})
            fs::copy_file(tools / script, mTree.path() / "tools" / script);
        mTree.write("CMakeLists.txt",
                    "cmake_minimum_required(VERSION 3.25)\n"
                    "project(Ombrastel LANGUAGES C CXX)\n"
                    "file(GLOB_RECURSE ZK_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)\n"
                    "add_library(zk_engine STATIC ${ZK_ENGINE_SOURCES})\n"
                    "file(GLOB_RECURSE ZK_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)\n"
                    "add_executable(Ombrastel ${ZK_GAME_SOURCES})\n"
                    "target_link_libraries(Ombrastel zk_engine)\n"
                    "add_executable(Ombrastel_cheats ${ZK_GAME_SOURCES})\n"
                    "target_compile_definitions(Ombrastel_cheats PRIVATE ZK_CHEATS=1)\n"
                    "target_link_libraries(Ombrastel_cheats zk_engine)\n"
                    // A program the command leaves unbuilt (it could not link).
                    "add_executable(engine_tests ${ZK_ENGINE_SOURCES})\n");
        mTree.write("engine/engine.cpp", "const char* engineLine() { return \"the game runs\"; }\n");
        mTree.write("game/main_sdl.cpp", kGameSource);
        fs::create_directories(gates());
        standIn("apt-get", "exit 0");
        standIn("sudo", "exec \"$@\"");
        standIn("locale", "echo de_DE.utf8");
    }

    const fs::path& path() const { return mTree.path(); }
    fs::path gates() const { return mTree.path() / "gates"; }
    // A stand-in command: its body may `hold NAME`, which waits until the
    // test writes the gate file NAME (at most five minutes, so that nothing
    // outlives a failed test for long). TOOLS_PATH finds the real commands.
    void standIn(const std::string& name, const std::string& body) const
    {
        const std::string hold = "hold() { for _ in $(seq 6000); do\n"
                                 "  [ -e \"$GATES/$1\" ] && return; sleep 0.05; done; }\n";
        const fs::path file = mTree.write("stand-ins/" + name, "#!/bin/bash\n" + hold + body + "\n");
        chmod(file.c_str(), 0755);
    }
    void write(const std::string& relative, const std::string& bytes) const { mTree.write(relative, bytes); }
    std::string script() const { return (mTree.path() / "tools" / "run-game.sh").string(); }
    std::vector<std::string> environment() const
    {
        const std::string tools = getenv("PATH") != nullptr ? getenv("PATH") : "";
        return {"PATH=" + (mTree.path() / "stand-ins").string() + ":" + tools, "TOOLS_PATH=" + tools,
                "GATES=" + gates().string()};
    }

private:
    ZKTest::TempDir mTree;
};

// What the command printed up to the game's line, and its exit status; a
// give-up says so.
std::string runToTheGame(ZKTest::ScriptProcess& run, int* status)
{
    const std::string shown = run.readUntil("the game runs", kBuildBound);
    if (shown.find("the game runs") == std::string::npos && run.running()) {
        ADD_FAILURE() << "the game did not start in " << kBuildBound.count()
                      << " s and the command still runs; it printed:\n"
                      << shown;
        *status = -1;
        return shown;
    }
    *status = run.wait();
    return shown;
}

// The first count the progress line shows ("[1/6]"), empty without one.
std::string firstCounter(const std::string& shown)
{
    const std::size_t start = shown.find("\r   [");
    const std::size_t end = shown.find(']', start);
    return start == std::string::npos || end == std::string::npos ? "" : shown.substr(start + 4, end - start - 3);
}

TEST(RunCommandTest, SaysWhatItDoesBeforeEachSlowStep)
{
    RunCommandTree tree;
    tree.standIn("apt-get", "[ \"$1\" = update ] && hold update\nexit 0");
    tree.standIn("cmake", "[ \"$1\" = -S ] && hold configure\nPATH=$TOOLS_PATH exec cmake \"$@\"");
    ZKTest::ScriptProcess run(tree.script(), tree.environment());
    ASSERT_TRUE(run.started());

    // Each line shows while the step after it is still held.
    const struct Step
    {
        const char* shown;
        const char* gate;
    } steps[] = {
        {"installing the dependencies", nullptr},
        {"updating apt's package lists", "update"},
        {"configuring the build", "configure"},
    };
    for (const Step& step : steps) {
        const std::string& shown = run.readUntil(step.shown);
        ASSERT_NE(shown.find(step.shown), std::string::npos)
            << "nothing said \"" << step.shown << "\" before its step; the command printed:\n"
            << shown;
        if (step.gate != nullptr)
            tree.write(std::string("gates/") + step.gate, "");
    }
    int status = 0;
    const std::string shown = runToTheGame(run, &status);
    EXPECT_NE(shown.find("the game runs"), std::string::npos) << shown;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; it printed:\n" << shown;
}

// One tree started again and again, as a user does: built once, then only
// after a change, each build's counter counting its own jobs from [1/ (the
// glob check before them showed as [0/2] for seconds, a build of two steps).
TEST(RunCommandTest, BuildsOnlyWhatTheTreeLacks)
{
    RunCommandTree tree;
    const struct Start
    {
        const char* tree;
        const char* changed; // a source written before the start (nullptr: none)
        const char* text;
        const char* firstCounter; // the progress line's first count (nullptr: no build)
    } starts[] = {
        // Six jobs: the engine's source and library, the game's source and
        // program for each of the two programs.
        {"a fresh clone", nullptr, nullptr, "[1/6]"},
        {"the built tree", nullptr, nullptr, nullptr},
        {"a touched source", "game/main_sdl.cpp", kGameSource, "[1/4]"},
        {"a new source", "engine/sound.cpp", "int soundCount() { return 0; }\n", "[1/4]"},
        {"the built tree again", nullptr, nullptr, nullptr},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.tree);
        if (start.changed != nullptr)
            tree.write(start.changed, start.text);
        fs::remove(tree.path() / "build" / "run-game-build.log");
        ZKTest::ScriptProcess run(tree.script(), tree.environment());
        ASSERT_TRUE(run.started());
        int status = 0;
        const std::string shown = runToTheGame(run, &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; it printed:\n"
                                                                   << shown;
        EXPECT_NE(shown.find("the game runs"), std::string::npos) << shown;

        const bool builds = start.firstCounter != nullptr;
        EXPECT_EQ(shown.find("== the game is built") != std::string::npos, !builds) << shown;
        EXPECT_EQ(shown.find("== building the game") != std::string::npos, builds) << shown;
        EXPECT_EQ(shown.find("A first build takes about") != std::string::npos, builds) << shown;
        EXPECT_EQ(firstCounter(shown), builds ? start.firstCounter : "") << shown;
        const std::string log = ZKTest::readWholeFile(tree.path() / "build" / "run-game-build.log");
        EXPECT_EQ(log.find("Linking CXX executable Ombrastel") != std::string::npos, builds) << log;
    }
}

} // namespace
