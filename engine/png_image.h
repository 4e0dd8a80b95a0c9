#pragma once
#include "image.h"

#include <string>
#include <vector>

namespace ZK {

// PNG images through libpng, always decoded to 8-bit RGBA rows (RGB images
// get alpha 255 and report IMAGE_FORMAT_RGBX; grey, palette and transparency
// are expanded). A bad signature and any libpng error are fatal errors.
class PngImage : public Image
{
public:
    int loadFrom(ImageSource& source, const std::string& name) override;

    unsigned char* getData() override { return mData.empty() ? nullptr : mData.data(); }
    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    int getDataSize() const override { return static_cast<int>(mData.size()); }
    int getPitch() const override { return mPitch; }
    int getSourceWidth() const { return mSourceWidth; }
    int getSourceHeight() const { return mSourceHeight; }

    // Widens an RGBA image to power-of-two sides (rows keep their place at
    // the top left; the added area is transparent black). 0 when done, 1 when
    // there was nothing to do.
    int expandToPowerOfTwo();

    // Decodes without any fatal error: false with a reason in error.
    bool decode(ImageSource& source, std::string& error);

    static bool isPng(const std::string& name, const std::string& package);
    // As isPng, but a missing file answers false.
    static bool isPngFile(const std::string& name, const std::string& package);
    static bool hasPngSignature(const unsigned char* bytes, std::size_t size);

private:
    std::vector<unsigned char> mData;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0;
    int mSourceWidth = 0;
    int mSourceHeight = 0;
};

} // namespace ZK
