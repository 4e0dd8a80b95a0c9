// Any bytes as a movie description: queueing it and the updates that start,
// fit and end the movie must never crash. Malformed XML is fatal by design
// and filtered out here. Descriptions may name the one clip the target
// registers ("clip_ogv") or anything else.
#include "application.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "log_system.h"
#include "video_player.h"
#include "video_surface_streamer.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ZK::VideoPlayer* player = [] {
        new ZK::LogSystem();
        auto* allocators = new ZK::EngineAllocators();
        allocators->initialize();
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        auto* files = new ZK::FileSystem();
        files->setFileLocation("movie_xml", "/movie.xml", "default");
        files->setFileLocation("clip_ogv", std::string(ZK_FUZZ_CORPUS_DIR) + "/video_surface/ours_420.ogv", "default");
        new ZK::VideoSurfaceStreamer();
        return new ZK::VideoPlayer();
    }();
    if (size > 0x10000)
        return 0;
    std::vector<char> copy(data, data + size);
    pugi::xml_document probe;
    if (size == 0 || !probe.load_buffer_inplace(copy.data(), size))
        return 0;
    ZKFuzz::writeInput("movie.xml", data, size);
    player->play("movie_xml");
    for (int i = 0; i < 3; ++i)
        player->update();
    while (player->isPlaying())
        player->skip();
    player->update();
    return 0;
}
