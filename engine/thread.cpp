/*
 * Runs one plain function on a POSIX thread; body turns the void pointer back into the object,
 * which must therefore outlive that read.
 */
#include "thread.h"

#include "platform/timing.h"

namespace ZK {

bool Thread::start(Entry entry, void* data)
{
    if (mStarted || entry == nullptr)
        return true;
    mEntry = entry;
    mData = data;
    // Entry and data are stored first because the new thread may read them immediately.
    if (pthread_create(&mHandle, nullptr, &Thread::body, this) != 0)
        return true;
    mStarted = true;
    return false;
}

bool Thread::join()
{
    if (!mStarted || mJoined)
        return false;
    mJoined = true;
    return pthread_join(mHandle, nullptr) != 0;
}

void* Thread::body(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->mEntry(thread->mData);
    return nullptr;
}

void Thread::sleep(int milliseconds)
{
    Platform::sleepMilliseconds(milliseconds);
}

} // namespace ZK
