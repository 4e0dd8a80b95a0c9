#pragma once
#include "image.h"

#include <string>
#include <vector>

namespace ZK {

// The engine's own tiled image format. A 20-byte little-endian header
// ("ZKT.", format, width, height, data size) is followed by the texels:
// format 2 holds RGBA texels in tiles of 4 x 8, format 3 a 256-entry RGBA
// palette and then 8-bit indices in tiles of 16 x 8. Both decode to RGBA.
class ZKTImage : public Image
{
public:
    static constexpr int kHeaderSize = 20;

    // 1 (logged, no data) for a wrong magic, an unknown format, sides that are
    // not whole tiles, or sizes that ask for more than the file holds.
    int loadFrom(ImageSource& source, const std::string& name) override;

    unsigned char* getData() override { return mData.empty() ? nullptr : mData.data(); }
    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    int getDataSize() const override { return static_cast<int>(mData.size()); }
    int getPitch() const override { return mWidth * 4; }

    static bool isZkt(const std::string& name, const std::string& package);

private:
    std::vector<unsigned char> mData;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace ZK
