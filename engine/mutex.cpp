/*
 * Forwards to the pthread mutex calls and turns their nonzero error codes into true.
 */
#include "mutex.h"

namespace ZK {

bool Mutex::initialize(int recursive)
{
    if (recursive == 1) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        const int rc = pthread_mutex_init(&mMutex, &attr);
        // The attributes are needed only during initialisation; destroying them leaves the mutex
        // unaffected.
        pthread_mutexattr_destroy(&attr);
        return rc != 0;
    }
    return pthread_mutex_init(&mMutex, nullptr) != 0;
}

bool Mutex::lock()
{
    return pthread_mutex_lock(&mMutex) != 0;
}

bool Mutex::unlock()
{
    return pthread_mutex_unlock(&mMutex) != 0;
}

bool Mutex::tryLock()
{
    // A mutex that is already held counts as failure too (EBUSY).
    return pthread_mutex_trylock(&mMutex) != 0;
}

void Mutex::destroy()
{
    pthread_mutex_destroy(&mMutex);
}

} // namespace ZK
