#pragma once
#include "singleton.h"

// The player's options that the window and frame loop follow.
class Profile
{
public:
    bool isFullScreen() const { return mFullScreen; }
    void setFullScreen(bool fullScreen) { mFullScreen = fullScreen; }

    bool isGameCursor() const { return mGameCursor; }
    // Also tells the window: the system cursor is hidden over the client area
    // while the game draws its own.
    void setGameCursor(bool gameCursor);

private:
    bool mFullScreen = false;
    bool mGameCursor = false;
};

// The game's properties: the current profile.
class GameProperties : public ZK::Singleton<GameProperties>
{
public:
    Profile* getProfile() { return &mProfile; }

private:
    Profile mProfile;
};
