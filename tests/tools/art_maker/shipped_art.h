#pragma once
// The shipped pictures of media/art/ as the art maker lists them: a picture
// read back from its PNG, one pixel of it, a picture or sheet of the lists
// and where a sprite's cell lies in its sheet.
#include "art_maker.h"
#include "png_image.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ZKTest {

inline const std::filesystem::path kShippedMedia = ZK_MEDIA_DIR;

struct ShippedPicture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

inline bool readShippedPicture(const std::filesystem::path& file, ShippedPicture& out)
{
    const std::string bytes = readWholeFile(file);
    ZK::MemoryImageSource source(bytes.data(), bytes.size());
    ZK::PngImage image;
    std::string error;
    if (bytes.empty() || !image.decode(source, error))
        return false;
    out.width = image.getWidth();
    out.height = image.getHeight();
    out.rgba.assign(image.getData(), image.getData() + image.getDataSize());
    return true;
}

// The pixel at (x, y) of a picture; a fully transparent one as 0, 0, 0, 0
// (the colour stored there is each sheet's own).
inline std::vector<unsigned char> pixelAt(const ShippedPicture& p, int x, int y)
{
    const unsigned char* px = &p.rgba[static_cast<size_t>((y * p.width + x) * 4)];
    if (px[3] == 0)
        return {0, 0, 0, 0};
    return {px[0], px[1], px[2], px[3]};
}

// The sheet of the table `table` ("chips" for "chips_sprites"), or null.
inline const ZKArt::Sheet* findSheet(const std::string& table)
{
    for (const ZKArt::Sheet& sheet : ZKArt::sheets())
        if (table == sheet.table)
            return &sheet;
    return nullptr;
}

// The picture of `sprite` in the table `table`, or null.
inline const ZKArt::Picture* findPicture(const std::string& table, const std::string& sprite)
{
    for (const ZKArt::Picture& picture : ZKArt::pictures())
        if (table == picture.table && sprite == picture.sprite)
            return &picture;
    return nullptr;
}

// The top-left corner of the first cell of `sprite` in its sheet; false
// when the sheet has no such sprite.
inline bool cellCorner(const ZKArt::Sheet& sheet, const std::string& sprite, int& left, int& top)
{
    int cell = 0;
    for (const ZKArt::SheetSprite& s : sheet.sprites) {
        if (s.name == sprite) {
            left = (cell % sheet.columns) * sheet.cell;
            top = (cell / sheet.columns) * sheet.cell;
            return true;
        }
        if (s.cellOf.empty())
            cell += s.frames;
    }
    return false;
}

} // namespace ZKTest
