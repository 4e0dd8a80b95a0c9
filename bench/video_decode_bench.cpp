// Decoding a 10-second 640x480, 25 frames-per-second Ogg Theora clip (made by
// our movie maker from moving test pictures) the way the engine plays it:
// every frame decoded, converted into its stores and uploaded (a device that
// only takes the pixels), in shader mode (luminance and chroma copied for the
// yuv program) and in processor mode (RGB conversion), against ffmpeg decoding
// the same file to nothing. Then a playback in real time: the streamer's
// worker decodes while a 16 ms frame loop uploads, counting the frames shown.
#include "passes.h"
#include "null_render_device.h"
#include "quad_frame.h"
#include "support/media_root.h"
#include "support/video_clips.h"
#include "application.h"
#include "file_system.h"
#include "log_system.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "video_surface.h"
#include "video_surface_streamer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFrames = 250;

// The shipped content (the yuv program and the configuration), wherever the
// benchmark is started from (the compiler's file name may be relative).
std::string mediaFolder()
{
    return ZK_MEDIA_DIR;
}

const std::string& clip()
{
    static const std::string bytes = [] {
        ZKTools::TheoraSettings settings;
        settings.width = 640;
        settings.height = 480;
        settings.quality = 32;
        return ZKTools::encodeOggTheora(settings, kFrames, &ZKTools::drawMovingTestPicture);
    }();
    return bytes;
}

struct TemporaryClip
{
    std::string path;
    TemporaryClip()
    {
        path = "/tmp/zk_video_bench_" + std::to_string(getpid()) + ".ogv";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << clip();
    }
    ~TemporaryClip() { std::remove(path.c_str()); }
};

const std::string& clipPath()
{
    static const TemporaryClip file;
    return file.path;
}

// Runs `work` with the standard output going nowhere (the texture manager
// prints its totals when it ends).
template <class Work>
void quietly(Work work)
{
    std::fflush(stdout);
    const int saved = dup(1);
    const int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, 1);
    work();
    std::fflush(stdout);
    dup2(saved, 1);
    close(nothing);
    close(saved);
}

std::int64_t gTicks = 0;
std::int64_t ticks()
{
    return gTicks;
}

// Every frame of the clip through one surface, the clock moved a frame a step.
void decodeAll(benchmark::State& state, bool shaders)
{
    ZK::LogSystem log;
    ZKTest::MediaRootOverride media(mediaFolder());
    NullRenderDevice device(640, 480);
    ZK::FileSystem files;
    files.setFileLocation("yuv2rgb_ps", "/shaders/yuv2rgb_ps.glsl", "default");
    files.setFileLocation("yuv2rgb_vs", "/shaders/yuv2rgb_vs.glsl", "default");
    auto textures = std::make_unique<ZK::TextureManager>();
    auto sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
    auto renderer = std::make_unique<ZK::RenderSystem>(nullptr);
    renderer->initialize(&device);
    renderer->setShadersSupported(shaders);
    clip(); // encoded once, outside the timing
    ZK::setClockSource(&ticks, 1000000);
    int frames = 0;
    bool shaderMode = false;
    for (auto _ : state) {
        ZK::VideoSurface surface;
        shaderMode = surface.isShaderMode();
        gTicks = 0;
        if (surface.open(new ZKTest::MemoryFile(clip())) != 0) {
            state.SkipWithError("the clip does not open");
            break;
        }
        textures->processUploads();
        while (surface.isPlaying()) {
            gTicks += 40001;
            surface.decodeStep();
            surface.upload();
        }
        frames = surface.getFramesDecoded();
    }
    ZK::setClockSource(nullptr, 0);
    state.counters["frames"] = frames;
    state.counters["shader_mode"] = shaderMode ? 1 : 0;
    // The CPU column divided by the frames decoded per run.
    state.counters["frames_per_cpu_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
    renderer->clearRenderData();
    sprites.reset();
    quietly([&] { textures.reset(); });
    renderer.reset();
}

void BM_DecodeShaderMode(benchmark::State& state)
{
    decodeAll(state, true);
}
BENCHMARK(BM_DecodeShaderMode)->Unit(benchmark::kMillisecond)->Iterations(ZKBench::passes(3));

void BM_DecodeProcessorMode(benchmark::State& state)
{
    decodeAll(state, false);
}
BENCHMARK(BM_DecodeProcessorMode)->Unit(benchmark::kMillisecond)->Iterations(ZKBench::passes(3));

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ffmpeg decoding the same file to nothing (process start included); its
// CPU time per run is the counter ffmpeg_cpu_ms.
void BM_FfmpegReference(benchmark::State& state)
{
    const std::string command = "ffmpeg -nostdin -loglevel error -threads 1 -i " + clipPath() + " -f null - ";
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const double before = childCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    const double perRun = (childCpuSeconds() - before) * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ffmpeg_cpu_ms"] = perRun;
    state.counters["ffmpeg_cpu_ms_per_frame"] = perRun / kFrames;
}
BENCHMARK(BM_FfmpegReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ZKBench::passes(3));

// Real-time playback: the application's streamer decodes on its worker
// while a 16 ms frame loop uploads; counts the pictures that reached a
// texture and the frames the loop ran.
void BM_PlaybackFrameLoop(benchmark::State& state)
{
    ZKTest::MediaRootOverride media(mediaFolder());
    NullRenderDevice device(640, 480);
    ZK::Platform::setRenderDevice(&device);
    int shown = 0;
    int loops = 0;
    int decoded = 0;
    double cpuMs = 0.0;
    {
        Application app;
        ZK::FileSystem::getInstance()->setFileLocation("bench_ogv", clipPath(), "default");
        for (auto _ : state) {
            ZK::VideoSurface* surface = ZK::VideoSurfaceStreamer::getInstance()->createSurface("bench_ogv");
            if (surface == nullptr) {
                state.SkipWithError("the clip does not open");
                break;
            }
            shown = loops = 0;
            int lastTexture = 0;
            const double cpuStart = ZKBench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            while (surface->isPlaying()) {
                ZK::TextureManager::getInstance()->processUploads();
                ZK::VideoSurfaceStreamer::getInstance()->uploadFrames();
                // Each upload moves the shown texture on by one.
                const int current = surface->getStoreState(ZK::VideoSurface::FrameStore::KIND_RGB).current;
                shown += current != lastTexture ? 1 : 0;
                lastTexture = current;
                ++loops;
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            decoded = surface->getFramesDecoded();
            cpuMs = (ZKBench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1000.0;
            ZK::VideoSurfaceStreamer::getInstance()->removeSurface(surface);
        }
        quietly([&] { app.shutdown(); });
    }
    ZK::Platform::setRenderDevice(nullptr);
    state.counters["frames_decoded"] = decoded;
    state.counters["frames_shown"] = shown;
    state.counters["loop_frames"] = loops;
    // The whole process's CPU over the playback: the worker's decoding and
    // waiting and the loop's uploads.
    state.counters["process_cpu_ms"] = cpuMs;
}
BENCHMARK(BM_PlaybackFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
