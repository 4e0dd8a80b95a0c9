#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZKTest {

// A PNG written by libpng's writer. rows holds the packed source rows
// (height rows of ceil(width * channels * bitDepth / 8) bytes each).
struct PngSpec
{
    int width = 1;
    int height = 1;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> paletteRgb;   // 3 bytes per entry
    std::vector<uint8_t> transparency; // palette alphas, or one grey/RGB colour (16-bit big-endian samples)
};
std::string writePng(const PngSpec& spec);

// A DDS file: "DDS ", a 124-byte header with the given fields, then data.
std::string writeDds(uint32_t width, uint32_t height, uint32_t pixelFormatFlags, const char* fourCC,
                     const std::string& data, uint32_t mipCount = 1);

// A ZKT file from plain RGBA pixels (format 2) or palette + indices
// (format 3), tiled as the format stores them. dataSizeOverride replaces the
// header's data size when not negative.
std::string writeZktTexels(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                           int64_t dataSizeOverride = -1);
std::string writeZktPalette(uint32_t width, uint32_t height, const std::vector<uint8_t>& paletteRgba,
                            const std::vector<uint8_t>& indices, int64_t dataSizeOverride = -1);

void appendLE32(std::string& out, uint32_t value);

} // namespace ZKTest
