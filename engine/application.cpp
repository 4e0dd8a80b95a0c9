#include "application.h"

#include "alloc_operators.h"
#include "benchmarker.h"
#include "log_system.h"

#include <cstdlib>

Application* gApplication = nullptr;
std::string mediaRoot = "./media/";

Application::Application()
{
    mWindowInfo = ZK_NEW WindowInfo();
    init();
}

Application::~Application()
{
    // Only the window record: the services are deleted by shutdown().
    delete mWindowInfo;
    mWindowInfo = nullptr;
}

void Application::init()
{
    // 1. notification dispatcher
    mBenchmarker = ZK_NEW ZK::Benchmarker();
    // 3. object factory
    mLogSystem = ZK_NEW ZK::LogSystem();
    // 5. engine allocators, 6. named commands, 7. jobs, 8. timers, 9. file system,
    // 10. text manager, 11. configuration, 12. render system, 13. sound,
    // 14. particles, 15. input, 16. sprite managers, 17. textures, 18. UI,
    // 19. UI fonts, 20. video streamer, 21. video player, 22. cached XML,
    // 23. file list.
    mBenchmarker->registerCounter("Application::update", &mUpdateCounterId);
    mBenchmarker->registerCounter("Application::render", &mRenderCounterId);
    mRunning = true;
    activate();
}

void Application::createDevices()
{
}

void Application::update()
{
    if (!mRunning || !mActive)
        return;
    onUpdate();
}

void Application::render()
{
    if (!mRunning || !mActive)
        return;
    onRender();
}

void Application::renderLoading()
{
}

void Application::onRenderFrame(const ZK::Vector2&, const ZK::Vector2&)
{
}

void Application::onRenderCursor(float)
{
}

void Application::activate()
{
    mActive = true;
}

void Application::deactivate()
{
    mActive = false;
}

void Application::shutdown()
{
    destroy();
    mRunning = false;
    delete mLogSystem;
    mLogSystem = nullptr;
    delete mBenchmarker;
    mBenchmarker = nullptr;
}

void Application::exit()
{
    shutdown();
    std::exit(0);
}
