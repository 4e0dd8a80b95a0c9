#pragma once
#include <pthread.h>

namespace ZK {

// A thin wrapper over a POSIX mutex. Every call returns true on failure.
class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // recursive == 1 makes a recursive mutex; any other value a default one.
    bool initialize(int recursive);
    bool lock();
    bool unlock();
    bool tryLock();
    void destroy();

private:
    pthread_mutex_t mMutex = PTHREAD_MUTEX_INITIALIZER;
};

// Holds a mutex (which may be null) for a scope.
class ScopedLock
{
public:
    explicit ScopedLock(Mutex* mutex) : mMutex(mutex)
    {
        if (mMutex)
            mMutex->lock();
    }
    ~ScopedLock()
    {
        if (mMutex)
            mMutex->unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex* mMutex;
};

} // namespace ZK
