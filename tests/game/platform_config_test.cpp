/*
 * Checks how the platform configuration, a Lua file, is read into a numeric code and an ordered
 * list of mode entries, and what follows from them: the tag of save files and the modes that get
 * made. Most tests hand a fixture the file's text and look at the resulting config. Configurations
 * that stop the game run in child processes, because they end the process. The last test reads the
 * shipped file and compares the result with what a separate Lua interpreter prints for it.
 */
#include "app_window.h"
#include "config_manager.h"
#include "file_system.h"
#include "modes/mode.h"
#include "platform_config.h"
#include "save_file.h"

#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "support/platform_config_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Params = std::map<std::string, std::string>;
using Entries = std::vector<std::pair<std::string, Params>>;

// Turns the entries into plain pairs, so that one EXPECT_EQ compares their number, order, classes
// and parameters at once.
Entries entriesOf(const PlatformConfig& config)
{
    Entries entries;
    for (const PlatformConfig::ModeEntry& entry : config.getModeEntries())
        entries.emplace_back(entry.className, entry.params);
    return entries;
}

TEST(PlatformConfigTest, ReadsTheCodeAndTheModesInFileOrder)
{
    // Each text is paired with the whole result expected of it. In the case of four mixed values,
    // 7 and the bare string "MainMode" are skipped, the table without a class gives an entry with
    // an empty one, and params = 3 counts as no parameters, so two entries remain.
    struct Case
    {
        const char* what;
        const char* text;
        unsigned code;
        Entries entries;
    } cases[] = {
        {"a class no factory knows beside the main mode",
         "platformCode = 3\n"
         "modes = { { class = \"Unknown\", params = { { key = \"a\", val = \"1\" } } },\n"
         "          { class = \"MainMode\", params = { { key = \"suffix\", val = \"_hd\" }, { key = \"b\", val = \"x\" } } } }",
         3, {{"Unknown", {{"a", "1"}}}, {"MainMode", {{"suffix", "_hd"}, {"b", "x"}}}}},
        {"no params and no platform code",
         "modes = { { class = \"MainMode\" } }", 0, {{"MainMode", {}}}},
        {"a repeated key keeps its last value",
         "platformCode = 1\nmodes = { { class = \"MainMode\", params = { { key = \"suffix\", val = \"_a\" },\n"
         "  { key = \"suffix\", val = \"_b\" } } } }",
         1, {{"MainMode", {{"suffix", "_b"}}}}},
        {"missing keys and values read as empty, numbers as their text",
         "modes = { { class = \"M\", params = { { val = \"v\" }, { key = \"k\" }, { key = 5, val = 2.5 } } } }", 0,
         {{"M", {{"", "v"}, {"k", ""}, {"5", "2.5"}}}}},
        {"an entry without class stays without one; other values are no entries",
         "modes = { 7, { params = { { key = \"suffix\", val = \"\" } } }, \"MainMode\", { class = \"MainMode\", params = 3 } }",
         0, {{"", {{"suffix", ""}}}, {"MainMode", {}}}},
        {"no entries", "platformCode = 65535\nmodes = {}", 65535, {}},
    };
    // The fixture lives for one pass, so no case sees the configuration of the one before.
    for (const Case& c : cases) {
        ZKTest::PlatformConfigFixture fixture(c.text);
        EXPECT_EQ(fixture.config().getPlatformCode(), c.code) << c.what;
        EXPECT_EQ(entriesOf(fixture.config()), c.entries) << c.what;
    }
}

// Save files carry the code in their tag, so without one the tag is the bare
// format byte, and another code gives another tag.
TEST(PlatformConfigTest, TheSaveFileTagCarriesTheCode)
{
    {
        // The tag function takes no argument and goes by the configuration in force, so each
        // fixture has its own block and is gone before the next one starts.
        ZKTest::PlatformConfigFixture fixture("modes = {}");
        EXPECT_EQ(getSaveFileTag(), 0x00000041u);
    }
    {
        ZKTest::PlatformConfigFixture fixture("platformCode = 1\nmodes = {}");
        // The code sits in the upper 16 bits above the format byte: 1 << 16 is 0x10000, plus 0x41
        // gives 0x10041.
        EXPECT_EQ(getSaveFileTag(), 0x00010041u);
    }
}

TEST(PlatformConfigTest, OnlyTheMainModeEntryMakesAMode)
{
    ZKTest::PlatformConfigFixture fixture(
        "modes = { { class = \"Unknown\" }, { class = \"MainMode\", params = { { key = \"suffix\", val = \"\" } } }, {} }");
    // A level list for the main mode, with one episode of one part holding the single level "a".
    fixture.addFile("main_mode_lua", "main_mode.lua", "episodes = { { parts = { { levels = { { file = \"a\" } } } } } }");
    for (const PlatformConfig::ModeEntry& entry : fixture.config().getModeEntries()) {
        // The entry is const, so createMode gets a copy and cannot change the configuration
        // through it.
        Params params = entry.params;
        std::unique_ptr<Mode> mode(createMode(entry.className, params));
        // Holds for all three entries: "Unknown" and the empty class of the last one give null,
        // "MainMode" gives a mode.
        EXPECT_EQ(mode != nullptr, entry.className == "MainMode") << entry.className;
    }
}

