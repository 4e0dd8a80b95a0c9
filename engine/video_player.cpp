/*
 * Queues movies described in XML and plays the head one: video surface, sound track, subtitles and
 * a clickable skip text. play() fills a slot, update() starts the head, refits it and drops it at
 * its end, showFirstPicture() turns showing on, and render() draws. The head sits in slot 0;
 * mCurrent is 0 once it has been started and -1 otherwise. Public methods take mMutex around the
 * shared state, while the private helpers take no lock and rely on the caller holding it.
 */
#include "video_player.h"

#include "input_manager_sdl.h"
#include "log_system.h"
#include "platform/timing.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "ui/ui_font.h"
#include "video_surface.h"
#include "video_surface_streamer.h"
#include "xml_data_reader.h"

namespace ZK {

namespace {

std::string cutName(const std::string& name)
{
    return name.size() > VideoPlayer::kMaxNameLength ? name.substr(0, VideoPlayer::kMaxNameLength) : name;
}

// Gives back the font reference the "SKIP" preset holds.
void releaseSkipFont(VideoPlayer::Movie& movie)
{
    if (movie.skipPreset.font != nullptr && UIFontManager::hasInstance())
        UIFontManager::getInstance()->releaseFont(movie.skipPreset.font);
    movie.skipPreset.font = nullptr;
}

} // namespace

VideoPlayer::VideoPlayer()
{
    mMutex.initialize(1);
}

VideoPlayer::~VideoPlayer()
{
    {
        // Movies are stopped inside this scope so that the lock is let go before the mutex is
        // destroyed.
        ScopedLock lock(&mMutex);
        for (int i = 0; i < mCount; ++i)
            stopMovie(mMovies[static_cast<std::size_t>(i)]);
        mCount = 0;
        mCurrent = -1;
    }
    mMutex.destroy();
}

int VideoPlayer::play(const std::string& descriptionFile)
{
    ScopedLock lock(&mMutex);
    if (mCount >= kMaxMovies)
        return 1;
    XmlDataReader reader;
    if (!reader.load(descriptionFile, "default") || !reader.openNode("Movie"))
        return 1;
    // Filled as a local and moved into the queue only at the end, so the early return below leaves
    // the queue unchanged. That return also comes before the font is loaded, so it leaves no font
    // reference held.
    Movie movie;
    std::string name;
    reader.getString("VideoFilename", &name);
    movie.videoFileName = cutName(name);
    name.clear();
    reader.getString("SoundTrackFilename", &name);
    movie.soundTrackFileName = cutName(name);
    if (movie.videoFileName.empty())
        return 1;

    // "SKIP": a preset that does not load leaves no text and no click.
    std::string presetFile;
    std::string presetTable;
    reader.getString("fontPresetFile", &presetFile);
    reader.getString("fontPresetTable", &presetTable);
    if (UIFontManager::hasInstance())
        UIFontManager::getInstance()->loadFontPreset(presetFile, presetTable, &movie.skipPreset);
    movie.skipPreset.hAlign = 0;
    movie.skipPreset.vAlign = 0;
    movie.skipText = &localisedText("SKIP");
    if (UIFont* font = movie.skipPreset.font) {
        const char16_t* text = movie.skipText->c_str();
        movie.skipSize = Vector2(font->getWideTextWidth(text, text + movie.skipText->size(), movie.skipPreset.xCoeff),
                                 font->getGlyphHeight(65));
    }

    movie.subtitles.load(reader);
    mMovies[static_cast<std::size_t>(mCount)] = std::move(movie);
    ++mCount;
    return 0;
}

void VideoPlayer::startMovie(Movie& movie)
{
    mShown = false;
    mFirstPictureWait = 0.0f;
    // Other sounds stop before the sound track is created, or the track would be silenced with
    // them.
    if (SoundManager::hasInstance())
        SoundManager::getInstance()->stopAll();
    if (VideoSurfaceStreamer::hasInstance())
        movie.surface = VideoSurfaceStreamer::getInstance()->createSurface(movie.videoFileName);
    if (movie.surface != nullptr) {
        movie.videoSize = movie.surface->getSize();
        fitPicture(movie);
    }
    if (!movie.soundTrackFileName.empty() && SoundManager::hasInstance()) {
        SoundManager* sound = SoundManager::getInstance();
        const SoundDescription description(movie.soundTrackFileName, 0, 1.0f, false, 0);
        movie.soundResource = sound->retainResource(description);
        // Loading is tried only when retaining yields 0; if both do, the movie plays without
        // sound.
        if (movie.soundResource == 0)
            movie.soundResource = sound->loadResource(description);
        if (movie.soundResource != 0)
            movie.voice = sound->createAndPlay(movie.soundResource);
    }
}

// Also serves movies that are still queued: their null surface and zero voice skip the streamer
// and sound calls, while the subtitles and font set up in play() are let go. The surface and voice
// are reset so a repeated call does not stop them twice.
void VideoPlayer::stopMovie(Movie& movie)
{
    movie.subtitles.clear();
    releaseSkipFont(movie);
    if (movie.surface != nullptr && VideoSurfaceStreamer::hasInstance())
        VideoSurfaceStreamer::getInstance()->removeSurface(movie.surface);
    if (movie.voice != 0 && SoundManager::hasInstance())
        SoundManager::getInstance()->stop(movie.voice);
    movie.surface = nullptr;
    movie.voice = 0;
}

void VideoPlayer::fitPicture(Movie& movie)
{
    if (movie.surface == nullptr)
        return;
    int width = 0;
    int height = 0;
    RenderSystem::getDesignResolution(width, height);
    Vector2 size;
    Vector2 offset;
    float scale = 1.0f;
    RenderSystem::computeFit(movie.videoSize, Vector2(static_cast<float>(width), static_cast<float>(height)), 0, 1.0f,
                             1.33f, size, offset, scale);
    // The picture grows by one unit on each side: an offset of (0, 60) with size (800, 480)
    // becomes position (-1, 59) and size (802, 482).
    movie.picturePosition = offset - Vector2(1.0f, 1.0f);
    movie.pictureSize = size + Vector2(2.0f, 2.0f);
    movie.surface->setSize(movie.pictureSize);
    movie.surface->setPosition(movie.picturePosition);
}

// Moves the queue up: with three movies, slots 1 and 2 go to 0 and 1, and slot 2 is reset. Setting
// mCurrent to -1 makes update() start the new head. A reference to mMovies[0] taken earlier then
// denotes another movie, so callers must not go on using it for the old one.
void VideoPlayer::endHead()
{
    if (mCount <= 0)
        return;
    stopMovie(mMovies[0]);
    for (int i = 1; i < mCount; ++i)
        mMovies[static_cast<std::size_t>(i - 1)] = std::move(mMovies[static_cast<std::size_t>(i)]);
    mMovies[static_cast<std::size_t>(mCount - 1)] = Movie();
    --mCount;
    mCurrent = -1;
    mShown = false;
}

// Keeps the text 64 units from the right and top. With a design width of 1024 and a text 100 wide,
// x is 1024 - 64 - 100 = 860; a crop with offset.x = -50 at scale 2 shifts it by -25 to 835.
void VideoPlayer::placeSkip(Movie& movie)
{
    int designWidth = 0;
    int designHeight = 0;
    RenderSystem::getDesignResolution(designWidth, designHeight);
    Vector2 size;
    Vector2 offset;
    float scale = 0.0f;
    RenderSystem::getScreenFit(size, offset, scale);
    // The corner follows the window's edge only where the fit crops the
    // workspace; with bars the window's corner lies outside the workspace.
    Vector2 shift;
    if (scale > 0.0f) {
        shift.x = offset.x < 0.0f ? offset.x / scale : 0.0f;
        shift.y = offset.y < 0.0f ? -offset.y / scale : 0.0f;
    }
    movie.skipPosition = Vector2(static_cast<float>(designWidth), 0.0f) + Vector2(-64.0f, 64.0f) -
                         Vector2(movie.skipSize.x, 0.0f) + shift;
}

// Recomputes the hover and ends the head movie on a left or right press inside the text. The
// borders are exclusive, so a text of zero size cannot be hit.
void VideoPlayer::updateSkip()
{
    mSkipHovered = false;
    // Before its first picture the movie is not on the screen: a press then
    // belongs to the screen still shown.
    if (mCurrent < 0 || mCount <= 0 || !mShown)
        return;
    Movie& movie = mMovies[0];
    placeSkip(movie);
    if (movie.skipPreset.font == nullptr || !InputManager::hasInstance() ||
        InputManager::getInstance()->getMouseDevice() == nullptr)
        return;
    MouseInput& mouse = InputManager::getInstance()->getMouseInput();
    const Point p = mouse.getPosition();
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    mSkipHovered = x > movie.skipPosition.x && x < movie.skipPosition.x + movie.skipSize.x &&
                   y > movie.skipPosition.y && y < movie.skipPosition.y + movie.skipSize.y;
    // A press counts where it was made, wherever the pointer went after it.
    const auto onSkip = [&movie](const Point& at) {
        const float ax = static_cast<float>(at.x);
        const float ay = static_cast<float>(at.y);
        return ax > movie.skipPosition.x && ax < movie.skipPosition.x + movie.skipSize.x &&
               ay > movie.skipPosition.y && ay < movie.skipPosition.y + movie.skipSize.y;
    };
    if ((mouse.isLeftButtonPressed() && onSkip(mouse.getLeftButtonPosition())) ||
        (mouse.isRightButtonPressed() && onSkip(mouse.getRightButtonPosition()))) {
        endHead();
        mSkipHovered = false;
    }
}

void VideoPlayer::update()
{
    ScopedLock lock(&mMutex);
    // A click here may empty the queue, hence the count check after it; if another movie moved up,
    // it is started in this same call.
    updateSkip();
    if (mCount <= 0)
        return;
    Movie& movie = mMovies[0];
    if (mCurrent < 0) {
        mCurrent = 0;
        startMovie(movie);
        placeSkip(movie);
    } else if (!mShown && TimerManager::hasInstance()) {
        // The wait grows from the update after the start, so the starting frame adds nothing to
        // it.
        mFirstPictureWait += TimerManager::getInstance()->getFrameTime();
    }
    fitPicture(movie);
    // Without a surface there is nothing to play: the movie leaves the queue in the same call that
    // started it, and its sound track stops with it.
    if (movie.surface == nullptr) {
        endHead();
        return;
    }
    if (!movie.surface->isPlaying()) {
        // A stream closed by a decoding error ends like a finished one.
        if (!movie.surface->isFinished())
            logMessage("VideoPlayer: the video " + movie.videoFileName + " stopped decoding, the movie ends");
        endHead();
    }
}

// Uploads from here go on only until the movie counts as shown. With no picture and a wait below
// kFirstPictureWaitSeconds the result is false; from that wait on, the movie is shown anyway and
// the log gets one line for it.
bool VideoPlayer::showFirstPicture()
{
    ScopedLock lock(&mMutex);
    if (mCurrent < 0 || mCount <= 0 || mMovies[0].surface == nullptr)
        return false;
    if (mShown)
        return true;
    Movie& movie = mMovies[0];
    // The surface's textures are made when the frame begins; the picture
    // waits for them, so they are made here first.
    if (TextureManager::hasInstance())
        TextureManager::getInstance()->uploadPending();
    movie.surface->upload();
    if (movie.surface->hasPicture()) {
        mShown = true;
    } else if (mFirstPictureWait >= kFirstPictureWaitSeconds) {
        logMessage(formatString("VideoPlayer: no picture of %s after %.1f s, the movie shows without it",
                                movie.videoFileName.c_str(), static_cast<double>(kFirstPictureWaitSeconds)));
        mShown = true;
    }
    return mShown;
}

bool VideoPlayer::isShown()
{
    ScopedLock lock(&mMutex);
    return mShown;
}

void VideoPlayer::render()
{
    if (!RenderSystem::hasInstance())
        return;
    RenderSystem* renderer = RenderSystem::getInstance();
    if (!renderer->beginFrame())
        return;
    {
        // This scope frees the lock before presenting and sleeping, so other callers of the player
        // are not held up by them.
        ScopedLock lock(&mMutex);
        // Tested again under the lock: when no movie is shown any more, the frame is still ended
        // and presented, just without a picture.
        if (mShown && mCurrent >= 0 && mCount > 0 && mMovies[0].surface != nullptr) {
            Movie& movie = mMovies[0];
            movie.surface->draw();
            movie.subtitles.setTime(movie.surface->getTime());
            movie.subtitles.draw();
            if (movie.skipPreset.font != nullptr && movie.skipText != nullptr) {
                Color colour = movie.skipPreset.color;
                if (mSkipHovered)
                    colour = colour * Color(0.85f);
                mSkipColor = colour;
                movie.skipPreset.font->setColor(colour);
                drawPresetText(movie.skipPosition, movie.skipText->c_str(), movie.skipPreset, Vector2(0.0f, 0.0f),
                               false, Rect(), true, 0);
            }
        }
    }
    renderer->endFrame();
    renderer->present();
    Platform::sleepMilliseconds(16);
}

// True also for movies that are queued but not yet started.
bool VideoPlayer::isPlaying()
{
    ScopedLock lock(&mMutex);
    return mCount != 0;
}

// A head movie that has not been started stays queued; the call then does nothing.
void VideoPlayer::skip()
{
    ScopedLock lock(&mMutex);
    if (mCurrent >= 0)
        endHead();
}

int VideoPlayer::getCount()
{
    ScopedLock lock(&mMutex);
    return mCount;
}

int VideoPlayer::getCurrent()
{
    ScopedLock lock(&mMutex);
    return mCurrent;
}

const VideoPlayer::Movie& VideoPlayer::getMovie(int index)
{
    ScopedLock lock(&mMutex);
    // Stands in for indices outside the array; slots between the count and kMaxMovies hold default
    // movies of their own.
    static const Movie empty;
    if (index < 0 || index >= kMaxMovies)
        return empty;
    return mMovies[static_cast<std::size_t>(index)];
}

Color VideoPlayer::getSkipColor()
{
    ScopedLock lock(&mMutex);
    return mSkipColor;
}

bool VideoPlayer::isSkipHovered()
{
    ScopedLock lock(&mMutex);
    return mSkipHovered;
}

} // namespace ZK
