#include "support/held_job.h"
#include "support/recording_render_device.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"
#include "support/video_clips.h"
#include "application.h"
#include "file_system.h"
#include "function.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "render_system.h"
#include "ogg_writer.h"
#include "sound_system/sound_manager.h"
#include "platform/texture_gl.h"
#include "platform/window.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "video_player.h"
#include "video_surface.h"
#include "video_surface_streamer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

using ZK::VideoPlayer;

class PlayerApplication : public Application
{
public:
    void onUpdate() override
    {
        ++updates;
        if (onUpdated)
            onUpdated();
    }
    void renderLoading() override
    {
        ++loadingRenders;
        Application::renderLoading();
    }
    void onRender() override
    {
        ++renders;
        ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
        if (!presentFrames || !renderer->beginFrame())
            return;
        renderer->endFrame();
        renderer->present();
    }
    // Where each frame's end would draw the game's cursor.
    void onRenderCursor(float) override
    {
        cursors.push_back(ZK::InputManager::getInstance()->getMouseDevice()->getWindowPosition());
    }
    int updates = 0;
    int renders = 0;
    int loadingRenders = 0;
    std::function<void()> onUpdated;
    std::vector<Point> cursors;
    // The game's frames present an (empty) picture, as the game's do.
    bool presentFrames = false;
};

// The application with the shipped content, and movies written by the tests.
class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZK::Platform::setRenderDevice(&device);
        app = std::make_unique<PlayerApplication>();
        player = ZK::VideoPlayer::getInstance();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        app->shutdown();
        testing::internal::GetCapturedStdout();
        app.reset();
        ZK::Platform::setRenderDevice(nullptr);
    }

    // A content file of the test, registered under `id` in package "default".
    void addFile(const std::string& id, const std::string& bytes)
    {
        const auto path = dir.write(id, bytes);
        ZK::FileSystem::getInstance()->setFileLocation(id, path.string(), "default");
    }
    // A movie description of `id` with the given children of "Movie".
    void addDescription(const std::string& id, const std::string& movieChildren)
    {
        addFile(id, "<root><Movie>" + movieChildren + "</Movie></root>");
    }
    static std::string value(const std::string& element, const std::string& v)
    {
        return "<" + element + " v=\"" + v + "\"/>";
    }

    // One frame of the loop, with the end-of-frame uploads the device-less
    // renderer leaves out.
    void frame()
    {
        app->update();
        app->render();
        ZK::TextureManager::getInstance()->processUploads();
        ZK::VideoSurfaceStreamer::getInstance()->uploadFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until `done` (at most `seconds`).
    template <class Done>
    bool framesUntil(double seconds, Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
        }
        return false;
    }

    ZKTest::MediaRootOverride media{ZK_MEDIA_DIR};
    ZKTest::TempDir dir;
    RecordingRenderDevice device;
    std::unique_ptr<PlayerApplication> app;
    VideoPlayer* player = nullptr;
};

} // namespace

TEST_F(VideoPlayerTest, QueueHoldsEightMoviesAndRefusesBadDescriptions)
{
    addFile("clip_ogv", ZKTest::makeTheoraClip(16, 16, 2));
    const std::string longName(80, 'n');
    addDescription("long_xml", value("VideoFilename", longName) + value("SoundTrackFilename", longName + "s"));
    addDescription("good_xml", value("VideoFilename", "clip_ogv"));
    addDescription("no_video_xml", value("SoundTrackFilename", "track"));
    addDescription("empty_video_xml", value("VideoFilename", ""));
    addFile("no_movie_xml", "<root><Film/></root>");
    addFile("no_root_xml", "<top><Movie><VideoFilename v=\"clip_ogv\"/></Movie></top>");
    for (const char* bad : {"missing_xml", "no_video_xml", "empty_video_xml", "no_movie_xml", "no_root_xml"}) {
        EXPECT_EQ(player->play(bad), 1) << bad;
    }
    EXPECT_FALSE(player->isPlaying());

    EXPECT_EQ(player->play("long_xml"), 0);
    const VideoPlayer::Movie& first = player->getMovie(0);
    EXPECT_EQ(first.videoFileName, longName.substr(0, 63));
    EXPECT_EQ(first.soundTrackFileName, longName.substr(0, 63));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(player->play("good_xml"), 0) << i;
    EXPECT_EQ(player->getCount(), 8);
    EXPECT_EQ(player->play("good_xml"), 1) << "a ninth movie";
    EXPECT_EQ(player->getCount(), 8);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getCurrent(), -1) << "nothing starts before the next update";
}

