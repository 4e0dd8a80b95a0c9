/*
 * Checks the life of textures from creation to deletion against a device that records what it is
 * asked to do. createTexture finds or adds an entry by name and package and queues its pixels.
 * uploadPending, at a frame's begin, sends the queue to the device; processUploads, at its end,
 * does the same and also deletes what was released. References are counted by the holders through
 * addRef and releaseTexture, and creating and releasing may happen on other threads while the main
 * thread runs the passes.
 */
#include "dds_image.h"
#include "png_image.h"
#include "support/recording_render_device.h"
#include "support/image_writers.h"
#include "render_system.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using ZK::Platform::PixelFormat;
using ZK::Texture;
using ZK::TextureManager;

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is set before the manager exists and unset only after it is gone, because the
        // manager's destructor still deletes textures on it.
        ZK::Platform::setRenderDevice(&device);
        manager = std::make_unique<TextureManager>();
    }
    void TearDown() override
    {
        // The destructor prints a line per package; capturing it keeps those lines out of the
        // test's output.
        testing::internal::CaptureStdout();
        manager.reset();
        testing::internal::GetCapturedStdout();
        ZK::Platform::setRenderDevice(nullptr);
    }
    // Makes a square RGBA8 texture of side * side * 4 bytes: 16 for the default side of 2, 64 for
    // 4. Asking again for a known name returns the existing texture.
    Texture* make(const std::string& name, int side = 2, const std::string& package = "default")
    {
        return manager->createTexture(PixelFormat::RGBA8, side, side,
                                      std::vector<unsigned char>(static_cast<std::size_t>(side * side * 4), 7), name,
                                      package);
    }

    RecordingRenderDevice device;
    std::unique_ptr<TextureManager> manager;
};

TEST_F(TextureManagerTest, OneTexturePerNameCountedOnlyByAddRef)
{
    Texture* a = make("a");
    EXPECT_EQ(make("a"), a);
    EXPECT_EQ(manager->findTexture("a", "default"), a);
    EXPECT_EQ(manager->findTexture("a", "other"), nullptr);
    EXPECT_NE(make("a", 2, "other"), a);
    // Neither creating nor finding a texture takes a reference, so a holder has to call addRef
    // itself. A texture that nobody has referenced yet is kept all the same; only a release that
    // brings the count to zero drops it.
    EXPECT_EQ(a->getRefCount(), 0);
    a->addRef();
    a->addRef();
    manager->releaseTexture(a);
    EXPECT_EQ(manager->findTexture("a", "default"), a);
    manager->releaseTexture(a);
    // The last release takes the name out of the lookup at once, although the object itself lives
    // until the next pass.
    EXPECT_EQ(manager->findTexture("a", "default"), nullptr);
}

TEST_F(TextureManagerTest, UploadsOnceInQueueOrderAndDeletesAtTheNextPass)
{
    Texture* a = make("a");
    Texture* b = make("b");
    EXPECT_FALSE(a->isReady());
    EXPECT_EQ(manager->getUploadQueueSize(), 2u);
    manager->processUploads();
    EXPECT_TRUE(a->isReady());
    EXPECT_TRUE(b->isReady());
    // The recording device numbers its textures from 1, so the handles show that a was uploaded
    // before b.
    EXPECT_EQ(a->getHandle(), 1u);
    EXPECT_EQ(b->getHandle(), 2u);
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);

    b->addRef();
    manager->releaseTexture(b);
    EXPECT_EQ(device.destroyed, 0); // still valid until the end of the frame
    manager->processUploads();
    EXPECT_EQ(device.destroyed, 1);
}

TEST_F(TextureManagerTest, TextureReleasedBeforeItsUploadIsNeverUploaded)
{
    Texture* a = make("a");
    a->addRef();
    manager->releaseTexture(a);
    // The release itself takes the texture out of the queue, without waiting for a pass.
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);
    manager->processUploads();
    EXPECT_TRUE(device.updates.empty());
}

