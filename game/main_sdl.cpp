#include "game_application.h"
#include "alloc_operators.h"

int main()
{
    mediaRoot = "./media/";
    GameApplication* application = ZK_NEW GameApplication();
    gApplication = application;
    application->exit();
}
