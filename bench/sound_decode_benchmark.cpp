// Decoding a 60-second stereo Ogg Vorbis sound the way the engine plays it
// (chunks of 8192 frames, each read after a seek into the compressed file held
// in memory) against the reference decoder oggdec on the same file.
#include "log_system.h"
#include "ogg_writer.h"
#include "sound_system/ogg_file.h"
#include "sound_system/sound_resource_oal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// A minute of two tones with a slow tremolo, encoded once.
const std::string& sixtySecondFile()
{
    static const std::string bytes = [] {
        std::vector<std::int16_t> samples = ZKTools::synthesiseTone(kRate * kSeconds, 2, kRate, 330.0, 0.4);
        return ZKTools::encodeOggVorbis(samples, 2, kRate, 0.4f);
    }();
    return bytes;
}

// The same file on disk for oggdec, removed when the program ends.
struct TemporaryFile
{
    std::string path;
    TemporaryFile()
    {
        path = "/tmp/zk_sound_bench_" + std::to_string(getpid()) + ".ogg";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string& bytes = sixtySecondFile();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
};

const std::string& sixtySecondPath()
{
    static const TemporaryFile file;
    return file.path;
}

void BM_EngineChunkedDecode(benchmark::State& state)
{
    ZK::LogSystem log;
    const std::string& bytes = sixtySecondFile();
    std::vector<unsigned char> pcm(ZK::SoundResourceOal::kDecodeBufferBytes);
    std::int64_t decoded = 0;
    for (auto _ : state) {
        ZK::OggFile file;
        if (!file.openMemory(bytes.data(), bytes.size())) {
            state.SkipWithError("the generated file does not open");
            break;
        }
        const std::uint32_t total = file.getTotalFrames();
        for (std::uint32_t first = 0; first < total; first += ZK::SoundResourceOal::kChunkFrames) {
            const std::uint32_t count =
                total - first < ZK::SoundResourceOal::kChunkFrames ? total - first : ZK::SoundResourceOal::kChunkFrames;
            decoded += file.read(pcm.data(), first, count);
        }
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(decoded);
    state.counters["audio_seconds"] = kSeconds;
}
BENCHMARK(BM_EngineChunkedDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU seconds used by the finished child processes so far.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// oggdec writing raw samples to /dev/null (process start included). Its CPU
// time, which the benchmark's own CPU column does not see, is the counter
// oggdec_cpu_ms (per run).
void BM_OggdecReference(benchmark::State& state)
{
    const std::string command = "oggdec --quiet --raw --output=/dev/null " + sixtySecondPath();
    if (std::system("command -v oggdec >/dev/null 2>&1") != 0) {
        state.SkipWithError("oggdec is not installed (vorbis-tools)");
        return;
    }
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("oggdec failed");
            break;
        }
    }
    state.counters["audio_seconds"] = kSeconds;
    state.counters["oggdec_cpu_ms"] = benchmark::Counter(
        (childCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OggdecReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
