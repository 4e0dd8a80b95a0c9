#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZKTools {

// Chroma sampling of a Theora stream.
enum class ChromaSampling
{
    Half420, // chroma planes of half width and half height
    Half422, // half width, full height
    Full444, // full size
};

// What a Theora stream holds: the visible picture size (the encoded frame is
// rounded up to multiples of 16, the picture sits at its top left), the rate,
// the chroma sampling and the encoder's quality (0..63).
struct TheoraSettings
{
    int width = 640;
    int height = 480;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    ChromaSampling chroma = ChromaSampling::Half420;
    int quality = 40;
    int keyframeInterval = 64;
    std::uint32_t serial = 0x4f4d5456u;
};

// One picture as packed RGB bytes (3 per pixel, rows top first).
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    RgbPicture() = default;
    RgbPicture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}
    void set(int x, int y, unsigned char r, unsigned char g, unsigned char b)
    {
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Fills the picture of frame `index` (already sized to the stream's picture).
using PictureSource = std::function<void(int index, RgbPicture& picture)>;

// Encodes `frameCount` pictures as an Ogg Theora stream and returns the
// file's bytes (the three header packets, then one packet per frame). The
// colours are converted with the ITU-R BT.601 studio-range equations. Empty
// when the encoder refuses the settings.
std::string encodeOggTheora(const TheoraSettings& settings, int frameCount, const PictureSource& source);

// The studio-range Y, Cb, Cr of an RGB colour (BT.601), as the encoder stores it.
void rgbToYCbCr(int r, int g, int b, int& y, int& cb, int& cr);

// A moving test picture: a diagonal colour gradient that drifts with the
// frame index, with a white square crossing from left to right. Every
// frame differs from the one before.
void drawMovingTestPicture(int index, RgbPicture& picture);

} // namespace ZKTools
