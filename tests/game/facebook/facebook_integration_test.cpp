/*
 * Checks how the integration keeps its user records: lookup by id, ready flags, collected data
 * entries, clearing on close and picture requests. Messages reach it either through the fixture's
 * post, which the listener hears as well, or by a direct call of onFacebookMessage, which leaves
 * the listener's log alone. Friend records are made by openSession or appended by hand, and both
 * kinds sit in the same list. Picture requests run from getUserPhoto into an overridden
 * loadPhotoTexture, and a success leaves the caller with a sprite to destroy.
 */
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZKTest::SocialFixture;

using FacebookIntegrationTest = SocialFixture;

// Appends straight to the list, with no session and no check for a repeated id, which the lookup
// test needs. The tests never delete these records themselves; they leave the list through
// clearFriends or a session-closed message.
FacebookUser* addFriend(FacebookIntegration* integration, uint64_t id)
{
    auto* user = ZK_NEW FacebookUser();
    user->id = id;
    integration->getFriends().push_back(user);
    return user;
}

// The text is derived from the name, "level" giving "t:level", so a test can tell from the text
// which entry was stored last.
FacebookMessage entryMessage(int type, uint64_t userId, const std::string& name)
{
    FacebookMessage message(type);
    message.entry.userId = userId;
    message.entry.name = name;
    message.entry.text = "t:" + name;
    return message;
}

TEST_F(FacebookIntegrationTest, FindsTheCurrentUserByItsIdAndTheEarlierOfTwoFriendsWithOneId)
{
    // Logged out, the current user's id is 0: asking for 0 gives it, not null.
    EXPECT_EQ(integration->findUser(0), &integration->getUser());
    EXPECT_EQ(integration->findUser(5), nullptr);

    FacebookUser* first = addFriend(integration, 5);
    FacebookUser* other = addFriend(integration, 7);
    // The same id as the first friend but later in the list, so a search that ran from the end
    // would return this record instead.
    addFriend(integration, 5);
    EXPECT_EQ(integration->findUser(5), first);
    EXPECT_EQ(integration->findUser(7), other);
    EXPECT_EQ(integration->findUser(9), nullptr);
    EXPECT_EQ(integration->findUser(0), &integration->getUser());

    integration->clearFriends();
    EXPECT_TRUE(integration->getFriends().empty());
    EXPECT_EQ(integration->findUser(5), nullptr);
}

TEST_F(FacebookIntegrationTest, StartsLoggedOutWithTheDefaultPhotoSize)
{
    EXPECT_FALSE(integration->isSessionOpen());
    EXPECT_FALSE(integration->isUserReady());
    EXPECT_FALSE(integration->areFriendsReady());
    EXPECT_EQ(integration->getPhotoSize().width, 64);
    EXPECT_EQ(integration->getPhotoSize().height, 64);
    EXPECT_EQ(FacebookIntegration::getInstanceUnchecked(), integration);
    const FacebookUser& user = integration->getUser();
    // A fresh record already wants its picture, yet the photo worker asks for none while the id is
    // still 0.
    EXPECT_EQ(user.photoWanted, 1);
    EXPECT_EQ(user.photoLoaded, 0);
    EXPECT_EQ(user.photo, nullptr);
}

// The photo worker exists idle from the integration's construction, runs
// from the first opened session and keeps running, idle, once it closes.
TEST_F(FacebookIntegrationTest, TheFirstOpenedSessionStartsThePhotoWorker)
{
    ASSERT_TRUE(FacebookDataStreamer::hasInstance());
    FacebookDataStreamer* worker = FacebookDataStreamer::getInstance();
    EXPECT_FALSE(worker->isStarted());
    // Closing with no session open must not start the worker either.
    integration->closeSession();
    EXPECT_FALSE(worker->isStarted());
    integration->openSession();
    EXPECT_TRUE(worker->isStarted());
    integration->closeSession();
    EXPECT_TRUE(worker->isStarted());
    integration->openSession();
    EXPECT_TRUE(worker->isStarted());
}

