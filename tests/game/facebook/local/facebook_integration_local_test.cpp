/*
 * Takes the local back end through a session: opening, picture calls, request calls, outgoing
 * calls and closing. The fixture builds the integration before the recording listener, and the
 * tests read that listener's message types to see what was announced. Where only later messages
 * matter, the record is cleared after opening. The last test needs no session and checks the
 * request parameters' XML on its own.
 */
#include "facebook/local/facebook_integration_local.h"
#include "../social_fixture.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using FacebookIntegrationLocalTest = ZKTest::SocialFixture;

TEST_F(FacebookIntegrationLocalTest, OpeningFillsThePlayerAndTheStockFriends)
{
    integration->openSession();
    EXPECT_TRUE(integration->isSessionOpen());
    EXPECT_TRUE(integration->isUserReady());
    EXPECT_TRUE(integration->areFriendsReady());
    // 6 is posted from inside the integration's handling of 1.
    EXPECT_EQ(listener->types(), (std::vector<int>{6, 1}));

    const FacebookUser& user = integration->getUser();
    EXPECT_EQ(user.id, 0u);
    EXPECT_EQ(user.idString, "0");
    EXPECT_EQ(user.askable, 1);
    EXPECT_FALSE(user.firstName.empty());
    EXPECT_EQ(user.fullName, user.firstName + u" " + user.lastName);
    EXPECT_EQ(user.photo, nullptr);

    const std::vector<FacebookUser*>& friends = integration->getFriends();
    ASSERT_EQ(friends.size(), 29u);
    for (size_t i = 0; i < friends.size(); ++i) {
        const FacebookUser& f = *friends[i];
        // The first three records are named 1 to 3 and all later ones 4, so index 10 expects
        // "Friend4".
        const size_t number = i < 3 ? i + 1 : 4;
        const std::u16string name = u"Friend" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        // Ids part from names after the third record: index 10 is "Friend4" but has id 2.
        const uint64_t id = i < 3 ? i + 1 : 2;
        EXPECT_EQ(f.id, id) << i;
        EXPECT_EQ(f.idString, std::to_string(id)) << i;
        EXPECT_EQ(f.firstName, name) << i;
        EXPECT_EQ(f.middleName, name) << i;
        EXPECT_EQ(f.lastName, name) << i;
        EXPECT_EQ(f.fullName, name + u" " + name) << i;
        // Only the first stock friend can be asked.
        EXPECT_EQ(f.askable, i == 0 ? 1 : 0) << i;
        EXPECT_NE(f.photo, nullptr) << i;
        EXPECT_EQ(f.photoLoaded, 1) << i;
    }
    // The user has no photo, so the sprites counted are one for each friend.
    EXPECT_EQ(sprites->getCount(), 29u);
    // The fourth and later records share the second one's id.
    EXPECT_EQ(integration->findUser(2), friends[1]);

    // Closing gives every picture back; a new session builds new records.
    integration->closeSession();
    EXPECT_FALSE(integration->isSessionOpen());
    EXPECT_TRUE(integration->getFriends().empty());
    EXPECT_EQ(sprites->getCount(), 0u);
    integration->openSession();
    EXPECT_EQ(integration->getFriends().size(), 29u);
    // Back to 29 and not 58: the first session's sprites must be gone before the second adds its
    // own.
    EXPECT_EQ(sprites->getCount(), 29u);
}

TEST_F(FacebookIntegrationLocalTest, NoPictureRequestEverSucceeds)
{
    integration->openSession();
    // The user (0), three stock friends and an id that nobody has must all get the same answer: 1,
    // with the photo pointer still null.
    for (uint64_t id : {0u, 1u, 2u, 3u, 77u}) {
        ZK::Sprite* photo = nullptr;
        EXPECT_EQ(integration->getUserPhoto(id, &photo, 64, 64), 1) << id;
        EXPECT_EQ(photo, nullptr) << id;
        // A null out pointer is allowed and gives the same answer.
        EXPECT_EQ(integration->getUserPhoto(id, nullptr, 64, 64), 1) << id;
    }
    ZK::Texture* texture = nullptr;
    // The two calls report failure differently: here it is 0, while getUserPhoto answers 1.
    EXPECT_EQ(integration->loadPhotoTexture(&texture, 1, 64, 64), 0);
    EXPECT_EQ(texture, nullptr);
    // The refused requests must leave no sprite behind, so the count is still that of the friends.
    EXPECT_EQ(sprites->getCount(), 29u);
}

