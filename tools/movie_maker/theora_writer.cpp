/*
 * Turns pictures drawn by a callback into a complete Ogg Theora stream held in a string.
 * encodeOggTheora writes the header pages first, then has the callback draw each frame into one
 * reused RGB picture, which Planes converts to the encoder's YCbCr layout. The resulting packets
 * pass through an Ogg stream, and its pages are appended to the string. An empty string is the
 * only sign of failure. A moving test picture, computed from the frame index alone, can serve as
 * the drawn input.
 */
#include "theora_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>

namespace ZKTools {

namespace {

int clampByte(double v)
{
    return static_cast<int>(std::clamp(std::lround(v), 0L, 255L));
}

// The page only points into the Ogg stream's own buffers, which later calls on the stream may
// reuse, so both parts are copied at once.
void appendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Counts the bits needed for the largest distance from a keyframe, interval - 1: 64 gives 63 and 6
// bits, 65 gives 64 and 7 bits. Intervals below 2 still get one bit.
int granuleShiftFor(int interval)
{
    int shift = 0;
    for (int v = std::max(interval, 2) - 1; v > 0; v >>= 1)
        ++shift;
    return shift;
}

// The three planes of one encoded frame (frame size, chroma as sampled).
struct Planes
{
    int chromaShiftX = 1;
    int chromaShiftY = 1;
    // Each entry points into the matching `data` vector, so those vectors must not be resized, and
    // a copied Planes would still point at the original's pixels.
    th_ycbcr_buffer buffer{};
    std::vector<unsigned char> data[3];

    Planes(int frameWidth, int frameHeight, ChromaSampling chroma)
    {
        // 4:2:0 halves the chroma in both directions, 4:2:2 only across, 4:4:4 not at all. The
        // frame sides are multiples of 16, so the halving is exact.
        chromaShiftX = chroma == ChromaSampling::Full444 ? 0 : 1;
        chromaShiftY = chroma == ChromaSampling::Half420 ? 1 : 0;
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? frameWidth : frameWidth >> chromaShiftX;
            const int h = p == 0 ? frameHeight : frameHeight >> chromaShiftY;
            data[p].assign(static_cast<std::size_t>(w) * h, 0);
            buffer[p].width = w;
            buffer[p].height = h;
            buffer[p].stride = w;
            buffer[p].data = data[p].data();
        }
    }

    // Converts the picture into the planes; the padding around the picture
    // repeats its edge pixels.
    void fill(const RgbPicture& picture)
    {
        const int fw = buffer[0].width;
        const int fh = buffer[0].height;
        // Chroma is first kept at full size, since each stored sample is averaged from a block of
        // neighbouring pixels below.
        std::vector<int> cb(static_cast<std::size_t>(fw) * fh), cr(cb.size());
        for (int y = 0; y < fh; ++y) {
            // For a picture 100 rows high in a frame of 112, rows 100 to 111 all read row 99.
            const int sy = std::min(y, picture.height - 1);
            for (int x = 0; x < fw; ++x) {
                const int sx = std::min(x, picture.width - 1);
                const unsigned char* p = &picture.rgb[(static_cast<std::size_t>(sy) * picture.width + sx) * 3];
                int yy, u, v;
                rgbToYCbCr(p[0], p[1], p[2], yy, u, v);
                data[0][static_cast<std::size_t>(y) * fw + x] = static_cast<unsigned char>(yy);
                cb[static_cast<std::size_t>(y) * fw + x] = u;
                cr[static_cast<std::size_t>(y) * fw + x] = v;
            }
        }
        // From here these are the width and height of the pixel block behind one chroma sample: 2
        // x 2, 2 x 1 or 1 x 1.
        const int sx = 1 << chromaShiftX;
        const int sy = 1 << chromaShiftY;
        for (int y = 0; y < buffer[1].height; ++y)
            for (int x = 0; x < buffer[1].width; ++x) {
                int su = 0, sv = 0;
                for (int dy = 0; dy < sy; ++dy)
                    for (int dx = 0; dx < sx; ++dx) {
                        const std::size_t i = static_cast<std::size_t>(y * sy + dy) * fw + (x * sx + dx);
                        su += cb[i];
                        sv += cr[i];
                    }
                const int n = sx * sy;
                // Adding n / 2 rounds to nearest: four values summing to 510 give 512 / 4 = 128,
                // where plain division would give 127.
                data[1][static_cast<std::size_t>(y) * buffer[1].width + x] = static_cast<unsigned char>((su + n / 2) / n);
                data[2][static_cast<std::size_t>(y) * buffer[2].width + x] = static_cast<unsigned char>((sv + n / 2) / n);
            }
    }
};

} // namespace

