#pragma once
#include "mutex.h"
#include "singleton.h"
#include "thread.h"

#include <atomic>
#include <string>

class Application;

namespace ZK {

class VideoSurface;

// Owns every video surface and decodes them on one worker thread: while the
// application is active each playing surface runs its clock and decodes its
// next frame when the time has come; the main thread uploads the decoded
// pictures at the end of every frame.
//
// Lock order: the streamer's lock before a surface's own locks.
class VideoSurfaceStreamer : public Singleton<VideoSurfaceStreamer>
{
public:
    static constexpr unsigned kTableSize = 128;
    // Surfaces that may exist at once.
    static constexpr unsigned kMaxSurfaces = kTableSize - 1;

    // Starts the worker thread.
    VideoSurfaceStreamer();
    // Stops and joins the worker thread and deletes the remaining surfaces.
    ~VideoSurfaceStreamer() override;

    // A new surface playing the Ogg Theora file `videoFileName` of package
    // "default", or null: the table is full, the file is missing or the
    // stream cannot be opened.
    VideoSurface* createSurface(const std::string& videoFileName);
    // 0 when the surface was in the table (it is deleted), 1 when not.
    int removeSurface(VideoSurface* surface);
    // Main thread, end of every frame: uploads every surface's pending pictures.
    void uploadFrames();

    unsigned getSurfaceCount();
    // The application whose activity the worker follows (the one that
    // creates the streamer; none: surfaces stand still).
    void setApplication(Application* application) { mApplication = application; }
    // One pass of the worker over the surfaces; `active` says whether the
    // application is active. True when a surface was served.
    bool serveSurfaces(bool active);

private:
    static void threadEntry(void* self);
    void run();

    VideoSurface* mSurfaces[kTableSize] = {};
    unsigned mCount = 0;
    Mutex mMutex;
    Thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<Application*> mApplication{nullptr};
};

} // namespace ZK
