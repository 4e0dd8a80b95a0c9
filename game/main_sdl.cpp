#include "alloc_operators.h"
#include "app_window.h"
#include "game_application.h"
#include "memory_manager.h"
#include "platform/crash_handler.h"
#include "platform/single_instance.h"
#include "platform/window_events.h"
#include "platform_config.h"
#include "save_file.h"

#include <csignal>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    // A write to a connection whose other end is gone (the X server's when
    // the display closes, a socket's) fails with EPIPE where it is made, and
    // the caller's own path runs: the lost display keeps the player's
    // progress and says so. Set before any thread starts; the programs the
    // game starts (the browser) get the default handling back.
    std::signal(SIGPIPE, SIG_IGN);
    // Started anew by the crash handler to show a crash's box: nothing else.
    if (const int boxAnswer = ZK::Platform::runCrashBoxIfAsked(argc, argv); boxAnswer >= 0)
        return boxAnswer;
    ZK::Platform::installQuitSignalHandlers();
    // In place before the start listens for a second start: a crash from the
    // first moment a player can see the game run writes its dump and shows
    // its box. The application's constructor finds it installed.
    ZK::Platform::installCrashHandler();
    // A game that cannot end its own way still lets the saves it handed over
    // reach the disk; what a stuck frame holds is not safe to write.
    ZK::Platform::setForcedQuitStep([] { waitForSaveFilesFor(2000); });
    mediaRoot = "./media/";

    // A second start only brings the running game to the front. This is decided
    // before any service starts, so that start creates no device and no thread.
    static ZK::Platform::SingleInstance instance("Ombrastel");
    if (instance.findRunningInstance())
        return 0;

    // The services (the sound device among them), the window and the devices
    // wait on the system: a quit signal now is taken by the first frame,
    // however long a busy machine makes them.
    std::optional<ZK::Platform::SlowStartStep> waitsOnTheSystem(std::in_place);
    GameApplication* application = ZK_NEW GameApplication();
    gApplication = application;
    application->setRunning(false);
    // Main's from before the window until the process ends: the application's
    // exit ends the process after its shutdown, and the configuration goes
    // then, with the statics.
    static const std::unique_ptr<PlatformConfig> platformConfig(ZK_NEW PlatformConfig());
    createAppWindow();
    ZK::Platform::noteMainThreadProgress();
    application->createDevices();
    waitsOnTheSystem.reset();
    // The memory manager starts here: allocations before this are not tracked.
    ZK::MemoryManager::createInstance();
    application->create();
    application->setRunning(true);
    runFrameLoop(&instance);
    application->exit();
}