TEST_F(FacebookIntegrationTest, ReadyMessagesSetTheFlagsAndAClosedSessionClearsEverything)
{
    // Called directly because the session is closed: the dispatcher would drop types 4 and 6. It
    // also keeps them out of the listener's log, which has to hold only type 2 at the end.
    integration->onFacebookMessage(FacebookMessage(4));
    EXPECT_TRUE(integration->isUserReady());
    EXPECT_FALSE(integration->areFriendsReady());
    integration->onFacebookMessage(FacebookMessage(6));
    EXPECT_TRUE(integration->areFriendsReady());

    FacebookUser& user = integration->getUser();
    // Every field gets a value other than its default, so the checks below can tell a cleared
    // field from one that was never set.
    user.id = 42;
    user.idString = "42";
    user.firstName = u"A";
    user.fullName = u"A B";
    user.askable = 1;
    user.entryCounter = -3;
    user.entryNames = {"x"};
    user.entries.resize(1);
    user.photo = sprites->createFromImage("face1_image");
    user.photoLoaded = 1;
    user.photoWanted = 0;
    FacebookUser* friendRecord = addFriend(integration, 3);
    friendRecord->photo = sprites->createFromImage("face1_image");
    ASSERT_EQ(sprites->getCount(), 2u);

    // Type 2 goes through whatever the session flag.
    post(FacebookMessage(2));
    EXPECT_FALSE(integration->isUserReady());
    EXPECT_FALSE(integration->areFriendsReady());
    EXPECT_TRUE(integration->getFriends().empty());
    EXPECT_EQ(sprites->getCount(), 0u) << "every picture goes back to the sprite manager";
    EXPECT_EQ(user.id, 0u);
    EXPECT_TRUE(user.idString.empty());
    EXPECT_TRUE(user.firstName.empty());
    EXPECT_TRUE(user.fullName.empty());
    EXPECT_EQ(user.photo, nullptr);
    EXPECT_EQ(user.photoLoaded, 0);
    // Back to 1 and not 0: the cleared record wants a picture again, as a new one does.
    EXPECT_EQ(user.photoWanted, 1);
    EXPECT_TRUE(user.entryNames.empty());
    EXPECT_TRUE(user.entries.empty());
    // Kept by a clear.
    EXPECT_EQ(user.askable, 1);
    EXPECT_EQ(user.entryCounter, -3);
    EXPECT_EQ(listener->types(), std::vector<int>{2});
}

TEST_F(FacebookIntegrationTest, RepeatedEntryNamesCompleteTheUsersDataEachTime)
{
    integration->openSession();
    // Drops whatever the listener heard while the session opened.
    listener->heard.clear();
    FacebookUser* user = integration->findUser(3);
    ASSERT_NE(user, nullptr);

    struct Step
    {
        int type;
        const char* name;
        size_t names;
        size_t entries;
        bool complete;
    } steps[] = {
        {13, "level", 1, 1, false}, {14, "level", 1, 2, true}, {13, "score", 2, 3, false},
        {13, "level", 2, 4, true},  // the counter went back to 0: a third time completes again
    };
    for (const Step& s : steps) {
        listener->heard.clear();
        post(entryMessage(s.type, 3, s.name));
        EXPECT_EQ(user->entryNames.size(), s.names) << s.name;
        EXPECT_EQ(user->entries.size(), s.entries) << s.name;
        EXPECT_EQ(user->entries.back().text, std::string("t:") + s.name);
        EXPECT_EQ(user->entryCounter, 0) << s.name;
        if (s.complete) {
            EXPECT_EQ(user->dataState, 2) << s.name;
            // 15 arrives from inside the entry's delivery, before the entry's own.
            ASSERT_EQ(listener->types(), (std::vector<int>{15, s.type})) << s.name;
            // The completion message names the user whose entry caused it.
            EXPECT_EQ(listener->heard[0].userId, 3u);
        } else {
            EXPECT_EQ(listener->types(), std::vector<int>{s.type}) << s.name;
        }
    }

    // An entry for nobody changes nothing.
    listener->heard.clear();
    // No record has id 999, so nothing is stored, but the listener still hears the message and no
    // 15 follows.
    post(entryMessage(13, 999, "level"));
    EXPECT_EQ(listener->types(), std::vector<int>{13});
    EXPECT_EQ(user->entries.size(), 4u);
}

