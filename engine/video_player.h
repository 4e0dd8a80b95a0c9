#pragma once
#include "color.h"
#include "mutex.h"
#include "singleton.h"
#include "subtitles.h"
#include "ui/ui_font_manager.h"
#include "vector2.h"

#include <array>
#include <string>

namespace ZK {

class VideoSurface;

// Plays full-window movies one after another: each is an Ogg Theora video
// decoded by a surface of the video streamer, with an optional sound track.
// Game code queues a movie by the resource id of its XML description; while
// any movie is queued the application lets the player draw whole frames
// instead of the UI and the game. A movie is shown from its first picture:
// until the decoding thread has one, the application presents nothing new
// and the screen before stays up.
//
// Lock order: the player's lock before the streamer's.
class VideoPlayer : public Singleton<VideoPlayer>
{
public:
    static constexpr int kMaxMovies = 8;
    // Characters a file name keeps (the rest is cut).
    static constexpr std::size_t kMaxNameLength = 63;
    // Frame steps a movie waits for its first picture; a decoder that has
    // none by then leaves the movie shown as it is (its "SKIP" with it).
    static constexpr float kFirstPictureWaitSeconds = 1.0f;

    struct Movie
    {
        std::string videoFileName;
        // Empty: no sound track.
        std::string soundTrackFileName;
        Subtitles subtitles;
        // Made and deleted by the streamer; null while not started.
        VideoSurface* surface = nullptr;
        unsigned soundResource = 0;
        unsigned voice = 0;
        // "SKIP": without a font in the preset no text shows and clicks do
        // not skip.
        FontPreset skipPreset;
        // Owned by the text manager.
        const std::u16string* skipText = nullptr;
        Vector2 skipPosition;
        // Width of the text, height of the glyph of "A".
        Vector2 skipSize;
        // The picture's size in pixels, from the surface.
        Vector2 videoSize;
        // Where the surface was last put and how large.
        Vector2 picturePosition;
        Vector2 pictureSize;
    };

    VideoPlayer();
    ~VideoPlayer() override;

    // 0 when the movie was queued; 1 when the queue is full, the description
    // cannot be read or has no "root", no "Movie" or no "VideoFilename".
    int play(const std::string& descriptionFile);
    // Every active frame, first among the services: starts the head movie,
    // fits its picture and ends it at the end of its stream.
    void update();
    // Main thread, before a frame draws while a movie is queued: uploads the
    // playing movie's first picture once it is decoded. True from then on
    // (or once the wait is over) until the movie ends: the frame shows it.
    bool showFirstPicture();
    // The playing movie is shown: the frames draw it and "SKIP" takes clicks.
    bool isShown();
    // Instead of the normal frame while a movie is shown.
    void render();
    bool isPlaying();
    // Ends the playing movie.
    void skip();

    int getCount();
    // -1 while no movie has been started.
    int getCurrent();
    // Slot `index` (an empty slot past the queue's end).
    const Movie& getMovie(int index);
    // The colour "SKIP" was last drawn in, and whether the mouse is over it.
    Color getSkipColor();
    bool isSkipHovered();

private:
    void startMovie(Movie& movie);
    void stopMovie(Movie& movie);
    void fitPicture(Movie& movie);
    // Stops the head movie and moves the others one slot forward.
    void endHead();
    // The playing movie's "SKIP" in the workspace's top right corner.
    void placeSkip(Movie& movie);
    // Hover and click of the playing movie's "SKIP".
    void updateSkip();

    std::array<Movie, kMaxMovies> mMovies;
    int mCount = 0;
    int mCurrent = -1;
    // The playing movie is shown, and the frame steps it waited for its
    // first picture so far.
    bool mShown = false;
    float mFirstPictureWait = 0.0f;
    Mutex mMutex;
    Color mSkipColor;
    bool mSkipHovered = false;
};

} // namespace ZK