TEST_F(VideoPlayerTest, MoviesPlayInTurnWithTheirTracksWhileTheGameWaits)
{
    addFile("first_ogv", ZKTest::makeTheoraClip(32, 32, 6));
    addFile("second_ogv", ZKTest::makeTheoraClip(48, 32, 6));
    // A track longer than its movie: the movie's end stops it.
    addFile("track_ogg", ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(22050 * 3, 1, 22050, 440.0), 1, 22050));
    addDescription("first_xml", value("VideoFilename", "first_ogv") + value("SoundTrackFilename", "track_ogg"));
    addDescription("second_xml", value("VideoFilename", "second_ogv"));
    ASSERT_EQ(player->play("first_xml"), 0);
    ASSERT_EQ(player->play("second_xml"), 0);

    frame();
    EXPECT_EQ(player->getCurrent(), 0);
    const VideoPlayer::Movie& playing = player->getMovie(0);
    ASSERT_NE(playing.surface, nullptr);
    ASSERT_NE(playing.voice, 0u);
    ZK::SoundManager* sound = ZK::SoundManager::getInstance();
    EXPECT_TRUE(sound->isPlaying(playing.voice));
    const unsigned firstVoice = playing.voice;

    ASSERT_TRUE(framesUntil(20.0, [&] { return player->getMovie(0).videoFileName == "second_ogv"; }));
    EXPECT_FALSE(sound->isPlaying(firstVoice)) << "the track stops with its movie";
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(framesUntil(20.0, [&] { return player->getCurrent() == 0; }));
    EXPECT_EQ(player->getMovie(0).voice, 0u) << "no track";
    EXPECT_EQ(app->updates, 0) << "the game's update waits while a movie plays";
    EXPECT_EQ(app->renders, 0) << "and so does its render";
    ASSERT_TRUE(framesUntil(20.0, [&] { return !player->isPlaying(); }));
    // The update that ends the last movie goes on with the game.
    EXPECT_EQ(app->updates, 1);
    EXPECT_EQ(app->renders, 1);
}

TEST_F(VideoPlayerTest, MoviesThatCannotPlayLeaveTheQueue)
{
    addFile("track_ogg", ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(22050, 1, 22050, 440.0), 1, 22050));
    addDescription("missing_video_xml", value("VideoFilename", "missing_ogv") + value("SoundTrackFilename", "track_ogg"));
    ASSERT_EQ(player->play("missing_video_xml"), 0);
    frame();
    EXPECT_FALSE(player->isPlaying()) << "dropped by the update that starts it";

    // A stream that stops decoding (a damaged frame) ends its movie.
    const std::string clip = ZKTest::makeTheoraClip(32, 32, 20);
    const std::vector<std::string> pages = ZKTest::splitOggPages(clip);
    std::string damaged;
    bool done = false;
    for (const std::string& page : pages) {
        int64_t granule = 0;
        std::memcpy(&granule, page.data() + 6, 8);
        if (granule != 0 && !done) {
            // The first frame packet gets the header bit: the decoder refuses it.
            damaged += ZKTest::patchPageBody(page, 0, 0, std::string(1, '\xff'));
            done = true;
        } else {
            damaged += page;
        }
    }
    addFile("damaged_ogv", damaged);
    addDescription("damaged_xml", value("VideoFilename", "damaged_ogv"));
    ASSERT_EQ(player->play("damaged_xml"), 0);
    EXPECT_TRUE(framesUntil(20.0, [&] { return !player->isPlaying(); }));
}

