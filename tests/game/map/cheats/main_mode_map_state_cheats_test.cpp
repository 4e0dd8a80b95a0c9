// The episode map's developer keys in the cheats build: each acts when it is
// released, not while it is held. This program links the cheats build.
#include "game/map/map_keys_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ZKTest::MapKeysTest;

TEST_F(MapKeysTest, EachKeyActsOnItsRelease)
{
    using Snapshot = MapKeysTest::Snapshot;
    struct Case
    {
        SDL_Scancode key;
        const char* what;
        std::function<void(Snapshot&)> change;
    } cases[] = {
        {SDL_SCANCODE_L, "a life", [](Snapshot& s) { s.lives += 1; }},
        {SDL_SCANCODE_B, "the bonus chips", [](Snapshot& s) { s.levelWon = true; }},
        {SDL_SCANCODE_O, "the current level passed",
         [](Snapshot& s) {
             s.firstLevelPassed = true;
             s.stars += 3;
             s.position = {0, 1};
         }},
        {SDL_SCANCODE_F1, "passive bonus 0", [](Snapshot& s) { s.passiveBonuses.push_back(0); }},
        {SDL_SCANCODE_F2, "passive bonus 1", [](Snapshot& s) { s.passiveBonuses.push_back(1); }},
        {SDL_SCANCODE_F3, "passive bonus 2", [](Snapshot& s) { s.passiveBonuses.push_back(2); }},
        {SDL_SCANCODE_F4, "bonus 0", [](Snapshot& s) { s.bonuses.push_back(0); }},
        {SDL_SCANCODE_F5, "bonus 1", [](Snapshot& s) { s.bonuses.push_back(1); }},
        {SDL_SCANCODE_F6, "bonus 2", [](Snapshot& s) { s.bonuses.push_back(2); }},
        {SDL_SCANCODE_F7, "bonus 3", [](Snapshot& s) { s.bonuses.push_back(3); }},
        {SDL_SCANCODE_F8, "bonus 4", [](Snapshot& s) { s.bonuses.push_back(4); }},
        {SDL_SCANCODE_E, "no calendar on a map without the game's dialogs", [](Snapshot&) {}},
        {SDL_SCANCODE_T, "the tutorial from its start", [](Snapshot& s) { s.tutorialIndex = 0; }},
        {SDL_SCANCODE_K, "a key of no use", [](Snapshot&) {}},
        // Last: the flights it starts go on in the frames after.
        {SDL_SCANCODE_A, "three stars fly", [](Snapshot& s) { s.starsToFly = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot expected = snapshot();
        input->handleEvent(ZKTest::key(true, c.key));
        input->update();
        map->update(0.01f);
        EXPECT_TRUE(snapshot() == expected) << "nothing while held";
        c.change(expected);
        input->handleEvent(ZKTest::key(false, c.key));
        input->update();
        map->update(0.01f);
        const Snapshot after = snapshot();
        EXPECT_TRUE(after == expected);
        EXPECT_EQ(after.lives, expected.lives);
        EXPECT_EQ(after.stars, expected.stars);
        EXPECT_EQ(after.position, expected.position);
        EXPECT_EQ(after.bonuses, expected.bonuses);
        EXPECT_EQ(after.passiveBonuses, expected.passiveBonuses);
    }
    EXPECT_EQ(map->getSelectedPart(), 0);
    EXPECT_EQ(map->getSelectedLevel(), 1) << "A selects the current level";
    EXPECT_EQ(properties.getProfile()->getStars(), 3) << "the flights change no profile";
}

// Passing a part's last level by the key with the next part's need met opens
// that part and the avatar walks into it, as after a win through its dialog.
TEST_F(MapKeysTest, OOnAPartsLastLevelWithItsNeedMetOpensTheNextPartAndWalksIn)
{
    Profile* profile = properties.getProfile();
    profile->addStars(40 - 6 - profile->getStars(), 0);
    pressAndRelease(SDL_SCANCODE_O);
    // The walk to the part's last level ends first.
    for (int i = 0; i < 300 && map->getAvatarState() != 0; ++i) {
        input->update();
        map->update(0.05f);
    }
    ASSERT_EQ(map->getAvatarState(), 0);
    pressAndRelease(SDL_SCANCODE_O);
    ASSERT_EQ(profile->getStars(), 40);
    ASSERT_EQ(mode->getCurrentPart(), 1);
    bool walked = false;
    for (int i = 0; i < 300 && !walked; ++i) {
        map->update(0.05f);
        walked = map->getAvatarState() == 1 || map->getAvatarState() == 3;
    }
    EXPECT_FALSE(mode->getEpisode(0)->getPart(1)->isLocked());
    EXPECT_TRUE(walked) << "the avatar walks into the opened part";
}

TEST_F(MapKeysTest, RReloadsTheMapAtOnce)
{
    map->getMapScene()->setName("before the reload");
    pressAndRelease(SDL_SCANCODE_R);
    ASSERT_TRUE(map->isLoaded());
    ASSERT_NE(map->getMapScene(), nullptr);
    EXPECT_NE(map->getMapScene()->getName(), "before the reload") << "the scene was loaded again";
}

} // namespace
