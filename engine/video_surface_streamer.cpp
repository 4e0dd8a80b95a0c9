#include "video_surface_streamer.h"

#include "application.h"
#include "file_system.h"
#include "log_system.h"
#include "video_surface.h"

namespace ZK {

VideoSurfaceStreamer::VideoSurfaceStreamer()
{
    mMutex.initialize(1);
    mThread.start(&VideoSurfaceStreamer::threadEntry, this);
}

VideoSurfaceStreamer::~VideoSurfaceStreamer()
{
    mStop = true;
    mThread.join();
    {
        ScopedLock lock(&mMutex);
        for (unsigned i = 0; i < mCount; ++i) {
            delete mSurfaces[i];
            mSurfaces[i] = nullptr;
        }
        mCount = 0;
    }
    mMutex.destroy();
}

void VideoSurfaceStreamer::threadEntry(void* self)
{
    static_cast<VideoSurfaceStreamer*>(self)->run();
}

void VideoSurfaceStreamer::run()
{
    while (!mStop.load()) {
        bool served = false;
        {
            // The activity is read under the lock, with the pass it rules: a
            // pass that began before the application went inactive is over
            // once another holder of the lock gets it, and none decodes after.
            ScopedLock lock(&mMutex);
            Application* application = mApplication.load();
            served = serveSurfaces(application != nullptr && application->isActive());
        }
        // While a surface plays, the next pass comes a millisecond later: a
        // frame is due every 33 or 40 ms, and a pass that only yielded kept
        // a whole core busy for the length of every video.
        if (served)
            Thread::sleep(1);
        else
            Thread::sleep(100);
    }
}

bool VideoSurfaceStreamer::serveSurfaces(bool active)
{
    ScopedLock lock(&mMutex);
    bool served = false;
    for (unsigned i = 0; i < mCount; ++i) {
        VideoSurface* surface = mSurfaces[i];
        if (surface->isPlaying() && active) {
            surface->setRunning(true);
            surface->decodeStep();
            served = true;
        } else {
            surface->setRunning(false);
        }
    }
    return served;
}

VideoSurface* VideoSurfaceStreamer::createSurface(const std::string& videoFileName)
{
    ScopedLock lock(&mMutex);
    if (mCount >= kMaxSurfaces)
        return nullptr;
    if (!FileSystem::hasInstance())
        return nullptr;
    File* file = FileSystem::getInstance()->open(videoFileName, "default");
    if (file == nullptr) {
        logMessage("VideoSurfaceStreamer: cannot open " + videoFileName);
        return nullptr;
    }
    auto* surface = ZK_NEW VideoSurface();
    if (surface->open(file) != 0) {
        delete surface;
        return nullptr;
    }
    mSurfaces[mCount++] = surface;
    return surface;
}

int VideoSurfaceStreamer::removeSurface(VideoSurface* surface)
{
    ScopedLock lock(&mMutex);
    for (unsigned i = 0; i < mCount; ++i) {
        if (mSurfaces[i] != surface)
            continue;
        delete surface;
        for (unsigned j = i + 1; j < mCount; ++j)
            mSurfaces[j - 1] = mSurfaces[j];
        mSurfaces[--mCount] = nullptr;
        return 0;
    }
    return 1;
}

void VideoSurfaceStreamer::uploadFrames()
{
    ScopedLock lock(&mMutex);
    for (unsigned i = 0; i < mCount; ++i)
        mSurfaces[i]->upload();
}

unsigned VideoSurfaceStreamer::getSurfaceCount()
{
    ScopedLock lock(&mMutex);
    return mCount;
}

} // namespace ZK
