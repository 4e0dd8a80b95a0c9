/*
 * Drives video surfaces frame by frame from Theora clips held in memory, with a hand-moved clock
 * in place of real time and a recording device in place of the screen. Most tests follow one path:
 * open a clip, let the texture manager make its textures, move the clock, decode one step, then
 * upload the picture. That order matters, because a picture still waiting for upload holds back
 * the next decode. ffprobe and ffmpeg serve as the outside reference for frame counts, sizes and
 * pixels. The last two tests go through the streamer instead, whose worker thread reads the same
 * clock.
 */
#include "support/recording_render_device.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "support/video_clips.h"
#include "file_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "video_surface.h"
#include "video_surface_streamer.h"
#include "ogg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using ZK::VideoSurface;
using Store = ZK::VideoSurface::FrameStore;

// A clock the tests move by hand: microsecond ticks.
std::atomic<int64_t> gSurfaceTicks{0};
// Installed by SetUp as the engine's clock source. The value is atomic because the streamer's
// worker may read it while the test thread moves it.
int64_t manualTicks()
{
    return gSurfaceTicks.load();
}
// Adding 0.5 before the cast rounds to the nearest tick instead of cutting off, so 0.0401 s gives
// 40100 ticks even if the product lands just below that. This holds for times that are not
// negative.
void setClock(double seconds)
{
    gSurfaceTicks = static_cast<int64_t>(seconds * 1e6 + 0.5);
}
// Lets a test move on from the present time, so that the clock does not jump back when several
// clips are opened in a row.
double getClock()
{
    return static_cast<double>(gSurfaceTicks.load()) / 1e6;
}

// Gives each test its own device, managers and clock at 0. The managers must outlive the surface,
// which is why TearDown resets the members by hand in a fixed order.
class VideoSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device has to be in place before the managers and surfaces that make textures on it.
        ZK::Platform::setRenderDevice(&device);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        setClock(0.0);
        // The rate of 1000000 ticks per second must match the factor 1e6 in setClock and getClock,
        // or the frame times in the tests would be off.
        ZK::setClockSource(&manualTicks, 1000000);
    }
    void TearDown() override
    {
        // The surface goes first, while the managers behind its textures and sprite still exist.
        // The device is taken away last, once the texture manager is gone.
        surface.reset();
        sprites.reset();
        ZK::setClockSource(nullptr, 0);
        // Keeps whatever is printed while the texture manager is destroyed out of the test's
        // output. The captured text is dropped.
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        ZK::Platform::setRenderDevice(nullptr);
    }

    // Opens `bytes` in a new surface and makes its textures on the device.
    int open(const std::string& bytes)
    {
        // The new surface is built before the assignment destroys the old one, so both exist for a
        // moment when a test opens a second clip.
        surface = std::make_unique<VideoSurface>();
        const int result = surface->open(new ZKTest::MemoryFile(bytes));
        textures->processUploads();
        return result;
    }

    // Decodes every frame, uploading each: the clock moves one frame per
    // step. Returns the number of frames decoded when the stream stopped.
    int decodeAll(int limit = 10000)
    {
        // Starts from the present clock and moves it before each step, since a frame is decoded
        // once its time has passed: at 25 frames per second the steps fall 0.04 s apart. The limit
        // ends the loop for a surface that goes on playing without reaching its end, as a paused
        // one would. The result is the surface's own total, so frames decoded before the call
        // count too.
        double t = getClock();
        for (int i = 0; i < limit && surface->isPlaying(); ++i) {
            t += 1.0 / surface->getFramesPerSecond();
            setClock(t);
            surface->decodeStep();
            surface->upload();
        }
        return surface->getFramesDecoded();
    }

    // Declared first and therefore destroyed last, after the objects that use it.
    RecordingRenderDevice device;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<VideoSurface> surface;
};