TEST_F(FacebookIntegrationTest, RemovingAnEntryTakesOnlyTheFirstEntryAndNameOfIt)
{
    integration->openSession();
    FacebookUser* user = integration->findUser(1);
    ASSERT_NE(user, nullptr);
    user->entryCounter = 5;  // keeps the repeats from completing
    for (const char* name : {"a", "b", "a"})
        post(entryMessage(13, 1, name));
    // Three entries came in, but the repeated "a" is listed once among the names.
    ASSERT_EQ(user->entryNames, (std::vector<std::string>{"a", "b"}));

    // Entries a, b, a become b, a, while the names a, b become just b: the name goes even though a
    // later entry still carries it.
    post(entryMessage(22, 1, "a"));
    ASSERT_EQ(user->entries.size(), 2u);
    EXPECT_EQ(user->entries[0].name, "b");
    EXPECT_EQ(user->entries[1].name, "a");
    EXPECT_EQ(user->entryNames, std::vector<std::string>{"b"});

    // No name, an unknown user or an unknown name: nothing happens.
    integration->removeUserDataEntry(1, nullptr);
    integration->removeUserDataEntry(999, "b");
    integration->removeUserDataEntry(1, "zzz");
    EXPECT_EQ(user->entries.size(), 2u);
    EXPECT_EQ(user->entryNames, std::vector<std::string>{"b"});
}

// A back end that hands out a texture for every picture request.
class PictureIntegration : public FacebookIntegration
{
public:
    int32_t loadPhotoTexture(ZK::Texture** texture, uint64_t userId, int32_t width, int32_t height) override
    {
        // Logged before the result is known, so failed requests count too.
        asked.push_back({userId, width, height});
        *texture = ZK::TextureManager::getInstance()->findTexture("face1_image", "default");
        // The texture is handed out even when this is not 0, so the caller has to go by the result
        // and not by the pointer.
        return failWith;
    }
    struct Ask
    {
        uint64_t id;
        int32_t width, height;
    };
    std::vector<Ask> asked;
    int32_t failWith = 0;
};

class FacebookIntegrationPhotoTest : public SocialFixture
{
protected:
    // The fixture gets its integration from here, which is what makes the test's static_cast to
    // PictureIntegration valid.
    FacebookIntegration* makeIntegration() override { return ZK_NEW PictureIntegration(); }
};

TEST_F(FacebookIntegrationPhotoTest, GivesASpriteOnlyWhenTheBackEndGivesATexture)
{
    auto* back = static_cast<PictureIntegration*>(integration);
    // A marker that is never dereferenced. Being neither null nor a real sprite, it shows whether
    // the out pointer was written at all.
    ZK::Sprite* const untouched = reinterpret_cast<ZK::Sprite*>(0x10);

    EXPECT_EQ(integration->getUserPhoto(7, nullptr, 64, 64), 1);
    EXPECT_TRUE(back->asked.empty()) << "no out pointer: the back end is not asked";

    ZK::Sprite* photo = untouched;
    back->failWith = 5;
    // The back end's 5 comes out as a plain 1, and the out pointer keeps its old value.
    EXPECT_EQ(integration->getUserPhoto(7, &photo, 64, 64), 1);
    EXPECT_EQ(photo, untouched);

    back->failWith = 0;
    // Width and height differ so that swapping them on the way to the back end would show.
    ASSERT_EQ(integration->getUserPhoto(7, &photo, 32, 48), 0);
    ASSERT_NE(photo, untouched);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(sprites->getCount(), 1u);
    // The failed request and this one; the call without an out pointer never got that far.
    ASSERT_EQ(back->asked.size(), 2u);
    EXPECT_EQ(back->asked[1].id, 7u);
    EXPECT_EQ(back->asked[1].width, 32);
    EXPECT_EQ(back->asked[1].height, 48);
    // The sprite belongs to the caller once the request succeeds, so the test gives it back
    // itself.
    sprites->destroy(photo);
}

} // namespace
