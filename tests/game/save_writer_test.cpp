#include "game_application.h"
#include "game_properties.h"
#include "platform_config.h"
#include "save_file.h"

#include "support/media_root.h"
#include "support/platform_config_fixture.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string payloadFor(const std::string& name, int round)
{
    return name + ":" + std::to_string(round) + std::string(static_cast<size_t>(round % 97) * 41, 'p');
}

std::string readPayload(const std::string& name)
{
    const int size = getSaveFileSize(name);
    if (size <= 0)
        return "(none)";
    std::string bytes(static_cast<size_t>(size), '\0');
    return readSaveFile(name, bytes.data(), static_cast<unsigned>(size)) == size ? bytes : "(refused)";
}

int later(const std::string& name, const std::string& payload)
{
    return writeSaveFileLater(name, payload.data(), static_cast<int>(payload.size()));
}

class SaveWriterConcurrencyTest : public testing::Test
{
protected:
    void TearDown() override { stopSaveWriter(); }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = {}"};
};

// Payloads handed over while the writer works end up on the disk whole, the
// last one of each file last; a read in between sees the latest handed over.
TEST_F(SaveWriterConcurrencyTest, QueuedSavesLandWholeAndReadsSeeTheLatest)
{
    startSaveWriter();
    ASSERT_TRUE(isSaveWriterRunning());
    for (int round = 0; round < 300; ++round) {
        ASSERT_EQ(later("a.dat", payloadFor("a", round)), 0);
        ASSERT_EQ(later("b.dat", payloadFor("b", round * 3)), 0);
        if (round % 50 == 49) {
            EXPECT_EQ(readPayload("a.dat"), payloadFor("a", round));
            EXPECT_EQ(readPayload("b.dat"), payloadFor("b", round * 3));
        }
    }
    // Outside the format: refused at once, nothing queued.
    EXPECT_EQ(writeSaveFileLater("c.dat", "x", -1), 1);
    stopSaveWriter();
    EXPECT_FALSE(isSaveWriterRunning());
    EXPECT_EQ(readPayload("a.dat"), payloadFor("a", 299));
    EXPECT_EQ(readPayload("b.dat"), payloadFor("b", 897));
    EXPECT_FALSE(std::filesystem::exists(folder.file("c.dat")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.dat.tmp")));

    // Without the writer a save is written at once.
    ASSERT_EQ(later("a.dat", "now"), 0);
    EXPECT_EQ(folder.read("a.dat").substr(8), "now");
}

TEST_F(SaveWriterConcurrencyTest, FailuresOnTheWriterAreReportedAndKeepTheOldFile)
{
    ASSERT_EQ(later("f.dat", "old"), 0);
    std::filesystem::create_directory(folder.file("f.dat.tmp"));
    startSaveWriter();
    testing::internal::CaptureStderr();
    ASSERT_EQ(later("f.dat", "new"), 0);
    waitForSaveFiles();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("f.dat.tmp"), std::string::npos) << err;
    EXPECT_EQ(readPayload("f.dat"), "old");
}

// The game writes through the writer from its create step on and waits for
// it in its destroy step: the exit save is on the disk when the game ends.
TEST(GameSaveTest, TheGameSavesAtItsEndAndCountsItsLaunches)
{
    ZKTest::ScopedSaveFolder folder;
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        auto* application = new GameApplication();
        PlatformConfig::createInstance();
        application->create();
        EXPECT_TRUE(isSaveWriterRunning());
        EXPECT_EQ(GameProperties::getInstance()->getProfile()->getLaunchCount(), launch);
        GameProperties::getInstance()->getProfile()->setGold(100 + launch);
        application->shutdown();
        delete application;
        gApplication = nullptr;
        EXPECT_FALSE(isSaveWriterRunning());
        EXPECT_TRUE(std::filesystem::exists(folder.file("profile_0.dat")));
        EXPECT_FALSE(std::filesystem::exists(folder.file("profile_0.dat.tmp")));
        PlatformConfig::destroyInstance();
    }
    auto* application = new GameApplication();
    PlatformConfig::createInstance();
    application->create();
    EXPECT_EQ(GameProperties::getInstance()->getProfile()->getGold(), 102);
    application->shutdown();
    delete application;
    gApplication = nullptr;
    PlatformConfig::destroyInstance();
}

} // namespace
