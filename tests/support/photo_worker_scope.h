#pragma once
// The social integration makes its photo worker when it is made; a test that
// makes an integration of its own declares this after it, so the worker
// (whose thread reads the integration's records) goes first, as in the
// application's destroy step.
#include "facebook/facebook_data_streamer.h"

namespace ZKTest {

struct PhotoWorkerScope
{
    PhotoWorkerScope() = default;
    PhotoWorkerScope(const PhotoWorkerScope&) = delete;
    PhotoWorkerScope& operator=(const PhotoWorkerScope&) = delete;
    ~PhotoWorkerScope() { FacebookDataStreamer::destroyInstance(); }
};

} // namespace ZKTest
