/*
 * Turns interleaved 16-bit samples into the bytes of an Ogg Vorbis file held in memory, and can
 * also generate a sine tone as such samples. Encoding runs in a fixed order: set up the encoder,
 * emit the three header packets, feed the samples in slices, signal the end, then flush the last
 * page. After each slice the finished packets go into the Ogg stream and its full pages are
 * appended to the result, so the output grows as the input is consumed.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace ZKTools {

namespace {

// The page only points into the stream's own buffers, so its bytes are copied out before the next
// page is requested.
void appendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Moves every finished packet of the encoder into the stream and every full page into out.
void drainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::string& out)
{
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here because the bitrate manager hands packets out through the flush
        // loop below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream, &page) != 0)
                appendPage(out, page);
        }
    }
}

} // namespace

std::string encodeOggVorbis(const std::vector<std::int16_t>& interleaved, int channels, int rate, float quality,
                            std::uint32_t serial)
{
    // Also keeps the frame count below from dividing by zero.
    if (channels < 1 || rate < 1)
        return {};
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Ombrastel sound maker");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    std::string out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out even a partly filled page, so the audio starts on a fresh page as Vorbis
    // in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // An incomplete last frame is dropped: 5 samples in 2 channels give 2 frames.
    const long frames = static_cast<long>(interleaved.size() / static_cast<std::size_t>(channels));
    const long step = 4096;
    for (long first = 0; first < frames; first += step) {
        // For 10000 frames the slices are 4096, 4096 and 1808. The count is never 0 here, which
        // matters because 0 means end of input.
        const long count = std::min(step, frames - first);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = interleaved[static_cast<std::size_t>((first + i) * channels + c)] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drainEncoder(dsp, block, stream, out);
    }
    // Zero marks the end, letting the encoder release its remaining blocks and flag the last
    // packet.
    vorbis_analysis_wrote(&dsp, 0);
    drainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<std::int16_t> synthesiseTone(int frames, int channels, int rate, double frequency, double amplitude)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(frames, 0)) *
                                      static_cast<std::size_t>(std::max(channels, 0)));
    const double twoPi = 6.283185307179586;
    // At 22050 Hz, 4410 frames fade over 220 and 800 frames over 100. The minimum of 1 avoids a
    // zero divisor.
    const int fade = std::max(1, std::min(frames / 8, rate / 100));
    for (int i = 0; i < frames; ++i) {
        double envelope = 1.0;
        if (i < fade)
            envelope = static_cast<double>(i) / fade;
        else if (frames - 1 - i < fade)
            envelope = static_cast<double>(frames - 1 - i) / fade;
        for (int c = 0; c < channels; ++c) {
            const double pitch = frequency * (1.0 + c / 2.0);
            const double value = amplitude * envelope * std::sin(twoPi * pitch * i / rate);
            samples[static_cast<std::size_t>(i) * channels + c] = static_cast<std::int16_t>(std::lround(value * 32767.0));
        }
    }
    return samples;
}

} // namespace ZKTools
