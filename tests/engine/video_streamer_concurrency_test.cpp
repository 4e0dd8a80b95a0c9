#include "support/recording_render_device.h"
#include "support/media_root.h"
#include "application.h"
#include "texture_manager.h"
#include "video_surface.h"
#include "video_surface_streamer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Waits (up to `seconds`) for `done`, uploading and reading the surface on
// this thread the way the end of every frame does meanwhile.
template <class Done>
bool runFramesUntil(ZK::VideoSurface* surface, double seconds, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        ZK::TextureManager::getInstance()->processUploads();
        ZK::VideoSurfaceStreamer::getInstance()->uploadFrames();
        (void)surface->getTime();
        (void)surface->isPlaying();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
}

} // namespace

TEST(VideoStreamerConcurrencyTest, WorkerDecodesWhileTheMainThreadUploads)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    RecordingRenderDevice device;
    ZK::Platform::setRenderDevice(&device);
    {
        Application app;
        ZK::VideoSurfaceStreamer* streamer = ZK::VideoSurfaceStreamer::getInstance();
        ZK::VideoSurface* surface = streamer->createSurface("movie_intro_ogv");
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(runFramesUntil(surface, 20.0, [&] { return surface->getFramesDecoded() >= 8; }));
        EXPECT_TRUE(surface->getStoreState(ZK::VideoSurface::FrameStore::KIND_RGB).uploaded);

        // Inactive: the worker stops the clock and decodes nothing more. A
        // pass that read the application still active is over once this
        // thread holds the streamer's lock.
        app.deactivate();
        (void)streamer->getSurfaceCount();
        const int frames = surface->getFramesDecoded();
        const float time = surface->getTime();
        runFramesUntil(surface, 0.4, [] { return false; });
        EXPECT_EQ(surface->getFramesDecoded(), frames);
        EXPECT_EQ(surface->getTime(), time);
        app.activate();
        EXPECT_TRUE(runFramesUntil(surface, 20.0, [&] { return surface->getFramesDecoded() > frames; }));

        // A second surface appears and one is removed while the worker runs.
        ZK::VideoSurface* second = streamer->createSurface("movie_final_ogv");
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(runFramesUntil(second, 20.0, [&] { return second->getFramesDecoded() >= 2; }));
        EXPECT_EQ(streamer->removeSurface(surface), 0);
        runFramesUntil(second, 0.1, [] { return false; });
        app.shutdown();
    }
    ZK::Platform::setRenderDevice(nullptr);
}
