// PNG decode time of a 2048 x 2048 RGBA picture: the engine's loader against
// the netpbm and ImageMagick command-line decoders on the same file.
#include "png_image.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;

// A picture that compresses like artwork: smooth gradients, soft shapes, a
// little noise and a varying alpha. Written by ImageMagick from raw RGBA into
// a folder of this process's own (runs side by side must not share the file),
// removed when the program ends. Empty when ImageMagick could not write it.
const std::string& pictureFile()
{
    static const ZKTest::TempDir dir;
    static const std::string path = [] {
        const std::filesystem::path raw = dir.path() / "picture.rgba";
        const std::filesystem::path png = dir.path() / "picture.png";
        std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
        unsigned seed = 12345;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) & 7);
                unsigned char* p = &pixels[(size_t(y) * kSide + x) * 4];
                const double d = std::hypot(x - 1024.0, y - 1024.0);
                p[0] = static_cast<unsigned char>((x / 8 + noise) & 0xff);
                p[1] = static_cast<unsigned char>((y / 8 + noise) & 0xff);
                p[2] = static_cast<unsigned char>(int(128 + 127 * std::sin(d / 40.0)) & 0xff);
                p[3] = static_cast<unsigned char>(d < 900 ? 255 : std::max(0, 255 - int(d - 900)));
            }
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()), pixels.size());
        const std::string command = "convert -size 2048x2048 -depth 8 rgba:" + raw.string() + " png32:" + png.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not write %s with ImageMagick\n", png.string().c_str());
            return std::string();
        }
        return png.string();
    }();
    return path;
}

void engineDecode(benchmark::State& state)
{
    if (pictureFile().empty()) {
        state.SkipWithError("no picture to decode");
        return;
    }
    std::ifstream in(pictureFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        ZK::PngImage image;
        image.loadFromMemory(bytes.data(), bytes.size(), "picture");
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(engineDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void commandDecode(benchmark::State& state, const std::string& command)
{
    if (pictureFile().empty()) {
        state.SkipWithError("no picture to decode");
        return;
    }
    const std::string line = command + " " + pictureFile() + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(line.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK_CAPTURE(commandDecode, pngtopnm, std::string("pngtopnm"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(commandDecode, imagemagick, std::string("convert -quiet png:- rgba:- <"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
