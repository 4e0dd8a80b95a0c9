/*
 * Decodes PNG data into tightly packed 8-bit RGBA rows held by the image. decode checks the
 * signature, sets up libpng, then runs pngReadLayout for the header and conversions and
 * pngReadRows for the pixels. The libpng callbacks share one PngReadState, which supplies the
 * input and carries an error's text back out of the long jump. The members are filled only once
 * the whole picture has been read, so a failed decode leaves an empty image. loadFrom turns such a
 * failure into a fatal error.
 */
#include "png_image.h"

#include "report_assert.h"
#include "string_utils.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace ZK {

namespace {

// Larger sides than this cannot become textures; libpng refuses them before
// anything is allocated.
constexpr png_uint_32 kMaxSide = 16384;
// libpng's own blocks (rows, chunk buffers) never need more than this; a
// damaged chunk length must not make it allocate and clear gigabytes. Larger
// requests fail, which libpng reports as an error or skips for ancillary chunks.
constexpr png_alloc_size_t kMaxLibraryBlock = 8 << 20;

// Everything libpng's callbacks reach. Plain data only: libpng reports errors
// by a long jump, which must never cross a C++ object with a destructor.
struct PngReadState
{
    ImageSource* source;
    char message[256];
};

struct PngLayout
{
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    int hasTransparency;
    size_t rowBytes;
    int channels;
};

// Copies the text into the state, which lives in decode's frame and so outlasts the jump; longer
// messages are cut to 255 characters. The jump lands in whichever of the two step functions called
// setjmp last, which then returns 0.
extern "C" void pngErrorCallback(png_structp png, png_const_charp message)
{
    PngReadState* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

extern "C" void pngWarningCallback(png_structp, png_const_charp)
{
}

extern "C" png_voidp pngMallocCallback(png_structp, png_alloc_size_t size)
{
    return size <= kMaxLibraryBlock ? std::malloc(size) : nullptr;
}

extern "C" void pngFreeCallback(png_structp, png_voidp block)
{
    std::free(block);
}

extern "C" void pngReadCallback(png_structp png, png_bytep out, size_t count)
{
    PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // The INT_MAX test comes first so that the casts cannot change the count. A short read does
    // not return to libpng: png_error jumps away.
    if (count > INT_MAX || readFully(*state->source, out, static_cast<int>(count)) != static_cast<int>(count))
        png_error(png, "Read Error: the file ends early");
}

// The two steps that run under libpng's long-jump error handling. Only plain
// locals live here, and nothing is allocated by C++ between setjmp and return.
int pngReadLayout(png_structp png, png_infop info, PngLayout* layout)
{
    if (setjmp(png_jmpbuf(png)))
        return 0;
    // decode has already taken the eight signature bytes from the source, so libpng must not look
    // for them again.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxLibraryBlock);
    png_read_info(png, info);
    layout->width = png_get_image_width(png, info);
    layout->height = png_get_image_height(png, info);
    // Colour type and transparency are noted before png_read_update_info, which rewrites the info
    // to describe the converted rows.
    layout->colorType = png_get_color_type(png, info);
    layout->hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every source becomes 8-bit R, G, B, A.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds the alpha byte only where the image has no alpha of its own, so three channels become
    // four and real alpha stays untouched.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Row size and channel count are valid for the output only after this call: an RGB image 100
    // pixels wide then reports 400 bytes a row, not 300.
    png_read_update_info(png, info);
    layout->rowBytes = png_get_rowbytes(png, info);
    layout->channels = png_get_channels(png, info);
    return 1;
}

int pngReadRows(png_structp png, png_bytepp rows)
{
    // A new jump target is needed because the one set in pngReadLayout died when that function
    // returned.
    if (setjmp(png_jmpbuf(png)))
        return 0;
    png_read_image(png, rows);
    return 1;
}

} // namespace

bool PngImage::hasPngSignature(const unsigned char* bytes, std::size_t size)
{
    // The size test keeps png_sig_cmp from reading past a short buffer; that function gives 0 on a
    // match.
    return size >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool PngImage::decode(ImageSource& source, std::string& error)
{
    mData.clear();
    mWidth = mHeight = mPitch = mSourceWidth = mSourceHeight = 0;
    mFormat = IMAGE_FORMAT_UNKNOWN;

    unsigned char signature[8];
    if (readFully(source, signature, 8) != 8 || !hasPngSignature(signature, 8)) {
        error = "not a PNG file";
        return false;
    }

    PngReadState state{&source, {0}};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, pngErrorCallback, pngWarningCallback,
                                                 nullptr, pngMallocCallback, pngFreeCallback);
    if (!png) {
        error = "png_create_read_struct failed";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    if (!info || !endInfo) {
        png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        error = "png_create_info_struct failed";
        return false;
    }
    png_set_read_fn(png, &state, pngReadCallback);

    PngLayout layout{};
    bool ok = pngReadLayout(png, info, &layout) != 0;
    std::vector<unsigned char> data;
    // The row pointers and expandToPowerOfTwo count on four bytes per pixel without padding, so
    // any other layout is refused.
    if (ok && (layout.channels != 4 || layout.rowBytes != static_cast<size_t>(layout.width) * 4)) {
        std::snprintf(state.message, sizeof state.message, "unexpected row layout");
        ok = false;
    }
    if (ok) {
        try {
            // Both vectors belong to this frame, so a jump inside pngReadRows skips no destructor.
            // With the side limit the largest size is 16384 * 4 * 16384 = 1073741824 bytes, which
            // still fits the int of getDataSize.
            data.resize(layout.rowBytes * layout.height);
            std::vector<png_bytep> rows(layout.height);
            for (png_uint_32 y = 0; y < layout.height; ++y)
                rows[y] = data.data() + y * layout.rowBytes;
            ok = pngReadRows(png, rows.data()) != 0;
        } catch (const std::bad_alloc&) {
            std::snprintf(state.message, sizeof state.message, "out of memory");
            ok = false;
        }
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    if (!ok) {
        error = state.message;
        return false;
    }

    mData = std::move(data);
    mWidth = mSourceWidth = static_cast<int>(layout.width);
    mHeight = mSourceHeight = static_cast<int>(layout.height);
    mPitch = static_cast<int>(layout.rowBytes);
    // Only an RGB source without a tRNS chunk counts as RGBX; grey and palette images report RGBA
    // even when fully opaque.
    mFormat = (layout.colorType == PNG_COLOR_TYPE_RGB && !layout.hasTransparency) ? IMAGE_FORMAT_RGBX
                                                                                  : IMAGE_FORMAT_RGBA;
    return true;
}

int PngImage::loadFrom(ImageSource& source, const std::string& name)
{
    std::string error;
    if (!decode(source, error))
        ZK_FATAL(formatString("PNG image '%s': %s", name.c_str(), error.c_str()));
    return 0;
}

int PngImage::expandToPowerOfTwo()
{
    // RGBX images also return 1 here, whatever their sides are.
    if (mFormat != IMAGE_FORMAT_RGBA || mData.empty())
        return 1;
    // Smallest power of two not below v: 100 gives 128, 64 stays 64.
    auto nextPowerOfTwo = [](int v) {
        int p = 1;
        while (p < v)
            p <<= 1;
        return p;
    };
    int width = nextPowerOfTwo(mWidth);
    int height = nextPowerOfTwo(mHeight);
    // Rows are copied one by one because the pitch grows: from width 100 to 128, row 1 moves from
    // byte 400 to byte 512.
    std::vector<unsigned char> data(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < mHeight; ++y)
        std::copy_n(mData.data() + static_cast<size_t>(y) * mPitch, static_cast<size_t>(mWidth) * 4,
                    data.data() + static_cast<size_t>(y) * width * 4);
    mData = std::move(data);
    // The source width and height are left alone, so callers can still tell the picture from the
    // added area.
    mWidth = width;
    mHeight = height;
    mPitch = width * 4;
    return 0;
}

bool PngImage::isPng(const std::string& name, const std::string& package)
{
    unsigned char signature[8];
    // Fewer than eight bytes means no PNG, and the half-filled signature is then not looked at.
    return readImageMagic(name, package, signature, 8, true) == 8 && hasPngSignature(signature, 8);
}

bool PngImage::isPngFile(const std::string& name, const std::string& package)
{
    unsigned char signature[8];
    return readImageMagic(name, package, signature, 8, false) == 8 && hasPngSignature(signature, 8);
}

} // namespace ZK
