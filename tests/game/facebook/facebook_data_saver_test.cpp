/*
 * Pins the byte layout of the saved friend entries: a little-endian 4-byte count, then an 8-byte
 * id and an 8-byte signed time per entry. One saver writes the same file twice, first empty and
 * then with two entries. The empty save is checked as raw file bytes, the second as the payload
 * that readSaveFile returns.
 */
#include "facebook/facebook_data_saver.h"
#include "platform_config.h"
#include "save_file.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

class FacebookDataSaverTest : public testing::Test
{
protected:
    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = {}"};
};

TEST_F(FacebookDataSaverTest, WritesTheCountThenSixteenBytesPerEntry)
{
    FacebookDataSaver saver;
    EXPECT_EQ(saver.getSaveSize(), 4);
    saver.save();
    // No entries: a 4-byte zero payload with sum 0 behind the tag.
    EXPECT_EQ(folder.read("facebook_data.dat"), bytes({0, 0, 0, 0, 0x41, 0, 1, 0, 0, 0, 0, 0}));

    FriendRecord first;
    // Eight different bytes, so a wrong byte order shows; the time of -2 checks the sign, stored
    // as 0xFE and seven 0xFF.
    first.id = 0x0102030405060708ull;
    first.time = -2;
    FriendRecord second;
    second.id = 1;
    second.time = 0x11;
    saver.getEntries() = {first, second};
    EXPECT_EQ(saver.getSaveSize(), 36);
    saver.save();
    std::string payload(36, '\0');
    ASSERT_EQ(readSaveFile("facebook_data.dat", payload.data(), 36), 36);
    EXPECT_EQ(payload, bytes({2, 0, 0, 0,
                              8, 7, 6, 5, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              1, 0, 0, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(saver.getSaveCount(), 2);
}

} // namespace