TEST_F(FacebookIntegrationLocalTest, OffersThreeRequestsOnlyWhileOpen)
{
    // While closed there is no message at all, not one with an empty list.
    integration->requestIncomingRequests();
    EXPECT_TRUE(listener->heard.empty());

    integration->openSession();
    // Opening has already posted 6 and 1; without this the comparison with a lone 8 would fail.
    listener->heard.clear();
    integration->requestIncomingRequests();
    ASSERT_EQ(listener->types(), std::vector<int>{8});
    const std::vector<FacebookRequest>& requests = listener->heard[0].requests;
    ASSERT_EQ(requests.size(), 3u);
    struct Expected
    {
        // Request ids count from 0 and senders from 1, so request "0" comes from friend 1.
        const char* requestId;
        uint64_t sender;
        const char16_t* name;
        const char* kind;
    } expected[] = {
        {"0", 1, u"Friend1 Friend1", "takeLife"},
        {"1", 2, u"Friend2 Friend2", "takeSteps"},
        {"2", 3, u"Friend3 Friend3", "giveLife"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].requestId, expected[i].requestId);
        EXPECT_EQ(requests[i].senderId, expected[i].sender);
        EXPECT_EQ(requests[i].senderName, expected[i].name);
        // The expected data is built with the game's own writer, so the whole string must match,
        // not just the kind.
        std::string xml;
        makeRequestParams(xml, expected[i].kind);
        EXPECT_EQ(requests[i].data, xml);
    }

    integration->closeSession();
    listener->heard.clear();
    integration->requestIncomingRequests();
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(FacebookIntegrationLocalTest, ClosingWhileClosedStillTellsTheListeners)
{
    integration->closeSession();
    // Message 2 comes even though no session was opened, so hearing it does not prove that one
    // was.
    EXPECT_EQ(listener->types(), std::vector<int>{2});
    EXPECT_FALSE(integration->isSessionOpen());
}

TEST_F(FacebookIntegrationLocalTest, OutgoingCallsSendAndPostNothing)
{
    integration->openSession();
    listener->heard.clear();
    std::string xml;
    makeRequestParams(xml, "giveLife");
    // Both forms answer 0, with no recipient given and with the list "1,2".
    EXPECT_EQ(integration->sendRequest("ASK", "", "", xml.c_str()), 0);
    EXPECT_EQ(integration->sendRequest("SEND", "1,2", "", xml.c_str()), 0);
    EXPECT_EQ(integration->postFeed("n", "c", nullptr, "u", "l", "0"), 0);
    integration->deleteRequest("0");
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(integration->getFriends().size(), 29u);
}

TEST(RequestParamsTest, WritesPugixmlsDefaultFormAndReadsBack)
{
    ZKTest::TempDir dir;
    for (const char* kind : {"takeLife", "takeSteps", "giveLife"}) {
        // The old text must be replaced; if the writer appended, "left over" would stand before
        // the XML declaration.
        std::string xml = "left over";
        makeRequestParams(xml, kind);
        EXPECT_EQ(xml, std::string("<?xml version=\"1.0\"?>\n<params type=\"") + kind + "\" value=\"1\" />\n");

        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str())) << kind;
        pugi::xml_node params = document.child("params");
        EXPECT_STREQ(params.attribute("type").as_string(), kind);
        EXPECT_EQ(params.attribute("value").as_int(), 1);

        const std::filesystem::path file = dir.write(std::string(kind) + ".xml", xml);
        std::string output;
        // Needs xmllint on the machine. The 2>&1 brings its error text into the output that a
        // failure prints.
        EXPECT_EQ(ZKTest::runCommand("xmllint --noout '" + file.string() + "' 2>&1", &output), 0) << output;
    }
}

} // namespace
