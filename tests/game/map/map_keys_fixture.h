#pragma once
// A loaded episode map over a small main mode (two episodes; the first of
// parts {a, b} and {c}), with the player's profile, the store, the tutorial
// with one sequence of two lessons, and a keyboard the test presses and
// releases keys on; each key frame runs one update of the map.
#include "animationeditor/scenenode.h"
#include "animationeditor/vector_stream.h"
#include "file_system.h"
#include "game/game_state_fixture.h"
#include "game_properties.h"
#include "input_manager_sdl.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"
#include "store/store.h"
#include "support/media_root.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

class MapKeysTest : public GameStateTest
{
protected:
    void SetUp() override
    {
        GameStateTest::SetUp();
        makeManager();
        mRoot.write("main_mode.lua", R"(episodes = {
  { mapScene = "keys_map_xml", parts = {
      { levels = { { file = "a" }, { file = "b" } } },
      { levels = { { file = "c" } } } } },
  { mapScene = "keys_map_xml", parts = { { levels = { { file = "d" } } } } },
})");
        mFiles.setFileLocation("main_mode_lua", "/main_mode.lua", "default");
        SceneObject group;
        group.type = "Node";
        group.name = "group";
        group.parameters = visibleParameters();
        mRoot.write("keys_map.xml", writeScene({group}));
        mFiles.setFileLocation("keys_map_xml", "/keys_map.xml", "default");

        input = std::make_unique<ZK::InputManager>(nullptr);
        input->initialize();
        sequence = new TutorialSequence("keys_tutorial");
        sequence->appendLesson(new QuietLesson(sequence));
        sequence->appendLesson(new QuietLesson(sequence));
        TutorialManager::getInstance()->addSequence(sequence);
        sequence->next();

        mode = std::make_unique<MainMode>("");
        lowerLives(2);
        map = std::make_unique<MainModeMapState>(mode.get());
        map->setPointerSource([] { return PointerSample(); });
        map->initialize();
        ASSERT_TRUE(map->isLoaded());
    }
    void TearDown() override
    {
        map.reset();
        mode.reset();
        input.reset();
        GameStateTest::TearDown();
    }

    // One frame with the key down, one with it up again.
    void pressAndRelease(SDL_Scancode scancode)
    {
        input->handleEvent(key(true, scancode));
        input->update();
        map->update(0.01f);
        input->handleEvent(key(false, scancode));
        input->update();
        map->update(0.01f);
    }

    // What the keys may change, for comparing before and after.
    struct Snapshot
    {
        int lives;
        bool levelWon;
        int stars;
        std::vector<int32_t> bonuses;
        std::vector<int32_t> passiveBonuses;
        bool firstLevelPassed;
        // The main mode's position: part and level.
        std::vector<int> position;
        int starsToFly;
        int tutorialIndex;
        AE::ISceneNode* mapScene;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot()
    {
        const Profile* profile = properties.getProfile();
        return {mode->getLives(),
                profile->hasWonLevel(),
                profile->getStars(),
                profile->getUnlockedBonuses(),
                profile->getPassiveBonuses(),
                mode->getEpisode(0)->getPart(0)->getLevel(0)->isPassed(),
                {mode->getCurrentPart(), mode->getCurrentLevelIndex()},
                map->getStarsToFly(),
                sequence->getIndex(),
                map->getMapScene()};
    }

    // Gives the main mode `lives` through a saved state of its own.
    void lowerLives(uint32_t lives)
    {
        std::vector<char> bytes;
        AE::VectorStream out(bytes);
        out << int32_t(12) << lives << int64_t(0) << false << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0)
            << int32_t(0);
        AE::VectorStream in(bytes);
        mode->load(in);
    }

    // A lesson that never ends by itself.
    class QuietLesson : public TutorialLesson
    {
    public:
        using TutorialLesson::TutorialLesson;
        void onGameEvent(GameEvent&) override {}
    };

    TempMediaRoot mRoot;
    ZK::FileSystem mFiles;
    GameProperties properties;
    Store store;
    std::unique_ptr<ZK::InputManager> input;
    std::unique_ptr<MainMode> mode;
    std::unique_ptr<MainModeMapState> map;
    TutorialSequence* sequence = nullptr;
};

// Every developer key of the map, for the release build's check that none acts.
inline const SDL_Scancode kMapDeveloperKeys[] = {
    SDL_SCANCODE_L,  SDL_SCANCODE_R,  SDL_SCANCODE_B,  SDL_SCANCODE_O,  SDL_SCANCODE_F1, SDL_SCANCODE_F2,
    SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8,
    SDL_SCANCODE_A,  SDL_SCANCODE_E,  SDL_SCANCODE_T,
};

} // namespace ZKTest