// A holder of the pointer may make a new sprite from a texture after the last
// one gave it back, in the same frame: the texture must live on for it (and
// get its upload when it had none yet), and go at the pass after its last
// release.
TEST_F(TextureManagerTest, TextureTakenUpAgainBeforeThePassLivesUntilItsLastRelease)
{
    // The four cases combine whether the texture had reached the device before its first release
    // with whether its second holder lets go before or after the pass.
    struct Case
    {
        bool uploadedFirst;
        bool givenBackBeforeThePass;
    };
    const Case cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    int round = 0;
    for (const Case& c : cases) {
        const std::string name = "t" + std::to_string(round++);
        Texture* t = make(name);
        if (c.uploadedFirst)
            manager->processUploads();
        // The device's counters run on through all rounds, so each round compares with the values
        // it started from.
        const int destroyed = device.destroyed;
        const std::size_t updates = device.updates.size();
        t->addRef();
        manager->releaseTexture(t);
        // From here the texture can be reached only through its pointer; taking it up again keeps
        // it alive.
        EXPECT_EQ(manager->findTexture(name, "default"), nullptr);
        t->addRef(); // taken up again
        if (c.givenBackBeforeThePass) {
            manager->releaseTexture(t);
            manager->processUploads();
            // Only a texture that was uploaded has something to delete on the device; the other
            // one goes without a trace there.
            EXPECT_EQ(device.destroyed, destroyed + (c.uploadedFirst ? 1 : 0)) << name;
            EXPECT_EQ(manager->getUploadQueueSize(), 0u) << name;
            continue;
        }
        // The second pass shows that a texture taken up again is neither uploaded twice nor
        // deleted later because of its first release.
        manager->processUploads();
        manager->processUploads();
        EXPECT_TRUE(t->isReady()) << name;
        EXPECT_EQ(device.updates.size(), updates + (c.uploadedFirst ? 0 : 1)) << name << ": uploaded once";
        EXPECT_EQ(device.destroyed, destroyed) << name;
        manager->releaseTexture(t);
        EXPECT_EQ(device.destroyed, destroyed) << name << ": valid until the end of the frame";
        manager->processUploads();
        EXPECT_EQ(device.destroyed, destroyed + 1) << name;
        EXPECT_EQ(manager->getUploadQueueSize(), 0u) << name;
    }
}

// When a frame begins, what is queued goes to the device, and so does what
// was taken up again before its first upload; nothing is deleted then: a
// texture released in the frame's update may still be drawn by it.
TEST_F(TextureManagerTest, FrameBeginUploadsTheQueueAndLeavesDeletionsToTheFrameEnd)
{
    // Three states meet in one frame: uploaded and released, queued for the first time, and
    // released but taken up again before any upload.
    Texture* released = make("released");
    manager->processUploads();
    released->addRef();
    manager->releaseTexture(released);
    Texture* queued = make("queued");
    Texture* takenUp = make("taken up");
    takenUp->addRef();
    manager->releaseTexture(takenUp);
    takenUp->addRef();
    manager->uploadPending();
    EXPECT_TRUE(queued->isReady());
    EXPECT_TRUE(takenUp->isReady());
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);
    EXPECT_EQ(device.destroyed, 0) << "released textures go at the frame's end";
    manager->processUploads();
    EXPECT_EQ(device.destroyed, 1);
    // The pass at the frame's end has run as well by now and must not repeat the upload made at
    // its begin.
    EXPECT_EQ(device.updates[takenUp->getHandle()], 1) << "uploaded once";
    manager->releaseTexture(takenUp);
    manager->processUploads();
    EXPECT_EQ(device.destroyed, 2);
}

TEST_F(TextureManagerTest, TextureThatCannotBeCreatedLeavesTheQueue)
{
    device.failTextureCreation = true;
    Texture* a = make("a");
    // 4 x 4 RGBA8 pixels take 64 bytes, and only 3 are given. A texture that fails leaves the
    // queue instead of being tried again, so a pass that runs until the queue is empty still ends.
    Texture* shortPixels = manager->createTexture(PixelFormat::RGBA8, 4, 4, {1, 2, 3}, "short", "default");
    manager->processUploads(); // must return
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);
    EXPECT_FALSE(a->isReady());
    EXPECT_FALSE(shortPixels->isReady());
}

