// The tutorial at start-up over the shipped media: the application's create
// step makes the sequences of "tutorial_lua" before the profile is read, so
// a saved index restores its lesson in the next run of the game.
#include "game_application.h"

#include "animationeditor/vector_stream.h"
#include "game_properties.h"
#include "platform_config.h"
#include "support/media_root.h"
#include "support/save_folder.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A run of the game, made as main makes it (the platform configuration once
// the file system has its index), in which `during` plays; the profile is
// saved at its end.
template <class During>
void runGame(During during)
{
    auto* application = new GameApplication();
    auto* config = new PlatformConfig();
    application->create();
    during();
    GameProperties::getInstance()->save();
    application->shutdown();
    delete application;
    gApplication = nullptr;
    delete config;
}

TEST(TutorialStartTest, TheSequencesExistBeforeTheProfileLoadsSoASavedIndexRestoresItsLesson)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZKTest::ScopedSaveFolder saves;
    std::string name;
    runGame([&] {
        const auto& sequences = TutorialManager::getInstance()->getSequences();
        ASSERT_FALSE(sequences.empty()) << "the create step reads the sequences of tutorial_lua";
        TutorialSequence& first = *sequences.front();
        ASSERT_GE(first.getLessonCount(), 2);
        EXPECT_EQ(first.getCurrent(), first.getLesson(0)) << "a new player starts at the first lesson";
        name = first.getName();
        // The player has come as far as the second lesson of the first sequence.
        std::vector<char> state;
        AE::VectorStream out(state);
        out << int32_t{1} << name << int32_t{4} << int32_t{1};
        AE::VectorStream in(state);
        ASSERT_TRUE(TutorialManager::getInstance()->load(in));
    });
    ASSERT_FALSE(name.empty());

    runGame([&] {
        const auto& sequences = TutorialManager::getInstance()->getSequences();
        ASSERT_FALSE(sequences.empty());
        TutorialSequence& first = *sequences.front();
        EXPECT_EQ(first.getName(), name);
        EXPECT_EQ(first.getIndex(), 1);
        EXPECT_EQ(first.getCurrent(), first.getLesson(1)) << "the saved index restores its lesson";
        EXPECT_EQ(first.getCurrent()->getState(), TutorialLesson::Waiting);
    });
}

} // namespace
