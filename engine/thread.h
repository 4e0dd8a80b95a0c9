#pragma once
#include <pthread.h>

namespace ZK {

// A POSIX thread that runs one plain function once. Calls return true on failure.
class Thread
{
public:
    using Entry = void (*)(void*);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start(Entry entry, void* data);
    // Joins a started thread; a second join, or a join of a thread never
    // started, returns false at once.
    bool join();
    bool isStarted() const { return mStarted; }

    static void sleep(int milliseconds);

private:
    static void* body(void* self);

    pthread_t mHandle{};
    Entry mEntry = nullptr;
    void* mData = nullptr;
    bool mStarted = false;
    bool mJoined = false;
};

} // namespace ZK