TEST_F(VideoPlayerTest, PictureFitsTheDesignWithAPixelAllRound)
{
    // 1024 x 768 design (the shipped configuration): a 640 x 360 picture
    // fits to 1024 x 576 at (0, 96), then grows by a pixel each side.
    // Long enough that the stream cannot end (and give back its pictures)
    // before the checks, however slowly this thread runs.
    addFile("wide_ogv", ZKTest::makeTheoraClip(640, 360, 50));
    addDescription("wide_xml", value("VideoFilename", "wide_ogv"));
    ASSERT_EQ(player->play("wide_xml"), 0);
    frame();
    const VideoPlayer::Movie& movie = player->getMovie(0);
    ASSERT_NE(movie.surface, nullptr);
    EXPECT_EQ(movie.videoSize, ZK::Vector2(640.0f, 360.0f));
    EXPECT_EQ(movie.pictureSize, ZK::Vector2(1026.0f, 578.0f));
    EXPECT_EQ(movie.picturePosition, ZK::Vector2(-1.0f, 95.0f));
    EXPECT_EQ(movie.surface->getSize(), ZK::Vector2(1026.0f, 578.0f));
    player->skip();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ShippedMoviesAreWellFormedAndQueue)
{
    const std::string movies = std::string(ZK_MEDIA_DIR) + "/movies/";
    EXPECT_EQ(std::system(("xmllint --noout '" + movies + "movie_intro.xml' '" + movies + "movie_final.xml'").c_str()), 0);
    for (const char* clip : {"movie_intro.ogv", "movie_final.ogv"}) {
        const ZKTest::ProbedVideo probe = ZKTest::probeVideo(movies + clip);
        EXPECT_EQ(probe.width, 640) << clip;
        EXPECT_EQ(probe.height, 480) << clip;
        EXPECT_EQ(probe.rateNumerator, 25) << clip;
        EXPECT_EQ(probe.rateDenominator, 1) << clip;
        EXPECT_EQ(probe.pixelFormat, "yuv420p") << clip;
        EXPECT_GT(probe.frames, 0) << clip;
    }
    EXPECT_EQ(player->play("movie_intro_xml"), 0);
    EXPECT_EQ(player->play("movie_final_xml"), 0);
    const VideoPlayer::Movie& intro = player->getMovie(0);
    EXPECT_EQ(intro.videoFileName, "movie_intro_ogv");
    EXPECT_EQ(intro.soundTrackFileName, "movie_intro_track_sound");
    EXPECT_NE(intro.skipPreset.font, nullptr) << "the shipped \"skip\" preset";
    EXPECT_EQ(intro.subtitles.getLineCount(), 3);
    EXPECT_TRUE(intro.subtitles.usesPreset());
    EXPECT_NE(intro.subtitles.getFont(), nullptr) << "the shipped \"subtitles\" preset";
    const VideoPlayer::Movie& final = player->getMovie(1);
    EXPECT_NE(final.skipPreset.font, nullptr);
    EXPECT_EQ(final.subtitles.getLineCount(), 2);
    EXPECT_FALSE(final.subtitles.usesPreset()) << "the system font";
    EXPECT_NE(final.subtitles.getFont(), nullptr);
    frame();
    ASSERT_NE(player->getMovie(0).surface, nullptr);
    EXPECT_NE(player->getMovie(0).voice, 0u);
}