// BT.601 in limited range: black gives luma 16 and white 16 + 219 = 235. The weights of each
// chroma row sum to zero, so any grey gives 128 for both.
void rgbToYCbCr(int r, int g, int b, int& y, int& cb, int& cr)
{
    y = clampByte(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
    cb = clampByte(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
    cr = clampByte(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
}

void drawMovingTestPicture(int index, RgbPicture& picture)
{
    const int w = picture.width;
    const int h = picture.height;
    const int square = std::max(4, std::min(w, h) / 6);
    const int travel = std::max(1, w - square);
    // The square moves 7 pixels a frame and starts again at the left: at 640 x 480 it is 80 wide,
    // travels 560 and repeats after 80 frames.
    const int sx = (index * 7) % travel;
    const int sy = (h - square) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x >= sx && x < sx + square && y >= sy && y < sy + square) {
                picture.set(x, y, 255, 255, 255);
                continue;
            }
            // The mask lets the red gradient wrap from 255 to 0 as it shifts by 3 levels a frame.
            const int r = (x * 255 / std::max(1, w - 1) + index * 3) & 255;
            const int g = y * 255 / std::max(1, h - 1);
            const int b = 255 - ((x + y) * 255 / std::max(1, w + h - 2));
            picture.set(x, y, static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                        static_cast<unsigned char>(b));
        }
}

std::string encodeOggTheora(const TheoraSettings& settings, int frameCount, const PictureSource& source)
{
    if (settings.width <= 0 || settings.height <= 0 || frameCount <= 0)
        return {};
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 macroblocks, so the frame is rounded up (100 becomes 112) while
    // pic_width and pic_height keep the visible size.
    info.frame_width = static_cast<ogg_uint32_t>((settings.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((settings.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(settings.width);
    info.pic_height = static_cast<ogg_uint32_t>(settings.height);
    // The picture sits in the frame's top left corner, which is why Planes::fill pads only on the
    // right and at the bottom.
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(settings.fpsNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(settings.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = settings.chroma == ChromaSampling::Half420   ? TH_PF_420
                     : settings.chroma == ChromaSampling::Half422 ? TH_PF_422
                                                                  : TH_PF_444;
    // No target bitrate: the encoder works to the quality index, whose range is 0 to 63.
    info.target_bitrate = 0;
    info.quality = std::clamp(settings.quality, 0, 63);
    // Comes from the same setting as the keyframe limit set below; change them together, or the
    // frame count since the last keyframe may not fit its bits in the granule position.
    info.keyframe_granule_shift = granuleShiftFor(settings.keyframeInterval);

    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (encoder == nullptr) {
        th_info_clear(&info);
        return {};
    }
    ogg_uint32_t interval = static_cast<ogg_uint32_t>(std::max(settings.keyframeInterval, 1));
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

    std::string out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(settings.serial));
    th_comment comment;
    th_comment_init(&comment);
    th_comment_add_tag(&comment, const_cast<char*>("ENCODER"), const_cast<char*>("zk_make_movies"));
    ogg_packet packet;
    ogg_page page;
    bool ok = true;

    // The first header alone on the first page, then the other two.
    if (th_encode_flushheader(encoder, &comment, &packet) <= 0)
        ok = false;
    if (ok) {
        ogg_stream_packetin(&stream, &packet);
        // A flush forces the page out although it is nearly empty; pageout would wait for more
        // data.
        while (ogg_stream_flush(&stream, &page) != 0)
            appendPage(out, page);
        int r;
        while ((r = th_encode_flushheader(encoder, &comment, &packet)) > 0)
            ogg_stream_packetin(&stream, &packet);
        // Zero means that every header has been handed over, a negative value is an error. The
        // flush that follows lets the first frame begin on a fresh page.
        ok = r == 0;
        while (ok && ogg_stream_flush(&stream, &page) != 0)
            appendPage(out, page);
    }

    Planes planes(static_cast<int>(info.frame_width), static_cast<int>(info.frame_height), settings.chroma);
    // One picture serves all frames, so `source` must draw every pixel or the previous frame shows
    // through.
    RgbPicture picture(settings.width, settings.height);
    for (int frame = 0; ok && frame < frameCount; ++frame) {
        source(frame, picture);
        planes.fill(picture);
        if (th_encode_ycbcr_in(encoder, planes.buffer) != 0) {
            ok = false;
            break;
        }
        // Marks the final packet as the end of the stream, so the flag may be set only on the last
        // frame.
        const int last = frame == frameCount - 1 ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            // Writes only pages that are full; the flush after the loop brings out the remainder.
            while (ogg_stream_pageout(&stream, &page) != 0)
                appendPage(out, page);
        }
    }
    while (ok && ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    th_info_clear(&info);
    // Drops the pages gathered before an error, so the caller gets either the whole stream or
    // nothing.
    if (!ok)
        out.clear();
    return out;
}

} // namespace ZKTools