// The RGB picture the processor path gives for planes decoded elsewhere:
// chroma taken at (x / 2, y / 2) of the half-size picture.
std::vector<unsigned char> expectedRgb(const std::vector<unsigned char>& yuv, int width, int height, int chromaWidth,
                                       int chromaHeight)
{
    // The three planes lie one after the other without padding. For a 96 x 64 picture in 4:2:0 the
    // U plane starts at byte 6144 and the V plane, after 48 x 32 bytes, at 7680.
    const unsigned char* y = yuv.data();
    const unsigned char* u = y + static_cast<std::size_t>(width) * height;
    const unsigned char* v = u + static_cast<std::size_t>(chromaWidth) * chromaHeight;
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Halves the position first, then scales it to the real chroma width. At width 96, x =
            // 51 becomes 25, which gives column 25 of 48 in 4:2:0 but column 50 of 96 in 4:4:4, so
            // two neighbouring pixels share a sample in both. Width and height must be at least 2,
            // or the divisor is 0.
            const int cx = (x / 2) * chromaWidth / (width / 2);
            const int cy = (row / 2) * chromaHeight / (height / 2);
            // The clamp matters for odd sizes: with width 5 and chroma width 3, x = 4 gives column
            // 3, one past the last.
            const std::size_t c = static_cast<std::size_t>(std::min(cy, chromaHeight - 1)) * chromaWidth +
                                  static_cast<std::size_t>(std::min(cx, chromaWidth - 1));
            // Uses the engine's own conversion, so a comparison with this picture tests decoding
            // and chroma placement. The arithmetic itself is pinned by the fixed samples in
            // VideoColourTest.
            VideoSurface::yuvToRgb(y[static_cast<std::size_t>(row) * width + x], u[c], v[c],
                                   &out[(static_cast<std::size_t>(row) * width + x) * 4]);
        }
    return out;
}

} // namespace

TEST(VideoColourTest, ProcessorConversionOfSamples)
{
    struct Case
    {
        int y, u, v;
        unsigned char r, g, b;
    };
    // The last row tells the two chroma inputs apart: u = 200 raises blue from 100 to 227, while v
    // = 60 lowers red from 100 to 7. Swapping them would fail here.
    const Case cases[] = {
        {128, 128, 128, 128, 128, 128}, // grey
        {255, 128, 255, 255, 165, 255}, // red clamped: 255 + 173; green 255 - 0 - 90
        {0, 0, 0, 0, 135, 0},           // green gains from both tables, the rest clamps at 0
        {100, 200, 60, 7, 125, 227},    // ((c - 128) * k) >> 7 rounds toward minus infinity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.u << " " << c.v);
        // Cleared first, so the check for 255 in the fourth byte shows that the conversion writes
        // the alpha.
        unsigned char out[4] = {};
        VideoSurface::yuvToRgb(c.y, c.u, c.v, out);
        EXPECT_EQ(out[0], c.r);
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[2], c.b);
        EXPECT_EQ(out[3], 255);
    }
}

TEST_F(VideoSurfaceTest, ClockDecodesFrameByFrameAndStandsStillWhilePaused)
{
    // 40 frames at 25 per second last 1.6 s, longer than the 0.7 s of surface time used below, so
    // the end of the stream does not interfere.
    ASSERT_EQ(open(ZKTest::makeTheoraClip(64, 48, 40)), 0);
    EXPECT_FLOAT_EQ(surface->getFramesPerSecond(), 25.0f);
    EXPECT_TRUE(surface->isPlaying());

    // Frame 0 as soon as the clock has moved at all.
    setClock(0.000001);
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 1);
    surface->upload();
    // Frame 1 only once 0.04 s have run.
    setClock(0.039);
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 1);
    setClock(0.0401);
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 2);
    surface->upload();
    // Late: still one frame per step.
    setClock(0.5);
    // At 0.5 s the frames 0 to 12 are all due, yet the count rises by one.
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 3);
    // A picture not yet uploaded holds the next decode.
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 3);
    surface->upload();
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 4);
    surface->upload();
    EXPECT_FLOAT_EQ(surface->getTime(), 0.5f);

    // Paused at 0.5 s: nothing decodes and the clock does not move.
    surface->setRunning(false);
    // These 2.5 s pass while the surface is paused and must not show up in its time.
    setClock(3.0);
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 4);
    EXPECT_FLOAT_EQ(surface->getTime(), 0.5f);
    // Running again: the time goes on from 0.5 s, with the next picture.
    surface->setRunning(true);
    setClock(3.1);
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), 5);
    // 0.5 s before the pause plus 3.1 - 3.0 s since running again. The tolerance allows for float
    // rounding.
    EXPECT_NEAR(surface->getTime(), 0.6f, 1e-4);
    // Switching on again while running does not restart the clock.
    surface->upload();
    surface->setRunning(true);
    setClock(3.2);
    surface->decodeStep();
    // Still counted from the switch at 3.0 s: 0.5 + 0.2 = 0.7.
    EXPECT_NEAR(surface->getTime(), 0.7f, 1e-4);
}