namespace {

// A playing movie with the shipped "skip" preset, the mouse and the renderer
// on the recording device; the window and the workspace as each test sets
// them.
class SkipTest : public VideoPlayerTest
{
protected:
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        ZK::TextManager::getInstance()->setText("SKIP", u"SKIP");
        ZK::RenderSystem::setScreenFitOverride(&fit);
        ZK::InputManager::getInstance()->initialize();
        ZK::RenderSystem::getInstance()->initialize(&device);
        addFile("long_ogv", ZKTest::makeTheoraClip(32, 32, 250));
    }
    void TearDown() override
    {
        VideoPlayerTest::TearDown();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }
    void window(int width, int height)
    {
        app->getWindowInfo()->width = width;
        app->getWindowInfo()->height = height;
        device.windowWidth = width;
        device.windowHeight = height;
    }
    // Queues and starts a long movie; `preset` "" leaves the description
    // without a "SKIP" preset.
    void start(const std::string& preset = "skip")
    {
        std::string children = value("VideoFilename", "long_ogv");
        if (!preset.empty())
            children += value("fontPresetFile", "font_presets_lua") + value("fontPresetTable", preset);
        addDescription("skip_xml", children);
        ASSERT_EQ(player->play("skip_xml"), 0);
        frame();
        ASSERT_EQ(player->getCurrent(), 0);
        // "SKIP" shows, and takes clicks, with the movie's first picture.
        ASSERT_TRUE(framesUntil(20.0, [this] { return player->isShown(); }));
    }
    // Events for the next frame's sample; the player sees them a frame later.
    void input(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        frame();
        frame();
    }
    static SDL_Event motion(int x, int y) { return ZKTest::mouseMotion(x, y); }
    static SDL_Event button(bool down, Uint8 which, int x, int y) { return ZKTest::mouseButton(down, which, x, y); }
    // The width of "SKIP" in the shipped preset's font.
    float skipWidth()
    {
        ZK::UIFont* font = ZK::UIFontManager::getInstance()->getFont("font2_fnt");
        const std::u16string text = u"SKIP";
        const float width = font->getWideTextWidth(text.data(), text.data() + text.size(), 0.0f);
        ZK::UIFontManager::getInstance()->releaseFont(font);
        return width;
    }
    // The vertex colours of this frame's glyph quads of the shipped font.
    std::vector<std::uint32_t> skipColours()
    {
        device.draws.clear();
        frame();
        std::vector<std::uint32_t> colours;
        const ZK::Texture* image = ZK::TextureManager::getInstance()->findTexture("font2_image", "default");
        if (image == nullptr)
            return colours;
        for (const auto& d : device.draws) {
            if (d.texture != image->getHandle())
                continue;
            for (unsigned v = 0; v < d.vertexCount; ++v) {
                std::uint32_t colour = 0;
                std::memcpy(&colour, &d.vertices[static_cast<std::size_t>(v) * device.stride + 12], 4);
                colours.push_back(colour);
            }
        }
        return colours;
    }

    ZK::ScreenFitSettings fit;
};

} // namespace

TEST_F(SkipTest, SitsInTheWorkspaceCornerWhereverTheWindowShowsIt)
{
    struct Case
    {
        int designW, designH, fitType, windowW, windowH;
        float right; // where the text ends
    };
    // Bars (a 1024 x 768 workspace in a 1280 x 720 window) keep it in the
    // workspace's corner; a cropped 1280 x 720 workspace in a 1024 x 768
    // window moves it in by the hidden 160 units.
    const Case cases[] = {{1024, 768, 0, 1280, 720, 1024.0f - 64.0f}, {1280, 720, 1, 1024, 768, 1056.0f}};
    for (const Case& c : cases) {
        fit.designWidth = c.designW;
        fit.designHeight = c.designH;
        fit.fitType = c.fitType;
        fit.minimalAspect = 1.33f;
        window(c.windowW, c.windowH);
        start();
        const VideoPlayer::Movie& movie = player->getMovie(0);
        const float width = skipWidth();
        ASSERT_GT(width, 0.0f);
        EXPECT_FLOAT_EQ(movie.skipSize.x, width);
        EXPECT_NEAR(movie.skipPosition.x, c.right - width, 1e-3) << c.windowW;
        EXPECT_NEAR(movie.skipPosition.y, 64.0f, 1e-3) << c.windowW;
        player->skip();
        ASSERT_FALSE(player->isPlaying());
    }
}

TEST_F(SkipTest, ClickInsideTheTextSkipsTheEdgeDoesNot)
{
    window(1024, 768);
    for (const Uint8 which : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        start();
        const VideoPlayer::Movie& movie = player->getMovie(0);
        ASSERT_GT(movie.skipSize.y, 2.0f) << "the height of \"A\"";
        const int left = static_cast<int>(movie.skipPosition.x);
        ASSERT_EQ(static_cast<float>(left), movie.skipPosition.x);
        const int y = static_cast<int>(movie.skipPosition.y + movie.skipSize.y / 2.0f);

        input({motion(left, y), button(true, which, left, y)});
        EXPECT_EQ(player->getCurrent(), 0) << "a click exactly on the left edge";
        input({button(false, which, left, y)});
        input({motion(left + 1, y), button(true, which, left + 1, y)});
        EXPECT_FALSE(player->isPlaying()) << "a click just inside, button " << int(which);
        input({button(false, which, left + 1, y)});
    }
}

