/*
 * Runs the sound manager inside a whole application built on the game's media folder. One test
 * loads the game's sound table, the next follows gains and voice lifetimes through deactivate and
 * activate, and the last makes the calls with no audio device. MediaApplication sets up and tears
 * down the application and the global pointer to it, so a test makes one before it reaches for the
 * sound manager. Gains are read back from a voice's source and compared with the volumes the
 * manager's objects hold.
 */
#include "sound_test_support.h"

#include "application.h"
#include "file_system.h"
#include "sound_system/sound_resource_oal.h"
#include "support/media_root.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kMediaSounds[] = {
    "button_clicked_sound", "wrong_click_sound", "click_miss_sound", "tile_destroy_sound", "combo3_sound",
    "combo4_sound",         "combo5_sound",      "combo6_sound",     "combo7_sound",       "combo8_sound",
    "combo9_sound",         "combo10_sound",     "combo11_sound",
};

// An application over the game's own media folder, as the game starts it.
class MediaApplication
{
public:
    MediaApplication()
    {
        mApp = new Application();
        gApplication = mApp;
        ZK::FileSystem* files = ZK::FileSystem::getInstance();
        files->setContentDirectories({"common"});
        files->loadLocations();
    }
    ~MediaApplication()
    {
        // Shutdown comes before the delete, and the global is cleared last so it does not keep
        // pointing at a freed object.
        mApp->shutdown();
        delete mApp;
        gApplication = nullptr;
    }
    Application* operator->() { return mApp; }

private:
    // Declared before mApp, so it is in place before the constructor body makes the application
    // and is undone after the destructor body has deleted it.
    ZKTest::MediaRootOverride mMedia{ZK_MEDIA_DIR};
    Application* mApp = nullptr;
};

// -1 stands for a handle without a voice, a value that no real gain can take, so a missing voice
// fails a comparison instead of passing as silence.
float gainOf(unsigned handle)
{
    ZK::SoundOal* sound = ZK::SoundManager::getInstance()->findSound(handle);
    return sound != nullptr ? ZKTest::sourceGain(sound->getSourceName()) : -1.0f;
}

// Leaves out group and master volume, so it holds while both are 1. The handle must name a living
// voice, since the result of the lookup is used as it is.
float expectedGain(unsigned handle)
{
    ZK::SoundOal* sound = ZK::SoundManager::getInstance()->findSound(handle);
    return sound->getVolume() * sound->getResource()->getVolume();
}

} // namespace

TEST(SoundApplicationTest, GameSoundTableLoadsEverySoundWithAudio)
{
    MediaApplication app;
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    ASSERT_TRUE(sound->isEnabled());
    ASSERT_TRUE(sound->loadResourceList("sound_resources_lua", "default"));
    for (const char* name : kMediaSounds) {
        SCOPED_TRACE(name);
        // Retaining answers 0 for a name that has not been loaded, so a non-zero id shows that the
        // table brought the sound in.
        const unsigned id = sound->retainResource(SoundDescription(name, 0, 1.0f, false, 0));
        ASSERT_NE(id, 0u);
        EXPECT_GE(sound->findResource(id)->getChunkCount(), 1);
        EXPECT_FALSE(sound->findResource(id)->isLooped());
        EXPECT_EQ(sound->findResource(id)->getGroup(), 0);
    }
    const unsigned click = sound->createAndPlay(std::string("button_clicked_sound"));
    EXPECT_NE(click, 0u);
    EXPECT_TRUE(sound->isPlaying(click));
}

