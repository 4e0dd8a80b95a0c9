#pragma once
#include "image.h"

#include <string>
#include <vector>

namespace ZK {

// DDS images: the 124-byte header is kept and the rest of the file (every mip
// level) is the data. DXT1, DXT3 and DXT5 stay compressed; an 8-bit palette
// image is expanded to RGBA (first level); any other pixel format is kept as
// it is with IMAGE_FORMAT_UNKNOWN.
class DDSImage : public Image
{
public:
    static constexpr int kHeaderSize = 124;

    // 1 (nothing loaded) for a wrong magic, a short header, or a header whose
    // size asks for more than the file holds.
    int loadFrom(ImageSource& source, const std::string& name) override;

    unsigned char* getData() override { return mData.empty() ? nullptr : mData.data(); }
    int getWidth() const override;
    int getHeight() const override;
    int getDataSize() const override { return static_cast<int>(mData.size()); }
    int getPitch() const override { return 0; }

    bool isLoaded() const { return mLoaded; }
    const unsigned char* getHeader() const { return mHeader; }

    static bool isDds(const std::string& name, const std::string& package);

private:
    unsigned char mHeader[kHeaderSize] = {};
    std::vector<unsigned char> mData;
    bool mLoaded = false;
};

} // namespace ZK
