/*
 * Checks how GameProperties builds, keeps and frees the modes listed in a platform configuration,
 * and how it tracks the current one. A fixture supplies the configuration text, a factory given to
 * the constructor turns entries into recording modes, and factory and modes append to one shared
 * log. Comparing that log with an exact list proves the order of calls, so it is cleared before
 * each stretch under test.
 */
#include "game_properties.h"
#include "modes/mode.h"

#include "support/platform_config_fixture.h"
#include "support/recording_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The modes a test factory made and what happened to them since, across modes.
std::vector<std::string> sLog;

// Makes recording modes of the classes "A" and "B" only, noting each request.
Mode* makeTestMode(const std::string& className, std::map<std::string, std::string>& params)
{
    // For an entry without a tag, operator[] inserts an empty one into the caller's map, so
    // "Unknown" logs "make Unknown " with a trailing space.
    sLog.push_back("make " + className + " " + params["tag"]);
    if (className != "A" && className != "B")
        return nullptr;
    return new ZKTest::RecordingMode(className + params["tag"], &sLog);
}

// B comes before A so that file order and name order give different logs.
const char* const kConfig =
    "modes = {\n"
    "  { class = \"B\", params = { { key = \"tag\", val = \"1\" } } },\n"
    "  { class = \"Unknown\" },\n"
    "  { class = \"A\", params = { { key = \"tag\", val = \"2\" } } },\n"
    "  { class = \"B\", params = { { key = \"tag\", val = \"3\" } } },\n"
    "}";

TEST(GamePropertiesTest, ModesAreMadeInFileOrderKeptByNameAndDeletedWithTheProperties)
{
    ZKTest::PlatformConfigFixture platform(kConfig);
    sLog.clear();
    auto* properties = new GameProperties(makeTestMode);
    // A second mode of a class already made is not kept.
    EXPECT_EQ(sLog, (std::vector<std::string>{"make B 1", "make Unknown ", "make A 2", "make B 3", "B3: ~"}));

    auto* a = dynamic_cast<ZKTest::RecordingMode*>(properties->getMode("A"));
    auto* b = dynamic_cast<ZKTest::RecordingMode*>(properties->getMode("B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(properties->getMode("Unknown"), nullptr);
    EXPECT_EQ(properties->getMode(""), nullptr);
    // Tag 1 survives for B because the later B3 was deleted during construction.
    EXPECT_EQ(properties->getModes(), (std::map<std::string, Mode*>{{"A", a}, {"B", b}}));
    // The configuration keeps its parameters as the file gave them.
    EXPECT_EQ(platform.config().getModeEntries()[1].params.size(), 0u);

    sLog.clear();
    // States are created in name order, so A2 precedes B1 although B1 was made first.
    properties->createModeStates();
    EXPECT_EQ(sLog, (std::vector<std::string>{"A2: createStates", "B1: createStates"}));

    sLog.clear();
    // B is still active when the properties go; the log expects no deactivate entry before the
    // destructors.
    b->activate();
    delete properties;
    EXPECT_EQ(sLog, (std::vector<std::string>{"B1: activate", "A2: ~", "B1: ~"}));
}

TEST(GamePropertiesTest, TheCurrentModeIsSetByActivateAndClearedByDeactivate)
{
    ZKTest::PlatformConfigFixture platform(kConfig);
    GameProperties::createInstance();  // the game's own factory: no mode of these classes
    EXPECT_TRUE(GameProperties::getInstance()->getModes().empty());
    // These modes live on the stack and are not in getModes(), yet can still become current.
    ZKTest::RecordingMode first;
    ZKTest::RecordingMode second;
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), nullptr);
    first.activate();
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), &first);
    // Replaces the first mode without deactivating it beforehand.
    second.activate();
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), &second);
    second.deactivate();
    EXPECT_EQ(GameProperties::getInstance()->getCurrentMode(), nullptr);
    GameProperties::destroyInstance();
}

TEST(GamePropertiesTest, WithoutAPlatformConfigurationThereAreNoModes)
{
    // Holds only if no configuration outlives an earlier test.
    ASSERT_FALSE(PlatformConfig::hasInstance());
    sLog.clear();
    GameProperties properties(makeTestMode);
    EXPECT_TRUE(sLog.empty());
    EXPECT_TRUE(properties.getModes().empty());
    properties.createModeStates();
    EXPECT_EQ(properties.getCurrentMode(), nullptr);
}

} // namespace