// Losing the focus mutes the listener and every voice, a voice started
// meanwhile included; regaining it brings both back. The application's update
// drives the sound manager only while active.
TEST(SoundApplicationTest, ListenerAndVoicesAreMutedWhileTheApplicationIsInactive)
{
    MediaApplication app;
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    ASSERT_TRUE(sound->isEnabled());
    const unsigned first = sound->createAndPlay(std::string("wrong_click_sound"));
    ASSERT_NE(first, 0u);
    EXPECT_FLOAT_EQ(ZKTest::listenerGain(), 1.0f);
    EXPECT_FLOAT_EQ(sound->getMasterVolume(), 1.0f);
    EXPECT_NEAR(gainOf(first), expectedGain(first), 1e-5f);
    EXPECT_GT(gainOf(first), 0.0f);

    app->deactivate();
    EXPECT_FLOAT_EQ(ZKTest::listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(sound->getMasterVolume(), 0.0f);
    EXPECT_FLOAT_EQ(gainOf(first), 0.0f);
    const unsigned during = sound->createAndPlay(std::string("button_clicked_sound"));
    ASSERT_NE(during, 0u);
    EXPECT_FLOAT_EQ(gainOf(during), 0.0f);
    // No update runs while inactive: the stopped voice keeps its slot.
    sound->stop(first);
    for (int i = 0; i < 10; ++i)
        app->update();
    EXPECT_NE(sound->findSound(first), nullptr);

    app->activate();
    EXPECT_FLOAT_EQ(ZKTest::listenerGain(), 1.0f);
    EXPECT_NEAR(gainOf(during), expectedGain(during), 1e-5f);
    EXPECT_GT(gainOf(during), 0.0f) << "a voice started while inactive stayed muted";
    // The voice was stopped while no updates reached the manager, so its age starts to count now
    // and the seventh update frees it.
    for (int i = 0; i < 7; ++i)
        app->update();
    EXPECT_EQ(sound->findSound(first), nullptr) << "the application's update frees finished voices";

    // Activating an active application re-applies the gain all the same.
    app->activate();
    EXPECT_FLOAT_EQ(ZKTest::listenerGain(), 1.0f);
}

// Without any sound device the game runs silent: every call is a no-op that
// answers 0, 1 or false, and the application works as usual. OpenAL reads its
// driver list once per process, so the check runs in a child process whose
// driver list names no driver at all.
TEST(SoundNoDeviceTest, EveryCallIsANoOpAndTheApplicationRuns)
{
    // The variable marks the child: the parent starts the program again with it set, waits and
    // returns, while the child skips this block and does the checks.
    if (std::getenv("ZK_SOUND_NO_DEVICE_CHILD") == nullptr) {
        std::vector<std::string> environment;
        // An inherited ALSOFT_DRIVERS is left out, so the value added below is the one the child
        // finds. 15 is the length of the name with its equals sign.
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp(*variable, "ALSOFT_DRIVERS=", 15) != 0)
                environment.emplace_back(*variable);
        environment.emplace_back("ALSOFT_DRIVERS=zk_no_such_driver");
        environment.emplace_back("ZK_SOUND_NO_DEVICE_CHILD=1");
        std::vector<char*> envp;
        // The pointers refer into the strings, so they are taken once the list is complete; adding
        // another entry later could move the strings.
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=SoundNoDeviceTest.EveryCallIsANoOpAndTheApplicationRuns";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status has a meaning only after a normal exit, so this must hold first.
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the no-device checks failed in the child (its output is above)";
        return;
    }

    MediaApplication app;
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_FALSE(sound->loadResourceList("sound_resources_lua", "default"));
    EXPECT_EQ(sound->loadResource(SoundDescription("wrong_click_sound", 0, 1.0f, false, 0)), 0u);
    EXPECT_EQ(sound->retainResource(SoundDescription("wrong_click_sound", 0, 1.0f, false, 0)), 0u);
    EXPECT_EQ(sound->createAndPlay(1u), 0u);
    EXPECT_EQ(sound->createAndPlay(std::string("wrong_click_sound")), 0u);
    EXPECT_EQ(sound->stop(1), 1);
    EXPECT_EQ(sound->setVolume(1, 0.5f), 1);
    EXPECT_FALSE(sound->isPlaying(1));
    EXPECT_FLOAT_EQ(sound->getGroupVolume(1), 0.0f);
    EXPECT_FLOAT_EQ(sound->getMasterVolume(), 0.0f);
    sound->setGroupVolume(1, 0.5f);
    sound->setSoundVolume(0.5f);
    sound->setMusicVolume(0.5f);
    sound->setResourceLooped(1, true);
    sound->releaseResource(1);
    sound->stopAll();
    sound->update();
    sound->refreshListener();
    app->deactivate();
    app->activate();
    for (int i = 0; i < 3; ++i)
        app->update();
    EXPECT_TRUE(app->isActive());
}
