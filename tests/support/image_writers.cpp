/*
 * Builds image files in memory as byte strings: PNG through libpng, DDS and ZKT by laying out the
 * bytes by hand. The PNG path gives libpng a string as its output and keeps the calls that may
 * long-jump in a helper of their own. Both ZKT writers reorder row-major input into tiles and
 * share one header builder. They read whole tiles, so width and height must be multiples of the
 * tile size.
 */
#include "image_writers.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace ZKTest {

namespace {

// The io pointer is the string that png_set_write_fn was given. libpng hands over the file in many
// pieces, so each is appended.
extern "C" void writeToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Passing null instead would select libpng's default flush, which treats the io pointer as a FILE.
extern "C" void flushNothing(png_structp)
{
}

// Runs the libpng writer; only plain locals here, as libpng may long-jump.
int writePngRows(png_structp png, png_infop info, png_bytepp rows)
{
    // setjmp gives 0 on the direct call and non-zero when libpng jumps back after an error, so a
    // failure in one of the three calls below ends here as 0.
    if (setjmp(png_jmpbuf(png)))
        return 0;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return 1;
}

} // namespace

std::string writePng(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, writeToString, flushNothing);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The bound skips an incomplete last entry: 7 bytes give two colours.
    for (size_t i = 0; i + 2 < spec.paletteRgb.size(); i += 3)
        palette.push_back(png_color{spec.paletteRgb[i], spec.paletteRgb[i + 1], spec.paletteRgb[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_color_16 colour{};
    if (!spec.transparency.empty()) {
        if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
        } else {
            // Joins two big-endian bytes: 0x01, 0x02 become 0x0102. Grey needs 2 bytes of
            // transparency, RGB needs 6.
            auto sample = [&](size_t i) { return png_uint_16(spec.transparency[i] << 8 | spec.transparency[i + 1]); };
            if (spec.colorType == PNG_COLOR_TYPE_GRAY) {
                colour.gray = sample(0);
            } else {
                colour.red = sample(0);
                colour.green = sample(2);
                colour.blue = sample(4);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    int channels = spec.colorType == PNG_COLOR_TYPE_RGB         ? 3
                   : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                   : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    // Rounds up to whole bytes: 3 grey pixels of 4 bits are 12 bits, and (12 + 7) / 8 gives 2.
    size_t rowBytes = (size_t(spec.width) * channels * spec.bitDepth + 7) / 8;
    // The row pointers below step by rowBytes, so a shorter buffer would be read past its end.
    if (spec.rows.size() != rowBytes * spec.height)
        throw std::runtime_error("writePng: rows do not match the size");
    std::vector<png_bytep> rows(spec.height);
    for (int y = 0; y < spec.height; ++y)
        rows[y] = const_cast<png_bytep>(spec.rows.data() + y * rowBytes);
    int ok = writePngRows(png, info, rows.data());
    // Freed before the result is looked at, so success and failure both release the structs.
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw std::runtime_error("writePng: libpng failed");
    return out;
}

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void appendLE32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string writeDds(uint32_t width, uint32_t height, uint32_t pixelFormatFlags, const char* fourCC,
                     const std::string& data, uint32_t mipCount)
{
    // Fields not put below stay zero. Offsets count from the end of the four-byte magic.
    std::string header(124, '\0');
    auto put = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(0, 124);
    put(4, 0x1007 | (mipCount > 1 ? 0x20000 : 0));
    put(8, height);
    put(12, width);
    put(24, mipCount);
    put(72, 32);
    put(76, pixelFormatFlags);
    // Copies exactly four characters without a terminator; null leaves the field zero.
    if (fourCC)
        std::memcpy(&header[80], fourCC, 4);
    return "DDS " + header + data;
}

namespace {

std::string zktHeader(uint32_t format, uint32_t width, uint32_t height, uint32_t dataSize)
{
    std::string out = "ZKT.";
    appendLE32(out, format);
    appendLE32(out, width);
    appendLE32(out, height);
    appendLE32(out, dataSize);
    return out;
}

} // namespace

// With width 8, pixel (4, 0) opens the second tile: it follows 32 texels, at byte 128 of the data.
std::string writeZktTexels(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                           int64_t dataSizeOverride)
{
    std::string data;
    // Tiles of 4 columns x 8 rows, row-major; texels row by row inside a tile.
    for (uint32_t ty = 0; ty < height; ty += 8)
        for (uint32_t tx = 0; tx < width; tx += 4)
            for (uint32_t y = ty; y < ty + 8; ++y)
                for (uint32_t x = tx; x < tx + 4; ++x)
                    data.append(reinterpret_cast<const char*>(&rgba[(size_t(y) * width + x) * 4]), 4);
    // The override changes only the header; the data keeps its real length.
    uint32_t size = dataSizeOverride >= 0 ? uint32_t(dataSizeOverride) : uint32_t(data.size());
    return zktHeader(2, width, height, size) + data;
}

std::string writeZktPalette(uint32_t width, uint32_t height, const std::vector<uint8_t>& paletteRgba,
                            const std::vector<uint8_t>& indices, int64_t dataSizeOverride)
{
    std::string data(reinterpret_cast<const char*>(paletteRgba.data()), paletteRgba.size());
    // Pads or cuts the palette to 256 entries of 4 bytes, so the indices start at byte 1024 of the
    // data. The size below counts both.
    data.resize(1024, '\0');
    // Tiles of 16 columns x 8 rows.
    for (uint32_t ty = 0; ty < height; ty += 8)
        for (uint32_t tx = 0; tx < width; tx += 16)
            for (uint32_t y = ty; y < ty + 8; ++y)
                for (uint32_t x = tx; x < tx + 16; ++x)
                    data.push_back(static_cast<char>(indices[size_t(y) * width + x]));
    uint32_t size = dataSizeOverride >= 0 ? uint32_t(dataSizeOverride) : uint32_t(data.size());
    return zktHeader(3, width, height, size) + data;
}

} // namespace ZKTest