TEST_F(SkipTest, HoveredWhiteTextIsDrawnAt215)
{
    window(1024, 768);
    start();
    const VideoPlayer::Movie& movie = player->getMovie(0);
    const int x = static_cast<int>(movie.skipPosition.x + movie.skipSize.x / 2.0f);
    const int y = static_cast<int>(movie.skipPosition.y + movie.skipSize.y / 2.0f);
    const std::vector<std::uint32_t> away = skipColours();
    ASSERT_EQ(away.size(), 16u) << "four glyphs";
    for (const std::uint32_t colour : away)
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    input({motion(x, y)});
    EXPECT_TRUE(player->isSkipHovered());
    const std::vector<std::uint32_t> hovered = skipColours();
    ASSERT_EQ(hovered.size(), 16u);
    for (const std::uint32_t colour : hovered)
        EXPECT_EQ(colour, 0xD7D7D7D7u) << "every channel 255 x 216 >> 8";
    EXPECT_EQ(player->getSkipColor(), ZK::Color(215, 215, 215, 215));
}

TEST_F(SkipTest, WithoutAUsablePresetThereIsNoTextAndNoClick)
{
    window(1024, 768);
    for (const std::string preset : {"", "no_such_table"}) {
        start(preset);
        const VideoPlayer::Movie& movie = player->getMovie(0);
        EXPECT_EQ(movie.skipPreset.font, nullptr) << preset;
        EXPECT_TRUE(skipColours().empty()) << preset;
        // Where the text would be (a zero width puts it at 960).
        input({motion(961, 65), button(true, SDL_BUTTON_LEFT, 961, 65)});
        EXPECT_TRUE(player->isPlaying()) << preset;
        input({button(false, SDL_BUTTON_LEFT, 961, 65)});
        player->skip();
    }
}

namespace {

// A 30 Hz clock the test steps, one tick a frame.
std::atomic<int64_t> gPictureTicks{0};
int64_t pictureTicks()
{
    return gPictureTicks.load();
}

// A movie whose pictures this thread decodes, when it chooses: the decoding
// thread follows no application and leaves the surfaces alone. The frames
// step the clock.
class FirstPictureTest : public SkipTest
{
protected:
    void SetUp() override
    {
        gPictureTicks = 0;
        ZK::setClockSource(pictureTicks, 30);
        SkipTest::SetUp();
        ZK::VideoSurfaceStreamer::getInstance()->setApplication(nullptr);
        window(1024, 768);
        addDescription("skip_xml", value("VideoFilename", "long_ogv") + value("fontPresetFile", "font_presets_lua") +
                                       value("fontPresetTable", "skip"));
    }
    void TearDown() override
    {
        SkipTest::TearDown();
        ZK::setClockSource(nullptr, 0);
    }
    // One frame on the next tick; whether it showed anything new: the video
    // player's present or the game's render (this game draws nothing).
    bool tick()
    {
        ++gPictureTicks;
        device.draws.clear();
        const int presents = device.presents;
        const int renders = app->renders;
        app->update();
        app->render();
        return device.presents != presents || app->renders != renders;
    }
    // Vertices the frame drew with the movie's pictures and with the font.
    unsigned pictureVertices()
    {
        ZK::VideoSurface* surface = player->getMovie(0).surface;
        if (surface == nullptr)
            return 0;
        const int kind = surface->isShaderMode() ? ZK::VideoSurface::FrameStore::KIND_Y
                                                 : ZK::VideoSurface::FrameStore::KIND_RGB;
        const ZK::VideoSurface::FrameStore store = surface->getStoreState(kind);
        unsigned vertices = 0;
        for (const RecordingRenderDevice::Draw& d : device.draws)
            for (const ZK::Texture* texture : store.textures)
                if (texture != nullptr && d.texture == texture->getHandle())
                    vertices += d.vertexCount;
        return vertices;
    }
    unsigned skipVertices()
    {
        const ZK::Texture* image = ZK::TextureManager::getInstance()->findTexture("font2_image", "default");
        unsigned vertices = 0;
        for (const RecordingRenderDevice::Draw& d : device.draws)
            if (image != nullptr && d.texture == image->getHandle())
                vertices += d.vertexCount;
        return vertices;
    }
};

} // namespace