TEST_F(TextureManagerTest, TotalNeverNegativeAndPeakKept)
{
    Texture* a = make("a", 4); // 64 bytes
    Texture* b = make("b", 2); // 16 bytes
    // Bytes count from creation, before any upload: 64 + 16 = 80. The release below lowers the
    // total at once, while the peak stays at 80.
    EXPECT_EQ(manager->getTotalBytes(), 80u);
    a->addRef();
    manager->releaseTexture(a);
    EXPECT_EQ(manager->getTotalBytes(), 16u);
    EXPECT_EQ(manager->getPeakBytes(), 80u);
    // removeTexture drops the entry without needing a reference. Subtracting the same 16 bytes a
    // second time would take the total below zero.
    manager->removeTexture(b);
    manager->removeTexture(b); // no entry holds it any more: ignored
    EXPECT_EQ(manager->getTotalBytes(), 0u);
}

TEST_F(TextureManagerTest, RenderTextureOfSizeZeroTakesTheWindowAtMostTheDesign)
{
    ZK::ScreenFitSettings settings;
    settings.designWidth = 1024;
    settings.designHeight = 768;
    // The override points at a local object, so it has to be taken back before the test ends.
    ZK::RenderSystem::setScreenFitOverride(&settings);
    device.windowWidth = 800;
    device.windowHeight = 600;
    Texture* small = manager->createRenderTexture(0, 0, 0);
    device.windowWidth = 1280;
    device.windowHeight = 720;
    Texture* wide = manager->createRenderTexture(0, 0, 0);
    EXPECT_EQ(small->getWidth(), 800);
    EXPECT_EQ(small->getHeight(), 600);
    // Each side is limited on its own: min(1280, 1024) = 1024 and min(720, 768) = 720, so the
    // window's proportions are not kept.
    EXPECT_EQ(wide->getWidth(), 1024);
    EXPECT_EQ(wide->getHeight(), 720);
    // A render texture has no pixels to wait for: it is ready without an upload pass.
    EXPECT_TRUE(small->isReady());
    EXPECT_EQ(manager->findTexture("rendertexture0", "default"), small);
    ZK::RenderSystem::setScreenFitOverride(nullptr);
}

TEST_F(TextureManagerTest, DecodedImagesBecomeTexturesAndUndrawableLayoutsAreRefused)
{
    ZKTest::PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colorType = 2; // RGB
    spec.rows = {255, 0, 0, 0, 0, 255};
    const std::string png = ZKTest::writePng(spec);
    auto* image = new ZK::PngImage();
    ASSERT_EQ(image->loadFromMemory(png.data(), png.size(), "rgb"), 0);
    Texture* rgb = manager->createTexture(image, "rgb", "default");
    // The two RGB pixels, 6 bytes in the file, are widened to four bytes each.
    EXPECT_EQ(rgb->getDataSize(), 8u);

    // One DXT1 block covers 4 x 4 pixels in 8 bytes. The file decodes well, but the texture made
    // from it never becomes ready.
    const std::string dds = ZKTest::writeDds(4, 4, 4, "DXT1", std::string(8, '\0'));
    auto* dxt1 = new ZK::DDSImage();
    ASSERT_EQ(dxt1->loadFromMemory(dds.data(), dds.size(), "dxt1"), 0);
    Texture* refused = manager->createTexture(dxt1, "dxt1", "default");
    // An entry of that name exists, so it is returned and the null image does not matter.
    EXPECT_EQ(manager->createTexture(nullptr, "dxt1", "default"), refused);

    manager->processUploads();
    EXPECT_TRUE(rgb->isReady());
    EXPECT_EQ(rgb->getWidth(), 2);
    EXPECT_EQ(device.updates[rgb->getHandle()], 1);
    EXPECT_FALSE(refused->isReady());
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);
}

// RGBA rows of 2 pixels with 4 bytes of padding after each.
class PaddedImage : public ZK::Image
{
public:
    PaddedImage() { mFormat = ZK::IMAGE_FORMAT_RGBA; }
    // Nothing is loaded: the pixels are the zeroed array below.
    int loadFrom(ZK::ImageSource&, const std::string&) override { return 0; }
    unsigned char* getData() override { return mData; }
    int getWidth() const override { return 2; }
    int getHeight() const override { return 2; }
    int getDataSize() const override { return sizeof(mData); }
    // 2 pixels * 4 bytes + 4 of padding = 12 a row, so the array has 24 bytes for two rows.
    // Without the padding the texture holds 16.
    int getPitch() const override { return 12; }

private:
    unsigned char mData[24] = {};
};

