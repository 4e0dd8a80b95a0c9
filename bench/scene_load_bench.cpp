// Loading a generated scene file of 5,000 objects (plain and sprite nodes in
// groups of eight, three key frames each, one marker per group) with
// ISceneNode::loadScene, against pugixml's own parse of the same file as the
// floor. The load benchmark also parses the file with pugixml between its
// loads, so the two times come from the same run under the same machine load:
// parse_ms is that parse's CPU time and load_per_parse the loads' CPU time
// over the parses'. Counters besides: the file size, the bytes the loaded tree
// keeps on the heap, the peak bytes of the pugixml document, and the growth of
// the process's peak resident size during the first load.
#include "null_render_device.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "support/scene_writer.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kObjects = 5000;

// Counting allocation functions for pugixml's own memory.
std::atomic<long long> gPugiBytes{0};
// The highest value gPugiBytes has reached since the benchmark last set this to zero.
std::atomic<long long> gPugiPeak{0};

// Counts the usable size of the block, which can exceed the size asked for. countingFree asks for
// the same figure, so the two balance.
void* countingAllocate(size_t size)
{
    void* p = std::malloc(size);
    if (p != nullptr) {
        const long long now = gPugiBytes += static_cast<long long>(malloc_usable_size(p));
        long long peak = gPugiPeak.load();
        // Raises the peak without a lock. A failed exchange loads the current peak into the local
        // variable, and the loop ends once that is no longer below this thread's total.
        while (now > peak && !gPugiPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void countingFree(void* p)
{
    // The size has to be read before the block is released. Null is accepted, as with free, and
    // changes no count.
    if (p != nullptr)
        gPugiBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// Builds object i from its number alone, so each run writes the same scene. Even numbers are plain
// nodes and odd ones sprites, which alternate between two tables: n1 and n5 use "walk", n3 and n7
// use "still".
ZKTest::SceneObject object(int i)
{
    ZKTest::SceneObject o;
    o.name = "n" + std::to_string(i);
    const float x = static_cast<float>(i % 97);
    o.parameters = ZKTest::visibleParameters(x, static_cast<float>(i % 53));
    if (i % 2 == 1) {
        o.type = "Sprite";
        o.filename = "bench_sprites";
        o.tablename = i % 4 == 1 ? "walk" : "still";
    }
    // Key frames at 0, 24 and 48. The marker in sceneText() plays this same range, so its "to"
    // value must follow a change of the last frame.
    o.frames = {{0, ZKTest::visibleParameters(x, 0)},
                {24, ZKTest::withAttribute(ZKTest::visibleParameters(x + 50, 20), "frameIndex", "1")},
                {48, ZKTest::withAttribute(ZKTest::visibleParameters(x, 40), "angle", "90")}};
    return o;
}

// Groups of eight objects, each group with a marker over its members.
std::string sceneText()
{
    std::vector<ZKTest::SceneObject> groups;
    // With 5,000 objects this makes 625 groups: g = 0 holds n0 as the parent and n1 to n7 as its
    // children. The std::min below cuts the last group short if kObjects is not a multiple of
    // eight.
    for (int g = 0; g * 8 < kObjects; ++g) {
        ZKTest::SceneObject group = object(g * 8);
        std::string markers = "<m name=\"loop\">";
        for (int k = g * 8 + 1; k < std::min(kObjects, g * 8 + 8); ++k) {
            group.children.push_back(object(k));
            // The playList refers to a child by name, so the "n" and number here must match what
            // object() assigns.
            markers += "<playList name=\"n" + std::to_string(k) + "\" from=\"0\" to=\"48\" looped=\"1\"/>";
        }
        group.markers = markers + "</m>";
        groups.push_back(group);
    }
    return ZKTest::writeScene(groups);
}

// CPU time of the calling thread alone, so time spent waiting or in other threads does not count.
// 2 s and 500,000 ns give 2000.5 ms.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The second field of statm is the resident size in pages; with 4096-byte pages each counts as 4
// KB. If the file cannot be read the result is 0.
long rssKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Linux reports ru_maxrss in kilobytes. It is a high-water mark of the whole process and does not
// fall when memory is freed.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The engine services a scene load needs, with the generated scene and its sprite descriptions
// written into a temporary media folder. Both benchmarks build one before their timed loop, so
// generating the text costs them no measured time.
class Services
{
public:
    Services()
        : mDevice(1024, 768)
    {
        mSettings.designWidth = 1024;
        mSettings.designHeight = 768;
        ZK::RenderSystem::setScreenFitOverride(&mSettings);
        mAllocators = std::make_unique<ZK::EngineAllocators>();
        mAllocators->initialize();
        mFileSystem = std::make_unique<ZK::FileSystem>();
        mTextures = std::make_unique<ZK::TextureManager>();
        mSprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        mRenderer = std::make_unique<ZK::RenderSystem>(nullptr);
        mRenderer->initialize(&mDevice);
        mTextures->createTexture(ZK::Platform::PixelFormat::RGBA8, 64, 64, std::vector<unsigned char>(64 * 64 * 4, 255),
                                 "bench_tex", "default")
            ->addRef();
        mTextures->processUploads();
        const std::vector<ZKTest::SpriteTable> tables = {
            {"still", "bench_tex", {0, 0, 32, 32}, {}},
            {"walk", "bench_tex", {0, 0, 16, 16}, {{0, 0, 16, 16}, {16, 0, 32, 16}, {32, 0, 48, 16}}},
        };
        // Both descriptions come from the same tables, so the Lua and the XML form agree.
        mRoot.write("bench.lua", ZKTest::spriteDescriptionLua(tables));
        mRoot.write("bench.xml", ZKTest::spriteDescriptionXml(tables));
        mText = sceneText();
        mRoot.write("scene.xml", mText);
        // Ties the names used for loading to the files just written. "bench_sprites" is the
        // filename object() gives its sprites, and "bench_scene_xml" is what BM_LoadScene asks
        // for.
        mFileSystem->setFileLocation("bench_sprites", "/bench.lua", "default");
        mFileSystem->setFileLocation("bench_sxml", "/bench.xml", "default");
        mFileSystem->setFileLocation("bench_scene_xml", "/scene.xml", "default");
        AE::setSpriteXmlCacheMode(1);
    }
    ~Services()
    {
        // The cache and the queued render data are emptied while the sprite, texture and render
        // services still exist. The device, the settings and the media folder are plain members,
        // so they outlive this body and the services that use them.
        AE::SpriteXmlCache::purge();
        mRenderer->clearRenderData();
        mSprites.reset();
        mTextures.reset();
        mRenderer.reset();
        mFileSystem.reset();
        mAllocators.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
    const std::string& text() const { return mText; }

private:
    NullRenderDevice mDevice;
    ZK::ScreenFitSettings mSettings;
    ZKTest::TempMediaRoot mRoot;
    std::unique_ptr<ZK::EngineAllocators> mAllocators;
    std::unique_ptr<ZK::FileSystem> mFileSystem;
    std::unique_ptr<ZK::TextureManager> mTextures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> mSprites;
    std::unique_ptr<ZK::RenderSystem> mRenderer;
    std::string mText;
};

void BM_LoadScene(benchmark::State& state)
{
    Services services;
    // The first load: memory figures.
    const long rssBefore = rssKb();
    const long peakBefore = peakRssKb();
    // Bytes in use on the heap. The second reading is taken while the tree is still held, so the
    // difference is what the load keeps, not what it used in passing.
    const size_t heapBefore = mallinfo2().uordblks;
    std::unique_ptr<AE::ISceneNode> first(AE::ISceneNode::loadScene("bench_scene_xml"));
    const size_t heapAfter = mallinfo2().uordblks;
    const long peakAfter = peakRssKb();
    // Both a null result and a partial tree end the benchmark, since times for a smaller scene
    // would mean nothing. The descendants leave out the root, so the count must be exactly
    // kObjects.
    if (first == nullptr || first->getDescendants().size() != static_cast<size_t>(kObjects)) {
        state.SkipWithError("the generated scene did not load whole");
        return;
    }
    first.reset();
    const std::string& text = services.text();
    double loadMs = 0.0;
    double parseMs = 0.0;
    for (auto _ : state) {
        const double loadStart = threadCpuMs();
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene("bench_scene_xml"));
        benchmark::DoNotOptimize(scene.get());
        // Read before the scene is released, so freeing the tree is not part of the load's time.
        loadMs += threadCpuMs() - loadStart;
        state.PauseTiming();
        scene.reset();
        // The floor between two loads: pugixml's parse of the same text.
        const double parseStart = threadCpuMs();
        {
            // The inner block destroys the document before the clock is read again, so its release
            // counts towards the parse. load_buffer works on its own copy, which leaves the text
            // intact for the next pass.
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
        }
        parseMs += threadCpuMs() - parseStart;
        state.ResumeTiming();
    }
    state.counters["parse_ms"] = parseMs / static_cast<double>(state.iterations());
    // The ratio of the two sums over all iterations, not a mean of ratios: 300 ms of loads over
    // 100 ms of parses gives 3. Zero stands for no measured parse time.
    state.counters["load_per_parse"] = parseMs > 0.0 ? loadMs / parseMs : 0.0;
    state.counters["file_kb"] = static_cast<double>(services.text().size()) / 1024.0;
    state.counters["tree_kb"] = static_cast<double>(heapAfter - heapBefore) / 1024.0;
    // The later of the two starting figures is the base. A load that stays below an earlier peak
    // of the process shows 0.
    state.counters["peak_rss_growth_kb"] = static_cast<double>(std::max(0L, peakAfter - std::max(peakBefore, rssBefore)));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseFloor(benchmark::State& state)
{
    Services services;
    const std::string& text = services.text();
    // The functions are switched while no document is alive, here and after the loop, because a
    // block must be released by the counterpart of the function that allocated it.
    pugi::set_memory_management_functions(countingAllocate, countingFree);
    // The benchmark function can run several times, so the peak starts afresh. The byte count
    // needs no reset: each document gives back what it took.
    gPugiPeak = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
    pugi::set_memory_management_functions(std::malloc, std::free);
    state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["document_peak_kb"] = static_cast<double>(gPugiPeak.load()) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PugixmlParseFloor)->Unit(benchmark::kMillisecond);

} // namespace