TEST_F(FirstPictureTest, TheLoadingScreenShowsUntilTheFirstPictureAndThePressesMadeMeanwhileSkipNothing)
{
    app->presentFrames = true;
    ASSERT_TRUE(tick());
    ASSERT_EQ(app->renders, 1) << "the game's screen";
    ASSERT_EQ(player->play("skip_xml"), 0);
    const int updates = app->updates;
    tick();
    ASSERT_EQ(player->getCurrent(), 0) << "the frame that starts the movie";
    const VideoPlayer::Movie& movie = player->getMovie(0);
    ASSERT_NE(movie.surface, nullptr);
    const int x = static_cast<int>(movie.skipPosition.x + movie.skipSize.x / 2.0f);
    const int y = static_cast<int>(movie.skipPosition.y + movie.skipSize.y / 2.0f);

    // No picture yet: each frame draws the loading screen, not the game (it
    // is not updated, nor drawn), nothing of the movie, and a click on the
    // "SKIP" not yet shown skips nothing.
    ZK::InputManager* input = ZK::InputManager::getInstance();
    input->handleEvent(ZKTest::mouseMotion(x, y));
    input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
    const int gameRenders = app->renders;
    for (int i = 0; i < 5; ++i) {
        const int loadingRenders = app->loadingRenders;
        tick();
        EXPECT_EQ(app->loadingRenders, loadingRenders + 1) << "frame " << i << " of the wait draws the loading screen";
        EXPECT_EQ(app->renders, gameRenders) << "frame " << i << " of the wait";
        EXPECT_EQ(pictureVertices(), 0u) << "frame " << i << " of the wait";
        if (i == 1)
            input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y));
    }
    EXPECT_EQ(app->updates, updates);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isShown());
    EXPECT_FALSE(player->isSkipHovered());

    // The first picture decoded: the next frame shows it, with "SKIP"; the
    // presses made during the wait belonged to the screen before.
    input->handleEvent(ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y));
    movie.surface->decodeStep();
    ASSERT_EQ(movie.surface->getFramesDecoded(), 1);
    const int renders = app->renders;
    ASSERT_TRUE(tick());
    EXPECT_TRUE(player->isShown());
    EXPECT_EQ(pictureVertices(), 4u) << "the first frame of the movie draws its first picture";
    EXPECT_EQ(skipVertices(), 16u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(pictureVertices(), 4u);
    }
    EXPECT_EQ(player->getCurrent(), 0) << "the press made before the picture showed skips nothing";
    input->handleEvent(ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y));
    tick();
    tick();
    EXPECT_EQ(app->renders, renders) << "the movie's frames draw no game";
    EXPECT_EQ(app->updates, updates);
}

// The first update after a load may start a movie before the game it
// brings was ever drawn: the frames of the wait draw the loading screen the
// player still sees, not the game behind it.
TEST_F(FirstPictureTest, AMovieStartedAsALoadEndsWaitsOverTheLoadingScreen)
{
    app->presentFrames = true;
    ASSERT_TRUE(tick());
    ZKTest::HeldJob held;
    ZK::JobManager::getInstance()->addJob(new ZK::Function<ZKTest::HeldJob>(&held, &ZKTest::HeldJob::run))->start();
    tick();
    ASSERT_TRUE(app->isLoadingFrame());
    const int renders = app->renders;
    held.stop = true;
    while (ZK::JobManager::getInstance()->update() != 0)
        std::this_thread::yield();
    app->onUpdated = [this] {
        app->onUpdated = nullptr;
        ASSERT_EQ(player->play("skip_xml"), 0);
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int presents = device.presents;
        const int loadingRenders = app->loadingRenders;
        tick();
        EXPECT_EQ(device.presents, presents + 1);
        EXPECT_EQ(app->loadingRenders, loadingRenders + 1) << "the loading screen, again";
        EXPECT_FALSE(player->isShown());
    }
    EXPECT_EQ(app->renders, renders) << "the game the load brought is not drawn before the movie";
    player->getMovie(0).surface->decodeStep();
    tick();
    EXPECT_TRUE(player->isShown());
    EXPECT_EQ(pictureVertices(), 4u);
}

