#pragma once
#include "mutex.h"
#include "shader_program.h"
#include "timer_manager.h"
#include "vector2.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace ZK {

class File;
class Sprite;
class Texture;

// One Ogg Theora stream decoded into textures. The streamer's worker thread
// decodes the next frame when the surface's clock has reached it; the main
// thread uploads the decoded picture into the next of three rotating
// textures and draws it. Colours are converted either on the graphics card
// (luminance and interleaved chroma textures through the yuv program) or,
// without that program, on the processor into one RGBA texture.
//
// Locks: the decode mutex (stream and decoder) before the texture mutex
// (textures), before the frame mutex (picture buffers); every path that takes
// two of them takes them in that order.
class VideoSurface
{
public:
    // One kind of decoded picture: its buffer (written by the worker, copied
    // by the main thread) and the three textures it is uploaded into in turn.
    struct FrameStore
    {
        enum Kind
        {
            KIND_RGB = 0,
            KIND_Y = 1,
            KIND_UV = 2,
        };

        unsigned char* buffer = nullptr;
        std::size_t size = 0;
        int width = 0;
        int height = 0;
        // The buffer holds a picture that is not uploaded yet.
        bool pending = false;
        int kind = KIND_RGB;
        int bytesPerPixel = 4;
        Texture* textures[3] = {};
        // One sprite over each texture, showing the visible picture.
        Sprite* sprites[3] = {};
        // The texture shown now (0..2).
        int current = 0;
        // Textures and sprites exist.
        bool ready = false;
        // At least one picture was uploaded.
        bool uploaded = false;
    };

    // Register of the projection constant of the yuv program.
    static constexpr int kProjMatRegister = 0;
    // Largest encoded frame side accepted.
    static constexpr int kMaxFrameSide = 4096;

    // Loads the yuv program ("yuv2rgb_ps", "yuv2rgb_vs") through the
    // renderer; without a valid program the processor converts the colours.
    VideoSurface();
    ~VideoSurface();
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    // Takes the file (owned from now on, also on failure) and reads the
    // stream's headers. 0 on success; 1 without a file, at the end of the
    // file or on a stream error before the three Theora headers, without a
    // Theora stream, or with a frame rate of 0 or a frame too large.
    int open(File* file);

    // Open and not at the end of the stream.
    bool isPlaying() const { return mOpen.load() && !mFinished.load(); }
    // The end of the file was reached.
    bool isFinished() const { return mFinished.load(); }
    // The stream is open: neither finished nor closed by a decoding error.
    bool isOpen() const { return mOpen.load(); }
    // Seconds of playback as the last decode step computed them.
    float getTime() const { return mCurrentTime.load(); }
    // Switching on restarts the clock; switching off adds the time run so
    // far to the base time, so the clock stands still while paused.
    void setRunning(bool running);

    // Worker thread: decodes the next frame when its time has come (frame n
    // once the clock passes n / frames per second), at most one per step.
    void decodeStep();
    // Main thread: copies pending pictures into their next texture.
    void upload();
    // Main thread: draws the current picture once one was uploaded.
    void draw();
    // Main thread: a picture was uploaded, so draw() shows it.
    bool hasPicture();
    // The decoding thread has a frame to decode now: the stream plays, its
    // clock has passed the next frame and no picture waits for its upload.
    bool hasFrameDue();
    // Position and size of the picture (the sprites of the shown store).
    void setPosition(const Vector2& position);
    void setSize(const Vector2& size);
    // The current sprite's size (at first the visible picture's); (1, 1)
    // without sprite.
    Vector2 getSize();

    bool isShaderMode() const { return mShaderMode; }
    int getFramesDecoded() const { return mFramesDecoded.load(); }
    float getFramesPerSecond() const { return mFramesPerSecond; }
    // The encoded frame (multiples of 16) and the visible picture in it.
    int getEncodedWidth() const { return mEncodedWidth; }
    int getEncodedHeight() const { return mEncodedHeight; }
    int getPictureWidth() const { return mPictureWidth; }
    int getPictureHeight() const { return mPictureHeight; }
    int getPictureX() const { return mPictureX; }
    int getPictureY() const { return mPictureY; }
    // A copy of a store's bookkeeping and, when `pixels` is given, its buffer.
    FrameStore getStoreState(int kind, std::vector<unsigned char>* pixels = nullptr);

    // The processor conversion of one sample: R, G, B, 255.
    static void yuvToRgb(int y, int u, int v, unsigned char out[4]);

private:
    int failOpen(const char* reason);
    // Reads up to 4096 bytes of the file into the page reader; the bytes read.
    int readChunk();
    void logStreamInfo();
    void decodeFrame();
    bool hasPendingPicture();
    void storePicture(const yuv_buffer& yuv);
    void storeRgb(const yuv_buffer& yuv);
    void storePlanes(const yuv_buffer& yuv);
    void createStore(FrameStore& store, int kind, int width, int height);
    void destroyStore(FrameStore& store);
    void uploadStore(FrameStore& store, int imageFormat);
    FrameStore& mainStore() { return mShaderMode ? mY : mRgb; }
    void close();
    void loadProgram();

    bool mShaderMode = false;
    ShaderProgram mProgram;
    int mProjMatHandle = -1;

    ogg_stream_state mStream{};
    ogg_sync_state mSync{};
    ogg_page mPage{};
    ogg_packet mPacket{};
    theora_comment mComment{};
    theora_info mInfo{};
    theora_state mState{};
    yuv_buffer mYuv{};
    bool mSyncLive = false;
    bool mStreamLive = false;
    bool mHeadersLive = false;
    bool mDecoderLive = false;

    Mutex mDecodeMutex;
    Mutex mFrameMutex;
    Mutex mTextureMutex;

    File* mFile = nullptr;

    FrameStore mRgb;
    FrameStore mY;
    FrameStore mUV;

    std::atomic<int> mFramesDecoded{0};
    std::atomic<bool> mOpen{false};
    std::atomic<bool> mFinished{false};
    bool mRunning = true;
    std::atomic<float> mCurrentTime{0.0f};
    float mBaseTime = 0.0f;
    float mFramesPerSecond = 0.0f;
    WTimer mTimer;

    int mEncodedWidth = 0;
    int mEncodedHeight = 0;
    int mPictureWidth = 0;
    int mPictureHeight = 0;
    int mPictureX = 0;
    int mPictureY = 0;
};

} // namespace ZK
