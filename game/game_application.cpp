#include "game_application.h"

GameApplication::GameApplication()
{
    gApplication = this;
}

GameApplication::~GameApplication() = default;
