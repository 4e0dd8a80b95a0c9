#include "play_url.h"

#include "game_application.h"
#include "platform/single_instance.h"
#include "support/media_root.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::string_literals;

// Which shortcut texts give an address to open, and which.
TEST(PlayUrlTest, OnlyHttpAndHttpsAddressesOfTheShortcutAreOpened)
{
    const std::string longest = "https://example.org/" + std::string(kMaxPlayUrlLength - 20, 'a');
    struct Case
    {
        const char* what;
        std::string text;
        std::optional<std::string> url;
    } cases[] = {
        {"CRLF", "[InternetShortcut]\r\nURL=https://example.org/play?a=1&b=2\r\n", "https://example.org/play?a=1&b=2"},
        {"LF, no last line end", "[InternetShortcut]\nURL=http://example.org", "http://example.org"},
        {"other keys and sections", "[DEFAULT]\nBASEURL=https://a.example\n[InternetShortcut]\nIconIndex=0\n"
                                    "URL=https://b.example/\n[Other]\nURL=https://c.example/\n",
         "https://b.example/"},
        {"any case of key, section, scheme", "[internetshortcut]\nurl=HTTPS://example.org/", "HTTPS://example.org/"},
        {"shell characters stay", "[InternetShortcut]\nURL=https://x.example/$(id);`id`|&'\"<>*\n",
         "https://x.example/$(id);`id`|&'\"<>*"},
        {"the longest", "[InternetShortcut]\nURL=" + longest + "\n", longest},
        {"one character too long", "[InternetShortcut]\nURL=" + longest + "a\n", std::nullopt},
        {"javascript", "[InternetShortcut]\nURL=javascript:alert(1)\n", std::nullopt},
        {"file", "[InternetShortcut]\nURL=file:///etc/passwd\n", std::nullopt},
        {"a scheme that only begins like http", "[InternetShortcut]\nURL=httpx://example.org\n", std::nullopt},
        {"no host part", "[InternetShortcut]\nURL=https://\n", std::nullopt},
        {"a space", "[InternetShortcut]\nURL=https://example.org/a b\n", std::nullopt},
        {"a space after it", "[InternetShortcut]\nURL=https://example.org/ \n", std::nullopt},
        {"a tab", "[InternetShortcut]\nURL=https://example.org/\tx\n", std::nullopt},
        {"a carriage return inside", "[InternetShortcut]\nURL=https://example.org/\rx\n", std::nullopt},
        {"a zero byte", "[InternetShortcut]\nURL=https://example.org/\0x\n"s, std::nullopt},
        {"not ASCII", "[InternetShortcut]\nURL=https://example.org/\xC3\xA9\n", std::nullopt},
        {"the first address decides", "[InternetShortcut]\nURL=file:///x\nURL=https://example.org/\n", std::nullopt},
        {"outside its section", "URL=https://example.org/\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPlayUrl(c.text), c.url) << c.what;
}

// A stand-in for "xdg-open", first on PATH: it writes its arguments, the
// descriptors it holds beyond 0-2 and whether it ignores SIGPIPE to a file of
// its own (named by its process id), then waits while the file "hold" exists.
class PlayUrlOpenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bin = (dir.path() / "bin").string();
        std::filesystem::create_directories(bin);
        const std::string record = (dir.path() / "calls").string();
        std::filesystem::create_directories(record);
        // Only shell builtins: nothing opens a descriptor while they look.
        dir.write("bin/xdg-open", "#!/bin/bash\n"
                                  "fds=''\n"
                                  "for n in {3..254}; do [ -e /proc/$$/fd/$n ] && fds=\"$fds $n\"; done\n"
                                  "while read -r key value; do [ \"$key\" = SigIgn: ] && ignored=$value; done"
                                  " < /proc/$$/status\n"
                                  "printf '%s\\n' \"$#\" \"$1\" \"fds:$fds\" \"pipe:$(( (16#$ignored >> 12) & 1 ))\" > '" +
                                      record + "'/$$.tmp\n"
                                               "mv '" +
                                      record + "'/$$.tmp '" + record + "'/$$\n" +
                                      "while [ -e '" + (dir.path() / "hold").string() + "' ]; do sleep 0.02; done\n");
        chmod((dir.path() / "bin/xdg-open").c_str(), 0755);
        path.emplace("PATH", (bin + ":" + std::getenv("PATH")).c_str());
    }

    // Polls `done` until it holds, for as long as a child process started
    // on a busy machine may take to run: two minutes at most.
    template <class Done>
    static bool childDid(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Writes the shortcut and opens it; the stand-in's record, once it ended.
    std::optional<std::string> open(const std::string& shortcut)
    {
        const std::string file = dir.write("play.url", shortcut).string();
        // The game ignores SIGPIPE; the browser gets the default back.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const pid_t child = openPlayUrlFile(file);
        std::signal(SIGPIPE, previous);
        if (child < 0)
            return std::nullopt;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ZKTest::readWholeFile(dir.path() / "calls" / std::to_string(child));
    }

    ZKTest::TempDir dir;
    std::optional<ZKTest::ScopedEnv> path;
};

// The stand-in gets the address as its one argument, shell characters and
// all, no descriptor of ours beyond 0-2, even one left open on exec, and the
// default handling of SIGPIPE, which the game ignores.
TEST_F(PlayUrlOpenTest, TheAddressIsTheOneArgumentAndNoDescriptorIsInherited)
{
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    EXPECT_EQ(open("[InternetShortcut]\r\nURL=https://example.org/p?a=1&b=$(id);x|y\r\n"),
              "1\nhttps://example.org/p?a=1&b=$(id);x|y\nfds:\npipe:0\n");
    close(leaked);

    for (const char* refused : {"[InternetShortcut]\r\nURL=javascript:alert(1)\r\n",
                                "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n",
                                "[InternetShortcut]\r\nURL=https://example.org/a b\r\n",
                                "[InternetShortcut]\nURL=https://example.org/a\rb\n"}) {
        EXPECT_EQ(open(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(openPlayUrlFile((dir.path() / "no.url").string()), -1);
    const auto calls = std::filesystem::directory_iterator(dir.path() / "calls");
    EXPECT_EQ(std::distance(begin(calls), end(calls)), 1) << "only the https address started it";
}

// Without an opener to start the address is dropped: nothing runs and the
// caller is told so, never a crash or a wait.
TEST_F(PlayUrlOpenTest, WithoutAnOpenerOnThePathNothingStarts)
{
    const std::string empty = (dir.path() / "empty").string();
    std::filesystem::create_directories(empty);
    path.reset();
    path.emplace("PATH", empty.c_str());
    const std::string file = dir.write("play.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n").string();
    EXPECT_EQ(openPlayUrlFile(file), -1);
    const auto calls = std::filesystem::directory_iterator(dir.path() / "calls");
    EXPECT_EQ(std::distance(begin(calls), end(calls)), 0);
}

// A browser that stays open after the game has ended does not stop the next
// start: the game gave up its single-instance hold before starting it.
TEST_F(PlayUrlOpenTest, ANewStartWhileTheBrowserRunsIsNotRefused)
{
    ZKTest::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    const std::string name = "OmbrastelPlayUrl" + std::to_string(getpid());
    ZK::Platform::SingleInstance game(name);
    ASSERT_FALSE(game.findRunningInstance()) << "the game is the one instance";
    dir.write("hold", "");
    const pid_t child = openPlayUrlFile(dir.write("play.url", "[InternetShortcut]\nURL=https://example.org/\n"));
    ASSERT_GT(child, 0);
    const std::filesystem::path record = dir.path() / "calls" / std::to_string(child);
    ASSERT_TRUE(childDid([&] { return std::filesystem::exists(record); })) << "the stand-in wrote no record";

    ZK::Platform::SingleInstance next(name);
    EXPECT_FALSE(next.findRunningInstance()) << "the next start runs while the browser still does";

    std::filesystem::remove(dir.path() / "hold");
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
}

// The game's shutdown ends by opening the working folder's "play.url".
TEST_F(PlayUrlOpenTest, TheShutdownOpensTheWorkingFoldersShortcut)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    auto* application = new GameApplication();
    application->create();
    dir.write("play.url", "[InternetShortcut]\r\nURL=https://example.org/more-games\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    testing::internal::CaptureStdout();
    application->shutdown();
    testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);
    delete application;
    gApplication = nullptr;

    // The stand-in is not waited for by the game: look for its record.
    std::filesystem::path record;
    childDid([&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "calls"))
            if (entry.path().extension() != ".tmp")
                record = entry.path();
        return !record.empty();
    });
    ASSERT_FALSE(record.empty()) << "xdg-open was started";
    EXPECT_EQ(ZKTest::readWholeFile(record), "1\nhttps://example.org/more-games\nfds:\npipe:0\n");
    const pid_t child = static_cast<pid_t>(std::stol(record.filename().string()));
    waitpid(child, nullptr, 0);
}

} // namespace
