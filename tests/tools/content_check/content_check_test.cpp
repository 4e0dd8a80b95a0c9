// The content check: the shipped media is whole, and a copy of it that loses
// one resource (or holds one broken file, a drawing widget no state shows, a
// text key shown raw, a level whose placed chips fall or are of a colour it
// does not deal) is reported by the name of what it lost. The game's sources are scanned for the ids and text keys they name,
// so code that opens a new resource is covered without a list to update.
#include "content_check.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kMedia = ZK_MEDIA_DIR;
// The folder's own name matters: the places of code references begin with it, as in
// "game/map/map.cpp:2", and some cases below look for "game/" in a problem.
const fs::path kSources = fs::path(ZK_TEST_SOURCE_DIR).parent_path() / "game";

// Puts each problem on its own indented line for a failure message; no problems give an empty
// string.
std::string allProblems(const std::vector<std::string>& problems)
{
    std::string out;
    for (const std::string& problem : problems)
        out += "  " + problem + "\n";
    return out;
}

// Binary mode keeps the line ends as given and trunc drops what the file held before. The stream
// is a temporary that closes at the end of the statement, so the text has left its buffer before a
// check reads the file.
void writeFile(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first `from` of a file by `to`; fails the test when the file
// does not hold it (the shipped content changed under the case).
void replaceIn(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = ZKTest::readWholeFile(file);
    const size_t at = text.find(from);
    // Stops here because replace would throw std::out_of_range when given npos as its position.
    ASSERT_NE(at, std::string::npos) << file << " holds no " << from;
    text.replace(at, from.size(), to);
    writeFile(file, text);
}

// Removes every line of a file that holds `text`.
void removeLines(const fs::path& file, const std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    std::string kept;
    std::string line;
    int removed = 0;
    // getline drops the newline, so it is put back on each kept line; a last line that had none
    // gains one.
    while (std::getline(in, line)) {
        if (line.find(text) != std::string::npos)
            ++removed;
        else
            kept += line + "\n";
    }
    // The kept lines are all in memory by now, so the file can be released before writeFile
    // truncates the same path.
    in.close();
    // Zero removed lines would leave the copy unbroken, and the case would then wait for a problem
    // that nothing caused.
    ASSERT_GT(removed, 0) << file << " has no line with " << text;
    writeFile(file, kept);
}

// Scans the sources on the first call and keeps the list in a static; each call hands out a copy.
// The sources do not change while the tests run, so one scan serves the tests and cases that call
// this.
std::vector<ZKContent::CodeReference> gameReferences()
{
    static const std::vector<ZKContent::CodeReference> references = ZKContent::codeReferences(kSources);
    return references;
}

TEST(ContentCheckTest, ShippedMediaIsWhole)
{
    // The broken copies below start from this same folder, so a problem that shows up here could
    // also match one of their cases and hide that its damage went unnoticed.
    const std::vector<std::string> problems = ZKContent::checkContent(kMedia, gameReferences());
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems in " << kMedia << ":\n" << allProblems(problems);
}

// Each case breaks one thing in its own copy of the media and passes when at least one problem
// holds both of its strings. Further problems are allowed, since one lost resource can have
// several users.
TEST(ContentCheckTest, ACopyThatLosesOneResourceIsReportedByItsName)
{
    struct Case
    {
        const char* what;
        // Gets the root of the copy, so paths inside it are built from the argument and not from
        // kMedia.
        std::function<void(const fs::path&)> breakIt;
        // Both are in one problem: what was lost, and who named it.
        const char* lost;
        // Usually the path or quoted id of the user. For a file that is itself broken it is part
        // of the complaint, such as "Lua 5.1" or "xmllint". A bare "game/" accepts any place in
        // the sources, so the case survives code moving between files and lines.
        const char* namedBy;
    } cases[] = {
        {"a scene a layout names",
         [](const fs::path& m) { removeLines(m / "packages/made_scenes.lua", "\"play_level_window_scene_xml\""); },
         "\"play_level_window_scene_xml\"", "ui/play_level_window.lua"},
        {"a node of its scene a layout names",
         [](const fs::path& m) {
             // A renamed node leaves the XML well formed, so the loss has to be found by following
             // the layout's path into the scene and not by parsing the file.
             replaceIn(m / "scenes/play_level_window_scene.xml", "name=\"btnPlay_place\"", "name=\"play_place\"");
         },
         "\"@parentplay_level_window_scene_xml/#dialog/btnPlay_place\"", "ui/play_level_window.lua"},
        {"a sprite table a scene names",
         [](const fs::path& m) { removeLines(m / "art/ui_sprites.lua", "s_level_dialog_panel ="); },
         "\"s_level_dialog_panel\"", "scenes/play_level_window_scene.xml"},
        {"a sprite table of a scene in the XML twin",
         [](const fs::path& m) { removeLines(m / "art/ui_sprites.xml", "<s_level_dialog_close>"); },
         "\"s_level_dialog_close\"", "\"ui_sxml\""},
        {"an image a sprite table names",
         [](const fs::path& m) { fs::remove(m / "art/level_dialog_panel.png"); },
         "\"level_dialog_panel_image\"", "art/ui_sprites.lua"},
        {"a chip kind a level places",
         [](const fs::path& m) {
             // Renaming the prototype keeps the Lua valid while the level still places the old
             // name. The cases for "SuperStar" and "IceChip1" below work the same way.
             replaceIn(m / "chips/chip_prototypes.lua", "{ Name = \"StrongWall\",", "{ Name = \"Granite\",");
         },
         "\"StrongWall\"", "levels/level_3.lua"},
        {"a mask a lesson names",
         [](const fs::path& m) { removeLines(m / "art/tutorial_sprites.lua", "s_mask_3x1 ="); },
         "\"s_mask_3x1\"", "tutorial/basics.lua"},
        {"a lesson's text key",
         [](const fs::path& m) { removeLines(m / "text/en/strings.xml", "<text>TUTORIAL_CLICK_GROUP</text>"); },
         "\"TUTORIAL_CLICK_GROUP\"", "tutorial/basics.lua"},
        {"a scene's localised text key",
         [](const fs::path& m) { removeLines(m / "text/en/strings.xml", "<text>AUTHORS_TITLE</text>"); },
         "\"AUTHORS_TITLE\"", "scenes/authors_window_scene.xml"},
        {"a text key the code names",
         [](const fs::path& m) { removeLines(m / "text/en/strings.xml", "<text>LIMIT_TITLE_MOVES</text>"); },
         "\"LIMIT_TITLE_MOVES\"", "game/"},
        {"a layout the code opens",
         [](const fs::path& m) { removeLines(m / "packages/ui.lua", "\"limit_helper_ui\""); },
         "\"limit_helper_ui\"", "game/"},
        {"a movie's subtitle key",
         [](const fs::path& m) { removeLines(m / "text/en/strings.xml", "<text>MOVIE_INTRO_LINE_0</text>"); },
         "\"MOVIE_INTRO_LINE_0\"", "movies/movie_intro.xml"},
        {"a movie's font preset",
         [](const fs::path& m) { replaceIn(m / "fonts/font_presets.lua", "\nsubtitles = {", "\nlines = {"); },
         "\"subtitles\"", "movies/movie_intro.xml"},
        {"a kind a fusion rule makes",
         [](const fs::path& m) {
             replaceIn(m / "chips/chip_prototypes.lua", "{ Name = \"SuperStar\",", "{ Name = \"Nova\",");
         },
         "\"SuperStar\"", "main_mode_bonus.lua"},
        {"a scene a chip's action shows",
         [](const fs::path& m) { removeLines(m / "packages/scenes.lua", "\"storm_scene_xml\""); },
         "\"storm_scene_xml\"", "chips/chip_prototypes.lua"},
        {"a layer a chip's action adds",
         [](const fs::path& m) {
             // The layer's definition and the action that names it share one file, so the same
             // file is both the place of the damage and the user the problem has to name.
             replaceIn(m / "chips/chip_prototypes.lua", "with({ Name = \"IceChip1\",", "with({ Name = \"Frost\",");
         },
         "\"IceChip1\"", "chips/chip_prototypes.lua"},
        {"a level file the main mode lists",
         [](const fs::path& m) { removeLines(m / "packages/default.lua", "\"level_4_lua\""); },
         "\"level_4_lua\"", "main_mode.lua"},
        {"a level's map placeholder",
         [](const fs::path& m) { replaceIn(m / "scenes/map_1_scene.xml", "name=\"#level_3\"", "name=\"#moved\""); },
         "\"#level_3\"", "\"map_1_scene_xml\""},
        {"a Lua file with a syntax error",
         [](const fs::path& m) { replaceIn(m / "levels/level_2.lua", "GameField = {", "GameField = {{"); },
         "levels/level_2.lua (level_2_lua)", "Lua 5.1"},
        {"a Lua file that needs a library the game does not open",
         [](const fs::path& m) { replaceIn(m / "gamefield.lua", "Parameters = {", "io.write('x')\nParameters = {"); },
         "gamefield.lua (gamefield_lua)", "Lua 5.1"},
        {"a Lua file that never ends",
         [](const fs::path& m) {
             // The script never returns by itself, so the check has to give up on it and report
             // it; a check that waited for the end would hang this test.
             replaceIn(m / "gamefield.lua", "Parameters = {", "while true do end\nParameters = {");
         },
         "gamefield.lua (gamefield_lua)", "still running"},
        {"a broken XML file",
         [](const fs::path& m) { replaceIn(m / "scenes/blocker_scene.xml", "</Scene>", "</Scen>"); },
         "scenes/blocker_scene.xml (blocker_scene_xml)", "xmllint"},
        {"a broken PNG",
         [](const fs::path& m) {
             // The first half keeps the start of the file intact, so a look at the PNG signature
             // alone would not notice the damage.
             const std::string png = ZKTest::readWholeFile(m / "art/level_dialog_close.png");
             writeFile(m / "art/level_dialog_close.png", png.substr(0, png.size() / 2));
         },
         "art/level_dialog_close.png (level_dialog_close_image)", "identify"},
        {"a drawing widget that no state shows (the limit's panel as it once was)",
         [](const fs::path& m) {
             // The new layout has a child that shows a scene but no states whatsoever, so nothing
             // can make that child visible.
             writeFile(m / "ui/limit_helper.lua",
                       "LimitHelper = {\n  id = \"LimitHelper\",\n  class = \"UIWidget\",\n  childs = {\n"
                       "    { id = \"scene\", class = \"UISceneNode\", scene = \"limit_helper_scene_xml\" },\n"
                       "  },\n}\n");
         },
         "\"scene\" draws, but no state", "ui/limit_helper.lua"},
        {"a drawing widget shown only by a state that hides it",
         [](const fs::path& m) {
             // Only the final value changes, from 1 to 0. The widget is still a state's target, so
             // the check must look at the value and not just at whether a state mentions the
             // widget.
             replaceIn(m / "ui/main_menu.lua",
                       "{ target = \"btnPlayLook\", property = \"transparency\", duration = 0, value = 1 }",
                       "{ target = \"btnPlayLook\", property = \"transparency\", duration = 0, value = 0 }");
         },
         "\"btnPlayLook\"", "ui/main_menu.lua"},
        {"a text key shown without its localisation",
         [](const fs::path& m) {
             // The strings are left alone and just the flag is turned off, so the key still exists
             // but the scene would show the letters LEVEL_FAILED.
             replaceIn(m / "scenes/fail_level_window_scene.xml",
                       "Text=\"LEVEL_FAILED\" WordWrap=\"0\" Clipping=\"0\" LocaleEnable=\"1\"",
                       "Text=\"LEVEL_FAILED\" WordWrap=\"0\" Clipping=\"0\" LocaleEnable=\"0\"");
         },
         "\"LEVEL_FAILED\" raw", "scenes/fail_level_window_scene.xml"},
        {"a broken Ogg file",
         [](const fs::path& m) { writeFile(m / "sounds/combo3.ogg", "OggS but not really"); },
         "sounds/combo3.ogg (combo3_sound)", "ogginfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the damage of one out of the next and leaves the
        // shipped folder untouched.
        ZKTest::TempDir temp;
        const fs::path copy = temp.path() / "media";
        fs::copy(kMedia, copy, fs::copy_options::recursive);
        c.breakIt(copy);
        // An ASSERT that fails inside breakIt returns only from the helper, so its failure must be
        // asked for here. The return ends the whole test and skips the remaining cases.
        if (testing::Test::HasFatalFailure())
            return;
        // The references come from the real sources while the media is the damaged copy; that is
        // how a key or layout named only in code is found missing.
        const std::vector<std::string> problems = ZKContent::checkContent(copy, gameReferences());
        bool found = false;
        for (const std::string& problem : problems)
            found = found ||
                    (problem.find(c.lost) != std::string::npos && problem.find(c.namedBy) != std::string::npos);
        EXPECT_TRUE(found) << "no problem names " << c.lost << " with " << c.namedBy << "; the problems:\n"
                           << allProblems(problems);
    }
}

// A level whose placed chips would not play as placed: a chip of a colour
// the level never deals joins no group, and a chip over an open cell falls
// before play starts (past gaps and walls, which hold up nothing). Chips
// that rest where they are placed are not reported.
TEST(ContentCheckTest, PlacedChipsOfAColourNotDealtOrThatFallAreReported)
{
    // PosY grows downwards and 12 is the bottom row, so a chip at PosY 10 has rows 11 and 12 below
    // it. With "Bomb_R" at 10 and "Cross_B" at 9, row 11 is open: the bomb falls, and the chip
    // resting on it must be reported too. Placed chips in 12 and 11 hold the bomb up, and so do
    // gaps in both rows.
    struct Case
    {
        const char* what;
        // The level's "Grid" and "Chips" entries.
        const char* grid;
        const char* chips;
        // Found in one problem about the level when `reported`, else in none.
        const char* problem;
        // The unreported cases give just the quoted type as their problem text, so a complaint of
        // whatever kind about that chip fails them. The reported ones add the reason, so the right
        // chip with the wrong complaint does not pass.
        bool reported;
    } cases[] = {
        {"a bonus of a colour the level does not deal", "", "{ Type = \"SuperWaveVerF_O\", PosX = 5, PosY = 12 }",
         "\"SuperWaveVerF_O\" of a colour", true},
        {"a plain chip of a colour the level does not deal", "", "{ Type = \"Simple_M\", PosX = 5, PosY = 12 }",
         "\"Simple_M\" of a colour", true},
        {"a chip over an open cell", "", "{ Type = \"Bomb_R\", PosX = 4, PosY = 10 }",
         "\"Bomb_R\" at (4, 10), which falls", true},
        {"a chip on a wall with an open cell under the wall", "",
         "{ Type = \"Wall\", PosX = 4, PosY = 11 }, { Type = \"Bomb_R\", PosX = 4, PosY = 10 }",
         "\"Bomb_R\" at (4, 10), which falls", true},
        {"a chip over a gap with an open cell under the gap", "{ PosX = 4, PosY = 11, Solidity = 0 }",
         "{ Type = \"Bomb_R\", PosX = 4, PosY = 10 }", "\"Bomb_R\" at (4, 10), which falls", true},
        {"a chip on one that falls", "",
         "{ Type = \"Bomb_R\", PosX = 4, PosY = 10 }, { Type = \"Cross_B\", PosX = 4, PosY = 9 }",
         "\"Cross_B\" at (4, 9), which falls", true},
        {"a bonus of a dealt colour on the bottom row", "", "{ Type = \"SuperWaveVerF_G\", PosX = 5, PosY = 12 }",
         "\"SuperWaveVerF_G\"", false},
        {"a chip on a column of placed chips", "",
         "{ Type = \"Simple_R\", PosX = 4, PosY = 12 }, { Type = \"Wall\", PosX = 4, PosY = 11 },"
         " { Type = \"Bomb_R\", PosX = 4, PosY = 10 }",
         "\"Bomb_R\"", false},
        {"a chip over gaps down to the bottom",
         "{ PosX = 4, PosY = 11, Solidity = 0 }, { PosX = 4, PosY = 12, Solidity = 0 }",
         "{ Type = \"Bomb_R\", PosX = 4, PosY = 10 }", "\"Bomb_R\"", false},
        {"a chip that never falls in mid-air", "", "{ Type = \"DChain_R\", PosX = 4, PosY = 6 }", "\"DChain_R\"",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTest::TempDir temp;
        const fs::path copy = temp.path() / "media";
        fs::copy(kMedia, copy, fs::copy_options::recursive);
        // Overwrites a level that the packages and the main mode already list, so the check
        // reaches it without other changes. It deals R, G and B: types ending in _O or _M are of a
        // colour not dealt, while the falling cases use _R and _B so that their colour gives no
        // cause for a problem.
        writeFile(copy / "levels/level_4.lua",
                  std::string("GameField = {\n  LevelLimit = 30,\n"
                              "  AvailableChips = { \"Simple_R\", \"Simple_G\", \"Simple_B\" },\n"
                              "  Grid = { Cells = { ") +
                      c.grid + " } },\n  Chips = { " + c.chips + " },\n}\n");
        const std::vector<std::string> problems = ZKContent::checkContent(copy, gameReferences());
        bool found = false;
        // The level's path is required too, because a problem about another file may name the same
        // chip type.
        for (const std::string& problem : problems)
            found = found || (problem.find(c.problem) != std::string::npos &&
                              problem.find("levels/level_4.lua") != std::string::npos);
        // Comparing with `reported` catches a missed problem as well as a false alarm, and EXPECT
        // lets the remaining cases run.
        EXPECT_EQ(found, c.reported) << c.problem << "; the problems:\n" << allProblems(problems);
    }
}

// Without the checking programs on the path the check says which is missing
// rather than passing.
TEST(ContentCheckTest, AMissingProgramIsAProblem)
{
    ZKTest::ScopedEnv path("PATH", "/nonexistent");
    // Called without code references, as this test is only about the programs the check runs.
    const std::vector<std::string> problems = ZKContent::checkContent(kMedia);
    // All three must be reported by a single run, so the check may not stop at the first program
    // it cannot find.
    for (const char* program : {"\"xmllint\"", "\"identify\"", "\"ogginfo\""}) {
        bool found = false;
        for (const std::string& problem : problems)
            found = found || (problem.find(program) != std::string::npos &&
                              problem.find("not installed") != std::string::npos);
        EXPECT_TRUE(found) << program << "\n" << allProblems(problems);
    }
}

TEST(ContentCheckTest, CodeReferencesAreIdAndKeyLiteralsWithTheirPlace)
{
    ZKTest::TempDir temp;
    const fs::path sources = temp.path() / "game";
    fs::create_directories(sources / "map");
    writeFile(sources / "map/map.cpp", "// opens \"map_1_scene_xml\" and \"MAP_KEY\"\n"
                                       "load(\"map_interface_ui\", \"default\");\n"
                                       "text(\"MAP_TITLE\"); getenv(\"XDG_DATA_HOME\");\n"
                                       "format(\"combo%i_sound\", n); find(\"#camera\"); // \"old_ui\"\n"
                                       "url(\"http://x\"); quote(\"\\\"\", '\"'); // \"OLD_KEY\"\n");
    const std::vector<ZKContent::CodeReference> references = ZKContent::codeReferences(sources);
    // Just two of the sample's literals count. The assertion stops the test on a shorter list,
    // where the indexing below would run past the end.
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].name, "map_interface_ui");
    EXPECT_EQ(references[0].where, "game/map/map.cpp:2");
    EXPECT_FALSE(references[0].textKey);
    EXPECT_EQ(references[1].name, "MAP_TITLE");
    EXPECT_EQ(references[1].where, "game/map/map.cpp:3");
    // The flag separates a text key, looked up in the strings, from a resource id such as the
    // first reference.
    EXPECT_TRUE(references[1].textKey);
}

} // namespace
