#pragma once
#include "color.h"
#include "mutex.h"
#include "singleton.h"
#include "vector2.h"

#include <array>
#include <string>

namespace ZK {

class VideoSurface;

// Plays full-window movies one after another: each is an Ogg Theora video
// decoded by a surface of the video streamer, with an optional sound track.
// Game code queues a movie by the resource id of its XML description; while
// any movie is queued the application lets the player draw whole frames
// instead of the UI and the game.
//
// Lock order: the player's lock before the streamer's.
class VideoPlayer : public Singleton<VideoPlayer>
{
public:
    static constexpr int kMaxMovies = 8;
    // Characters a file name keeps (the rest is cut).
    static constexpr std::size_t kMaxNameLength = 63;

    struct Movie
    {
        std::string videoFileName;
        // Empty: no sound track.
        std::string soundTrackFileName;
        // Made and deleted by the streamer; null while not started.
        VideoSurface* surface = nullptr;
        unsigned soundResource = 0;
        unsigned voice = 0;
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
    // Instead of the normal frame while a movie plays.
    void render();
    bool isPlaying();
    // Ends the playing movie.
    void skip();

    int getCount();
    // -1 while no movie has been started.
    int getCurrent();
    // A copy of slot `index`.
    Movie getMovie(int index);

private:
    void startMovie(Movie& movie);
    void stopMovie(Movie& movie);
    void fitPicture(Movie& movie);
    // Stops the head movie and moves the others one slot forward.
    void endHead();

    std::array<Movie, kMaxMovies> mMovies;
    int mCount = 0;
    int mCurrent = -1;
    Mutex mMutex;
};

} // namespace ZK
