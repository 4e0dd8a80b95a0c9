// The run command (tools/run-game.sh) says what it does from its first
// second: the dependency install and the build's configure each take many
// seconds on a fresh machine, and a newcomer saw nothing for 23 s.
//
// The command runs on a copy of the tree's scripts, with stand-ins for the
// package manager and the build tools that hold their slow steps until the
// test has read the line that should come before them.
#include "script_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A stand-in command: notes its call, and for the calls named in `held`
// waits until the test writes the gate file of that name (at most five
// minutes, so that nothing outlives a failed test for long).
void writeStandIn(const ZKTest::TempDir& tree, const std::string& name, const std::string& body)
{
    const fs::path file = tree.write("stand-ins/" + name, "#!/bin/bash\n"
                                                          "hold() { for _ in $(seq 6000); do\n"
                                                          "  [ -e \"$GATES/$1\" ] && return; sleep 0.05; done; }\n" +
                                                              body + "\n");
    chmod(file.c_str(), 0755);
}

TEST(RunCommandTest, SaysWhatItDoesBeforeEachSlowStep)
{
    ZKTest::TempDir tree;
    const fs::path tools = fs::path(ZK_TEST_SOURCE_DIR) / ".." / "tools";
    fs::create_directories(tree.path() / "tools");
    for (const char* script : {"run-game.sh", "install-deps.sh", "build-settings.sh", "build-progress.sh"})
        fs::copy_file(tools / script, tree.path() / "tools" / script);
    // The game, already built: the dry run of the build below has nothing to do.
    const fs::path game = tree.write("build/Ombrastel", "#!/bin/bash\necho \"the game runs\"\n");
    chmod(game.c_str(), 0755);
    writeStandIn(tree, "apt-get", "[ \"$1\" = update ] && hold update\nexit 0");
    writeStandIn(tree, "sudo", "exec \"$@\"");
    writeStandIn(tree, "locale", "echo de_DE.utf8");
    writeStandIn(tree, "cmake", "[ \"$1\" = -S ] && hold configure\nexit 0");
    writeStandIn(tree, "ninja", "exit 0");
    const fs::path gates = tree.path() / "gates";
    fs::create_directories(gates);

    const std::string path = (tree.path() / "stand-ins").string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
    ZKTest::ScriptProcess run((tree.path() / "tools" / "run-game.sh").string(),
                              {"PATH=" + path, "GATES=" + gates.string()});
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
    EXPECT_NE(run.readUntil("the game runs").find("the game runs"), std::string::npos);
    const int status = run.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
