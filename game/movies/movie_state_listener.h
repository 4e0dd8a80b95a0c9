#pragma once

// Told when the movie state has shown the last part of its cut-scene. The
// movie state keeps one listener, not owned.
class MovieStateListener
{
public:
    virtual ~MovieStateListener() = default;
    virtual void onMovieFinished() = 0;
};
