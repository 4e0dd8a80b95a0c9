/*
 * Demultiplexes an Ogg file, decodes its Theora video and turns each decoded frame into textures
 * that sprites can show. open() parses the headers and creates the stores. After that decodeStep()
 * compares the clock with the number of decoded frames, and decodeFrame() leaves one picture in a
 * CPU buffer marked pending. upload() moves that picture into the next texture and clears the
 * mark, which lets the decoder go on, and draw() renders the current texture. Whether a shader or
 * the CPU converts the colours is settled once in the constructor, and it decides which stores are
 * in use. close() undoes open() and also runs from inside decoding, at the end of the stream or on
 * an error.
 */
#include "video_surface.h"

#include "file_system.h"
#include "log_system.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "string_utils.h"
#include "texture_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace ZK {

namespace {

constexpr int kChunkBytes = 4096;

// ((c - 128) * k) >> 7 for c = 0..255 (an arithmetic shift).
constexpr std::array<int, 256> makeTable(int k)
{
    std::array<int, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = ((c - 128) * k) >> 7;
    return table;
}

// Each table holds one chroma term of the conversion in fixed point, with the factor scaled by
// 128. For example, 175 / 128 is about 1.37, so v = 255 gives (127 * 175) >> 7 = 173 and v = 0
// gives -175.
constexpr std::array<int, 256> kTableR = makeTable(175);
constexpr std::array<int, 256> kTableGu = makeTable(44);
constexpr std::array<int, 256> kTableGv = makeTable(91);
constexpr std::array<int, 256> kTableB = makeTable(226);

// 0..255 clamping by lookup: entry v + kClampBias is v clamped.
constexpr int kClampBias = 512;
// Index i stands for the value i - 512, so the table covers -512..1023. The sums looked up in
// storeRgb() stay well inside: the lowest is 0 - 226 and the highest is 255 + 224.
constexpr std::array<unsigned char, 1536> makeClampTable()
{
    std::array<unsigned char, 1536> table{};
    for (int i = 0; i < 1536; ++i) {
        const int v = i - kClampBias;
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return table;
}
constexpr std::array<unsigned char, 1536> kClamp = makeClampTable();

inline unsigned char clampToByte(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Gives the smallest power of two that is not below v: 640 becomes 1024, 1024 stays, and 0 or 1
// gives 1. Callers pass sides of at most kMaxFrameSide, so the shift cannot overflow.
int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Column (or row) of a chroma plane of `planeSize` samples that a half-size
// store position `index` (of `halfSize`) reads.
inline int chromaSource(int index, int planeSize, int halfSize)
{
    if (halfSize <= 0)
        return 0;
    // Scaling by the plane's real size copes with streams whose chroma is not halved: with a plane
    // of 640 samples and a half size of 320, index 10 reads sample 20. The 64-bit product avoids
    // overflow.
    const int s = static_cast<int>(static_cast<long long>(index) * planeSize / halfSize);
    // An odd store width can push the index to halfSize itself. With width 5 the half size is 2
    // and x = 4 asks for index 2, which would land one past the plane.
    return std::min(s, planeSize - 1);
}

} // namespace

void VideoSurface::yuvToRgb(int y, int u, int v, unsigned char out[4])
{
    // Masking with 255 keeps the table index in range for any u or v, while y is used as given and
    // only the sum is clamped. With y = 100, u = 128, v = 255 the result is 255 (from 273), 10,
    // 100.
    out[0] = clampToByte(y + kTableR[static_cast<std::size_t>(v & 255)]);
    out[1] = clampToByte(y - kTableGu[static_cast<std::size_t>(u & 255)] - kTableGv[static_cast<std::size_t>(v & 255)]);
    out[2] = clampToByte(y + kTableB[static_cast<std::size_t>(u & 255)]);
    out[3] = 255;
}

VideoSurface::VideoSurface()
{
    // decodeStep() holds this mutex while decodeFrame() locks it again, so it has to allow
    // repeated locking by the same thread.
    mDecodeMutex.initialize(1);
    mFrameMutex.initialize(1);
    mTextureMutex.initialize(1);
    mRgb.kind = FrameStore::KIND_RGB;
    mRgb.bytesPerPixel = 4;
    mY.kind = FrameStore::KIND_Y;
    mY.bytesPerPixel = 1;
    mUV.kind = FrameStore::KIND_UV;
    mUV.bytesPerPixel = 2;
    loadProgram();
}

void VideoSurface::loadProgram()
{
    // Each early return leaves mShaderMode false, which selects the RGB store and the CPU
    // conversion. The mode is not changed after construction, so the stores made by open() always
    // match what upload() and draw() expect.
    if (!RenderSystem::hasInstance())
        return;
    RenderSystem* renderer = RenderSystem::getInstance();
    if (renderer->getDevice() == nullptr || !renderer->areShadersSupported())
        return;
    if (renderer->loadShaderProgram(&mProgram, "yuv2rgb_ps", "yuv2rgb_vs") != 0 ||
        renderer->getShaderConstantHandle(&mProgram, &mProjMatHandle, "projMat", kProjMatRegister) != 0) {
        logMessage("VideoSurface: no yuv program, colours are converted on the processor");
        renderer->releaseShaderProgram(&mProgram);
        mProgram.valid = false;
        mProjMatHandle = -1;
        return;
    }
    mShaderMode = mProgram.valid;
}

VideoSurface::~VideoSurface()
{
    {
        // The inner block releases the lock before the mutexes are destroyed below. close()
        // expects its caller to hold the decode mutex.
        ScopedLock lock(&mDecodeMutex);
        close();
    }
    if (mProgram.valid && RenderSystem::hasInstance())
        RenderSystem::getInstance()->releaseShaderProgram(&mProgram);
    mTextureMutex.destroy();
    mFrameMutex.destroy();
    mDecodeMutex.destroy();
}

int VideoSurface::readChunk()
{
    if (mFile == nullptr)
        return 0;
    // libogg lends space inside its own buffer, and the bytes count only once ogg_sync_wrote()
    // reports them. A failed or empty read therefore leaves the page reader unchanged. Callers
    // take a result of 0 as the end of the file, whatever the cause.
    char* buffer = ogg_sync_buffer(&mSync, kChunkBytes);
    if (buffer == nullptr)
        return 0;
    const int bytes = mFile->read(buffer, kChunkBytes);
    if (bytes <= 0)
        return 0;
    ogg_sync_wrote(&mSync, bytes);
    return bytes;
}

int VideoSurface::failOpen(const char* reason)
{
    logMessage(formatString("VideoSurface: %s", reason));
    // close() also deletes the file that open() has taken over, so the caller of open() must not
    // free it after a failure.
    close();
    return 1;
}

int VideoSurface::open(File* file)
{
    ScopedLock lock(&mDecodeMutex);
    // An earlier stream is shut down first, even when the new file is null. This also resets all
    // the Ogg and Theora structures before they are initialised again.
    close();
    if (file == nullptr)
        return 1;
    mFile = file;
    ogg_sync_init(&mSync);
    // The live flags record how far the setup got, so that close() clears exactly the structures
    // that were initialised when open() fails half way.
    mSyncLive = true;
    theora_comment_init(&mComment);
    theora_info_init(&mInfo);
    mHeadersLive = true;

    // The beginning-of-stream pages: find the Theora stream among them.
    int headers = 0;
    bool bosDone = false;
    while (!bosDone) {
        if (readChunk() == 0)
            return failOpen("end of file while looking for a Theora stream");
        while (ogg_sync_pageout(&mSync, &mPage) > 0) {
            // An Ogg file puts the first pages of all its streams ahead of any other page, so the
            // first page without the mark ends the search. That page is already taken out of the
            // reader and must be handed on here, or its packets would be lost. libogg refuses it
            // if its serial number belongs to another stream.
            if (ogg_page_bos(&mPage) == 0) {
                if (!mStreamLive)
                    return failOpen("no Theora stream");
                ogg_stream_pagein(&mStream, &mPage);
                bosDone = true;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&mPage));
            if (ogg_stream_pagein(&test, &mPage) != 0) {
                ogg_stream_clear(&test);
                return failOpen("stream error in a beginning-of-stream page");
            }
            const int got = ogg_stream_packetout(&test, &mPacket);
            if (got < 0) {
                ogg_stream_clear(&test);
                return failOpen("stream error in a beginning-of-stream page");
            }
            // mStreamLive is tested before the header is decoded, so a second Theora stream cannot
            // write into mInfo and mComment. The first one found wins, and streams of other kinds
            // are cleared below.
            if (got > 0 && !mStreamLive && theora_decode_header(&mInfo, &mComment, &mPacket) >= 0) {
                // The copy takes over the heap buffers that test points to. For this reason test
                // is not cleared on this path, as that would free memory mStream now uses.
                std::memcpy(&mStream, &test, sizeof(test));
                mStreamLive = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }

    // The comment and setup headers.
    while (headers < 3) {
        int got;
        // Packets already in the stream are drained first, then buffered pages, and only then is
        // more of the file read. The loop stops at three headers, so the first picture packet
        // stays queued for decodeFrame().
        while (headers < 3 && (got = ogg_stream_packetout(&mStream, &mPacket)) != 0) {
            if (got < 0)
                return failOpen("stream error in the Theora headers");
            if (theora_decode_header(&mInfo, &mComment, &mPacket) < 0)
                return failOpen("bad Theora header");
            ++headers;
        }
        if (headers >= 3)
            break;
        if (ogg_sync_pageout(&mSync, &mPage) > 0)
            ogg_stream_pagein(&mStream, &mPage);
        else if (readChunk() == 0)
            return failOpen("end of file in the Theora headers");
    }

    // The frame rate is a fraction used as a divisor below, and a rate of 0 would keep
    // decodeStep() from ever finding a frame due.
    if (mInfo.fps_numerator == 0 || mInfo.fps_denominator == 0)
        return failOpen("frame rate of 0");
    if (mInfo.width == 0 || mInfo.height == 0 || mInfo.width > kMaxFrameSide || mInfo.height > kMaxFrameSide)
        return failOpen("frame size not supported");
    if (theora_decode_init(&mState, &mInfo) != 0)
        return failOpen("the decoder cannot start");
    mDecoderLive = true;
    logStreamInfo();

    mEncodedWidth = static_cast<int>(mInfo.width);
    mEncodedHeight = static_cast<int>(mInfo.height);
    // The visible picture, kept inside the frame.
    mPictureX = std::min(static_cast<int>(mInfo.offset_x), mEncodedWidth - 1);
    mPictureY = std::min(static_cast<int>(mInfo.offset_y), mEncodedHeight - 1);
    // The offset is at most the encoded width minus 1, so the upper bound is at least 1, as
    // std::clamp requires. With an encoded width of 640, an offset of 16 and a frame width of 700,
    // the visible width becomes 624.
    mPictureWidth = std::clamp(static_cast<int>(mInfo.frame_width), 1, mEncodedWidth - mPictureX);
    mPictureHeight = std::clamp(static_cast<int>(mInfo.frame_height), 1, mEncodedHeight - mPictureY);

    // mOpen goes up before the stores exist, but a decode step on another thread cannot act on it
    // yet, because open() holds the decode mutex until it returns.
    mOpen = true;
    mFinished = false;
    mRunning = true;
    mBaseTime = 0.0f;
    mCurrentTime = 0.0f;
    mFramesDecoded = 0;
    mFramesPerSecond = static_cast<float>(static_cast<double>(mInfo.fps_numerator) / mInfo.fps_denominator);
    mTimer.reset();

    ScopedLock textures(&mTextureMutex);
    ScopedLock frames(&mFrameMutex);
    if (mShaderMode) {
        createStore(mY, FrameStore::KIND_Y, mEncodedWidth, mEncodedHeight);
        createStore(mUV, FrameStore::KIND_UV, mEncodedWidth / 2, mEncodedHeight / 2);
    } else {
        createStore(mRgb, FrameStore::KIND_RGB, mEncodedWidth, mEncodedHeight);
    }
    return 0;
}

void VideoSurface::logStreamInfo()
{
    switch (mInfo.colorspace) {
    case OC_CS_UNSPECIFIED:
        logMessage("VideoSurface: colorspace not specified.");
        break;
    case OC_CS_ITU_REC_470M:
        logMessage("VideoSurface: colorspace ITU Rec 470M (NTSC)");
        break;
    case OC_CS_ITU_REC_470BG:
        logMessage("VideoSurface: colorspace ITU Rec 470BG (PAL)");
        break;
    default:
        logMessage("VideoSurface: Warning! unknown colorspace specified");
        break;
    }
    logMessage("VideoSurface: dump comments");
    logMessage("--BEGIN --");
    logMessage(formatString("Vendor: %s", mComment.vendor != nullptr ? mComment.vendor : ""));
    for (int i = 0; i < mComment.comments; ++i) {
        if (mComment.user_comments == nullptr || mComment.user_comments[i] == nullptr)
            continue;
        const int length = mComment.comment_lengths != nullptr ? mComment.comment_lengths[i] : 0;
        // Theora comments carry an explicit length, so the text is built from that and not from a
        // terminator. A negative length would turn into a huge size and is raised to 0.
        logMessage(std::string(mComment.user_comments[i], static_cast<std::size_t>(std::max(length, 0))));
    }
    logMessage("--END --");
}

void VideoSurface::createStore(FrameStore& store, int kind, int width, int height)
{
    // The sprites show the visible picture (half of it for chroma).
    const int shift = kind == FrameStore::KIND_UV ? 1 : 0;
    const float left = static_cast<float>(mPictureX >> shift);
    const float top = static_cast<float>(mPictureY >> shift);
    const float visibleWidth = static_cast<float>(std::max(mPictureWidth >> shift, 1));
    const float visibleHeight = static_cast<float>(std::max(mPictureHeight >> shift, 1));
    store.kind = kind;
    store.bytesPerPixel = kind == FrameStore::KIND_RGB ? 4 : (kind == FrameStore::KIND_Y ? 1 : 2);
    store.width = width;
    store.height = height;
    store.pending = false;
    store.uploaded = false;
    store.current = 0;
    if (store.buffer == nullptr) {
        store.size = static_cast<std::size_t>(width) * height * store.bytesPerPixel;
        store.buffer = new unsigned char[store.size]();
    }
    // Without a texture manager the store keeps its buffer but never becomes ready. One picture
    // can then be decoded into it, and it stays pending because uploadStore() skips stores that
    // are not ready.
    if (!TextureManager::hasInstance())
        return;
    const int format = kind == FrameStore::KIND_RGB ? 1 : (kind == FrameStore::KIND_Y ? 4 : 3);
    // The picture fills only the top left part of the texture: 640 x 368 goes into 1024 x 512, and
    // its 320 x 184 chroma into 512 x 256. The source rectangle set below cuts out the visible
    // part.
    const int textureWidth = nextPowerOfTwo(width);
    const int textureHeight = nextPowerOfTwo(height);
    for (int i = 0; i < 3; ++i) {
        Texture* texture = TextureManager::getInstance()->createEmptyTexture(textureWidth, textureHeight, format);
        store.textures[i] = texture;
        // Leaving half way keeps ready false, while the textures and sprites made so far stay in
        // the store for destroyStore() to release.
        if (texture == nullptr || !SpriteManager<Sprite>::hasInstance())
            return;
        Sprite* sprite = SpriteManager<Sprite>::getInstance()->createFromTexture(texture);
        store.sprites[i] = sprite;
        if (sprite == nullptr)
            return;
        sprite->setSrcRect(Rect(left, top, left + visibleWidth, top + visibleHeight), 0, true);
        sprite->setSize(Vector2(visibleWidth, visibleHeight));
    }
    store.ready = true;
}

void VideoSurface::destroyStore(FrameStore& store)
{
    delete[] store.buffer;
    store.buffer = nullptr;
    store.size = 0;
    // A sprite gives its texture back; textures without a sprite go here.
    for (Sprite*& sprite : store.sprites) {
        if (sprite != nullptr && SpriteManager<Sprite>::hasInstance())
            SpriteManager<Sprite>::getInstance()->release(sprite);
        sprite = nullptr;
    }
    for (Texture*& texture : store.textures) {
        if (texture != nullptr && TextureManager::hasInstance())
            TextureManager::getInstance()->removeTexture(texture);
        texture = nullptr;
    }
    store.ready = false;
    store.pending = false;
    store.uploaded = false;
    store.current = 0;
}

// The caller must hold the decode mutex; the other two are taken here in the agreed order. Waiting
// for the texture mutex keeps the worker from destroying sprites while the main thread draws them.
// Flags and pointers are reset, so a second call finds nothing left to free.
void VideoSurface::close()
{
    ScopedLock textures(&mTextureMutex);
    ScopedLock frames(&mFrameMutex);
    if (mStreamLive)
        ogg_stream_clear(&mStream);
    if (mDecoderLive)
        theora_clear(&mState);
    if (mHeadersLive) {
        theora_comment_clear(&mComment);
        theora_info_clear(&mInfo);
    }
    if (mSyncLive)
        ogg_sync_clear(&mSync);
    mStreamLive = mDecoderLive = mHeadersLive = mSyncLive = false;
    std::memset(&mStream, 0, sizeof(mStream));
    std::memset(&mSync, 0, sizeof(mSync));
    std::memset(&mPage, 0, sizeof(mPage));
    std::memset(&mPacket, 0, sizeof(mPacket));
    std::memset(&mComment, 0, sizeof(mComment));
    std::memset(&mInfo, 0, sizeof(mInfo));
    std::memset(&mState, 0, sizeof(mState));
    std::memset(&mYuv, 0, sizeof(mYuv));
    if (mFile != nullptr) {
        mFile->close();
        delete mFile;
        mFile = nullptr;
    }
    destroyStore(mRgb);
    destroyStore(mY);
    destroyStore(mUV);
    mOpen = false;
    mFinished = false;
}

void VideoSurface::setRunning(bool running)
{
    ScopedLock lock(&mDecodeMutex);
    // Only a change of state touches the clock, so repeating the same value on each pass is
    // harmless. After 2 s of play and a pause, mBaseTime is 2 and the restarted timer counts on
    // from there.
    if (running && !mRunning)
        mTimer.reset();
    else if (!running && mRunning)
        mBaseTime += mTimer.getElapsed();
    mRunning = running;
}

void VideoSurface::decodeStep()
{
    ScopedLock lock(&mDecodeMutex);
    // A stopped surface may still decode its first frame, so that there is a picture to show.
    if (!isPlaying() || (!mRunning && mFramesDecoded.load() > 0))
        return;
    const float now = mTimer.getElapsed() + mBaseTime;
    mCurrentTime = now;
    // At 25 frames per second with 3 frames decoded, the fourth is due once the clock passes 0.12
    // s. Late frames are not skipped: each step decodes one until the count has caught up.
    if (static_cast<double>(now) * mFramesPerSecond > static_cast<double>(mFramesDecoded.load()))
        decodeFrame();
}

bool VideoSurface::hasPendingPicture()
{
    ScopedLock lock(&mFrameMutex);
    // Either plane still waiting counts as pending, so the next decode cannot overwrite one half
    // of a picture whose other half is already uploaded.
    if (mShaderMode)
        return mY.pending || mUV.pending;
    return mRgb.pending;
}

void VideoSurface::decodeFrame()
{
    ScopedLock lock(&mDecodeMutex);
    if (!isPlaying() || (!mRunning && mFramesDecoded.load() > 0))
        return;
    // The buffer holds a single picture, so decoding pauses until upload() has taken it. The clock
    // runs on meanwhile.
    if (hasPendingPicture())
        return;
    // The next packet: pages already buffered first, then more of the file.
    while (ogg_stream_packetout(&mStream, &mPacket) <= 0) {
        if (ogg_sync_pageout(&mSync, &mPage) > 0) {
            ogg_stream_pagein(&mStream, &mPage);
            continue;
        }
        if (readChunk() == 0) {
            close();
            // This must follow close(), which resets mFinished to false. The two error paths below
            // leave it false, which is how isFinished() tells a normal end from a broken stream.
            mFinished = true;
            return;
        }
    }
    if (theora_decode_packetin(&mState, &mPacket) == OC_BADPACKET) {
        logMessage("VideoSurface: bad packet, the stream is closed");
        close();
        return;
    }
    if (theora_decode_YUVout(&mState, &mYuv) != 0) {
        logMessage("VideoSurface: no picture, the stream is closed");
        close();
        return;
    }
    // mYuv only points into the decoder's own memory, so the picture is copied out before the next
    // packet is decoded. The frame is counted even if storePicture() rejects its planes, which
    // keeps the count in step with the clock.
    storePicture(mYuv);
    ++mFramesDecoded;
}

void VideoSurface::storePicture(const yuv_buffer& yuv)
{
    ScopedLock lock(&mFrameMutex);
    if (yuv.y == nullptr || yuv.u == nullptr || yuv.v == nullptr || yuv.y_width <= 0 || yuv.y_height <= 0 ||
        yuv.uv_width <= 0 || yuv.uv_height <= 0)
        return;
    if (mShaderMode)
        storePlanes(yuv);
    else
        storeRgb(yuv);
}

void VideoSurface::storeRgb(const yuv_buffer& yuv)
{
    FrameStore& store = mRgb;
    if (store.buffer == nullptr)
        return;
    const int width = std::min(store.width, yuv.y_width);
    const int height = std::min(store.height, yuv.y_height);
    const int halfWidth = store.width / 2 > 0 ? store.width / 2 : 1;
    const int halfHeight = store.height / 2 > 0 ? store.height / 2 : 1;
    // Chroma column of each pixel column: the sample at (x / 2, y / 2) of
    // the half-size picture, read through the plane's own size.
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = chromaSource(x / 2, yuv.uv_width, halfWidth);
    for (int y = 0; y < height; ++y) {
        // Source rows are a stride apart, which can exceed the width, and the signed arithmetic
        // also allows a negative stride. Output rows are store.width pixels apart even when the
        // decoded plane is narrower.
        const unsigned char* rowY = yuv.y + static_cast<std::ptrdiff_t>(y) * yuv.y_stride;
        const std::ptrdiff_t chromaRow =
            static_cast<std::ptrdiff_t>(chromaSource(y / 2, yuv.uv_height, halfHeight)) * yuv.uv_stride;
        const unsigned char* rowU = yuv.u + chromaRow;
        const unsigned char* rowV = yuv.v + chromaRow;
        unsigned char* out = store.buffer + static_cast<std::size_t>(y) * store.width * 4;
        // Pixels 2k and 2k + 1 share their chroma sample: its three terms are
        // looked up once.
        for (int x = 0; x < width; x += 2) {
            const int c = columns[static_cast<std::size_t>(x)];
            const int u = rowU[c];
            const int v = rowV[c];
            const int red = kTableR[static_cast<std::size_t>(v)];
            const int green = kTableGu[static_cast<std::size_t>(u)] + kTableGv[static_cast<std::size_t>(v)];
            const int blue = kTableB[static_cast<std::size_t>(u)];
            // With an odd width the last column has no partner, and writing two pixels there would
            // run past the row.
            const int pair = x + 1 < width ? 2 : 1;
            // Moving the table pointer by the chroma term leaves one lookup per channel and pixel.
            // With a red term of 173 and luminance 100, entry 512 + 173 + 100 = 785 holds 255.
            // Green is subtracted, as in yuvToRgb(), and the results agree with that method.
            const unsigned char* clampRed = kClamp.data() + kClampBias + red;
            const unsigned char* clampGreen = kClamp.data() + kClampBias - green;
            const unsigned char* clampBlue = kClamp.data() + kClampBias + blue;
            for (int k = 0; k < pair; ++k) {
                const int l = rowY[x + k];
                out[0] = clampRed[l];
                out[1] = clampGreen[l];
                out[2] = clampBlue[l];
                out[3] = 255;
                out += 4;
            }
        }
    }
    store.pending = true;
}

void VideoSurface::storePlanes(const yuv_buffer& yuv)
{
    if (mY.buffer == nullptr || mUV.buffer == nullptr)
        return;
    const int width = std::min(mY.width, yuv.y_width);
    const int height = std::min(mY.height, yuv.y_height);
    // Rows are copied one by one because the decoder's stride can differ from the tightly packed
    // rows of the store.
    for (int y = 0; y < height; ++y)
        std::memcpy(mY.buffer + static_cast<std::size_t>(y) * mY.width,
                    yuv.y + static_cast<std::ptrdiff_t>(y) * yuv.y_stride, static_cast<std::size_t>(width));
    std::vector<int> columns(static_cast<std::size_t>(mUV.width));
    for (int x = 0; x < mUV.width; ++x)
        columns[static_cast<std::size_t>(x)] = chromaSource(x, yuv.uv_width, mUV.width);
    for (int y = 0; y < mUV.height; ++y) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(chromaSource(y, yuv.uv_height, mUV.height)) * yuv.uv_stride;
        const unsigned char* rowU = yuv.u + row;
        const unsigned char* rowV = yuv.v + row;
        unsigned char* out = mUV.buffer + static_cast<std::size_t>(y) * mUV.width * 2;
        for (int x = 0; x < mUV.width; ++x) {
            const int c = columns[static_cast<std::size_t>(x)];
            // U goes into the first byte and V into the second of each two-byte texel. The values
            // stay unconverted, since the shader does the colour arithmetic.
            out[0] = rowU[c];
            out[1] = rowV[c];
            out += 2;
        }
    }
    mY.pending = true;
    mUV.pending = true;
}

void VideoSurface::upload()
{
    ScopedLock textures(&mTextureMutex);
    ScopedLock frames(&mFrameMutex);
    if (mShaderMode) {
        uploadStore(mY, 18);
        uploadStore(mUV, 17);
    } else {
        uploadStore(mRgb, 2);
    }
}

void VideoSurface::draw()
{
    // Only the texture mutex is needed, as drawing does not touch the picture buffers. The worker
    // can store a new picture in the meantime.
    ScopedLock textures(&mTextureMutex);
    if (!RenderSystem::hasInstance())
        return;
    RenderSystem* renderer = RenderSystem::getInstance();
    if (mShaderMode) {
        if (!mProgram.valid || !mY.ready || !mUV.ready || !mY.uploaded || !mUV.uploaded)
            return;
        Sprite* luma = mY.sprites[mY.current];
        Texture* chroma = mUV.textures[mUV.current];
        if (luma == nullptr || chroma == nullptr)
            return;
        // The chroma texture shares the luminance coordinates: its sides are
        // half of the luminance texture's, as are the pictures.
        renderer->bindShaderProgram(&mProgram);
        // The luminance sprite is the only one rendered, and the program reads the chroma from
        // stage 1 during that call. The stage is emptied afterwards so that later draws do not
        // find this texture there.
        renderer->setStageTexture(1, chroma);
        renderer->setShaderConstant(mProjMatHandle, renderer->getShaderMatrix(), 4);
        luma->render();
        renderer->unbindShaderProgram(&mProgram);
        renderer->setStageTexture(1, nullptr);
        return;
    }
    if (!mRgb.ready || !mRgb.uploaded || mRgb.sprites[mRgb.current] == nullptr)
        return;
    mRgb.sprites[mRgb.current]->render();
}

bool VideoSurface::hasPicture()
{
    ScopedLock textures(&mTextureMutex);
    if (mShaderMode)
        return mY.ready && mUV.ready && mY.uploaded && mUV.uploaded;
    return mRgb.ready && mRgb.uploaded;
}

bool VideoSurface::hasFrameDue()
{
    // Applies the same conditions as decodeStep() and decodeFrame() but decodes nothing. It waits
    // if the worker is in the middle of a frame.
    ScopedLock lock(&mDecodeMutex);
    if (!isPlaying() || (!mRunning && mFramesDecoded.load() > 0) || hasPendingPicture())
        return false;
    const float now = mTimer.getElapsed() + mBaseTime;
    return static_cast<double>(now) * mFramesPerSecond > static_cast<double>(mFramesDecoded.load());
}

void VideoSurface::setPosition(const Vector2& position)
{
    ScopedLock textures(&mTextureMutex);
    // All three sprites are moved because each upload makes another one current. In shader mode
    // these are the luminance sprites, as the chroma ones are not rendered. open() creates new
    // sprites, so a position or size set earlier has to be set again.
    for (Sprite* sprite : mainStore().sprites)
        if (sprite != nullptr)
            sprite->setPos(position);
}

void VideoSurface::setSize(const Vector2& size)
{
    ScopedLock textures(&mTextureMutex);
    for (Sprite* sprite : mainStore().sprites)
        if (sprite != nullptr)
            sprite->setSize(size);
}

Vector2 VideoSurface::getSize()
{
    ScopedLock textures(&mTextureMutex);
    const FrameStore& store = mainStore();
    const Sprite* sprite = store.sprites[store.current];
    return sprite != nullptr ? sprite->getSize() : Vector2(1.0f, 1.0f);
}

void VideoSurface::uploadStore(FrameStore& store, int imageFormat)
{
    if (!store.pending || !store.ready || store.buffer == nullptr)
        return;
    // The slots rotate 1, 2, 0, so the new picture goes into a texture other than the one being
    // shown. current moves only after a successful upload; after a failure the old picture stays
    // visible and pending keeps the decoder waiting.
    const int next = (store.current + 1) % 3;
    Texture* texture = store.textures[next];
    // A texture not made on the device yet keeps the picture for the next frame.
    if (texture == nullptr || texture->updatePixels(store.buffer, store.width, store.height, imageFormat) != 0)
        return;
    store.current = next;
    store.pending = false;
    store.uploaded = true;
}

VideoSurface::FrameStore VideoSurface::getStoreState(int kind, std::vector<unsigned char>* pixels)
{
    ScopedLock textures(&mTextureMutex);
    ScopedLock frames(&mFrameMutex);
    const FrameStore& store = kind == FrameStore::KIND_RGB ? mRgb : (kind == FrameStore::KIND_Y ? mY : mUV);
    if (pixels != nullptr) {
        if (store.buffer != nullptr)
            pixels->assign(store.buffer, store.buffer + store.size);
        else
            pixels->clear();
    }
    // The returned copy contains the store's raw pointers, which the surface still owns and
    // close() frees. Pixels needed beyond that should be requested through the vector, which is
    // filled under the same locks.
    return store;
}

} // namespace ZK
