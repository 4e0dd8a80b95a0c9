// Saving and loading a full player's profile file: 500 stamped star grants,
// 100 strings, every purchase record, a 2 KB mode state and 20 tutorial
// sequences. Saves are flushed to the disk (fsync of the file and its folder)
// as the game does, once written at once and once through the writer thread
// the game runs; the anchor writes the same bytes through bare open, write,
// fsync and rename. Wall-clock times: the disk's wait is the cost.
#include "animationeditor/vector_stream.h"
#include "game_properties.h"
#include "modes/mode.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include "support/platform_config_fixture.h"
#include "support/save_folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A mode whose state is 2 KB of numbers.
class BenchMode : public Mode
{
public:
    BenchMode() : values(511)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int32_t>(i * 2654435761u);
    }
    void save(AE::DataStream& stream) override { stream << values; }
    void load(AE::DataStream& stream) override { stream >> values; }
    bool isLevelStarted() override { return false; }
    std::vector<int32_t> values;
};

Mode* makeMode(const std::string& className, std::map<std::string, std::string>&)
{
    return className == "MainMode" ? new BenchMode() : nullptr;
}

class BenchLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent&) override {}
};

// The game's properties over a folder of their own with a full profile.
class FullProfile
{
public:
    FullProfile()
    {
        for (int s = 0; s < 20; ++s) {
            auto* sequence = new TutorialSequence("tutorial_sequence_" + std::to_string(s) + "_lua");
            for (int i = 0; i < 5; ++i)
                sequence->appendLesson(new BenchLesson(sequence));
            for (int i = 0; i < s % 6; ++i)
                sequence->next();
            TutorialManager::getInstance()->addSequence(sequence);
        }
        properties = std::make_unique<GameProperties>(makeMode);
        Profile& profile = *properties->getProfile();
        profile.getUserId().set(123456789, 0);
        for (int i = 0; i < 500; ++i)
            profile.addStars(i % 7 + 1, 1700000000u + static_cast<uint64_t>(i));
        for (int i = 0; i < 100; ++i)
            profile.setString("MoneyHasBeenIssued:lesson_" + std::to_string(i), std::to_string(i * 37));
        for (int i = 0; i < Profile::kBonusCount; ++i)
            profile.changeBonusCount(i, true);
        for (int i = 0; i < Profile::kPassiveBonusCount; ++i)
            profile.setPassiveBonusActive(i, true, false);
        for (int i = 0; i < 5; ++i) {
            profile.addUnlockedBonus(i);
            profile.addUnlockedPassiveBonus(i % 3);
        }
    }
    ~FullProfile()
    {
        properties.reset();
        TutorialManager::destroyInstance();
    }

    ZKTest::ScopedSaveFolder folder;
    ZKTest::PlatformConfigFixture platform{"platformCode = 1\nmodes = { { class = \"MainMode\" } }"};
    std::unique_ptr<GameProperties> properties;
};

// Written at once: also the slowest save and how many took longer than a
// 60 Hz frame (16.7 ms), since it is the slow ones a frame would feel.
void BM_GamePropertiesSave(benchmark::State& state)
{
    FullProfile full;
    double slowest = 0.0;
    int overFrame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!full.properties->save())
            state.SkipWithError("save failed");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        overFrame += ms > 16.7 ? 1 : 0;
    }
    state.counters["payload_bytes"] = getSaveFileSize("profile_123456789.dat");
    state.counters["slowest_ms"] = slowest;
    state.counters["over_frame"] = overFrame;
}
BENCHMARK(BM_GamePropertiesSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a frame pays while the writer thread runs, as in the game: the
// payload is built and handed over; the disk is the writer's.
void BM_GamePropertiesSaveThroughWriter(benchmark::State& state)
{
    FullProfile full;
    startSaveWriter();
    for (auto _ : state) {
        if (!full.properties->save())
            state.SkipWithError("save failed");
    }
    // Outside the timed loop: what is still queued goes to the disk.
    stopSaveWriter();
}
BENCHMARK(BM_GamePropertiesSaveThroughWriter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GamePropertiesLoad(benchmark::State& state)
{
    FullProfile full;
    full.properties->save();
    const UserId id = full.properties->getProfile()->getUserId();
    for (auto _ : state) {
        if (!full.properties->load(id))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_GamePropertiesLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a save that needs the game's objects: the blobs and the
// payload, without touching the disk.
void BM_ProfilePayloadBuild(benchmark::State& state)
{
    FullProfile full;
    for (auto _ : state) {
        std::map<std::string, std::vector<char>> blobs;
        {
            AE::VectorStream s(blobs["profile"]);
            full.properties->getProfile()->save(s);
        }
        {
            AE::VectorStream s(blobs["MainMode"]);
            full.properties->getMode("MainMode")->save(s);
        }
        {
            AE::VectorStream s(blobs["tutorial"]);
            TutorialManager::getInstance()->save(s);
        }
        std::vector<char> payload;
        AE::VectorStream s(payload);
        s << static_cast<int32_t>(blobs.size());
        for (const auto& [name, blob] : blobs) {
            s << name;
            writeSaveBlob(s, blob);
        }
        benchmark::DoNotOptimize(payload.data());
    }
}
BENCHMARK(BM_ProfilePayloadBuild)->Unit(benchmark::kMicrosecond);

// The anchor: the same number of bytes (header and payload) through bare
// POSIX calls, the same flushes.
void BM_BareWriteFsyncRename(benchmark::State& state)
{
    FullProfile full;
    full.properties->save();
    const std::string bytes = full.folder.read("profile_123456789.dat");
    std::string folder;
    getSaveFolder(folder);
    const std::string path = folder + "bare.dat";
    const std::string temporary = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
            state.SkipWithError("bare write failed");
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BareWriteFsyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
