// The chip a falling goal brings down has one name in every shipped text:
// the goal's description (goals panel, start dialog, out-of-moves dialog),
// the lessons of the levels that have the goal, those levels' titles and the
// help call it a diamond, the picture the field shows; no text calls it by
// another name (a star is the score's award and a bonus chip, a drop or a
// target nothing on the field).
#include "game_application.h"
#include "support/temp_dir.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFallingMedia = ZK_MEDIA_DIR;
constexpr unsigned kFallingGoalKind = 3;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::map<std::string, std::string> shippedStrings()
{
    std::map<std::string, std::string> strings;
    pugi::xml_document doc;
    if (!doc.load_file((kFallingMedia / "text/en/strings.xml").c_str()))
        return strings;
    for (pugi::xml_node item : doc.document_element().children("item"))
        strings[item.child_value("text")] = item.child_value("translate");
    return strings;
}

// The level files (as "level_2") whose goals hold the falling goal.
std::vector<std::string> fallingGoalLevels()
{
    std::vector<std::string> levels;
    for (const auto& entry : std::filesystem::directory_iterator(kFallingMedia / "levels")) {
        const std::string text = ZKTest::readWholeFile(entry.path());
        std::smatch goals;
        if (!std::regex_search(text, goals, std::regex("LevelGoals\\s*=\\s*\\{([^}]*)\\}")))
            continue;
        const std::string list = goals[1];
        const std::regex number("\\d+");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
            if (std::stoul(it->str()) == kFallingGoalKind) {
                levels.push_back(entry.path().stem().string());
                break;
            }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// The text keys of every value `field = "..."` of the entries that also
// name `level`, across the shipped lessons and the main mode's level list.
std::vector<std::string> keysNextTo(const std::string& text, const std::string& levelPattern,
                                    const std::string& field)
{
    std::vector<std::string> keys;
    const std::regex entry("\\{[^{}]*" + levelPattern + "[^{}]*\\}");
    const std::regex value(field + "\\s*=\\s*\"#?(\\w+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        const std::string body = it->str();
        std::smatch key;
        if (std::regex_search(body, key, value))
            keys.push_back(key[1]);
    }
    return keys;
}

TEST(ShippedFallingGoalNamesTest, EveryTextNamesTheFallingGoalADiamond)
{
    const std::map<std::string, std::string> strings = shippedStrings();
    ASSERT_FALSE(strings.empty());
    const std::vector<std::string> levels = fallingGoalLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_NE(std::find(levels.begin(), levels.end(), "level_2"), levels.end()) << "the level that teaches the goal";

    struct Named
    {
        std::string where;
        std::string key;
    };
    std::vector<Named> naming = {{"the goal's description", getTargetTextKey(kFallingGoalKind)}};
    std::string lessons;
    for (const auto& entry : std::filesystem::directory_iterator(kFallingMedia / "tutorial"))
        lessons += ZKTest::readWholeFile(entry.path());
    const std::string mainMode = ZKTest::readWholeFile(kFallingMedia / "main_mode.lua");
    for (const std::string& level : levels) {
        for (const std::string& key : keysNextTo(lessons, "level\\s*=\\s*\"" + level + "_lua\"", "text"))
            naming.push_back({"a lesson of " + level, key});
        // A title that speaks of what falls, by whatever name.
        const std::regex spoken("fall|star|diamond|drop");
        for (const std::string& key : keysNextTo(mainMode, "file\\s*=\\s*\"" + level + "\"", "title"))
            if (std::regex_search(lowered(strings.count(key) ? strings.at(key) : ""), spoken))
                naming.push_back({"the title of " + level, key});
    }
    bool lessonSeen = false;
    for (const Named& n : naming) {
        SCOPED_TRACE(n.where + " (" + n.key + ")");
        ASSERT_EQ(strings.count(n.key), 1u);
        EXPECT_NE(lowered(strings.at(n.key)).find("diamond"), std::string::npos) << strings.at(n.key);
        lessonSeen = lessonSeen || n.where.rfind("a lesson", 0) == 0;
    }
    EXPECT_TRUE(lessonSeen) << "a lesson teaches the falling goal";

    // The help's rules, like every other text, call it nothing else.
    std::vector<std::string> help;
    for (const auto& [key, text] : strings)
        if (key.rfind("HELP_TEXT_", 0) == 0)
            help.push_back(text);
    EXPECT_FALSE(help.empty());
    const std::regex otherNames("falling star|\\bdrops?\\b|\\btargets?\\b");
    for (const auto& [key, text] : strings)
        EXPECT_FALSE(std::regex_search(lowered(text), otherNames)) << key << ": " << text;
}

} // namespace
