#pragma once
#include "application.h"

// The game's application object.
class GameApplication : public Application
{
public:
    GameApplication();
    ~GameApplication() override;

    void create() override;
    void destroy() override;
    // One frame: the current state's drawing between the frame's begin and
    // its presentation.
    void onRender() override;

private:
    int mTotalUpdateCounterId = 0;
    int mTotalRenderCounterId = 0;
};
