#pragma once
#include "file_system.h"
#include "theora_writer.h"

#include <filesystem>
#include <string>

namespace ZKTest {

// An Ogg Theora clip of moving test pictures made by our encoder.
std::string makeTheoraClip(int width, int height, int frames,
                           ZKTools::ChromaSampling chroma = ZKTools::ChromaSampling::Half420, int fpsNumerator = 25,
                           int fpsDenominator = 1);

// Runs ffmpeg (quiet, overwriting) with `arguments`; true when it succeeded.
bool runFfmpeg(const std::string& arguments);

// What ffprobe reports of the first video stream of a file (frames counted
// by decoding); frames -1 when ffprobe failed.
struct ProbedVideo
{
    int frames = -1;
    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 1;
    std::string pixelFormat;
};
ProbedVideo probeVideo(const std::filesystem::path& file);

// A content file over bytes held in memory.
class MemoryFile : public ZK::File
{
public:
    explicit MemoryFile(std::string bytes) : mBytes(std::move(bytes)) {}
    int read(void* buffer, int count) override;
    int close() override { return 0; }
    int getSize() override { return static_cast<int>(mBytes.size()); }
    int tell() override { return static_cast<int>(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    std::string mBytes;
    std::size_t mPosition = 0;
};

// The Ogg pages of a stream, split at page boundaries.
std::vector<std::string> splitOggPages(const std::string& stream);
// The stream with the bytes of the body of page `pageIndex` from `offset` on
// replaced by `bytes`, the page's checksum made right again.
std::string patchPageBody(const std::string& stream, int pageIndex, std::size_t offset, const std::string& bytes);

} // namespace ZKTest
