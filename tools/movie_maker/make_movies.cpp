// Synthesises the game's own movies and their sound tracks and writes them
// into the folder given (media/movies/ in the repository):
//   zk_make_movies <folder>
// Each movie is a 640x480, 25 frames-per-second, 4:2:0 Ogg Theora clip of
// drawn pictures (gradients and moving shapes) with a matching Ogg Vorbis
// track of chords; the files are the same every run.
#include "ogg_writer.h"
#include "theora_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Both sides are multiples of 16, the block size that the Theora frame is rounded up to, so the
// encoded frame has no padding around the picture.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 25;
constexpr int kSoundRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// The drawing formulas rely on the clamp: in drawFinal red can reach 150 + 30 + 100 + 40 = 320,
// which becomes 255 and does not wrap round to 64.
unsigned char toByte(double v)
{
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

// A night sky that brightens into dawn while a sun rises behind a hill.
void drawIntro(int index, ZKTools::RgbPicture& p, int frames)
{
    // Runs from 0 on the first frame to exactly 1 on the last (124 / 124 for 125 frames); the max
    // keeps a one-frame clip from dividing by zero.
    const double t = static_cast<double>(index) / std::max(1, frames - 1);
    const double sunX = kWidth * 0.5;
    // Rows count downwards, so the sun's centre climbs from row 408 to row 192.
    const double sunY = kHeight * (0.85 - 0.45 * t);
    const double sunR = 60.0;
    for (int y = 0; y < kHeight; ++y) {
        const double v = static_cast<double>(y) / kHeight;
        const double hill = kHeight * 0.78;
        for (int x = 0; x < kWidth; ++x) {
            // The cosine is largest in the middle: the ground begins near row 404 there and near
            // row 376 at the sides.
            const double hillTop = hill + 30.0 * std::cos((x - kWidth * 0.5) / kWidth * 3.0);
            // Tested before the sun, so the ground hides whatever part of the disc lies below its
            // edge.
            if (y > hillTop) {
                p.set(x, y, toByte(20 + 30 * t), toByte(50 + 60 * t), toByte(25 + 20 * t));
                continue;
            }
            const double dx = x - sunX;
            const double dy = y - sunY;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < sunR) {
                p.set(x, y, 255, toByte(200 + 40 * t), toByte(80 + 60 * t));
                continue;
            }
            // Outside the disc the glow falls from t at the rim to 0 at 320 pixels from the
            // centre; the factor t leaves the first frame without any.
            const double glow = std::max(0.0, 1.0 - (d - sunR) / 260.0) * t;
            p.set(x, y, toByte(20 + 180 * t * v + 120 * glow), toByte(20 + 90 * t * v + 70 * glow),
                  toByte(70 + 60 * (1.0 - v) + 30 * glow));
        }
    }
}

// Golden stripes sliding across a warm gradient, with a pulsing ring.
void drawFinal(int index, ZKTools::RgbPicture& p, int frames)
{
    const double t = static_cast<double>(index) / std::max(1, frames - 1);
    // The radius swings between 50 and 130 pixels, twice over the clip.
    const double ring = 90.0 + 40.0 * std::sin(t * kTwoPi * 2.0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The phase moves by a quarter radian a frame, so a stripe takes the place of the next
            // after about 25 frames, one second.
            const double stripe = std::sin((x + y) * 0.03 - index * 0.25);
            const double dx = x - kWidth * 0.5;
            const double dy = y - kHeight * 0.45;
            const double d = std::sqrt(dx * dx + dy * dy);
            // 1 on the circle itself, falling to 0 at 8 pixels to either side.
            const double onRing = std::max(0.0, 1.0 - std::fabs(d - ring) / 8.0);
            const double v = static_cast<double>(y) / kHeight;
            p.set(x, y, toByte(150 + 60 * stripe * 0.5 + 100 * onRing + 40 * (1 - v)),
                  toByte(90 + 50 * stripe * 0.5 + 120 * onRing), toByte(30 + 40 * v + 150 * onRing));
        }
}

// A soft chord of `seconds` that follows a few steps, with gentle fades.
std::vector<std::int16_t> chordTrack(double seconds, const std::vector<double>& roots)
{
    const int frames = static_cast<int>(seconds * kSoundRate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    const int fade = kSoundRate / 2;
    for (int i = 0; i < frames; ++i) {
        const double time = static_cast<double>(i) / kSoundRate;
        // Gives each root an equal share of the time: four roots over 5 seconds change every 1.25
        // seconds. The min guards against rounding past the last root; `roots` must not be empty,
        // as size() - 1 would wrap.
        const std::size_t step = std::min(roots.size() - 1, static_cast<std::size_t>(time / seconds * roots.size()));
        const double root = roots[step];
        double v = 0.0;
        // Root, major third, fifth and octave. Four sines of 0.18 stay within 0.72, so after the
        // factor 0.8 the peak is below 18900 and fits 16 bits.
        for (double ratio : {1.0, 1.25, 1.5, 2.0})
            v += std::sin(kTwoPi * root * ratio * time) * 0.18;
        double env = 1.0;
        if (i < fade)
            env = static_cast<double>(i) / fade;
        if (frames - i < fade)
            env = static_cast<double>(frames - i) / fade;
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * env * 32767.0 * 0.8));
    }
    return out;
}

// Empty `bytes` count as a failure because encodeOggTheora returns an empty string when it cannot
// encode. The file has already been created or truncated by then.
bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (bytes.empty() || !out) {
        std::fprintf(stderr, "zk_make_movies: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

// The track's length is computed from the frame count, so sound and picture end together. Both are
// encoded before anything is written, and the track is not written if the video fails.
bool makeMovie(const std::string& folder, const std::string& name, int frames,
               void (*draw)(int, ZKTools::RgbPicture&, int), const std::vector<double>& chord)
{
    ZKTools::TheoraSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fpsNumerator = kFps;
    settings.fpsDenominator = 1;
    settings.chroma = ZKTools::ChromaSampling::Half420;
    settings.quality = 24;
    const std::string video = ZKTools::encodeOggTheora(
        settings, frames, [&](int index, ZKTools::RgbPicture& picture) { draw(index, picture, frames); });
    const std::string track = ZKTools::encodeOggVorbis(chordTrack(static_cast<double>(frames) / kFps, chord), 1,
                                                       kSoundRate, 0.1f, 0x4d4f5654u);
    return writeFile(folder + "/" + name + ".ogv", video) && writeFile(folder + "/" + name + "_track.ogg", track);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_make_movies <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = makeMovie(folder, "movie_intro", 5 * kFps, drawIntro, {220.0, 246.94, 261.63, 293.66});
    // The call stands left of `&&` so that the second movie is made even when the first failed,
    // while `ok` still remembers the failure.
    ok = makeMovie(folder, "movie_final", 5 * kFps, drawFinal, {261.63, 329.63, 392.0, 523.25}) && ok;
    return ok ? 0 : 1;
}
