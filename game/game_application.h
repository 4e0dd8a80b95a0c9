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
};