TEST(PlatformConfigDeathTest, WithoutTheFileOrItsModesTheGameCannotStart)
{
    struct Case
    {
        const char* text;  // null: no file
        // Matched as a regular expression against the child's error output, which is why literal
        // dots and parentheses are escaped.
        const char* message;
    } cases[] = {
        {nullptr, "Failed to load platform configuration\nplatform_config_lua: the file was not found\n"
                  "Looked for '/platform_config\\.lua' \\(resource 'platform_config_lua' of package 'default'\\)"},
        {"modes = {\n  { class = }\n}", "Failed to load platform configuration\nplatform_config_lua: "
                                        "platform_config\\.lua:2: unexpected symbol near '}'"},
        {"platformCode = 1", "Failed to open table\nplatform_config_lua: it sets no global table 'modes'"},
        {"modes = \"MainMode\"", "Failed to open table\nplatform_config_lua: it sets no global table 'modes'"},
    };
    for (const Case& c : cases) {
        // The whole setup happens inside the statement, so files, file system and fatal answer
        // exist only in the child. Constructing the config must end the process with 255; if it
        // returned, the test would fail.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                ZKTest::TempMediaRoot root;
                if (c.text != nullptr)
                    root.write("platform_config.lua", c.text);
                ZK::FileSystem fileSystem;
                fileSystem.setFileLocation("platform_config_lua", "/platform_config.lua", "default");
                PlatformConfig config;
            },
            testing::ExitedWithCode(255), c.message)
            << (c.text != nullptr ? c.text : "(no file)");
    }
}

// The shipped file: what the game reads from it is what Lua itself reads, and
// the one mode it names is the main mode with an empty suffix.
TEST(PlatformConfigTest, ShippedFileReadsAsLuaReadsIt)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    // The death test sets the file's location by hand; here the shipped locations are loaded, and
    // that must come before the config looks up its file.
    files.loadLocations();
    PlatformConfig config;
    // An assertion, not an expectation, because the next lines index the first entry.
    ASSERT_EQ(config.getModeEntries().size(), 1u);
    EXPECT_EQ(config.getModeEntries()[0].className, "MainMode");
    EXPECT_EQ(config.getModeEntries()[0].params, (Params{{"suffix", ""}}));
    EXPECT_NE(config.getPlatformCode(), 0u);
    // Shifted up by 16, a code of 0x10000 or more would no longer fit the 32-bit tag.
    EXPECT_LT(config.getPlatformCode(), 0x10000u) << "the save tag keeps 16 bits of it";

    // The checks above have already run; only the comparison with the interpreter is skipped.
    if (std::system("command -v lua5.1 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no lua5.1 interpreter";
    // One line per entry: the class, then each key and value, tab-separated.
    const std::string path = std::string(ZK_MEDIA_DIR) + "/platform_config.lua";
    // The script follows the reader's rules: values that are not tables are passed over, a missing
    // class, key or value becomes empty text, and a later key replaces an earlier one. It sorts
    // the keys because std::map iterates in sorted order on the other side. The script stands in
    // single quotes for the shell and the path in double quotes for Lua, so the path may contain
    // neither.
    const std::string command =
        "lua5.1 -e 'dofile(\"" + path + "\") print(platformCode) "
        "for _, e in pairs(modes) do if type(e) == \"table\" then local p = {} "
        "if type(e.params) == \"table\" then for _, kv in pairs(e.params) do if type(kv) == \"table\" then "
        "p[tostring(kv.key or \"\")] = tostring(kv.val or \"\") end end end "
        "local line = tostring(e.class or \"\") local keys = {} for k in pairs(p) do keys[#keys + 1] = k end "
        "table.sort(keys) for _, k in ipairs(keys) do line = line .. \"\\t\" .. k .. \"\\t\" .. p[k] end "
        "print(line) end end'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; until then pieces of up to
    // 4096 bytes are appended.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose waits for the command and returns its status, so a Lua error fails here instead of
    // showing up as a text difference.
    ASSERT_EQ(pclose(pipe), 0) << command;

    // Built in the script's layout. The one shipped entry becomes "MainMode", tab, "suffix", tab,
    // line end: the empty value still leaves its tab.
    std::string expected = std::to_string(config.getPlatformCode()) + "\n";
    for (const PlatformConfig::ModeEntry& entry : config.getModeEntries()) {
        expected += entry.className;
        for (const auto& [key, value] : entry.params)
            expected += "\t" + key + "\t" + value;
        expected += "\n";
    }
    EXPECT_EQ(out, expected);
}

} // namespace
