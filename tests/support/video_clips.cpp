/*
 * Makes video clips for tests, measures them and damages them on purpose. Clips come from the
 * Theora encoder or from ffmpeg, and ffprobe reports what a file on disk holds. A stream in memory
 * can be served as a content file, or cut into Ogg pages so that one page's body can be altered
 * and the pages joined again. The ffmpeg and ffprobe calls go through the shell and need those
 * tools on the path.
 */
#include "support/video_clips.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ZKTest {

std::string makeTheoraClip(int width, int height, int frames, ZKTools::ChromaSampling chroma, int fpsNumerator,
                           int fpsDenominator)
{
    ZKTools::TheoraSettings settings;
    settings.width = width;
    settings.height = height;
    settings.fpsNumerator = fpsNumerator;
    settings.fpsDenominator = fpsDenominator;
    settings.chroma = chroma;
    settings.quality = 48;
    return ZKTools::encodeOggTheora(settings, frames, &ZKTools::drawMovingTestPicture);
}

bool runFfmpeg(const std::string& arguments)
{
    // With -nostdin ffmpeg leaves the test's standard input alone. The arguments reach the shell
    // as they are, so the caller quotes paths that need it.
    const std::string line = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
    return std::system(line.c_str()) == 0;
}

ProbedVideo probeVideo(const std::filesystem::path& file)
{
    ProbedVideo result;
    // The output is bare key=value lines; -count_frames is what fills in nb_read_frames.
    const std::string line = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                             "stream=width,height,r_frame_rate,nb_read_frames,pix_fmt -of default=noprint_wrappers=1 '" +
                             file.string() + "'";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        text += buffer;
    // The exit status is known only here, after all output is read; on failure the text is dropped
    // and frames stays -1.
    if (pclose(pipe) != 0)
        return result;
    std::istringstream lines(text);
    std::string entry;
    while (std::getline(lines, entry)) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = entry.substr(0, eq);
        const std::string value = entry.substr(eq + 1);
        if (key == "width")
            result.width = std::atoi(value.c_str());
        else if (key == "height")
            result.height = std::atoi(value.c_str());
        else if (key == "nb_read_frames")
            result.frames = std::atoi(value.c_str());
        else if (key == "pix_fmt")
            result.pixelFormat = value;
        else if (key == "r_frame_rate") {
            // A value of 25/1 gives 25 and 1. Without a slash the whole value is the numerator and
            // the denominator keeps its default of 1.
            const std::size_t slash = value.find('/');
            result.rateNumerator = std::atoi(value.substr(0, slash).c_str());
            if (slash != std::string::npos)
                result.rateDenominator = std::atoi(value.substr(slash + 1).c_str());
        }
    }
    return result;
}

int MemoryFile::read(void* buffer, int count)
{
    if (count <= 0 || mPosition >= mBytes.size())
        return 0;
    // A read near the end is short: with 10 bytes held and the position at 8, asking for 4 gives
    // 2, and the next read gives 0.
    const std::size_t n = std::min(static_cast<std::size_t>(count), mBytes.size() - mPosition);
    std::memcpy(buffer, mBytes.data() + mPosition, n);
    mPosition += n;
    return static_cast<int>(n);
}

std::vector<std::string> splitOggPages(const std::string& stream)
{
    std::vector<std::string> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
    std::memcpy(buffer, stream.data(), stream.size());
    ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
    ogg_page page;
    // The page points into the sync state's own buffer, so header and body are copied before the
    // next call. The loop ends when no whole page is left or when the sync has to skip bytes.
    while (ogg_sync_pageout(&sync, &page) > 0)
        pages.emplace_back(std::string(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len)) +
                           std::string(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len)));
    ogg_sync_clear(&sync);
    return pages;
}

std::string patchPageBody(const std::string& stream, int pageIndex, std::size_t offset, const std::string& patch)
{
    std::vector<std::string> pages = splitOggPages(stream);
    std::string out;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        std::string& bytes = pages[static_cast<std::size_t>(i)];
        if (i == pageIndex) {
            // An Ogg page header is 27 bytes plus one per segment, with the segment count in byte
            // 26: 3 segments make 30. The cast keeps counts above 127 from turning negative.
            const std::size_t headerLength = 27 + static_cast<unsigned char>(bytes[26]);
            // A patch that would run past the page's end is not applied, and the page goes out
            // unchanged.
            if (bytes.size() >= headerLength + offset + patch.size()) {
                bytes.replace(headerLength + offset, patch.size(), patch);
                ogg_page page;
                page.header = reinterpret_cast<unsigned char*>(bytes.data());
                page.header_len = static_cast<long>(headerLength);
                page.body = reinterpret_cast<unsigned char*>(bytes.data() + headerLength);
                page.body_len = static_cast<long>(bytes.size() - headerLength);
                // The patch keeps the body's length, so only the checksum has to be renewed; it is
                // written through page.header straight into bytes.
                ogg_page_checksum_set(&page);
            }
        }
        out += bytes;
    }
    return out;
}

} // namespace ZKTest
