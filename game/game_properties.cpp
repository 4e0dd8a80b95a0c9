#include "game_properties.h"

#include "application.h"

void Profile::setGameCursor(bool gameCursor)
{
    mGameCursor = gameCursor;
    if (gApplication != nullptr && gApplication->getWindowInfo() != nullptr)
        gApplication->getWindowInfo()->useGameCursor = gameCursor ? 1 : 0;
}
