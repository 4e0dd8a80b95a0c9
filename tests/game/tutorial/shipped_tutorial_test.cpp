// The shipped tutorial: the sequence files that "tutorial_lua" lists, read
// by the game's sequence reader, hold the lessons and keys that Lua itself
// reads from them, and name only shipped texts and masks.
#include "game/tutorial/shipped_sequences.h"

#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "support/command_output.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/info_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"
#include "tutorial/passive_bonus_tutorial_lesson.h"
#include "tutorial/tutorial_lesson_factory.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints with "%g", the format the Lua lister passes to string.format, so both sides spell a value
// alike: 10 gives "10" and 0.5 gives "0.5", where std::to_string would give "10.000000" and
// "0.500000".
std::string number(float value)
{
    // Ample room: "%g" keeps at most six significant digits, so even a value like -1.17549e-38
    // takes 12 characters.
    char text[32];
    // Six digits also hide the gap between the float held here and the double Lua holds: 0.1f
    // widened to double still prints as "0.1".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
// Joins with a comma and no space, as the lister's vec does; a zero vector gives "0,0", the same
// text the lister uses for a missing key.
std::string pair(const ZK::Vector2& v)
{
    return number(v.x) + "," + number(v.y);
}
// Integer cells, matched by the lister's ivec and int, which truncate towards zero before
// printing: an x of 1.9 in the Lua file is expected here as 1.
std::string pair(const Point& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// One line per lesson (a multi lesson's sub-lessons follow it, indented):
// its class and every key as the lesson holds it.
void describe(TutorialLesson* lesson, const std::string& indent, std::string* out)
{
    // The labels, their order and the spaces between them must match the lister's lines character
    // for character, since the test compares the two texts whole. A key added here has to be added
    // to kLuaLister too, and the other way round.
    std::string line = indent;
    // The first cast that succeeds picks the format; a null lesson fails each cast and ends as
    // "?".
    if (auto* destroy = dynamic_cast<DestroyChipTutorialLesson*>(lesson)) {
        std::string chips;
        // Each cell is closed by a semicolon and the list order is kept: (1, 5) and (2, 5) give
        // "1,5;2,5;". The same cells in another order would therefore count as a difference.
        for (const Point& chip : destroy->getChips())
            chips += pair(chip) + ";";
        // Index 0 is the horizontal value and 1 the vertical one. A shared arrowOffset in the Lua
        // file is expected under both labels, so { 4, 8 } shows as "4,8" twice; the lister expects
        // arrow markers left out of the file as "90".
        line += "DestroyChipLesson level=" + destroy->getLevel() + " text=" + destroy->getText() + " chips=" + chips +
                " hor=" + destroy->getArrowMarker(0) + " ver=" + destroy->getArrowMarker(1) +
                " maskFile=" + destroy->getMaskFile() + " maskTable=" + destroy->getMaskTable() +
                " padding=" + pair(destroy->getPadding()) + " offset=" + pair(destroy->getOffset()) +
                " horArrowOffset=" + pair(destroy->getArrowOffset(0)) +
                " verArrowOffset=" + pair(destroy->getArrowOffset(1));
    } else if (auto* info = dynamic_cast<InfoTutorialLesson*>(lesson)) {
        // Keys that do not apply are printed as well, because the lister expects them blank or
        // zero: the slot when isCell is set, both targets when a slot is named, and the mask,
        // padding and offset keys when there is neither a slot nor a horizontal target. A lesson
        // that kept such a key would show up as a difference.
        line += "InfoLesson level=" + info->getLevel() + " text=" + info->getText() + " slot=" + info->getSlot() +
                " isCell=" + (info->isCell() ? "1" : "0") + " targetH=" + pair(info->getTarget(0)) +
                " targetV=" + pair(info->getTarget(1)) + " hor=" + info->getArrowMarker(0) +
                " ver=" + info->getArrowMarker(1) + " maskFile=" + info->getMaskFile() +
                " maskTable=" + info->getMaskTable() + " padding=" + pair(info->getPadding()) +
                " horMaskOffset=" + pair(info->getMaskOffset(0)) + " verMaskOffset=" + pair(info->getMaskOffset(1)) +
                " horSlotOffset=" + pair(info->getSlotOffset(0)) + " verSlotOffset=" + pair(info->getSlotOffset(1)) +
                " horArrowOffset=" + pair(info->getArrowOffset(0)) +
                " verArrowOffset=" + pair(info->getArrowOffset(1));
    } else if (auto* multi = dynamic_cast<MultiTutorialLesson*>(lesson)) {
        *out += line + "MultiLesson\n";
        // The heading is already in the output, so the sub-lessons land below it in list order,
        // each level two spaces deeper, as the lister nests them.
        for (int i = 0; i < multi->getLessonCount(); ++i)
            describe(multi->getLesson(i), indent + "  ", out);
        // Leaves before the shared append at the end, which would add a line of bare indentation
        // that the lister does not print.
        return;
    } else if (auto* bonus = dynamic_cast<BonusTutorialLesson*>(lesson)) {
        // The bonus is compared as a number: the lister maps comet, group, light, arrow and
        // detonator to 0 to 4 and an unknown name to -1. For the arrow markers the first index
        // picks the numbered set (hor1 and ver1, or hor2 and ver2) and the second the direction.
        line += "BonusLesson bonus=" + std::to_string(bonus->getBonus()) + " level=" + bonus->getLevel() +
                " text1=" + bonus->getText(0) + " text2=" + bonus->getText(1) +
                " hor1=" + bonus->getArrowMarker(0, 0) + " ver1=" + bonus->getArrowMarker(0, 1) +
                " hor2=" + bonus->getArrowMarker(1, 0) + " ver2=" + bonus->getArrowMarker(1, 1) +
                " maskFile=" + bonus->getMaskFile() + " maskTable=" + bonus->getMaskTable() +
                " horMaskOffset=" + pair(bonus->getMaskOffset(0)) + " verMaskOffset=" + pair(bonus->getMaskOffset(1)) +
                " horArrowOffset=" + pair(bonus->getArrowOffset(0)) +
                " verArrowOffset=" + pair(bonus->getArrowOffset(1));
    } else if (auto* passive = dynamic_cast<PassiveBonusTutorialLesson*>(lesson)) {
        // Here the lister's numbers are color 0, moves 1 and boom 2, with -1 for another name.
        // There is no level key in this line, and a missing textTimed is expected as an empty
        // string.
        line += "PassiveBonusLesson bonus=" + std::to_string(passive->getBonus()) + " text=" + passive->getText() +
                " textTimed=" + passive->getTimedText() +
                " hor=" + passive->getArrowMarker(0) + " ver=" + passive->getArrowMarker(1) +
                " maskFile=" + passive->getMaskFile() + " maskTable=" + passive->getMaskTable() +
                " horArrowOffset=" + pair(passive->getArrowOffset(0)) +
                " verArrowOffset=" + pair(passive->getArrowOffset(1));
    } else {
        // The lister prints nothing for a class it does not know, so this line makes the
        // comparison fail instead of letting an unknown lesson pass unnoticed.
        line += "?";
    }
    *out += line + "\n";
}

// The same lines from the Lua files themselves, each key read by the rule
// its lesson documents (defaults, conditions, truncation, names).
const char* const kLuaLister = R"LUA(
local media = arg[1]
dofile(media .. "/packages/default.lua")
local files = {}
for _, entry in ipairs(filelist) do files[entry.name] = entry.filename end
local function load(id)
  local env = {}
  setfenv(assert(loadfile(media .. files[id])), env)()
  return env
end
local function str(t, k, default)
  local v = t[k]
  if type(v) == "string" then return v end
  if type(v) == "number" then return tostring(v) end
  return default or ""
end
local function trunc(v) if v < 0 then return math.ceil(v) end return math.floor(v) end
local function vec(t, k)
  local v = t[k]
  if type(v) == "table" and type(v[1]) == "number" and type(v[2]) == "number" then
    return string.format("%g,%g", v[1], v[2]), true
  end
  return "0,0", false
end
local function ivec(t, k)
  local v = t[k]
  if type(v) == "table" and type(v[1]) == "number" and type(v[2]) == "number" then
    return trunc(v[1]) .. "," .. trunc(v[2]), true
  end
  return "0,0", false
end
local function int(t, k) if type(t[k]) == "number" then return trunc(t[k]) end return 0 end
local function bool(t, k) return type(t[k]) == "number" and trunc(t[k]) ~= 0 end
local function offsets(d, name)
  name = name or "MaskOffset"
  local both, found = vec(d, name:sub(1, 1):lower() .. name:sub(2))
  if found then return both, both end
  return (vec(d, "hor" .. name)), (vec(d, "ver" .. name))
end
local bonuses = { comet = 0, group = 1, light = 2, arrow = 3, detonator = 4 }
local passives = { color = 0, moves = 1, boom = 2 }
local describe
local function lessons(list, indent, nests)
  for _, entry in ipairs(list) do
    if type(entry) == "table" and type(entry.data) == "table" and (not nests or nests[entry.class]) then
      describe(entry.class, entry.data, indent)
    end
  end
end
describe = function(class, d, indent)
  local line
  if class == "DestroyChipLesson" then
    local chips = ""
    for _, c in ipairs(type(d.chips) == "table" and d.chips or {}) do
      if type(c) == "table" then chips = chips .. int(c, "x") .. "," .. int(c, "y") .. ";" end
    end
    line = "DestroyChipLesson level=" .. str(d, "level") .. " text=" .. str(d, "text") .. " chips=" .. chips ..
      " hor=" .. str(d, "hor", "90") .. " ver=" .. str(d, "ver", "90") .. " maskFile=" .. str(d, "maskFile") ..
      " maskTable=" .. str(d, "maskTable") .. " padding=" .. vec(d, "padding") .. " offset=" .. vec(d, "offset")
    local ha, va = offsets(d, "ArrowOffset")
    line = line .. " horArrowOffset=" .. ha .. " verArrowOffset=" .. va
  elseif class == "InfoLesson" then
    local isCell = bool(d, "isCell")
    local slot = isCell and "" or str(d, "slot")
    local h, v = "0,0", "0,0"
    if slot == "" then
      local both, found = ivec(d, "target")
      if found then h, v = both, both else h, v = ivec(d, "targetH"), ivec(d, "targetV") end
    end
    local masked = h ~= "0,0" or slot ~= ""
    local hm, vm = "0,0", "0,0"
    if masked then hm, vm = offsets(d) end
    line = "InfoLesson level=" .. str(d, "level") .. " text=" .. str(d, "text") .. " slot=" .. slot ..
      " isCell=" .. (isCell and "1" or "0") .. " targetH=" .. h .. " targetV=" .. v ..
      " hor=" .. str(d, "hor", "90") .. " ver=" .. str(d, "ver", "90") ..
      " maskFile=" .. (masked and str(d, "maskFile") or "") .. " maskTable=" .. (masked and str(d, "maskTable") or "") ..
      " padding=" .. (masked and vec(d, "padding") or "0,0") .. " horMaskOffset=" .. hm .. " verMaskOffset=" .. vm
    local hs, vs, ha, va = "0,0", "0,0", "0,0", "0,0"
    if slot ~= "" then hs, vs = offsets(d, "SlotOffset") end
    if masked then ha, va = offsets(d, "ArrowOffset") end
    line = line .. " horSlotOffset=" .. hs .. " verSlotOffset=" .. vs .. " horArrowOffset=" .. ha ..
      " verArrowOffset=" .. va
  elseif class == "MultiLesson" then
    print(indent .. "MultiLesson")
    lessons(d, indent .. "  ", { DestroyChipLesson = true, InfoLesson = true, BonusLesson = true })
    return
  elseif class == "BonusLesson" then
    local hm, vm = offsets(d)
    line = "BonusLesson bonus=" .. (bonuses[d.bonusType] or -1) .. " level=" .. str(d, "level") ..
      " text1=" .. str(d, "text1") .. " text2=" .. str(d, "text2") ..
      " hor1=" .. str(d, "hor1", "90") .. " ver1=" .. str(d, "ver1", "90") ..
      " hor2=" .. str(d, "hor2", "90") .. " ver2=" .. str(d, "ver2", "90") ..
      " maskFile=" .. str(d, "maskFile") .. " maskTable=" .. str(d, "maskTable") ..
      " horMaskOffset=" .. hm .. " verMaskOffset=" .. vm
    local ha, va = offsets(d, "ArrowOffset")
    line = line .. " horArrowOffset=" .. ha .. " verArrowOffset=" .. va
  elseif class == "PassiveBonusLesson" then
    line = "PassiveBonusLesson bonus=" .. (passives[d.bonus] or -1) .. " text=" .. str(d, "text") ..
      " textTimed=" .. str(d, "textTimed") ..
      " hor=" .. str(d, "hor", "90") .. " ver=" .. str(d, "ver", "90") ..
      " maskFile=" .. str(d, "maskFile") .. " maskTable=" .. str(d, "maskTable")
    local ha, va = offsets(d, "ArrowOffset")
    line = line .. " horArrowOffset=" .. ha .. " verArrowOffset=" .. va
  else
    return
  end
  print(indent .. line)
end
for _, id in ipairs(load("tutorial_lua").load) do
  print("sequence " .. id)
  lessons(load(id).lessons or {}, "  ")
end
)LUA";

// Sets up what reading shipped files needs, anew for each test. The members are built in the order
// they are declared and destroyed in reverse, so that order matters.
class ShippedTutorialTest : public testing::Test
{
protected:
    // Runs in the constructor's body, when all the members exist, because the configuration
    // declared after the file system has to be there before the locations are loaded.
    ShippedTutorialTest() { mFiles.loadLocations(); }

    // Declared first, so the media root is in place before the other members are built and stays
    // until they are gone.
    ZKTest::MediaRootOverride mMedia{ZK_MEDIA_DIR};
    ZK::LogSystem mLog;
    ZK::FileSystem mFiles;
    // The content folders come from the configuration.
    ZK::ConfigManager mConfiguration;
};

// Reads the same files twice, through the game's reader with describe and through kLuaLister run
// by a separate Lua interpreter, and compares the two texts. The expected text thus follows the
// shipped files, and editing a lesson's values needs no change here.
TEST_F(ShippedTutorialTest, TheReaderHoldsTheLessonsAndKeysLuaReads)
{
    std::string read;
    for (const std::string& name : ZKTest::shippedSequenceFiles()) {
        TutorialSequence sequence(name, createTutorialLesson);
        // Written even for a sequence with no lessons, as the lister does, so a sequence that is
        // read as empty stays visible in the comparison.
        read += "sequence " + name + "\n";
        for (int i = 0; i < sequence.getLessonCount(); ++i)
            describe(sequence.getLesson(i), "  ", &read);
    }
    ZKTest::TempDir temp;
    // The interpreter takes its script from a file. The lister relies on setfenv, which Lua
    // dropped after 5.1, hence the versioned command below.
    const std::string lister = temp.write("list.lua", kLuaLister).string();
    std::string listed;
    // The lister asserts on a file it cannot load, which ends it with a non-zero code; the test
    // then stops and shows the output rather than comparing a partial list. The media folder
    // arrives in the script as arg[1].
    ASSERT_EQ(ZKTest::runCommand("lua5.1 '" + lister + "' '" + ZK_MEDIA_DIR + "'", &listed), 0) << listed;
    // One comparison covers the sequences' order, the number and nesting of lessons, and each
    // printed key.
    EXPECT_EQ(read, listed);
    // Every lesson kind is shipped.
    for (const char* kind : {"DestroyChipLesson", "InfoLesson", "MultiLesson", "BonusLesson", "PassiveBonusLesson"})
        EXPECT_NE(read.find(std::string(" ") + kind), std::string::npos) << kind;
}

// Every text a lesson shows is a key of the English strings, and every mask
// a sprite of its table.
TEST_F(ShippedTutorialTest, EveryTextAndMaskTheLessonsNameIsShipped)
{
    // If the file cannot be opened the buffer stays empty, and the search for each text below
    // fails.
    std::ifstream stringsFile(std::string(ZK_MEDIA_DIR) + "/text/en/strings.xml");
    std::stringstream strings;
    strings << stringsFile.rdbuf();
    // Sprite file and table name, one pair per lesson that can have a mask; the file may be empty.
    std::vector<std::pair<std::string, std::string>> masks;
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<TutorialSequence>> sequences;
    // A std::function rather than a plain lambda, so that the body can call itself by name for
    // sub-lessons.
    std::function<void(TutorialLesson*)> collect = [&](TutorialLesson* lesson) {
        if (auto* destroy = dynamic_cast<DestroyChipTutorialLesson*>(lesson)) {
            // Added even when empty: a lesson of this kind must have a text, and the loop over the
            // texts reports a blank one.
            texts.push_back(destroy->getText());
            masks.emplace_back(destroy->getMaskFile(), destroy->getMaskTable());
        } else if (auto* info = dynamic_cast<InfoTutorialLesson*>(lesson)) {
            texts.push_back(info->getText());
            masks.emplace_back(info->getMaskFile(), info->getMaskTable());
        } else if (auto* multi = dynamic_cast<MultiTutorialLesson*>(lesson)) {
            // A multi lesson adds no text or mask of its own, only those of its sub-lessons.
            for (int i = 0; i < multi->getLessonCount(); ++i)
                collect(multi->getLesson(i));
        } else if (auto* bonus = dynamic_cast<BonusTutorialLesson*>(lesson)) {
            // Both texts are required, so neither is filtered here.
            texts.push_back(bonus->getText(0));
            texts.push_back(bonus->getText(1));
            masks.emplace_back(bonus->getMaskFile(), bonus->getMaskTable());
        } else if (auto* passive = dynamic_cast<PassiveBonusTutorialLesson*>(lesson)) {
            texts.push_back(passive->getText());
            // The timed text is optional. An empty one has to be left out here, because the loop
            // below rejects empty texts.
            if (!passive->getTimedText().empty())
                texts.push_back(passive->getTimedText());
            masks.emplace_back(passive->getMaskFile(), passive->getMaskTable());
        }
    };
    for (const std::string& name : ZKTest::shippedSequenceFiles()) {
        sequences.push_back(std::make_unique<TutorialSequence>(name, createTutorialLesson));
        for (int i = 0; i < sequences.back()->getLessonCount(); ++i)
            collect(sequences.back()->getLesson(i));
    }
    // With nothing collected the loops below would check nothing and the test would pass.
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
        // Checked apart from the search, since a blank entry in the strings file would match an
        // empty text.
        EXPECT_FALSE(text.empty());
        // The tags make it a match on the whole key: "info_1" is not satisfied by an entry
        // "info_10".
        EXPECT_NE(strings.str().find("<text>" + text + "</text>"), std::string::npos) << text;
    }
    for (const auto& [file, table] : masks) {
        // A lesson may go without a mask, for instance an info lesson with neither slot nor
        // target.
        if (file.empty())
            continue;
        // A new script for each pair, so a table left open by the previous one cannot affect the
        // lookup.
        ZK::LuaScript sprites;
        // Stops the test, as there is no table to look for in a file that did not load.
        ASSERT_TRUE(sprites.load(file, "default")) << file;
        // Only the table's presence is checked, not what it holds; a failure here still lets the
        // remaining masks be checked.
        EXPECT_TRUE(sprites.openTable(table.c_str())) << file << " " << table;
    }
}

} // namespace
