// The video picture on a real OpenGL context: the yuv program and the
// processor path show the same frame, the right way up.
#include "support/gl_render_fixture.h"
#include "support/media_root.h"
#include "support/video_clips.h"
#include "file_system.h"
#include "video_surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Store = ZK::VideoSurface::FrameStore;

// Opens generated clips as video surfaces on the GL fixture, with the shader files taken from the
// project's media folder. The fixture owns the surfaces, and tests work with plain pointers that
// stay good until TearDown.
class GLVideoTest : public ZKTest::GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        files = std::make_unique<ZK::FileSystem>();
        files->setFileLocation("yuv2rgb_ps", "/shaders/yuv2rgb_ps.glsl", "default");
        files->setFileLocation("yuv2rgb_vs", "/shaders/yuv2rgb_vs.glsl", "default");
    }
    void TearDown() override
    {
        // Torn down in the reverse order of use: the surfaces go while the file system and the GL
        // fixture beneath them still exist.
        surfaces.clear();
        files.reset();
        GLRenderTest::TearDown();
    }

    // A surface showing the first frame of `clip` at the workspace's top left.
    ZK::VideoSurface* firstFrame(const std::string& clip)
    {
        surfaces.push_back(std::make_unique<ZK::VideoSurface>());
        // The pointer is to the surface itself, not to the vector's slot, so it survives a later
        // push_back that moves the slots. A test can therefore hold two surfaces at once.
        ZK::VideoSurface* s = surfaces.back().get();
        EXPECT_EQ(s->open(new ZKTest::MemoryFile(clip)), 0);
        textures->processUploads();
        // Stops at the first decoded frame or after 500 tries, so a clip that never decodes fails
        // the test's checks instead of hanging it.
        for (int i = 0; i < 500 && s->getFramesDecoded() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s->decodeStep();
        }
        s->upload();
        return s;
    }

    ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    std::unique_ptr<ZK::FileSystem> files;
    std::vector<std::unique_ptr<ZK::VideoSurface>> surfaces;
};

} // namespace

TEST_F(GLVideoTest, YuvProgramShowsWhatTheProcessorPathShowsTheRightWayUp)
{
    const std::string clip = ZKTest::makeTheoraClip(64, 48, 2);
    ZK::VideoSurface* shaded = firstFrame(clip);
    ASSERT_TRUE(shaded->isShaderMode()) << "the yuv program loads";
    // Shader support is off only while the second surface is opened. Each surface keeps the mode
    // it got then, so the first can still draw with the yuv program once support is back on.
    renderer->setShadersSupported(false);
    ZK::VideoSurface* plain = firstFrame(clip);
    renderer->setShadersSupported(true);
    ASSERT_FALSE(plain->isShaderMode());
    std::vector<unsigned char> rgb;
    plain->getStoreState(Store::KIND_RGB, &rgb);
    ASSERT_EQ(rgb.size(), 64u * 48u * 4u);

    frame([&] { plain->draw(); });
    std::vector<ZKTest::Rgb> processor;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Four bytes a pixel, row after row: pixel (3, 2) starts at (2 * 64 + 3) * 4 = 524.
            // The fourth byte is not compared.
            const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * 64 + x) * 4];
            // Row 0 of the picture is the window's top row.
            expectNear(ws(x, y), {p[0], p[1], p[2]}, 0, "processor " + std::to_string(x) + "," + std::to_string(y));
            // Kept in row order because the next frame replaces what ws reads; the loop below
            // finds a pixel again at y * 64 + x.
            processor.push_back(ws(x, y));
            // One wrong pixel ends the test, as a wrong picture could otherwise report up to 3072
            // failures.
            if (HasFailure())
                return;
        }

    frame([&] { shaded->draw(); });
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The two paths do their colour arithmetic separately, so a difference of 2 is allowed
            // for rounding.
            expectNear(ws(x, y), processor[static_cast<std::size_t>(y) * 64 + x], 2,
                       "yuv program " + std::to_string(x) + "," + std::to_string(y));
            if (HasFailure())
                return;
        }
}

TEST_F(GLVideoTest, ShaderStoresAreHalfSizeChromaBesideFullLuminance)
{
    const std::string clip = ZKTest::makeTheoraClip(640, 368, 1);
    ZK::VideoSurface* s = firstFrame(clip);
    ASSERT_TRUE(s->isShaderMode());
    const Store y = s->getStoreState(Store::KIND_Y);
    const Store uv = s->getStoreState(Store::KIND_UV);
    EXPECT_EQ(y.size, 640u * 368u);
    // One byte per pixel for luminance, but two per chroma sample: 320 * 184 * 2 = 117760.
    EXPECT_EQ(uv.size, 320u * 184u * 2u);
    EXPECT_EQ(uv.width, 320);
    EXPECT_EQ(uv.height, 184);
    // Texture sides are the next power of two: 640 x 368 needs 1024 x 512, and the chroma's 320 x
    // 184 needs 512 x 256.
    for (const ZK::Texture* t : y.textures)
        EXPECT_EQ(std::make_pair(t->getWidth(), t->getHeight()), std::make_pair(1024, 512));
    for (const ZK::Texture* t : uv.textures)
        EXPECT_EQ(std::make_pair(t->getWidth(), t->getHeight()), std::make_pair(512, 256));
    EXPECT_EQ(s->getStoreState(Store::KIND_RGB).buffer, nullptr);
    EXPECT_TRUE(y.uploaded);
    EXPECT_TRUE(uv.uploaded);
}
