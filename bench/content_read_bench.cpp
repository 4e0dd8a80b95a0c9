// Reading a 50 MB entry through the pack archive and the zip package against
// reading the same bytes from a plain file. Every case reads into the same
// preallocated buffer, so only the reading differs.
#include "application.h"
#include "file_system.h"
#include "support/media_root.h"
#include "support/zkp_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

constexpr size_t kSize = 50u * 1024u * 1024u;

// One media root for the whole run: "random.bin" (incompressible) and
// "text.bin" (compressible) as loose files, in the pack and in the zip
// package (random stored, text deflated).
struct Content
{
    ZKTest::TempMediaRoot root;
    ZKTest::TempDir stage;
    std::unique_ptr<ZK::FileSystem> fileSystem;
    std::string buffer;

    Content() : buffer(kSize, '\0')
    {
        std::string random(kSize, '\0');
        std::mt19937 generator(7);
        for (size_t i = 0; i < kSize; i += 4) {
            const std::uint32_t v = generator();
            std::memcpy(&random[i], &v, 4);
        }
        std::string text(kSize, '\0');
        const std::string line = "filelist = { { name = \"main_menu_ui\", filename = \"/ui/main_menu.lua\" } }\n";
        for (size_t i = 0; i < kSize; ++i)
            text[i] = line[i % line.size()];
        root.write("plain/random.bin", random);
        root.write("plain/text.bin", text);
        ZKTest::writeZkpArchive(mediaRoot + "/data.zkp", {{"/pack/random.bin", random}, {"/pack/text.bin", text}});
        stage.write("zip/random.bin", random);
        stage.write("zip/text.bin", text);
        const std::string zip = "cd '" + stage.path().string() + "' && zip -q -X -0 '" + mediaRoot +
                                "data.zip' zip/random.bin && zip -q -X -6 '" + mediaRoot + "data.zip' zip/text.bin";
        if (std::system(zip.c_str()) != 0)
            throw std::runtime_error("zip failed");
        // The page cache keeps a file in pages as large as the writes that made
        // it, and copying out of small pages is much slower. The zip tool writes
        // in small pieces; written again in one piece, the package lies in the
        // cache like the plain file and the pack, so only the readers differ.
        root.write("data.zip", ZKTest::readWholeFile(mediaRoot + "data.zip"));
        fileSystem = std::make_unique<ZK::FileSystem>();
        for (const char* kind : {"plain", "pack", "zip"})
            for (const char* name : {"random", "text"})
                fileSystem->setFileLocation(std::string(kind) + "_" + name, std::string("/") + kind + "/" + name + ".bin",
                                            "default");
    }
};

Content& content()
{
    static Content instance;
    return instance;
}

void readResource(benchmark::State& state, const std::string& id)
{
    Content& c = content();
    for (auto _ : state) {
        std::unique_ptr<ZK::File> file(c.fileSystem->open(id, "default"));
        if (!file || file->getSize() != static_cast<int>(kSize))
            throw std::runtime_error("cannot open " + id);
        int total = 0;
        while (total < static_cast<int>(kSize)) {
            const int got = file->read(&c.buffer[static_cast<size_t>(total)], static_cast<int>(kSize) - total);
            if (got <= 0)
                break;
            total += got;
        }
        benchmark::DoNotOptimize(c.buffer.data());
        if (total != static_cast<int>(kSize))
            throw std::runtime_error("short read of " + id);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

// The baseline: the C library reading the plain file.
void plainFile(benchmark::State& state, const char* name)
{
    Content& c = content();
    const std::string path = mediaRoot + "plain/" + name + ".bin";
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        const size_t got = std::fread(c.buffer.data(), 1, kSize, f);
        std::fclose(f);
        benchmark::DoNotOptimize(c.buffer.data());
        if (got != kSize)
            throw std::runtime_error("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_PlainFile_Random(benchmark::State& state) { plainFile(state, "random"); }
void BM_LooseFile_Random(benchmark::State& state) { readResource(state, "plain_random"); }
void BM_PackEntry_Random(benchmark::State& state) { readResource(state, "pack_random"); }
void BM_ZipStoredEntry_Random(benchmark::State& state) { readResource(state, "zip_random"); }
void BM_PlainFile_Text(benchmark::State& state) { plainFile(state, "text"); }
void BM_PackEntry_Text(benchmark::State& state) { readResource(state, "pack_text"); }
void BM_ZipDeflatedEntry_Text(benchmark::State& state) { readResource(state, "zip_text"); }

} // namespace

BENCHMARK(BM_PlainFile_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooseFile_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackEntry_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipStoredEntry_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFile_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackEntry_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipDeflatedEntry_Text)->Unit(benchmark::kMillisecond);