// Theora encodes in blocks of 16 pixels, so a height of 360 (22.5 blocks) grows to 23 blocks, or
// 368. Both cases therefore need the same store and textures and differ in the visible picture
// alone.
TEST_F(VideoSurfaceTest, ProcessorStoreKeepsTheEncodedSizeInPowerOfTwoTextures)
{
    struct Case
    {
        int width, height;
    };
    // 640 x 360 is encoded as 640 x 368 with the picture at its top left.
    for (const Case c : {Case{640, 368}, Case{640, 360}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Forgets the sizes recorded for the previous case, so that the count of three below
        // covers this surface alone.
        device.textureSizes.clear();
        ASSERT_EQ(open(ZKTest::makeTheoraClip(c.width, c.height, 1)), 0);
        EXPECT_FALSE(surface->isShaderMode());
        const Store rgb = surface->getStoreState(Store::KIND_RGB);
        // The buffer holds 4 bytes per pixel at the encoded size, not at the 1024 x 512 of the
        // textures.
        EXPECT_EQ(rgb.size, 640u * 368u * 4u);
        EXPECT_EQ(rgb.width, 640);
        EXPECT_EQ(rgb.height, 368);
        EXPECT_TRUE(rgb.ready);
        // Without shader mode the colours are converted on the processor, so the separate Y store
        // gets no buffer.
        EXPECT_EQ(surface->getStoreState(Store::KIND_Y).buffer, nullptr);
        ASSERT_EQ(device.textureSizes.size(), 3u);
        for (const auto& [handle, size] : device.textureSizes)
            EXPECT_EQ(size, std::make_pair(1024, 512));
        EXPECT_EQ(surface->getEncodedWidth(), 640);
        EXPECT_EQ(surface->getEncodedHeight(), 368);
        EXPECT_EQ(surface->getPictureWidth(), c.width);
        EXPECT_EQ(surface->getPictureHeight(), c.height);
        EXPECT_EQ(surface->getPictureX(), 0);
        EXPECT_EQ(surface->getPictureY(), 0);
        // The sprites show the visible picture only.
        EXPECT_EQ(surface->getSize(), ZK::Vector2(static_cast<float>(c.width), static_cast<float>(c.height)));
        // A size set by the caller replaces the picture's size and may exceed it.
        surface->setSize(ZK::Vector2(1026.0f, 578.0f));
        EXPECT_EQ(surface->getSize(), ZK::Vector2(1026.0f, 578.0f));
    }
    VideoSurface closed;
    EXPECT_EQ(closed.getSize(), ZK::Vector2(1.0f, 1.0f)) << "no sprite";
}

TEST_F(VideoSurfaceTest, UploadsRotateThroughTheThreeTextures)
{
    ASSERT_EQ(open(ZKTest::makeTheoraClip(32, 32, 5)), 0);
    // Taken before any decoding to keep the texture pointers in their order. They stay usable
    // below because the surface is still alive.
    const Store before = surface->getStoreState(Store::KIND_RGB);
    EXPECT_FALSE(before.uploaded);
    EXPECT_EQ(decodeAll(), 5);
    EXPECT_TRUE(surface->isFinished());
    EXPECT_FALSE(surface->isPlaying());
    // Five uploads: textures 1, 2, 0, 1, 2.
    std::vector<int> counts;
    for (const ZK::Texture* t : before.textures)
        counts.push_back(device.updates[t->getHandle()]);
    // Five is not a multiple of three, so the counts also show where the rotation starts: index 0
    // is reached once, the other two twice.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2}));
}

TEST_F(VideoSurfaceTest, StreamsDecodeToWhatFfprobeReports)
{
    ZKTest::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ffprobe reads it.
    std::ofstream(dir.path() / "ours.ogv", std::ios::binary) << ZKTest::makeTheoraClip(100, 60, 30);
    // 1.2 s at 25 frames per second makes 30 frames. 100 x 60 is no multiple of 16, so the visible
    // size differs from the encoded one.
    const std::string moving = "-f lavfi -i testsrc=size=100x60:rate=25:duration=1.2 ";
    // A Vorbis track first, then 4:4:4 pictures (ffmpeg's default from RGB sources).
    ASSERT_TRUE(ZKTest::runFfmpeg("-f lavfi -i sine=frequency=440:duration=1.2 " + moving +
                                  "-map 0:a -map 1:v -c:a libvorbis -c:v libtheora -pix_fmt yuv444p -q:v 7 '" +
                                  (dir.path() / "sound_444.ogv").string() + "'"));
    ASSERT_TRUE(ZKTest::runFfmpeg(moving + "-c:v libtheora -pix_fmt yuv422p '" + (dir.path() / "422.ogv").string() + "'"));
    ASSERT_TRUE(ZKTest::runFfmpeg("-f lavfi -i testsrc=size=96x64:rate=30000/1001:duration=0.5 -c:v libtheora "
                                  "-pix_fmt yuv420p '" + (dir.path() / "ntsc.ogv").string() + "'"));
    for (const char* name : {"ours.ogv", "sound_444.ogv", "422.ogv", "ntsc.ogv"}) {
        SCOPED_TRACE(name);
        const ZKTest::ProbedVideo probe = ZKTest::probeVideo(dir.path() / name);
        // Without this a failed probe reporting 0 frames could agree with a surface that decodes
        // nothing.
        ASSERT_GT(probe.frames, 0);
        ASSERT_EQ(open(ZKTest::readWholeFile(dir.path() / name)), 0);
        EXPECT_EQ(surface->getPictureWidth(), probe.width);
        EXPECT_EQ(surface->getPictureHeight(), probe.height);
        // The division is done in double and narrowed once, which matters for rates such as 30000
        // / 1001 that have no exact float.
        EXPECT_FLOAT_EQ(surface->getFramesPerSecond(),
                        static_cast<float>(static_cast<double>(probe.rateNumerator) / probe.rateDenominator));
        EXPECT_EQ(decodeAll(), probe.frames);
        EXPECT_TRUE(surface->isFinished());
    }
}

TEST_F(VideoSurfaceTest, PicturesEqualFfmpegsDecodeThroughTheProcessorConversion)
{
    ZKTest::TempDir dir;
    struct Case
    {
        const char* name;
        const char* pixelFormat;
        int chromaShiftX, chromaShiftY;
    };
    // Left half red, right half blue, bottom band green: chroma that moves
    // to the wrong place shows.
    const std::string source = "-f lavfi -i \"color=red:size=48x64,format=rgb24[a];color=blue:size=48x64,"
                               "format=rgb24[b];[a][b]hstack,drawbox=y=48:h=16:w=96:color=green:t=fill\" "
                               "-frames:v 3 -r 25 -c:v libtheora -q:v 8 ";
    for (const Case c : {Case{"420.ogv", "yuv420p", 1, 1}, Case{"422.ogv", "yuv422p", 1, 0},
                         Case{"444.ogv", "yuv444p", 0, 0}}) {
        SCOPED_TRACE(c.name);
        const auto clip = dir.path() / c.name;
        const auto raw = dir.path() / (std::string(c.name) + ".yuv");
        ASSERT_TRUE(ZKTest::runFfmpeg(source + "-pix_fmt " + c.pixelFormat + " '" + clip.string() + "'"));
        // Asks for the clip's own pixel format, so ffmpeg writes the decoded planes without
        // resampling the chroma.
        ASSERT_TRUE(ZKTest::runFfmpeg("-i '" + clip.string() + "' -frames:v 1 -f rawvideo -pix_fmt " +
                                      c.pixelFormat + " '" + raw.string() + "'"));
        const std::string rawBytes = ZKTest::readWholeFile(raw);
        const std::vector<unsigned char> planes(rawBytes.begin(), rawBytes.end());
        const int cw = 96 >> c.chromaShiftX;
        const int ch = 64 >> c.chromaShiftY;
        // 9216 bytes for 4:2:0, 12288 for 4:2:2 and 18432 for 4:4:4. expectedRgb reads through
        // plain pointers and relies on this size.
        ASSERT_EQ(planes.size(), static_cast<std::size_t>(96 * 64 + 2 * cw * ch));

        ASSERT_EQ(open(ZKTest::readWholeFile(clip)), 0);
        // One millisecond makes frame 0 due but not frame 1, which follows at 40 ms. The buffer is
        // then read straight after decoding, without an upload.
        setClock(getClock() + 0.001);
        surface->decodeStep();
        ASSERT_EQ(surface->getFramesDecoded(), 1);
        std::vector<unsigned char> rgb;
        surface->getStoreState(Store::KIND_RGB, &rgb);
        ASSERT_EQ(rgb.size(), 96u * 64u * 4u);
        // Theora defines its decoding exactly, so two decoders must agree to the byte and no
        // tolerance is needed.
        EXPECT_EQ(rgb, expectedRgb(planes, 96, 64, cw, ch));
        // And the colours are the ones drawn (the engine's conversion does
        // not expand the studio range, so red shows as about 234).
        auto pixel = [&](int x, int y) { return &rgb[(static_cast<std::size_t>(y) * 96 + x) * 4]; };
        // The points lie well inside the red half, the blue half and the green band, which covers
        // rows 48 to 63. The limits are loose because the encoding is lossy, and lower for green
        // because ffmpeg's green is (0, 128, 0).
        EXPECT_GT(pixel(10, 10)[0], 200);
        EXPECT_LT(pixel(10, 10)[2], 60);
        EXPECT_GT(pixel(80, 10)[2], 200);
        EXPECT_LT(pixel(80, 10)[0], 60);
        EXPECT_GT(pixel(40, 58)[1], 90);
        EXPECT_LT(pixel(40, 58)[0], 60);
    }
}

TEST_F(VideoSurfaceTest, BadStreamsFailToOpen)
{
    const std::string clip = ZKTest::makeTheoraClip(32, 32, 3);
    const std::vector<std::string> pages = ZKTest::splitOggPages(clip);
    // The cases below index the first two pages, so a shorter clip has to stop the test here.
    ASSERT_GE(pages.size(), 3u);
    // Eight bytes cover the numerator and the denominator, four each. The last case clears the
    // denominator alone, from byte 26.
    std::string zeroRate(8, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not Ogg", std::string(5000, 'x')},
        {"Ogg without Theora", ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(4000, 1, 8000, 440.0), 1, 8000)},
        {"cut inside the headers", pages[0]},
        {"cut inside the setup header", clip.substr(0, pages[0].size() + pages[1].size() / 2)},
        // The rate's numerator and denominator lie at bytes 22 to 29 of the first header.
        {"rate 0 / 0", ZKTest::patchPageBody(clip, 0, 22, zeroRate)},
        {"rate 25 / 0", ZKTest::patchPageBody(clip, 0, 26, std::string(4, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(c.bytes), 1);
        EXPECT_FALSE(surface->isOpen());
        EXPECT_FALSE(surface->isPlaying());
        EXPECT_EQ(surface->getStoreState(Store::KIND_RGB).buffer, nullptr);
    }
    // The open helper processes uploads after a failure too, so textures queued by a failed open
    // would have been made and counted by now.
    EXPECT_EQ(textures->getTotalBytes(), 0u) << "no textures stay behind";
    VideoSurface none;
    EXPECT_EQ(none.open(nullptr), 1);
}

TEST_F(VideoSurfaceTest, ShortCutAndDamagedStreams)
{
    // A stream cut right after its headers opens and finishes with no frame.
    const std::string clip = ZKTest::makeTheoraClip(32, 32, 20);
    const std::vector<std::string> pages = ZKTest::splitOggPages(clip);
    std::string headers;
    for (const std::string& page : pages) {
        // Header pages have a granule position of 0.
        int64_t granule = 0;
        // The granule position is the 8-byte field at offset 6 of an Ogg page header. It is
        // compared with 0 alone, so the byte order of the machine does not matter.
        std::memcpy(&granule, page.data() + 6, 8);
        if (granule != 0)
            break;
        headers += page;
    }
    // Makes sure that frames really were cut off.
    ASSERT_LT(headers.size(), clip.size());
    ASSERT_EQ(open(headers), 0);
    EXPECT_EQ(decodeAll(), 0);
    EXPECT_TRUE(surface->isFinished());

    // A whole stream smaller than one read still shows every frame.
    const std::string tiny = ZKTest::makeTheoraClip(16, 16, 4);
    ASSERT_LE(tiny.size(), 4096u);
    ASSERT_EQ(open(tiny), 0);
    EXPECT_EQ(decodeAll(), 4);
    EXPECT_TRUE(surface->isFinished());

    // A frame packet with the header bit set is refused by the decoder: the
    // stream closes without finishing. The damage goes into the second
    // packet of the first page of frames (its offset from the lacing values).
    int dataPage = -1;
    std::size_t secondPacket = 0;
    for (int i = 0; i < static_cast<int>(pages.size()) && dataPage < 0; ++i) {
        const std::string& page = pages[static_cast<std::size_t>(i)];
        int64_t granule = 0;
        std::memcpy(&granule, page.data() + 6, 8);
        if (granule == 0)
            continue;
        // Byte 26 of an Ogg page header holds the number of lacing values, which follow from byte
        // 27.
        const int segments = static_cast<unsigned char>(page[26]);
        std::size_t offset = 0;
        for (int k = 0; k < segments; ++k) {
            const int lacing = static_cast<unsigned char>(page[static_cast<std::size_t>(27 + k)]);
            offset += static_cast<std::size_t>(lacing);
            // A packet ends at the first lacing value below 255. With the values 255, 40, 12 the
            // first packet is 295 bytes long and the second starts at offset 295 of the page body.
            // If the packet ends with the last value, no second one starts on this page and the
            // search goes on to the next.
            if (lacing < 255 && k + 1 < segments) {
                dataPage = i;
                secondPacket = offset;
                break;
            }
        }
    }
    ASSERT_GE(dataPage, 0);
    ASSERT_EQ(open(ZKTest::patchPageBody(clip, dataPage, secondPacket, std::string(1, '\xff'))), 0);
    const int decoded = decodeAll();
    // The packet before the damage decodes normally and the damaged one is not counted. Closed but
    // not finished is how a broken stream differs from one that reached its end.
    EXPECT_EQ(decoded, 1);
    EXPECT_FALSE(surface->isOpen());
    EXPECT_FALSE(surface->isFinished());
    EXPECT_FALSE(surface->isPlaying());
    // Closed: neither decodes nor keeps its buffers.
    surface->decodeStep();
    EXPECT_EQ(surface->getFramesDecoded(), decoded);
    EXPECT_EQ(surface->getStoreState(Store::KIND_RGB).buffer, nullptr);
}

TEST_F(VideoSurfaceTest, StreamerKeepsAtMost127SurfacesAndRemovesOnlyItsOwn)
{
    ZKTest::TempMediaRoot root;
    root.write("clip.ogv", ZKTest::makeTheoraClip(16, 16, 2));
    ZK::FileSystem files;
    files.setFileLocation("clip_ogv", "/clip.ogv", "default");
    // Declared in the test body, so it is destroyed before TearDown releases the managers its
    // surfaces rely on.
    ZK::VideoSurfaceStreamer streamer;
    // A name that cannot be opened takes up no place: all 127 surfaces still fit afterwards.
    EXPECT_EQ(streamer.createSurface("missing_ogv"), nullptr);
    std::vector<VideoSurface*> made;
    for (unsigned i = 0; i < ZK::VideoSurfaceStreamer::kMaxSurfaces; ++i) {
        VideoSurface* s = streamer.createSurface("clip_ogv");
        ASSERT_NE(s, nullptr) << i;
        made.push_back(s);
    }
    EXPECT_EQ(streamer.getSurfaceCount(), 127u);
    EXPECT_EQ(streamer.createSurface("clip_ogv"), nullptr);

    VideoSurface stranger;
    EXPECT_EQ(streamer.removeSurface(&stranger), 1);
    EXPECT_EQ(streamer.removeSurface(nullptr), 1);
    EXPECT_EQ(streamer.getSurfaceCount(), 127u);
    EXPECT_EQ(streamer.removeSurface(made[5]), 0);
    // The result tells whether the surface was still in the list, so a second removal gives 1 and
    // leaves the count at 126.
    EXPECT_EQ(streamer.removeSurface(made[5]), 1) << "already gone";
    EXPECT_EQ(streamer.getSurfaceCount(), 126u);
    // The place freed by the removal can be used again.
    EXPECT_NE(streamer.createSurface("clip_ogv"), nullptr);
}

// No Application is created here, which the streamer treats like an inactive one.
TEST_F(VideoSurfaceTest, StreamerWithoutAnActiveApplicationDecodesNothing)
{
    ZKTest::TempMediaRoot root;
    root.write("clip.ogv", ZKTest::makeTheoraClip(16, 16, 3));
    ZK::FileSystem files;
    files.setFileLocation("clip_ogv", "/clip.ogv", "default");
    ZK::VideoSurfaceStreamer streamer;
    VideoSurface* s = streamer.createSurface("clip_ogv");
    ASSERT_NE(s, nullptr);
    textures->processUploads();
    // Every frame is due, yet the worker only pauses the surface.
    setClock(10.0);
    // A real wait, since the worker runs in real time whatever the manual clock says. It gives the
    // worker the chance to decode if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    streamer.uploadFrames();
    EXPECT_EQ(s->getFramesDecoded(), 0);
    // Pausing does not end playback: the surface still counts as playing although its clock stands
    // still.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->getStoreState(Store::KIND_RGB).uploaded);
}
