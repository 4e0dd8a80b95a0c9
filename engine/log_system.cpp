/*
 * Drops each message sent to the log, while the singleton owns its listeners and deletes them when
 * it goes.
 */
#include "log_system.h"

namespace ZK {

LogSystem::LogSystem()
{
    mMutex.initialize(0);
    mMutex.lock();
    mMutex.unlock();
}

LogSystem::~LogSystem()
{
    {
        // This scope releases the lock before destroy() runs on the mutex.
        ScopedLock lock(&mMutex);
        for (LogListener* listener : mListeners)
            delete listener;
        mListeners.clear();
    }
    mMutex.destroy();
}

void LogSystem::log(const std::string&, unsigned)
{
    // Logging is compiled out of both programs.
}

void logMessage(const std::string& message, unsigned mask)
{
    if (LogSystem::hasInstance())
        LogSystem::getInstance()->log(message, mask);
}

} // namespace ZK
