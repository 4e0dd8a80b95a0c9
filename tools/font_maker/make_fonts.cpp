// Rasterises DejaVu Sans into the game's bitmap fonts: white glyphs whose
// coverage is the alpha, each in a rectangle as wide as its advance and as
// tall as the line, with gaps between them; the space (32) comes first, so
// glyph 0 gives the line height. Writes the images and their Lua tables.
//
//   zk_make_fonts <DejaVuSans.ttf> <output folder>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGap = 2;
constexpr int kImageWidth = 512;

struct Cell
{
    unsigned code;
    int x, y, w, h;
};

// The codes every font holds: printable ASCII, then printable Latin-1.
std::vector<unsigned> fontCodes()
{
    std::vector<unsigned> codes;
    for (unsigned c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (unsigned c = 160; c <= 255; ++c)
        codes.push_back(c);
    return codes;
}

struct Image
{
    int width = kImageWidth;
    int height = 0;
    std::vector<unsigned char> rgba; // grows with the rows placed
    int penX = 0;
    int penY = 0;
    int rowHeight = 0;

    void ensureRows(int rows)
    {
        if (rows > height) {
            height = rows;
            rgba.resize(static_cast<std::size_t>(width) * height * 4, 0);
            for (std::size_t i = 0; i < rgba.size(); i += 4)
                rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        }
    }
    // Reserves a w x h rectangle, left to right, then row by row.
    void place(int w, int h, int& x, int& y)
    {
        if (penX + w > width) {
            penX = 0;
            penY += rowHeight + kGap;
            rowHeight = 0;
        }
        x = penX;
        y = penY;
        penX += w + kGap;
        rowHeight = std::max(rowHeight, h);
        ensureRows(y + h);
    }
    // Starts a new row for the next font of the same image.
    void newRow()
    {
        if (penX > 0) {
            penX = 0;
            penY += rowHeight + kGap;
            rowHeight = 0;
        }
    }
};

class Rasteriser
{
public:
    explicit Rasteriser(const char* path)
    {
        if (FT_Init_FreeType(&mLibrary) != 0 || FT_New_Face(mLibrary, path, 0, &mFace) != 0) {
            std::fprintf(stderr, "cannot open the font %s\n", path);
            std::exit(1);
        }
    }
    ~Rasteriser()
    {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }

    // Places every code at `pixels` per em; `scale` > 1 draws the same cells
    // `scale` times larger (a finer detail level of the same layout).
    std::vector<Cell> render(Image& image, int pixels, int scale)
    {
        FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixels));
        const int ascender = static_cast<int>(std::ceil(mFace->size->metrics.ascender / 64.0));
        const int descender = static_cast<int>(std::ceil(-mFace->size->metrics.descender / 64.0));
        const int lineHeight = ascender + descender;
        std::vector<int> advances;
        for (unsigned code : fontCodes()) {
            FT_Load_Char(mFace, code, FT_LOAD_DEFAULT);
            advances.push_back(static_cast<int>(std::lround(mFace->glyph->advance.x / 64.0)));
        }
        if (scale != 1)
            FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixels * scale));
        image.newRow();
        std::vector<Cell> cells;
        const std::vector<unsigned> codes = fontCodes();
        for (std::size_t i = 0; i < codes.size(); ++i) {
            Cell cell{codes[i], 0, 0, advances[i] * scale, lineHeight * scale};
            image.place(cell.w, cell.h, cell.x, cell.y);
            if (FT_Load_Char(mFace, cell.code, FT_LOAD_RENDER) == 0)
                blit(image, cell, ascender * scale);
            cells.push_back(cell);
        }
        return cells;
    }

private:
    // Copies the rendered glyph's coverage into the cell's alpha, clipped to
    // the cell.
    void blit(Image& image, const Cell& cell, int baseline)
    {
        const FT_Bitmap& bitmap = mFace->glyph->bitmap;
        const int left = cell.x + mFace->glyph->bitmap_left;
        const int top = cell.y + baseline - mFace->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = left + static_cast<int>(column);
                const int y = top + static_cast<int>(row);
                if (x < cell.x || x >= cell.x + cell.w || y < cell.y || y >= cell.y + cell.h)
                    continue;
                const unsigned char coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                unsigned char& alpha = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
                alpha = std::max(alpha, coverage);
            }
    }

    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

void writePng(const Image& image, const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), png.message);
        std::exit(1);
    }
}

std::string charList(const char* name, const std::vector<Cell>& cells)
{
    std::ostringstream out;
    out << name << " = {\n";
    for (const Cell& c : cells)
        out << "  { " << c.code << ", " << c.x << ", " << c.y << ", " << c.w << ", " << c.h << " },\n";
    out << "}\n";
    return out.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

const char* kHeader = "-- Made by tools/font_maker from DejaVu Sans (licence: LICENSE-DejaVu.txt).\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <DejaVuSans.ttf> <output folder>\n", argv[0]);
        return 2;
    }
    Rasteriser font(argv[1]);
    const std::string out = argv[2];

    // "font2_image" holds two fonts: the system font and font2.
    Image shared;
    const std::vector<Cell> system = font.render(shared, 12, 1);
    const std::vector<Cell> font2 = font.render(shared, 16, 1);
    writePng(shared, out + "/font2.png");
    writeText(out + "/system_font.lua", std::string(kHeader) + "Image = \"font2_image\"\n" + charList("CharList", system));
    writeText(out + "/font2.lua", std::string(kHeader) + "Image = \"font2_image\"\n" + charList("CharList", font2));

    // The small UI font with a level for screens shown at twice the design size.
    Image small;
    Image small2x;
    const std::vector<Cell> level0 = font.render(small, 11, 1);
    const std::vector<Cell> level1 = font.render(small2x, 11, 2);
    writePng(small, out + "/small_font.png");
    writePng(small2x, out + "/small_font_2x.png");
    writeText(out + "/small_font.lua",
              std::string(kHeader) + "Image = \"small_font_image\"\nMIP0Scale = 1.0\n" +
                  "MIP1 = \"small_font_2x_image\"\nMIP1Scale = 2.0\n" + charList("CharList", level0) +
                  charList("CharList1", level1));
    return 0;
}