TEST_F(FirstPictureTest, AMovieWithoutAPictureShowsAsItIsAfterASecond)
{
    ASSERT_EQ(player->play("skip_xml"), 0);
    // The frame that starts the movie, then 29 frames whose steps make a
    // second of the 30 Hz clock with the step of the next, which shows the
    // movie as it is.
    int waited = 0;
    while (!tick() && waited < 100)
        ++waited;
    ASSERT_EQ(player->getCurrent(), 0);
    EXPECT_EQ(waited, 30);
    EXPECT_TRUE(player->isShown());
    EXPECT_EQ(pictureVertices(), 0u);
    EXPECT_EQ(skipVertices(), 16u) << "\"SKIP\" shows, to leave the movie";
    EXPECT_EQ(player->getMovie(0).surface->getFramesDecoded(), 0);
}

// The game hides the system cursor over the window and draws its own at each
// frame's end: one cursor shows at a time. While a movie waits for its first
// picture, each frame presents the loading screen with the game's cursor
// where the pointer is. A frame that presents nothing (a lost device) draws
// none, and the picture before stays up: the system cursor shows until a
// frame presents again, and the pointer's moves (the window asks for the
// system cursor hidden at each) do not hide it meanwhile.
TEST_F(FirstPictureTest, OneCursorShowsAtATime)
{
    ASSERT_TRUE(ZK::Platform::initVideo()) << ZK::Platform::getVideoError();
    app->presentFrames = true;
    // The frame's end asks the application for its cursor.
    struct Current
    {
        Application* previous = gApplication;
        explicit Current(Application* app) { gApplication = app; }
        ~Current() { gApplication = previous; }
    } current(app.get());
    ZK::Platform::setSystemCursorVisible(false);
    auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
    auto presented = [this] {
        const int presents = device.presents;
        tick();
        return device.presents != presents;
    };
    ASSERT_TRUE(presented());
    EXPECT_FALSE(shown()) << "the game's frame draws the game's cursor";

    // The movie's wait: every frame presents, the game's cursor at the pointer.
    ASSERT_EQ(player->play("skip_xml"), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Point to{100 + 40 * i, 200 + 10 * i};
        ZK::InputManager::getInstance()->handleEvent(ZKTest::mouseMotion(to.x, to.y));
        ZK::Platform::setSystemCursorVisible(false);
        app->cursors.clear();
        EXPECT_TRUE(presented()) << "the loading screen";
        EXPECT_FALSE(player->isShown());
        EXPECT_FALSE(shown()) << "no system cursor beside the game's";
        ASSERT_EQ(app->cursors.size(), 1u);
        EXPECT_EQ(app->cursors[0].x, to.x);
        EXPECT_EQ(app->cursors[0].y, to.y);
    }
    player->getMovie(0).surface->decodeStep();
    EXPECT_TRUE(presented());
    EXPECT_TRUE(player->isShown());
    EXPECT_FALSE(shown());

    ZK::RenderSystem::getInstance()->simulateDeviceLoss(3);
    tick();
    int unpresented = 0;
    while (!presented() && unpresented < 100) {
        ++unpresented;
        EXPECT_TRUE(shown()) << "frame " << unpresented << " presented nothing";
        ZK::Platform::setSystemCursorVisible(false);
        EXPECT_TRUE(shown()) << "the pointer moved in frame " << unpresented;
    }
    EXPECT_EQ(unpresented, 3);
    EXPECT_FALSE(shown()) << "the frame that presents draws the game's cursor again";
    ZK::Platform::setSystemCursorVisible(true);
}