TEST_F(TextureManagerTest, PaddedImageRowsArePackedForTheTexture)
{
    Texture* texture = manager->createTexture(new PaddedImage(), "padded", "default");
    EXPECT_EQ(texture->getDataSize(), 16u);
    manager->processUploads();
    EXPECT_TRUE(texture->isReady());
}

TEST(TextureManagerShutdownTest, PrintsOneLinePerPackage)
{
    RecordingRenderDevice device;
    ZK::Platform::setRenderDevice(&device);
    auto manager = std::make_unique<TextureManager>();
    for (const char* name : {"a", "b", "c"})
        manager->createTexture(PixelFormat::L8, 1, 1, {9}, name, "default");
    manager->createTexture(PixelFormat::L8, 1, 1, {9}, "x", "ui");
    manager->processUploads();
    testing::internal::CaptureStdout();
    // No texture was ever referenced or released; the destructor still deletes all four on the
    // device, with no further pass.
    manager.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "total textures 3 \ntotal textures 1 \n");
    EXPECT_EQ(device.destroyed, 4);
    ZK::Platform::setRenderDevice(nullptr);
}


// Adds nothing to the fixture; it gives the threaded tests a suite name of their own, by which
// they can be selected.
class TextureManagerConcurrencyTest : public TextureManagerTest
{
};

TEST_F(TextureManagerConcurrencyTest, ThreadsLoadingOneNameGetOneTexture)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        const std::string name = "shared" + std::to_string(round);
        // Serves as a starting line: each thread counts itself in and spins until all eight are
        // there, so that they ask for the name at nearly the same moment.
        std::atomic<int> ready{0};
        std::vector<Texture*> results(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Each thread writes only its own slot of a vector that is already full size, so
                // the results need no lock.
                results[t] = make(name);
                results[t]->addRef();
            });
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(std::set<Texture*>(results.begin(), results.end()).size(), 1u) << round;
        EXPECT_EQ(results[0]->getRefCount(), kThreads);
    }
    // Twenty names of 16 bytes each; a second entry for one of them would show up as extra bytes.
    EXPECT_EQ(manager->getTotalBytes(), 20u * 16u);
}

TEST_F(TextureManagerConcurrencyTest, QueueFromSeveralThreadsWhileTheMainThreadUploads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Texture* tex = make("t" + std::to_string(t) + "_" + std::to_string(i));
                // A pass may run between make and this line. It can upload the texture but does
                // not delete it, since nobody has released it.
                tex->addRef();
                if (i % 2 == 1)
                    manager->releaseTexture(tex); // some go away before or after their upload
            }
        });
    // Joining on a thread of its own leaves the main thread free to run passes while the others
    // are still creating and releasing.
    std::thread joiner([&] {
        for (auto& th : threads)
            th.join();
        done = true;
    });
    // The main thread's passes of a frame's begin and end.
    while (!done.load()) {
        manager->uploadPending();
        manager->processUploads();
    }
    joiner.join();
    // Handles what was queued or released after the loop's last pass.
    manager->processUploads();
    manager->processUploads();
    EXPECT_EQ(manager->getUploadQueueSize(), 0u);
    // Each thread releases its odd-numbered half, so 4 * 200 / 2 = 400 textures of 16 bytes stay:
    // 6400.
    EXPECT_EQ(manager->getTotalBytes(), static_cast<unsigned>(kThreads * kPerThread / 2 * 16));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; i += 2) {
            Texture* tex = manager->findTexture("t" + std::to_string(t) + "_" + std::to_string(i), "default");
            ASSERT_NE(tex, nullptr);
            EXPECT_TRUE(tex->isReady());
        }
    // Every released texture's device texture was deleted.
    EXPECT_EQ(static_cast<int>(device.textureSizes.size()), kThreads * kPerThread / 2);
}

} // namespace
