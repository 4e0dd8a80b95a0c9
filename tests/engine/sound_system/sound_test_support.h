#pragma once
#include "file_system.h"
#include "log_system.h"
#include "ogg_writer.h"
#include "sound_system/sound_manager.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace ZKTest {

inline constexpr int kTestRate = 44100;

// An Ogg Vorbis file of exactly `frames` frames of a tone.
inline std::string makeOgg(int frames, int channels, double frequency = 440.0, int rate = kTestRate)
{
    return ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(frames, channels, rate, frequency), channels, rate);
}

inline float sourceGain(ALuint source)
{
    ALfloat gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

inline float listenerGain()
{
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Calls `step` every few milliseconds until `done` holds or `seconds` pass;
// returns whether `done` held.
inline bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The log system, a file system and a sound manager over OpenAL Soft's null
// device; sounds are files in a temporary folder, entered in package "default"
// under their names.
class MediaSoundFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        mLog = new ZK::LogSystem();
        mFiles = new ZK::FileSystem();
        mSound = new ZK::SoundManager();
        ASSERT_TRUE(mSound->isEnabled()) << "no OpenAL device (tests run with ALSOFT_DRIVERS=null)";
    }
    void TearDown() override
    {
        delete mSound;
        delete mFiles;
        delete mLog;
    }

    // Writes the file and lists it as `name` in package "default".
    void addFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = mTemp.write("sounds/" + name, bytes);
        mFiles->setFileLocation(name, path.string(), "default");
    }
    // A sound of `frames` frames (three chunks by default: it plays for about
    // half a second).
    void addSound(const std::string& name, int frames = 3 * 8192, int channels = 1)
    {
        addFile(name, makeOgg(frames, channels));
    }
    unsigned load(const std::string& name, int group, float volume, bool looped, unsigned priority)
    {
        return mSound->loadResource(SoundDescription(name, group, volume, looped, priority));
    }
    float gainOf(unsigned handle)
    {
        ZK::SoundOal* sound = mSound->findSound(handle);
        return sound != nullptr && sound->isCreated() ? sourceGain(sound->getSourceName()) : -1.0f;
    }

    TempDir mTemp;
    ZK::LogSystem* mLog = nullptr;
    ZK::FileSystem* mFiles = nullptr;
    ZK::SoundManager* mSound = nullptr;
};

} // namespace ZKTest
